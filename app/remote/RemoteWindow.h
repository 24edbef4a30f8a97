#pragma once
// "Remote Control": where the OSC server listens, where it sends feedback,
// what it has received, and the address of every control it can reach.
// The tempo is typed in "tempo" or tapped with "tap", and each source's
// loop set to follow it in "source1beats" and "source2beats".
// Its views are named "address", "port", "feedback", "listen", "state",
// "messages", "errors", "dropped" and "addresses"; scripting reads and sets
// the window's "Address", "Port" and "Feedback" (strings, set as typed and
// entered) and "Tempo" (float), and reads "Messages", "Errors" and
// "Addresses".

#include <memory>
#include <string>
#include <vector>

#include <MessageRunner.h>
#include <Window.h>

class BListView;
class BStringView;
class BTextControl;
class RemoteControl;

class RemoteWindow : public BWindow
{
public:
    RemoteWindow(BRect frame, std::shared_ptr<RemoteControl> remote);
    ~RemoteWindow() override;

    void MessageReceived(BMessage* message) override;
    // Closing only hides it; the program's end quits it.
    bool QuitRequested() override;
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override;
    status_t GetSupportedSuites(BMessage* data) override;

private:
    // Each returns what was wrong with the text, or nothing.
    std::string Apply();
    std::string ApplyFeedback();
    void ShowStatus();
    bool AnswerScript(BMessage* message);
    bool AnswerTempo(BMessage* message, const char* property);

    std::shared_ptr<RemoteControl> fRemote;
    BTextControl* fAddress;
    BTextControl* fPort;
    BTextControl* fFeedback;
    BStringView* fState;
    BStringView* fMessages;
    BStringView* fErrors;
    BStringView* fDropped;
    BListView* fAddresses;
    BTextControl* fTempo;
    std::vector<std::string> fShown;
    std::string fFeedbackProblem;
    std::string fShownListening;
    std::unique_ptr<BMessageRunner> fTicker;
};
