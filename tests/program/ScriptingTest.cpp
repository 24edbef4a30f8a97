// Scripting the whole program: a settings view's control set through the
// application reaches its plug-in as the user's hand would.

#include <cstdlib>

#include <AppDefs.h>
#include <Button.h>
#include <TCPlugin.h>

#include "DropView.h"
#include "GraphicsPipeline.h"
#include "MainWindow.h"
#include "ProgramTestSupport.h"
#include "VideoWindow.h"

namespace {

int32 red(uint32 word) { return int32((word >> 16) & 0xFF); }

class ScriptingProgramTest : public ProgramTest {
protected:
    MainWindow::MainView* View() { return app->mainWindow->mainView; }

    BMessage AlphaRequest(uint32 what)
    {
        BMessage request(what);
        request.AddSpecifier("Value");
        request.AddSpecifier("View", "alpha");
        request.AddSpecifier("Window", "Mixer UI");
        return request;
    }

    BMessage Ask(BMessage request)
    {
        BMessage reply;
        EXPECT_EQ(be_app_messenger.SendMessage(&request, &reply), B_OK);
        return reply;
    }

    bool OutputRedBecomes(int32 value)
    {
        return WaitUntil([&] {
            Sync();
            return std::abs(red(Pixel(PicturePoint(app->outputWindow, 100, 100))) - value) <= 1;
        });
    }
};

TEST_F(ScriptingProgramTest, SettingTheAlphaSliderMovesTheMixerAsADragWould)
{
    // Source 1 is red 0 and the background, source 2 red 255: the output's
    // red is the mixer's alpha.
    DragFromCatalogue("Pattern Quick", Centre(View()->sourceDrops[0]));
    DragFromCatalogue("Pattern Quick", Centre(View()->sourceDrops[1]));
    DragFromCatalogue("Alpha Mixer", Centre(View()->mixerDrop));
    ASSERT_TRUE(WaitUntil([&] {
        return app->pipeline->InstanceAt(TC_SOURCE_PLUGIN, 1) != nullptr &&
               app->pipeline->InstanceAt(TC_MIXER_PLUGIN, 0) != nullptr;
    }));
    ASSERT_TRUE(OutputRedBecomes((255 * 127) >> 8));

    // The settings view is in its window only once its button is pressed.
    BMessage early = Ask(AlphaRequest(B_GET_PROPERTY));
    int32 error = B_OK;
    ASSERT_EQ(early.FindInt32("error", &error), B_OK);
    EXPECT_EQ(error, B_NAME_NOT_FOUND);
    ActivatePatchBay();
    Click(Centre(app->mainWindow->FindView("mixerui")));

    BMessage set = AlphaRequest(B_SET_PROPERTY);
    set.AddInt32("data", 200);
    BMessage reply = Ask(set);
    ASSERT_EQ(reply.FindInt32("error", &error), B_OK);
    EXPECT_EQ(error, B_OK);
    EXPECT_TRUE(OutputRedBecomes((255 * 200) >> 8));

    // Half way, as the slider's labels 0 and 1 tell a performer.
    BMessage half = AlphaRequest(B_SET_PROPERTY);
    half.AddFloat("data", 0.5f);
    Ask(half);
    EXPECT_TRUE(OutputRedBecomes((255 * 128) >> 8));
    int32 value = -1;
    ASSERT_EQ(Ask(AlphaRequest(B_GET_PROPERTY)).FindInt32("result", &value), B_OK);
    EXPECT_EQ(value, 128);
}

} // namespace
