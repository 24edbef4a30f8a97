#pragma once
// What each remote address does, through the scripting protocol and the
// patch bay's own messages only: nothing here touches a view.
//
//   /tc/<window title>/<view name> i|f     a control's "Value" (a float 0-1
//                                          spans a slider's range)
//   /tc/patch/load s:slot s:add-on s:name  slot: source1 source2 mixer output filter
//   /tc/patch/unload s:slot                slot as above, filter<n> the n-th filter
//   /tc/source/<1|2>/clip i                the clip of that number, from 1
//   /tc/source/<1|2>/direction i           0 forwards, 1 backwards, 2 back and forth
//   /tc/source/<1|2>/start i, /end i       the loop's points, in frames
//   /tc/mixer/step i                       the alpha mixer's slider by steps of 8
//   /tc/source/<1|2>/beats i               the loop lasts 1, 2, 4, 8 or 16 beats; 0: its own rate
//   /tc/tempo f|i                          beats per minute
//   /tc/tap                                a beat now: the tempo from the last taps

#include <string>

#include <Messenger.h>

#include "ControlDirectory.h"
#include "RemoteCommand.h"
#include "ScriptLink.h"
#include "TapTempo.h"

class RemoteActions
{
public:
    RemoteActions(const ScriptLink& link, ControlDirectory& directory, BMessenger patchBay);

    // B_OK once the change is made; otherwise nothing was changed and *why
    // says what was wrong.
    status_t Perform(const RemoteCommand& command, std::string* why);

    // Whether the command sets a known control's value to a number: of
    // several in a row, the last says all.
    bool IsControlSet(const RemoteCommand& command) const;

    // Walks the windows again if the last walk is older than minAgeUs.
    void RefreshDirectory(bigtime_t minAgeUs);

private:
    // The control at that address, its settings shown if they were not.
    const RemoteControlEntry* FindControl(const std::string& address);
    status_t SetControl(const RemoteCommand& command, std::string* why);
    status_t StepMixer(const RemoteCommand& command, std::string* why);
    status_t Tempo(const RemoteCommand& command, std::string* why);
    status_t Tap(const RemoteCommand& command, std::string* why);
    status_t Patch(const std::string& verb, const RemoteCommand& command, std::string* why);
    status_t Source(int32 slot, const std::string& verb, const RemoteCommand& command,
                    std::string* why);
    status_t FindInCatalogue(int32 type, const std::string& addOn, const std::string& name,
                             int32* index, std::string* why) const;
    // Puts the slot's settings view into its window, as its "UI" button does.
    status_t ShowSettings(int32 type, int32 which, std::string* why) const;
    status_t AskPatchBay(BMessage& request, std::string* why) const;

    const ScriptLink& fLink;
    ControlDirectory& fDirectory;
    BMessenger fPatchBay;
    bigtime_t fWalkedAt;
    TapTempo fTaps;
};
