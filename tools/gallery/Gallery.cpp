// Every control of the kit in one window.
//
//   gallery [--screenshot=PATH] [--check] [--print-positions] [--display=sdl|headless]
//
// With --screenshot the window's content is also drawn into a bitmap and
// written as a PNG, after which the program quits; --check then verifies a
// few pixels of it (panel colour, text, focus mark, faded disabled control)
// and exits with 1 if one is wrong. --print-positions prints the screen
// points of a few controls ("at NAME X Y") for a script to click; every
// message a control sends to the window is printed as "message 'CODE'",
// after "text TEXT" when the clip name field sends its text.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Alert.h"
#include "AppDefs.h"
#include "Application.h"
#include "Bitmap.h"
#include "Box.h"
#include "Button.h"
#include "CheckBox.h"
#include "InterfaceDefs.h"
#include "ListView.h"
#include "MenuBar.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "OutlineListView.h"
#include "Picture.h"
#include "PictureButton.h"
#include "PopUpMenu.h"
#include "RadioButton.h"
#include "ScrollView.h"
#include "Slider.h"
#include "StringView.h"
#include "TextControl.h"
#include "Window.h"
#include "private/Png.h"

namespace
{

// The application posts the first two to the window; kFailed travels the other way when a
// screenshot could not be checked or written.
constexpr uint32 kTakeScreenshot = 'shot';
constexpr uint32 kPrintPositions = 'posn';
constexpr uint32 kFailed = 'fail';
// BRect edges are inclusive: 559 - 40 gives a Width() of 519, which is 520 pixels across, and the
// height is 380 pixels by the same count.
constexpr BRect kWindowFrame(40, 40, 559, 419);

// An empty `screenshot` means that none is taken. `check` is read in Screenshot() alone, so it has
// no effect without a path.
struct Options {
    std::string screenshot;
    bool check = false;
    bool printPositions = false;
};

// Lists leave their rows to their owner; these delete them with themselves
// (an outline list deletes the rows under a heading as it removes it).
template <typename List> class OwningList : public List
{
public:
    using List::List;
    // Runs before the base destructor, while the list still works. RemoveItem() gives null once
    // the list is empty, which ends the loop; the cast selects the overload that takes an index,
    // since a plain 0 could also stand for a null item.
    ~OwningList() override
    {
        while (BListItem* item = this->RemoveItem(int32(0)))
            delete item;
    }
};

// The content of the window: built once for the window and once for the
// screenshot bitmap.
class GalleryView : public BView
{
public:
    explicit GalleryView(BRect frame) : BView(frame, "gallery", B_FOLLOW_ALL, B_WILL_DRAW)
    {
        SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    }

    // The controls are made on the first attachment, not in the constructor. The child count keeps
    // a second attachment from building them twice.
    void AttachedToWindow() override
    {
        BView::AttachedToWindow();
        if (CountChildren() == 0)
            Build();
    }

    // Set by Build() and null before it. The view tree owns the controls; these pointers let
    // check_pixels() and PrintPositions() find them, and they die with the view.
    BCheckBox* focusBox = nullptr;
    BTextControl* nameField = nullptr;
    BTextControl* disabledField = nullptr;
    BButton* disabledButton = nullptr;
    BButton* startButton = nullptr;
    BMenuBar* menuBar = nullptr;

private:
    void Build()
    {
        auto* bar = new BMenuBar(BRect(0, 0, Bounds().Width(), 20), "menubar");
        auto* file = new BMenu("File");
        file->AddItem(new BMenuItem("About", new BMessage(B_ABOUT_REQUESTED), 'A'));
        file->AddSeparatorItem();
        file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
        auto* options = new BMenu("Options");
        auto* check = new BMenuItem("Disable Default Output", new BMessage('udot'));
        check->SetMarked(true);
        options->AddItem(check);
        bar->AddItem(file);
        bar->AddItem(options);
        AddChild(bar);
        menuBar = bar;
        // Read after AddChild(), so a height that the bar takes on when attached is counted. Both
        // boxes, the lists and the text fields are placed relative to this value.
        float top = bar->Bounds().Height() + 6;

        auto* buttons = new BBox(BRect(8, top, 250, top + 160), "buttons");
        buttons->SetLabel("Buttons");
        AddChild(buttons);
        startButton = new BButton(BRect(10, 20, 90, 44), "start", "Start", new BMessage('fstg'));
        buttons->AddChild(startButton);
        disabledButton = new BButton(BRect(100, 20, 180, 44), "ui", "UI", new BMessage('ggui'));
        disabledButton->SetEnabled(false);
        buttons->AddChild(disabledButton);
        auto* ok = new BButton(BRect(190, 20, 232, 44), "ok", "OK", new BMessage('okay'));
        ok->MakeDefault(true);
        buttons->AddChild(ok);
        focusBox =
            new BCheckBox(BRect(10, 52, 120, 70), "overlay", "Use Overlay", new BMessage('fsuo'));
        focusBox->SetValue(B_CONTROL_ON);
        buttons->AddChild(focusBox);
        auto* off = new BCheckBox(BRect(125, 52, 235, 70), "off", "Disabled", nullptr);
        off->SetEnabled(false);
        buttons->AddChild(off);
        const char* directions[3] = {"Forwards", "Backwards", "Back & Forth"};
        for (int32 i = 0; i < 3; i++) {
            // Each radio button needs a message of its own, because a control owns the message it
            // is given. All three share one code, and "dir" tells the receiver which direction was
            // chosen.
            auto* message = new BMessage('spld');
            message->AddInt32("dir", i);
            auto* radio = new BRadioButton(BRect(10, 76 + 18 * i, 120, 92 + 18 * i), directions[i],
                                           directions[i], message);
            // Radio buttons under one parent exclude each other, so turning on the first is enough
            // to give the group its starting state.
            if (i == 0)
                radio->SetValue(B_CONTROL_ON);
            buttons->AddChild(radio);
        }
        AddPictureButtons(buttons, BPoint(130, 80));

        auto* sliders = new BBox(BRect(258, top, 511, top + 160), "sliders");
        sliders->SetLabel("Sliders");
        AddChild(sliders);
        // There is no invocation message here: the slider reports through the modification message
        // set below, which is sent while the thumb is moving.
        auto* alpha =
            new BSlider(BRect(10, 18, 243, 70), "alpha", "Alpha", nullptr, 0, 255, B_BLOCK_THUMB);
        alpha->SetLimitLabels("0", "1");
        alpha->SetValue(127);
        alpha->SetHashMarks(B_HASH_MARKS_BOTH);
        // Three marks fall on the two ends and the middle of the range.
        alpha->SetHashMarkCount(3);
        alpha->SetModificationMessage(new BMessage('seta'));
        sliders->AddChild(alpha);
        auto* red = new BSlider(BRect(10, 80, 243, 110), "red", "Red", new BMessage('chch'), 0, 255,
                                B_TRIANGLE_THUMB);
        rgb_color fill = make_color(200, 40, 40);
        red->UseFillColor(true, &fill);
        red->SetValue(190);
        sliders->AddChild(red);
        auto* green = new BSlider(BRect(10, 118, 243, 148), "green", "Green", nullptr, 0, 255);
        green->SetValue(60);
        green->SetEnabled(false);
        sliders->AddChild(green);

        float listsTop = top + 168;
        auto* clips =
            new OwningList<BListView>(BRect(10, listsTop, 150, listsTop + 110), "cliplist");
        const char* names[] = {"beach.mp4", "city.webm", "night.avi", "rain.mkv", "sun.mov",
                               "trees.mp4", "waves.mp4", "wind.webm", "snow.avi"};
        for (const char* name : names)
            clips->AddItem(new BStringItem(name));
        clips->Select(1);
        // The scroll view takes the list as its child, so adding the scroll view brings the list
        // into the window as well. The same holds for the outline list below.
        AddChild(new BScrollView("scrollclips", clips, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true,
                                 B_FANCY_BORDER));

        auto* plugins = new OwningList<BOutlineListView>(BRect(180, listsTop, 330, listsTop + 96),
                                                         "pluginlist");
        auto* heading = new BStringItem("Sources");
        // A heading has to be in the list before AddUnder() can place rows beneath it.
        plugins->AddItem(heading);
        plugins->AddUnder(new BStringItem("Movie Looper", 1, false), heading);
        auto* mixers = new BStringItem("Mixers");
        plugins->AddItem(mixers);
        plugins->AddUnder(new BStringItem("Alpha Mixer", 1, false), mixers);
        plugins->AddUnder(new BStringItem("Experimental Mixer", 1, false), mixers);
        // The last argument makes the heading start collapsed, so the row added under it stays
        // hidden until the heading is opened.
        auto* filters = new BStringItem("Filters", 0, false);
        plugins->AddItem(filters);
        plugins->AddUnder(new BStringItem("Invert Filter", 1, false), filters);
        // Sources is row 0, Movie Looper 1 and Mixers 2, so row 3 is one of the two mixers.
        plugins->Select(3);
        AddChild(new BScrollView("listscroll", plugins, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, true, true,
                                 B_FANCY_BORDER));

        // The two flags put the menu in radio mode and label it from the marked item, so marking
        // an item unmarks the others and changes the text shown in the field.
        auto* resolutions = new BPopUpMenu("res menu", true, true, B_ITEMS_IN_COLUMN);
        const char* modes[] = {"640x480x32bpp", "800x600x32bpp", "1024x768x32bpp"};
        for (int32 i = 0; i < 3; i++) {
            auto* message = new BMessage('swch');
            message->AddInt32("which", i);
            resolutions->AddItem(new BMenuItem(modes[i], message));
        }
        resolutions->ItemAt(0)->SetMarked(true);
        auto* field = new BMenuField(BRect(352, listsTop, 511, listsTop + 25), "menu",
                                     "Resolution: ", resolutions);
        // Moves the divider left to two thirds of its default position, which leaves more of the
        // width to the menu part.
        field->SetDivider(field->Divider() * 2 / 3);
        AddChild(field);
        auto* ops = new BPopUpMenu("op menu", true, true, B_ITEMS_IN_COLUMN);
        ops->AddItem(new BMenuItem("add", nullptr));
        ops->AddItem(new BMenuItem("sub", nullptr));
        ops->ItemAt(1)->SetMarked(true);
        auto* opField =
            new BMenuField(BRect(352, listsTop + 32, 511, listsTop + 57), "op", "Op: ", ops);
        opField->SetEnabled(false);
        AddChild(opField);
        AddChild(new BStringView(BRect(352, listsTop + 66, 511, listsTop + 80), "startstr",
                                 "Start: 12"));
        auto* end =
            new BStringView(BRect(352, listsTop + 84, 511, listsTop + 98), "endstr", "End: 240");
        end->SetAlignment(B_ALIGN_RIGHT);
        AddChild(end);

        float fieldsTop = listsTop + 120;
        nameField = new BTextControl(BRect(10, fieldsTop, 250, fieldsTop + 24), "name",
                                     "Clip name:", "beach at night.mp4", new BMessage('name'));
        // Offsets count from 0 and the end is exclusive: in "beach at night.mp4" 9 to 14 covers
        // "night".
        nameField->Select(9, 14);
        AddChild(nameField);
        disabledField = new BTextControl(BRect(270, fieldsTop, 511, fieldsTop + 24), "folder",
                                         "Folder:", "/home/show/clips", nullptr);
        disabledField->SetEnabled(false);
        AddChild(disabledField);
        // Comes last, when the box is already attached to the window through its parent. The focus
        // mark check in check_pixels() depends on it.
        focusBox->MakeFocus(true);
    }

    // Uses this view as the recorder for four small pictures, so it must be attached when this is
    // called. The finished buttons go into `parent`, with `where` in that view's coordinates.
    void AddPictureButtons(BView* parent, BPoint where)
    {
        BPicture startOn, startOff, stopOn, stopOff;
        // Between BeginPicture() and EndPicture() the drawing calls go into the picture and not to
        // the screen. Each picture covers 10 by 10 pixels, 0 to 9 inclusive, which is the size of
        // the button frames below.
        auto record = [this](BPicture* picture, bool start, bool faded) {
            BeginPicture(picture);
            SetHighColor(faded ? make_color(204, 204, 204) : make_color(216, 216, 216));
            FillRect(BRect(0, 0, 9, 9));
            SetHighColor(faded ? make_color(96, 96, 96) : make_color(0, 0, 0));
            if (start)
                FillTriangle(BPoint(1, 1), BPoint(1, 8), BPoint(8, 4.5f));
            else
                FillRect(BRect(1, 1, 8, 8));
            EndPicture();
        };
        record(&startOn, true, false);
        record(&startOff, true, true);
        record(&stopOn, false, false);
        record(&stopOff, false, true);
        // The off picture is passed before the on picture: a button shows the faded symbol until
        // its value is on.
        auto* start =
            new BPictureButton(BRect(where.x, where.y, where.x + 9, where.y + 9), "start1",
                               &startOff, &startOn, new BMessage('stsc'), B_TWO_STATE_BUTTON);
        // The first button covers columns 0 to 9 from where.x and this one 11 to 20, which leaves
        // a gap of one pixel between them.
        auto* stop =
            new BPictureButton(BRect(where.x + 11, where.y, where.x + 20, where.y + 9), "stop1",
                               &stopOff, &stopOn, new BMessage('spsc'), B_TWO_STATE_BUTTON);
        // Starts the pair in the stopped state: stop is shown lit and start faded.
        stop->SetValue(B_CONTROL_ON);
        parent->AddChild(start);
        parent->AddChild(stop);
    }
};

// Adds up the three colour channels, so the result grows with lightness: 0 for black, 3 * 255 =
// 765 for white. The top byte is ignored.
int32 ink(uint32 pixel)
{
    return int32((pixel >> 16) & 0xff) + int32((pixel >> 8) & 0xff) + int32(pixel & 0xff);
}

// Checks the screenshot; prints what is wrong.
bool check_pixels(const std::vector<uint32>& pixels, int32 width, GalleryView* view)
{
    // Fractions are cut off and the top byte is masked out, so that colours compare as plain RGB.
    // Points must lie inside the picture, since nothing here clips them.
    auto at = [&](float x, float y) { return pixels[size_t(y) * width + size_t(x)] & 0xffffff; };
    // Finds the lowest ink() value in the rectangle, both edges included. An empty rectangle gives
    // 765, the same as pure white.
    auto darkest = [&](BRect r) {
        int32 d = 3 * 255;
        for (int32 y = int32(r.top); y <= int32(r.bottom); y++)
            for (int32 x = int32(r.left); x <= int32(r.right); x++)
                d = std::min(d, ink(at(x, y)));
        return d;
    };
    // Counts exact matches, so pixels blended at the edge of a shape or letter are left out.
    auto count = [&](BRect r, rgb_color c) {
        uint32 wanted = (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue;
        int32 n = 0;
        for (int32 y = int32(r.top); y <= int32(r.bottom); y++)
            for (int32 x = int32(r.left); x <= int32(r.right); x++)
                n += at(x, y) == wanted;
        return n;
    };
    // Turns a control's bounds into coordinates of the whole picture, which the lambdas above use
    // directly as pixel positions.
    auto inView = [&](BView* v) { return v->ConvertToHost(v->Bounds()); };
    bool ok = true;
    auto expect = [&](bool condition, const char* what) {
        if (!condition) {
            std::printf("gallery check failed: %s\n", what);
            ok = false;
        }
    };
    rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    uint32 panelPixel = (uint32(panel.red) << 16) | (uint32(panel.green) << 8) | panel.blue;
    // Column 4 lies left of the boxes, lists and fields, which begin at 8 or 10, so near the
    // bottom nothing but the panel covers this pixel.
    expect(at(4, view->Bounds().bottom - 4) == panelPixel, "panel background colour");
    // The inset of 4 leaves out the button's frame, whose dark lines could otherwise pass for the
    // label.
    expect(darkest(inView(view->startButton).InsetByCopy(4, 4)) < 150, "button label drawn");
    // Compares the two buttons with each other and not with a fixed shade: if the enabled label
    // reaches 0, the darkest pixel of the disabled one must be above 150, or 50 per channel.
    expect(darkest(inView(view->disabledButton).InsetByCopy(4, 4)) >
               darkest(inView(view->startButton).InsetByCopy(4, 4)) + 150,
           "disabled button faded");
    expect(count(inView(view->focusBox), ui_color(B_KEYBOARD_NAVIGATION_COLOR)) > 10,
           "focus mark in the navigation colour");
    // TextFrame() is in the field's own coordinates and leaves out the label; the inset keeps
    // clear of the border.
    auto inField = [&](BTextControl* f) {
        return f->ConvertToHost(f->TextFrame()).InsetByCopy(3, 3);
    };
    // Both halves are needed: a blank well would pass the white count, and a solid dark one would
    // pass the darkness test.
    expect(count(inField(view->nameField), make_color(255, 255, 255)) > 100 &&
               darkest(inField(view->nameField)) < 150,
           "text field: a white well with dark text");
    expect(darkest(inField(view->disabledField)) > darkest(inField(view->nameField)) + 150,
           "disabled text field faded");
    return ok;
}

class GalleryWindow : public BWindow
{
public:
    GalleryWindow(const Options& options)
        : BWindow(kWindowFrame, "Control Gallery", B_TITLED_WINDOW,
                  B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
          fOptions(options)
    {
        AddChild(new GalleryView(Bounds()));
    }

    // Handles the gallery's own requests first, then prints what the controls send. Runs in the
    // window's thread, so the view can be used here directly.
    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case kTakeScreenshot:
            // Success quits directly. Failure goes through kFailed, so that the application
            // records the exit status before it quits.
            be_app->PostMessage(Screenshot() ? uint32(B_QUIT_REQUESTED) : kFailed);
            return;
        case kPrintPositions:
            PrintPositions();
            return;
        // Go() with a null invoker returns at once, so the window keeps handling messages while
        // the alert is open; the alert deletes itself when closed.
        case B_ABOUT_REQUESTED:
            (new BAlert("about", "Every control of the kit in one window.", "OK"))->Go(nullptr);
            return;
        }
        // There is no return here: the code goes on to print the message line too, and the flush
        // there covers both lines.
        if (message->what == 'name') {
            auto* view = static_cast<GalleryView*>(ChildAt(0));
            std::printf("text %s\n", view->nameField->Text());
        }
        // The system's own codes begin with an underscore and are left to BWindow. Other codes are
        // printed from the high byte down, so 'fstg' comes out as f, s, t, g.
        if ((message->what >> 24) != '_') {
            std::printf("message '%c%c%c%c'\n", char(message->what >> 24),
                        char(message->what >> 16), char(message->what >> 8), char(message->what));
            // Output to a pipe is buffered, so without the flush a script waiting for this line
            // might not see it until the program ends.
            std::fflush(stdout);
            return;
        }
        BWindow::MessageReceived(message);
    }

    // Closing the window ends the program; the application quits the window.
    bool QuitRequested() override
    {
        // Returning false keeps the window alive until GalleryApp::QuitRequested() locks and quits
        // it, which also clears the application's pointer to it.
        be_app->PostMessage(B_QUIT_REQUESTED);
        return false;
    }

private:
    void PrintPositions()
    {
        // The cast relies on the constructor, which adds the GalleryView as the window's first
        // child.
        auto* view = static_cast<GalleryView*>(ChildAt(0));
        auto print = [](const char* name, BPoint p) {
            std::printf("at %s %d %d\n", name, int(p.x), int(p.y));
        };
        BRect start = view->startButton->Bounds();
        print("start", view->startButton->ConvertToScreen(
                           BPoint((start.left + start.right) / 2, (start.top + start.bottom) / 2)));
        BRect options = view->menuBar->ItemAt(1)->Frame();
        float barBottom = view->menuBar->Bounds().bottom;
        print("options", view->menuBar->ConvertToScreen(BPoint(options.left + 10, barBottom / 2)));
        // The first row of the menu that opens below the title.
        font_height fh;
        view->GetFontHeight(&fh);
        // Estimates a menu row from the font, as the menu is not open yet: a font height of 13.2
        // rounds up to 14 and gives a row of 20, so the point lies 10 below the menu's top edge.
        float row = std::ceil(fh.ascent + fh.descent + fh.leading) + 6;
        print("udot",
              view->menuBar->ConvertToScreen(BPoint(options.left + 30, barBottom + 2 + row / 2)));
        // A point on the bare panel, below the text fields.
        print("panel", ConvertToScreen(BPoint(Bounds().right - 20, Bounds().bottom - 20)));
        BRect field = view->nameField->TextFrame();
        print("name", view->nameField->ConvertToScreen(
                          BPoint(field.right - 4, (field.top + field.bottom) / 2)));
        std::fflush(stdout);
    }

    // Draws a second GalleryView into a bitmap, so the result does not depend on what covers the
    // window on screen. Returns false if a requested check fails or the file cannot be written.
    bool Screenshot()
    {
        BRect bounds = Bounds();
        // The last argument lets the bitmap hold child views; AddChild() then attaches the view,
        // which builds its controls.
        BBitmap bitmap(bounds, B_RGB32, true);
        auto* view = new GalleryView(bounds);
        bitmap.AddChild(view);
        // The lock is held from the drawing until check_pixels() is done with the view.
        bitmap.Lock();
        view->DrawTree(bounds);
        int32 width = bounds.IntegerWidth() + 1;
        int32 height = bounds.IntegerHeight() + 1;
        std::vector<uint32> pixels(size_t(width) * height);
        // Copied row by row because BytesPerRow() may include padding, while the vector,
        // check_pixels() and write_png() work with rows of exactly `width` pixels of 4 bytes.
        for (int32 y = 0; y < height; y++)
            std::memcpy(&pixels[size_t(y) * width],
                        static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow(),
                        size_t(width) * 4);
        // A failed check does not keep the PNG from being written, so the picture is there to look
        // at.
        bool ok = !fOptions.check || check_pixels(pixels, width, view);
        bitmap.Unlock();
        if (kit_private::write_png(fOptions.screenshot.c_str(), pixels.data(), width, height) !=
            B_OK) {
            std::printf("gallery: cannot write %s\n", fOptions.screenshot.c_str());
            ok = false;
        }
        // The view is detached before it is deleted; otherwise the bitmap would delete its child
        // again when it goes out of scope.
        bitmap.RemoveChild(view);
        delete view;
        return ok;
    }

    Options fOptions;
};

class GalleryApp : public BApplication
{
public:
    explicit GalleryApp(const Options& options)
        : BApplication("application/x-vnd.tapioca-gallery"), fOptions(options)
    {
    }

    void ReadyToRun() override
    {
        fWindow = new GalleryWindow(fOptions);
        // Show() starts the window's thread. The requests below are posted and not called, so that
        // they run in that thread after the window is up.
        fWindow->Show();
        if (!fOptions.screenshot.empty())
            fWindow->PostMessage(kTakeScreenshot);
        if (fOptions.printPositions)
            fWindow->PostMessage(kPrintPositions);
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what == kFailed) {
            status = 1;
            PostMessage(B_QUIT_REQUESTED);
            return;
        }
        BApplication::MessageReceived(message);
    }

    // A window must be locked before Quit(), which also deletes it; the pointer is cleared so that
    // a second request does not touch it. Returning true lets Run() come to its end.
    bool QuitRequested() override
    {
        if (fWindow != nullptr && fWindow->Lock()) {
            fWindow->Quit();
            fWindow = nullptr;
        }
        return true;
    }

    // Read by main() after Run() has returned; stays 0 unless kFailed arrives.
    int status = 0;

private:
    Options fOptions;
    GalleryWindow* fWindow = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    // Arguments that match none of these, --display among them, are passed over without an error.
    // The 13 is the length of "--screenshot=", so what follows it is the path.
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0)
            options.screenshot = argv[i] + 13;
        else if (std::strcmp(argv[i], "--check") == 0)
            options.check = true;
        else if (std::strcmp(argv[i], "--print-positions") == 0)
            options.printPositions = true;
    }
    GalleryApp app(options);
    if (app.InitCheck() != B_OK) {
        std::fprintf(stderr, "gallery: no display\n");
        return 1;
    }
    app.Run();
    return app.status;
}
