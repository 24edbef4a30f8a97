/*
 * Lays out the patch bay and keeps its look in step with what is loaded. The constructor places
 * the boxes in an order that lets later ones take their position from earlier ones, and stores
 * their outset frames, which Draw uses as the ends of the connecting lines. The start and stop
 * buttons are made in AttachedToWindow, so PluginLoaded must not run for a source before the view
 * is in a window. After that, PluginLoaded and PluginFailed switch slots, buttons and filter rows
 * as the window's messages report each load or failure.
 */
#include <memory>

#include <Bitmap.h>
#include <Box.h>
#include <Button.h>
#include <InterfaceDefs.h>
#include <Picture.h>
#include <PictureButton.h>
#include <ScrollView.h>
#include <TCMessages.h>
#include <TCPlugin.h>

#include "AppResStrings.h"
#include "DropView.h"
#include "FilterListView.h"
#include "Icons.h"
#include "MainWindow.h"
#include "SourceSlot.h"

namespace {

constexpr int32 kImageSide = 10;
constexpr uint8 kBackground = 216;

// 10 x 10 RGB images, rows packed: a triangle pointing right and a square,
// black on grey, with a one-pixel grey margin.
struct ButtonImage {
    uint8 bits[kImageSide * kImageSide * 3];
};

// Evaluated at compile time, so the images are plain constants. In the triangle, row 1 has width 2
// and inks x = 1 and 2, while rows 4 and 5 have width 8 and ink x = 1 to 8.
constexpr ButtonImage make_image(bool triangle)
{
    ButtonImage image{};
    constexpr int32 kTriangleWidths[8] = {2, 4, 6, 8, 8, 6, 4, 2};
    for (int32 y = 0; y < kImageSide; y++) {
        for (int32 x = 0; x < kImageSide; x++) {
            bool ink = false;
            // The range check has to come before the table lookup: y - 1 is a valid index into the
            // eight widths only for y = 1 to 8.
            if (y >= 1 && y <= 8 && x >= 1)
                ink = triangle ? x < 1 + kTriangleWidths[y - 1] : x <= 8;
            const uint8 value = ink ? 0 : kBackground;
            for (int32 c = 0; c < 3; c++)
                image.bits[(y * kImageSide + x) * 3 + c] = value;
        }
    }
    return image;
}

constexpr ButtonImage kStartImage = make_image(true);
constexpr ButtonImage kStopImage = make_image(false);
const uint8* const kStartImageBits = kStartImage.bits;
const uint8* const kStopImageBits = kStopImage.bits;

BBitmap* make_button_bitmap(const uint8* rgb)
{
    BBitmap* bitmap = new BBitmap(BRect(0, 0, kImageSide - 1, kImageSide - 1), B_RGB32);
    uint8* row = static_cast<uint8*>(bitmap->Bits());
    // The source rows are packed at 30 bytes, but a bitmap's rows may be padded, so the target
    // pointer advances by BytesPerRow().
    for (int32 y = 0; y < kImageSide; y++, row += bitmap->BytesPerRow()) {
        uint32* pixel = reinterpret_cast<uint32*>(row);
        for (int32 x = 0; x < kImageSide; x++) {
            const uint8* p = rgb + (y * kImageSide + x) * 3;
            // B_RGB32 keeps blue first in memory, which a little-endian machine reads as
            // 0x00RRGGBB: grey 216 becomes 0x00D8D8D8.
            pixel[x] = (uint32(p[0]) << 16) | (uint32(p[1]) << 8) | p[2];
        }
    }
    return bitmap;
}

// Builds what a UI button sends to the window, where ShowPluginUI reads both fields. The button
// that is given the message owns it.
BMessage* ui_message(int32 type, int32 which)
{
    BMessage* message = new BMessage(TC_GET_UI);
    message->AddInt32("type", type);
    message->AddInt32("which", which);
    return message;
}

} // namespace

// h is the height of the menu bar, which lies over the top of this view, so the first boxes start
// at h + 5 to stay clear of it.
MainWindow::MainView::MainView(BRect frame, float h)
    : BView(frame, "MainView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
      sourceDrops{nullptr, nullptr},
      mixerDrop(nullptr),
      outputDrop(nullptr),
      filterList(nullptr),
      start1Button(nullptr),
      stop1Button(nullptr),
      start2Button(nullptr),
      stop2Button(nullptr)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    const BRect b = Bounds();
    const float w = b.right - b.left;
    const BRect boxRect(0, 0, 80, 60);

    BBox* box = AddBox(boxRect.OffsetToCopy(w * 0.125f, h + 5), "source1box",
                       app_string(STR_SOURCE1));
    sourceDrops[0] = AddSlot(box, ICON_SOURCE, "Source1", TC_SOURCE_DRAG, TC_SOURCE_PLUGIN, 0,
                             "source1ui");
    sourceBoxFrames[0] = box->Frame().InsetByCopy(-2, -2);

    box = AddBox(boxRect.OffsetToCopy(b.right - w * 0.375f, h + 5), "source2box",
                 app_string(STR_SOURCE2));
    sourceDrops[1] = AddSlot(box, ICON_SOURCE, "Source2", TC_SOURCE_DRAG, TC_SOURCE_PLUGIN, 1,
                             "source2ui");
    sourceBoxFrames[1] = box->Frame().InsetByCopy(-2, -2);

    box = AddBox(boxRect.OffsetToCopy(w * 0.5f - 40, sourceBoxFrames[1].bottom + 10), "mixerbox",
                 app_string(STR_MIXER));
    mixerDrop = AddSlot(box, ICON_MIXER, "Mixer", TC_MIXER_DRAG, TC_MIXER_PLUGIN, 0, "mixerui");
    mixerBoxFrame = box->Frame().InsetByCopy(-2, -2);

    box = AddBox(boxRect.OffsetToCopy(w * 0.5f - 40, b.bottom - 60 - 5), "outputbox",
                 app_string(STR_OUTPUT));
    outputDrop =
        AddSlot(box, ICON_OUTPUT, "Output", TC_OUTPUT_DRAG, TC_OUTPUT_PLUGIN, 0, "outputui");
    outputBoxFrame = box->Frame().InsetByCopy(-2, -2);

    // Needs the mixer and output frames, so this box is placed last. It fills the gap between them
    // less 20 pixels above and below: for a gap from 200 to 400 it is 160 high and spans 220 to
    // 380.
    const BRect filterRect(0, 0, w - 30, (outputBoxFrame.top - mixerBoxFrame.bottom) - 40);
    box = AddBox(filterRect.OffsetToCopy(15, mixerBoxFrame.bottom + 20), "filterbox",
                 app_string(STR_FILTERS));
    const BRect boxFrame = box->Frame();
    const BRect listRect =
        BRect(0, 0, boxFrame.Width() - 50 - B_V_SCROLL_BAR_WIDTH, boxFrame.Height() - 30)
            .OffsetToCopy(7, 20);
    filterList = new FilterListView(listRect, "Filters", TC_FILTER_DRAG);
    box->AddChild(new BScrollView("filterscroll", filterList, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0,
                                  false, true, B_FANCY_BORDER));
    // The 0 is a placeholder: one button serves the whole list, and ShowPluginUI puts in the
    // selected row when it is pressed.
    BButton* filterButton = new BButton(
        BRect(0, 0, 25, 16).OffsetToCopy(listRect.right + B_V_SCROLL_BAR_WIDTH + 5,
                                         listRect.bottom - 20),
        "filterui", app_string(STR_UI), ui_message(TC_FILTER_PLUGIN, 0),
        B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    box->AddChild(filterButton);
    filterList->SetUIButton(filterButton);
    filterBoxFrame = boxFrame.InsetByCopy(-2, -2);
}

// The stored view pointers are not deleted here: they point to descendants of this view, which
// BView's destructor deletes with their parents.
MainWindow::MainView::~MainView() = default;

BBox* MainWindow::MainView::AddBox(BRect frame, const char* name, const char* label)
{
    BBox* box = new BBox(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                         B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS, B_FANCY_BORDER);
    box->SetLabel(label);
    AddChild(box);
    return box;
}

DropView* MainWindow::MainView::AddSlot(BBox* box, int32 iconId, const char* name,
                                        uint32 dropCode, int32 type, int32 which,
                                        const char* buttonName)
{
    BBitmap* icon = load_icon(iconId);
    // The 32 pixel icon gets a 3 pixel rim: bounds 0 to 31 become -3 to 34, then move to x = 5 to
    // 42 and y = 20 to 57. The UI button follows at x = 47.
    const BRect slotFrame = icon->Bounds().InsetByCopy(-3, -3).OffsetToCopy(5, 20);
    DropView* slot = new DropView(slotFrame, name, icon, dropCode, type, which);
    box->AddChild(slot);
    BButton* button = new BButton(
        BRect(0, 0, 25, 16).OffsetToCopy(slotFrame.right + 5, slotFrame.top + 10), buttonName,
        app_string(STR_UI), ui_message(type, which), B_FOLLOW_LEFT | B_FOLLOW_TOP,
        B_WILL_DRAW | B_NAVIGABLE);
    box->AddChild(button);
    slot->SetUIButton(button);
    return slot;
}

// The pictures are recorded here and not in the constructor because BeginPicture needs a view that
// is attached to a window.
void MainWindow::MainView::AttachedToWindow()
{
    const std::unique_ptr<BBitmap> startBitmap(make_button_bitmap(kStartImageBits));
    const std::unique_ptr<BBitmap> stopBitmap(make_button_bitmap(kStopImageBits));

    // The buttons keep copies of the pictures they are given.
    auto record = [this](BBitmap* bitmap, bool faded) {
        BeginPicture(new BPicture);
        DrawBitmap(bitmap, BPoint(0, 0));
        if (faded) {
            // Blending averages the image with grey 192, which lowers the contrast: black ink goes
            // from 0 to 96 and the background from 216 to 204.
            SetDrawingMode(B_OP_BLEND);
            SetHighColor(192, 192, 192, 255);
            FillRect(bitmap->Bounds());
            SetDrawingMode(B_OP_COPY);
            SetHighColor(0, 0, 0, 255);
        }
        return std::unique_ptr<BPicture>(EndPicture());
    };
    const std::unique_ptr<BPicture> startPlain = record(startBitmap.get(), false);
    const std::unique_ptr<BPicture> startFaded = record(startBitmap.get(), true);
    const std::unique_ptr<BPicture> stopPlain = record(stopBitmap.get(), false);
    const std::unique_ptr<BPicture> stopFaded = record(stopBitmap.get(), true);

    auto makeButton = [](BView* box, BPoint where, const char* name, BPicture* plain,
                         BPicture* faded, uint32 command, int32 which) {
        BMessage* message = new BMessage(command);
        message->AddInt32("which", which);
        // The off picture comes first in this constructor, so value 0 looks faded and value 1
        // plain. Both disabled pictures are faded too, so a button without a source looks the same
        // whatever its value.
        BPictureButton* button = new BPictureButton(
            BRect(0, 0, 9, 9).OffsetToCopy(where), name, faded, plain, message,
            B_TWO_STATE_BUTTON, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
        box->AddChild(button);
        button->SetDisabledOn(faded);
        button->SetDisabledOff(faded);
        return button;
    };
    BView* box1 = FindView("source1box");
    BView* box2 = FindView("source2box");
    start1Button = makeButton(box1, BPoint(45, 15), "start1", startPlain.get(), startFaded.get(),
                              TC_START_SOURCE, 0);
    stop1Button = makeButton(box1, BPoint(55, 15), "stop1", stopPlain.get(), stopFaded.get(),
                             TC_STOP_SOURCE, 0);
    start2Button = makeButton(box2, BPoint(45, 15), "start2", startPlain.get(), startFaded.get(),
                              TC_START_SOURCE, 1);
    stop2Button = makeButton(box2, BPoint(55, 15), "stop2", stopPlain.get(), stopFaded.get(),
                             TC_STOP_SOURCE, 1);
    for (BPictureButton* button : {start1Button, start2Button})
        button->SetValue(0);
    for (BPictureButton* button : {stop1Button, stop2Button})
        button->SetValue(1);
    // Nothing is loaded yet. PluginLoaded enables a slot's pair and MainWindow::UnloadPlugin
    // disables it again.
    for (BPictureButton* button : {start1Button, stop1Button, start2Button, stop2Button})
        button->SetEnabled(false);

    SetDrawingMode(B_OP_COPY);
    SetHighColor(0, 0, 0, 255);
}

// Each source line drops from the middle of its box to the mixer's mid-height, then turns towards
// the mixer's nearer side. With h = 20 the mixer frame spans 95 to 159, so the turn is at y = 127.
// The other two lines run down the middle of the view, where the mixer, filter and output boxes
// are centred.
void MainWindow::MainView::Draw(BRect)
{
    SetPenSize(2);
    const float my = mixerBoxFrame.top + (mixerBoxFrame.bottom - mixerBoxFrame.top) * 0.5f;
    for (int32 k = 0; k < 2; k++) {
        const BRect& box = sourceBoxFrames[k];
        const float cx = box.left + (box.right - box.left) * 0.5f;
        StrokeLine(BPoint(cx, box.bottom), BPoint(cx, my), B_SOLID_HIGH);
        const float toX = k == 0 ? mixerBoxFrame.left : mixerBoxFrame.right;
        StrokeLine(BPoint(cx, my), BPoint(toX, my), B_SOLID_HIGH);
    }
    const BRect b = Bounds();
    const float mx = (b.right - b.left) * 0.5f;
    StrokeLine(BPoint(mx, mixerBoxFrame.bottom), BPoint(mx, filterBoxFrame.top), B_SOLID_HIGH);
    StrokeLine(BPoint(mx, filterBoxFrame.bottom), BPoint(mx, outputBoxFrame.top), B_SOLID_HIGH);
}

void MainWindow::MainView::PluginLoaded(const char* desc, int32 type, int32 which)
{
    switch (type) {
    case TC_SOURCE_PLUGIN: {
        const int32 slot = slot_of(which);
        sourceDrops[slot]->ToggleOccupant(true);
        BPictureButton* start = slot == 0 ? start1Button : start2Button;
        BPictureButton* stop = slot == 0 ? stop1Button : stop2Button;
        start->SetEnabled(true);
        stop->SetEnabled(true);
        // A newly loaded source is shown as running: start faded, stop plain. This also clears the
        // values left by the slot's previous source.
        start->SetValue(0);
        stop->SetValue(1);
        break;
    }
    case TC_MIXER_PLUGIN:
        mixerDrop->ToggleOccupant(true);
        break;
    case TC_FILTER_PLUGIN:
        filterList->AddFilterItem(desc);
        break;
    case TC_OUTPUT_PLUGIN:
        outputDrop->ToggleOccupant(true);
        break;
    }
}

// Takes the same two steps as an unload on request: the window's UnloadPlugin updates its records
// and disables a source's buttons, then the slot or row is emptied here. For a filter, which is
// the row, and it must still be in the list when this is called.
void MainWindow::MainView::PluginFailed(int32 type, int32 which)
{
    auto* window = static_cast<MainWindow*>(Window());
    window->UnloadPlugin(type, which);
    switch (type) {
    case TC_SOURCE_PLUGIN:
        sourceDrops[slot_of(which)]->ToggleOccupant(false);
        break;
    case TC_MIXER_PLUGIN:
        mixerDrop->ToggleOccupant(false);
        break;
    case TC_FILTER_PLUGIN:
        filterList->RemoveFilterItem(which);
        break;
    case TC_OUTPUT_PLUGIN:
        outputDrop->ToggleOccupant(false);
        break;
    }
}
