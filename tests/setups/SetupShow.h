#pragma once
// The whole program on the headless screen with a home folder of its own
// (where the file panels start) holding two movies, and the gestures and
// readings the set-up tests share.

#include <string>
#include <vector>

#include <Message.h>

#include "ProgramTestSupport.h"

class BListView;

// What a person can see of a show: what each slot holds, the filter rows,
// the controls' values, the movie looper's clip list with its points and
// directions, and the output picture.
struct ShowState {
    std::vector<std::string> slots;
    std::vector<std::string> filterRows;
    std::vector<std::string> values;
    std::vector<std::string> clips;
    bool operator==(const ShowState&) const = default;
};

class SetupShow : public ProgramTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Quits the program and starts it again, as a performer would.
    void Restart();

    // Movie Looper with both movies (the first with points and direction
    // changed, the still playing), Pattern Quick, Alpha Mixer with its
    // slider moved, three filters with a whacker slider moved: all by drags
    // and clicks.
    void BuildShow();
    void AddFilter(const char* name);
    int32 FilterRows();
    bool PatchBayHolds(int32 sources, bool mixer, int32 filters);

    // Saves with Shift+Ctrl+S and the save panel's Enter; the file it wrote.
    std::string SaveWithPanel();
    // Opens `leaf` of the home folder with Ctrl+O, a click on its row and Enter.
    void OpenWithPanel(const std::string& leaf);
    // Returns once the patch bay has handed on what it was asked, and the
    // set-up keeper has finished every open and save asked for.
    void WaitForKeeper();
    ShowState ReadState();
    // The pipeline's output picture, once two pictures in a row agree and
    // are not black.
    std::vector<uint8> OutputPicture();

    // The set-up alert in front, or null.
    BWindow* SetupAlert();
    std::string AlertText(BWindow* alert);
    void DismissAlert(BWindow* alert);

    BWindow* WindowTitled(const char* title);
    // Shows the settings window of a slot through its "UI" button.
    BWindow* ShowSettings(const char* button, BWindow* window, const char* viewInside);
    void ShowFilterSettings(int32 row);
    BPoint RowPoint(BListView* list, int32 row);
    // A scripting get, as tc-script sends it; the reply.
    BMessage Get(BWindow* window, const char* property, const char* view);

    std::string home;
    std::string savedHome;
    std::string clipsFolder;
    std::string movie;
    std::string still;
};
