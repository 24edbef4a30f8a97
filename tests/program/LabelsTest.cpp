// Every window and every plug-in settings view at the size its layout gives
// it: each label fits the frame it is drawn in, as the kit's font measures
// it. Screenshots of each are written for a person to look at.

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <ListItem.h>
#include <ListView.h>
#include <MenuField.h>
#include <RadioButton.h>
#include <StringView.h>
#include <TCPlugin.h>

#include "DropView.h"
#include "FilterListView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "PluginListWindow.h"
#include "PluginUIWindow.h"
#include "ProgramTestSupport.h"
#include "VideoWindow.h"

namespace
{

// Where a list draws a row's text: its indent is the list's own business.
struct RowIndentOf : BListView {
    // Reads where a list starts a row's text, so the label check measures from the same x as the
    // drawing.
    static float Of(const BListView* list, int32 index)
    {
        // Naming the member through the derived struct satisfies protected access, yet the pointer
        // has the type of a BListView member. It can therefore be called on a plain BListView that
        // was never a RowIndentOf.
        float (BListView::*indent)(int32) const = &RowIndentOf::RowIndent;
        return (list->*indent)(index);
    }
};

// The labels of `view` and its children that do not fit, as "name: text".
void find_cut_labels(BView* view, std::vector<std::string>* cut)
{
    // Every position below is in the view's own coordinates, with x counted from its left edge.
    const BRect b = view->Bounds();
    // A BRect's width is right minus left, one less than the pixels it covers: a frame from 0 to
    // 99 has Width() 99 but room for 100.
    const float width = b.Width() + 1;
    // `left` is where the text starts and `room` the x it must not pass, both from the view's left
    // edge. Text 60 wide starting at 18 needs 78, so with room 70 it is noted as "needs 78 of 70".
    // An exact fit passes.
    auto check = [&](const char* text, float left, float room) {
        // A control without a label has nothing to cut.
        if (text == nullptr || *text == '\0')
            return;
        const float needed = left + view->StringWidth(text);
        if (needed > room)
            cut->push_back(std::string(view->Name() ? view->Name() : "?") + ": \"" + text +
                           "\" needs " + std::to_string(int(std::ceil(needed))) + " of " +
                           std::to_string(int(room)));
    };
    // In a frame 20 high the mark is capped at 12, so the text starts at 1 + 12 + 5 = 18. In one 9
    // high it starts at 15.
    if (auto* radio = dynamic_cast<BRadioButton*>(view)) {
        // The mark, a square of the frame's height at most 12, then a gap of 5.
        check(radio->Label(), 1 + std::min(12.0f, b.Height()) + 5, width);
    } else if (auto* box = dynamic_cast<BCheckBox*>(view)) {
        // A check box is measured with the same mark and gap as a radio button.
        check(box->Label(), 1 + std::min(12.0f, b.Height()) + 5, width);
    } else if (auto* button = dynamic_cast<BButton*>(view)) {
        // Inside the bevel.
        check(button->Label(), 2, width - 2);
    } else if (auto* string = dynamic_cast<BStringView*>(view)) {
        check(string->Text(), 0, width);
    } else if (auto* box = dynamic_cast<BBox*>(view)) {
        check(box->Label(), 8, width - 6);
    } else if (auto* field = dynamic_cast<BMenuField*>(view)) {
        // The label has only the part left of the divider, so a label that would fit the whole
        // field can still be reported here.
        check(field->Label(), 1, field->Divider());
        // The chosen item, after the divider, left of the arrow.
        check(field->MenuLabel(), field->Divider() + 4, width - 14);
    } else if (auto* list = dynamic_cast<BListView*>(view)) {
        // Each row is measured on its own, since the indent may differ between rows. Rows that are
        // not string items are skipped.
        for (int32 i = 0; i < list->CountItems(); i++) {
            auto* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
            if (item != nullptr)
                check(item->Text(), list->ItemFrame(i).left + RowIndentOf::Of(list, i) + 4, width);
        }
    }
    // Containers are searched to any depth, and a box with a label of its own has its children
    // checked as well.
    for (int32 i = 0; i < view->CountChildren(); i++)
        find_cut_labels(view->ChildAt(i), cut);
}

class LabelsTest : public ProgramTest
{
protected:
    MainWindow::MainView* View() { return app->mainWindow->mainView; }

    // Checks every view of the window and keeps a picture of the screen.
    void CheckWindow(BWindow* window, const std::string& picture)
    {
        // The windows must have handled what is queued before they are measured and photographed.
        Sync();
        std::vector<std::string> cut;
        // The window stays locked for the whole walk, so its views cannot change between two
        // measurements.
        WithLock(window, [&] {
            for (int32 i = 0; i < window->CountChildren(); i++)
                find_cut_labels(window->ChildAt(i), &cut);
        });
        // Comparing with an empty list, rather than counting, makes a failure print every cut
        // label with its sizes.
        EXPECT_EQ(cut, std::vector<std::string>()) << window->Title();
        // The result is not looked at: from the second picture on the directory is already there,
        // and the call failing then does no harm.
        mkdir(TC_LAYOUT_PICTURES, 0755);
        screen->WriteScreenshot((std::string(TC_LAYOUT_PICTURES) + "/" + picture + ".png").c_str());
    }

    // Finds a settings window by its title among the two source, mixer, filter and output windows.
    // Slots without a window are passed over, and null comes back when no title matches.
    BWindow* SettingsWindow(const char* title)
    {
        MainWindow* m = app->mainWindow;
        for (BWindow* w :
             {static_cast<BWindow*>(m->sourceUIWindows[0]),
              static_cast<BWindow*>(m->sourceUIWindows[1]), static_cast<BWindow*>(m->mixerUIWindow),
              static_cast<BWindow*>(m->filterUIWindow), static_cast<BWindow*>(m->outputUIWindow)})
            if (w != nullptr && std::string(w->Title()) == title)
                return w;
        return nullptr;
    }

    // Opens a slot's settings with its "UI" button and checks them.
    void CheckSettings(const char* button, const char* title, const std::string& picture)
    {
        // The window has to exist before the button is pressed; the click is only expected to make
        // it visible.
        BWindow* window = SettingsWindow(title);
        ASSERT_NE(window, nullptr) << title;
        ActivatePatchBay();
        Click(Centre(FindView(app->mainWindow, button)));
        // The id ties the wait and the later close to this one window on the screen, whatever else
        // is open.
        const kit_private::display_window_id id = screen->FindWindow(title);
        ASSERT_TRUE(WaitUntil([&] {
            for (const auto& w : screen->Windows())
                if (w.id == id)
                    return w.visible;
            return false;
        })) << title;
        CheckWindow(window, picture);
        // The filter window and the mixer window are each checked twice under one title. Left
        // open, the earlier one would satisfy the next wait for visibility at once.
        screen->Close(id);
        Sync();
    }

    bool Installed(int32 type, int32 which)
    {
        // Loading runs in the program's own threads after the drop, so the pipeline is polled
        // until the slot holds an instance.
        return WaitUntil([&] { return app->pipeline->InstanceAt(type, which) != nullptr; });
    }
};

TEST_F(LabelsTest, EveryLabelFitsItsFrame)
{
    // All five share one picture name. The shot is of the whole screen, so each write replaces the
    // one before and a single startup picture remains.
    for (BWindow* window :
         {static_cast<BWindow*>(app->sourceWindows[0]),
          static_cast<BWindow*>(app->sourceWindows[1]), static_cast<BWindow*>(app->outputWindow),
          static_cast<BWindow*>(app->pluginListWindow), static_cast<BWindow*>(app->mainWindow)})
        CheckWindow(window, "startup");

    DragFromCatalogue("Movie Looper", Centre(View()->sourceDrops[0]));
    ASSERT_TRUE(Installed(TC_SOURCE_PLUGIN, 0));
    DragFromCatalogue("Alpha Mixer", Centre(View()->mixerDrop));
    ASSERT_TRUE(Installed(TC_MIXER_PLUGIN, 0));
    DragFromCatalogue("Fullscreen Output", Centre(View()->outputDrop));
    ASSERT_TRUE(Installed(TC_OUTPUT_PLUGIN, 0));
    // The first filter must be in slot 0 before the second is dropped, or waiting for slot 1 would
    // not tell which of them had arrived.
    DragFromCatalogue("Invert Filter", Centre(View()->filterList));
    ASSERT_TRUE(Installed(TC_FILTER_PLUGIN, 0));
    DragFromCatalogue("Channel Whacker Filter", Centre(View()->filterList));
    ASSERT_TRUE(Installed(TC_FILTER_PLUGIN, 1));
    // The pipeline holding an instance does not mean the patch bay shows it yet. This waits for
    // the views, whose state is read under the window's lock.
    ASSERT_TRUE(WaitUntil([&] {
        bool ready = false;
        WithLock(app->mainWindow, [&] {
            ready = View()->sourceDrops[0]->occupied && View()->mixerDrop->occupied &&
                    View()->outputDrop->occupied && View()->filterList->CountItems() == 2;
        });
        return ready;
    }));
    CheckWindow(app->mainWindow, "patch-bay-full");

    CheckSettings("source1ui", "Source 1 UI", "movie-looper");
    CheckSettings("mixerui", "Mixer UI", "alpha-mixer");
    CheckSettings("outputui", "Output UI", "fullscreen-output");
    FilterListView* filters = View()->filterList;
    for (const char* row : {"Invert Filter", "Channel Whacker Filter"}) {
        ActivatePatchBay();
        // The selected row decides whose settings the filter button opens, so the row is clicked
        // before the button.
        Click(RowCentre(filters, row));
        CheckSettings("filterui", "Filter UI", row);
    }

    ActivatePatchBay();
    // Pulling the mixer 120 pixels down, off its place, takes it out. The slot must be empty
    // before the other mixer is dropped there.
    Drag(Centre(View()->mixerDrop), Centre(View()->mixerDrop) + BPoint(0, 120));
    ASSERT_TRUE(
        WaitUntil([&] { return app->pipeline->InstanceAt(TC_MIXER_PLUGIN, 0) == nullptr; }));
    DragFromCatalogue("Experimental Mixer", Centre(View()->mixerDrop));
    ASSERT_TRUE(Installed(TC_MIXER_PLUGIN, 0));
    // As with the first set of plug-ins, the drop view is waited for after the pipeline, so that
    // the button has a mixer to open.
    ASSERT_TRUE(WaitUntil([&] {
        bool occupied = false;
        WithLock(app->mainWindow, [&] { occupied = View()->mixerDrop->occupied; });
        return occupied;
    }));
    CheckSettings("mixerui", "Mixer UI", "experimental-mixer");
}

} // namespace
