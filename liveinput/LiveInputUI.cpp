/*
 * Turns menu picks, typed addresses and the pointer box into one live_source for LiveChoice, and
 * polls LiveChoice for the status it shows. Picks come back to MessageReceived as messages; Choose
 * then starts fSource afresh, while ChooseMode and the pointer box alter a part of it, and the
 * whole source is passed on. Both menus are rebuilt from the lists found last and from fChosen and
 * fSource, so these must be up to date before a rebuild. The index in a mode message is a position
 * in the device's modes or in fAreas.
 */
#include "LiveInputUI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Button.h"
#include "CheckBox.h"
#include "InterfaceDefs.h"
#include "LiveChoice.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "MessageRunner.h"
#include "Messenger.h"
#include "PopUpMenu.h"
#include "StringView.h"
#include "TextControl.h"

namespace
{

// The usual places a stream comes from, offered beside the URL field.
const char* const kFixedStreams[] = {
    "srt://0.0.0.0:9000?mode=listener&latency=40000",
    "srt://127.0.0.1:9000?mode=caller&latency=40000",
    "rtmp://127.0.0.1/live/stream",
    "udp://0.0.0.0:1234",
    "rtsp://127.0.0.1:8554/stream",
    "http://127.0.0.1:8080/hls/stream.m3u8",
};

constexpr bigtime_t kTickPeriod = 250000;

// Makes the message a menu item carries, which the item then owns. The URL field's handler builds
// one with the same fields, so Choose serves both.
BMessage* ChooseMessage(int32 kind, const char* address)
{
    BMessage* message = new BMessage(LIVE_INPUT_CHOOSE);
    message->AddInt32("kind", kind);
    message->AddString("address", address);
    return message;
}

BMessage* ModeMessage(int32 index)
{
    BMessage* message = new BMessage(LIVE_INPUT_MODE);
    message->AddInt32("index", index);
    return message;
}

// The period is in microseconds: 33367 gives 29.97 fps and 33333 gives 30. A period of 0 means no
// rate is known, and none is shown.
BString ModeLabel(const capture_mode& mode)
{
    BString label;
    label.SetToFormat("%u × %u", mode.width, mode.height);
    if (mode.framePeriod > 0)
        label.AppendFormat(", %.4g fps", 1000000.0 / mode.framePeriod);
    return label;
}

// Only the loop's report counts here, not the view's own fChosen. A state outside the four cases
// gives an empty text.
BString StateText(const live_input_status& status)
{
    if (!status.chosen)
        return BString("No input");
    const live_status& stream = status.stream;
    BString text;
    switch (stream.state) {
    case B_LIVE_CONNECTING:
        text = "Connecting...";
        break;
    case B_LIVE_PLAYING:
        text.SetToFormat("Playing %u × %u", stream.width, stream.height);
        if (stream.framePeriod > 0)
            text.AppendFormat(", %.4g fps", 1000000.0 / stream.framePeriod);
        break;
    case B_LIVE_NO_SIGNAL:
        text = "No signal";
        break;
    case B_LIVE_RECONNECTING:
        text = "Reconnecting";
        if (!stream.reason.IsEmpty())
            text << ": " << stream.reason;
        break;
    }
    return text;
}

} // namespace

LiveInputUI::LiveInputUI(BRect frame, const char* name, LiveChoice* choice, const char* devices)
    : BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fChoice(choice), fDeviceFolder(devices)
{
    const float width = frame.right - frame.left;
    fPreferredWidth = width;
    fPreferredHeight = frame.bottom - frame.top;
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));

    // Before the menu among the children, so that a set-up or a script that
    // sets both types a stream's address first and then finds it in the menu.
    fURL = new BTextControl(BRect(5, 30, width - 5, 50), "url", "URL:", "",
                            new BMessage(LIVE_INPUT_URL));
    fURL->SetDivider(45);
    AddChild(fURL);
    fInput =
        new BMenuField(BRect(5, 5, width - 5, 25), "input", "Input:", new BPopUpMenu("inputs"));
    fInput->SetDivider(45);
    AddChild(fInput);
    // With nothing to choose (a stream), the menu's name stands in its field.
    fMode = new BMenuField(BRect(5, 55, width - 5, 75), "mode", "Size:", new BPopUpMenu("As sent"));
    fMode->SetDivider(45);
    AddChild(fMode);
    fPointer = new BCheckBox(BRect(5, 82, width * 0.5f, 97), "pointer", "Draw pointer",
                             new BMessage(LIVE_INPUT_POINTER));
    fPointer->SetValue(B_CONTROL_ON);
    AddChild(fPointer);
    fRefresh = new BButton(BRect(width - 85, 80, width - 5, 100), "refresh", "Refresh",
                           new BMessage(LIVE_INPUT_REFRESH));
    AddChild(fRefresh);
    fState = new BStringView(BRect(5, 110, width - 5, 125), "state", "No input");
    AddChild(fState);
    fCounts = new BStringView(BRect(5, 130, width - 5, 145), "counts", "");
    AddChild(fCounts);

    for (const char* address : kFixedStreams)
        fAddresses.emplace_back(address);
    // More streams to offer, separated by spaces.
    if (const char* extra = std::getenv("TC_LIVE_URLS")) {
        BString list(extra);
        const char* cursor = list.String();
        // Counts the addresses inserted so far, so they stand before the fixed ones in the order
        // given: "a b" yields a, b, then the fixed list. Inserting each at the front would turn
        // them round.
        size_t position = 0;
        while (*cursor != '\0') {
            // The length is 0 when the list starts with a separator; no empty address is added
            // then, and the separators are skipped below.
            size_t length = std::strcspn(cursor, " \t");
            if (length > 0)
                fAddresses.insert(fAddresses.begin() + position++, BString(cursor, (int32)length));
            cursor += length;
            cursor += std::strspn(cursor, " \t");
        }
    }
    // Nothing is chosen yet, so this leaves the mode menu empty and its field disabled. The input
    // menu is filled on attaching, by Refresh.
    BuildModeMenu();
}

LiveInputUI::~LiveInputUI()
{
    delete fTicker;
}

void LiveInputUI::AttachedToWindow()
{
    BView::AttachedToWindow();
    // A control without a target of its own sends to the window, and these messages are handled
    // here. The menus' items get their target whenever they are rebuilt.
    fPointer->SetTarget(this);
    fRefresh->SetTarget(this);
    fURL->SetTarget(this);
    Refresh();
    BMessage tick(LIVE_INPUT_TICK);
    delete fTicker;
    // Made here and not in the constructor, since a messenger to a view needs the view to be in a
    // window.
    fTicker = new BMessageRunner(BMessenger(this), &tick, kTickPeriod);
    ShowStatus();
}

void LiveInputUI::DetachedFromWindow()
{
    delete fTicker;
    // Cleared so that neither the destructor nor another attach deletes it again.
    fTicker = nullptr;
    BView::DetachedFromWindow();
}

void LiveInputUI::GetPreferredSize(float* width, float* height)
{
    *width = fPreferredWidth;
    *height = fPreferredHeight;
}

void LiveInputUI::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case LIVE_INPUT_CHOOSE:
        Choose(message);
        break;
    case LIVE_INPUT_URL: {
        // An address typed in: a stream, or nothing when the field is emptied.
        BMessage choose(LIVE_INPUT_CHOOSE);
        // Kind 0 takes the way of the menu's "None", so emptying the field ends the input.
        const bool empty = fURL->Text()[0] == '\0';
        choose.AddInt32("kind", empty ? 0 : B_LIVE_STREAM);
        choose.AddString("address", fURL->Text());
        Choose(&choose);
        break;
    }
    case LIVE_INPUT_MODE: {
        int32 index;
        if (message->FindInt32("index", &index) == B_OK)
            ChooseMode(index);
        break;
    }
    case LIVE_INPUT_POINTER:
        // Kept in fSource whatever is chosen, but passed on only for the screen. Each choice makes
        // the frame loop close its stream and open a new one, which a camera or a network stream
        // is spared here.
        fSource.drawPointer = fPointer->Value() == B_CONTROL_ON;
        if (fChosen && fSource.kind == B_LIVE_SCREEN)
            fChoice->Choose(fSource);
        break;
    case LIVE_INPUT_REFRESH:
        Refresh();
        break;
    case LIVE_INPUT_TICK:
        ShowStatus();
        break;
    default:
        BView::MessageReceived(message);
        break;
    }
}

// Renews the lists first, then the menu made from them. The running input is left alone; if its
// device is no longer found, it goes on without a marked item.
void LiveInputUI::Refresh()
{
    get_video_devices(fDeviceFolder.String(), &fDevices);
    fHasScreen = get_x_screen(nullptr, &fScreen) == B_OK;
    BuildInputMenu();
}

void LiveInputUI::BuildInputMenu()
{
    BMenu* menu = fInput->Menu();
    // The last argument has the old items deleted too, along with their messages.
    menu->RemoveItems(0, menu->CountItems(), true);
    auto add = [&](const char* label, int32 kind, const char* address) {
        BMenuItem* item = new BMenuItem(label, ChooseMessage(kind, address));
        // Kind and address must both match. "None" is marked only while nothing is chosen.
        item->SetMarked(kind == 0 ? !fChosen
                                  : fChosen && fSource.kind == kind && fSource.address == address);
        menu->AddItem(item);
    };
    add("None", 0, "");
    for (const capture_device_info& device : fDevices) {
        BString label;
        label.SetToFormat("%s (%s)", device.name.String(), device.path.String());
        add(label.String(), B_LIVE_DEVICE, device.path.String());
    }
    if (fHasScreen) {
        BString label;
        label.SetToFormat("%s (%u × %u)", fScreen.name.String(), fScreen.modes[0].width,
                          fScreen.modes[0].height);
        add(label.String(), B_LIVE_SCREEN, fScreen.path.String());
    }
    for (const BString& address : fAddresses)
        add(address.String(), B_LIVE_STREAM, address.String());
    // Reaches only items already in the menu, so it follows the last add.
    menu->SetTargetForItems(this);
    fInput->Invalidate();
}

// Offers a camera's modes or the parts of the screen. For a stream, or with nothing chosen, the
// menu stays empty and the field is disabled.
void LiveInputUI::BuildModeMenu()
{
    BMenu* menu = fMode->Menu();
    menu->RemoveItems(0, menu->CountItems(), true);
    // Emptied with the menu, so that positions in it match the items added below.
    fAreas.clear();
    if (fChosen && fSource.kind == B_LIVE_DEVICE) {
        for (const capture_device_info& device : fDevices) {
            if (device.path != fSource.address)
                continue;
            for (size_t i = 0; i < device.modes.size(); i++) {
                BMenuItem* item =
                    new BMenuItem(ModeLabel(device.modes[i]).String(), ModeMessage((int32)i));
                item->SetMarked(device.modes[i] == fSource.mode);
                menu->AddItem(item);
            }
        }
    } else if (fChosen && fSource.kind == B_LIVE_SCREEN && fHasScreen) {
        const float w = (float)fScreen.modes[0].width, h = (float)fScreen.modes[0].height;
        const struct {
            const char* label;
            BRect part; // in fractions of the screen
        } parts[] = {
            {"Whole screen", BRect()},
            {"Left half", BRect(0, 0, 0.5f, 1)},
            {"Right half", BRect(0.5f, 0, 1, 1)},
            {"Top left quarter", BRect(0, 0, 0.5f, 0.5f)},
            {"Top right quarter", BRect(0.5f, 0, 1, 0.5f)},
            {"Bottom left quarter", BRect(0, 0.5f, 0.5f, 1)},
            {"Bottom right quarter", BRect(0.5f, 0.5f, 1, 1)},
        };
        for (const auto& part : parts) {
            BRect area;
            // BRect() is invalid, so "Whole screen" passes it on unscaled. The other parts end one
            // pixel early because edges are inclusive: at 1367 wide, the left half is 0 to 682 and
            // the right half 683 to 1366, with no gap or overlap.
            if (part.part.IsValid())
                area = BRect(std::floor(part.part.left * w), std::floor(part.part.top * h),
                             std::floor(part.part.right * w) - 1,
                             std::floor(part.part.bottom * h) - 1);
            // The size before push_back is the index this area is about to get.
            BMenuItem* item = new BMenuItem(part.label, ModeMessage((int32)fAreas.size()));
            item->SetMarked(area == fSource.area);
            menu->AddItem(item);
            fAreas.push_back(area);
        }
    }
    menu->SetTargetForItems(this);
    fMode->SetEnabled(menu->CountItems() > 0);
    fMode->Invalidate();
}

void LiveInputUI::Choose(const BMessage* message)
{
    int32 kind;
    const char* address;
    // A message without both fields changes nothing.
    if (message->FindInt32("kind", &kind) != B_OK ||
        message->FindString("address", &address) != B_OK)
        return;
    // Kind 0 and any unknown kind both mean no input.
    if (kind != B_LIVE_DEVICE && kind != B_LIVE_SCREEN && kind != B_LIVE_STREAM) {
        fChosen = false;
        fURL->SetText("");
        fChoice->Clear();
        BuildModeMenu();
        return;
    }
    fChosen = true;
    // Starts from the defaults, so the mode or area of the former input does not carry over. The
    // pointer flag is lost as well and is read from its box again.
    fSource = live_source();
    fSource.kind = (live_source_kind)kind;
    fSource.address = address;
    fSource.drawPointer = fPointer->Value() == B_CONTROL_ON;
    // A camera starts in its first listed mode. If it is not in the list or has no modes, the
    // default mode stays.
    if (kind == B_LIVE_DEVICE) {
        for (const capture_device_info& device : fDevices)
            if (device.path == fSource.address && !device.modes.empty())
                fSource.mode = device.modes[0];
    }
    // An address not offered yet goes to the front and the menu is rebuilt to show it marked;
    // fChosen and fSource are already set for that. A known address keeps its place.
    if (kind == B_LIVE_STREAM &&
        std::find(fAddresses.begin(), fAddresses.end(), fSource.address) == fAddresses.end()) {
        fAddresses.insert(fAddresses.begin(), fSource.address);
        BuildInputMenu();
    }
    BuildModeMenu();
    fURL->SetText(kind == B_LIVE_STREAM ? address : "");
    fChoice->Choose(fSource);
    ShowStatus();
}

void LiveInputUI::ChooseMode(int32 index)
{
    if (!fChosen || index < 0)
        return;
    // An index past the end of fAreas fails this test and the next, and ends in the last branch,
    // which passes nothing on.
    if (fSource.kind == B_LIVE_SCREEN && (size_t)index < fAreas.size()) {
        fSource.area = fAreas[index];
    } else if (fSource.kind == B_LIVE_DEVICE) {
        for (const capture_device_info& device : fDevices)
            if (device.path == fSource.address && (size_t)index < device.modes.size())
                fSource.mode = device.modes[index];
    } else {
        return;
    }
    fChoice->Choose(fSource);
}

void LiveInputUI::ShowStatus()
{
    // This is the loop's latest report. Right after a choice it can still describe the former
    // input, until a later tick fetches a newer one.
    live_input_status status = fChoice->Status();
    BString state = StateText(status);
    // Set only when the text differs, so most ticks leave the label untouched.
    if (std::strcmp(state.String(), fState->Text()) != 0)
        fState->SetText(state.String());
    BString counts;
    if (status.chosen)
        counts.SetToFormat("Shown %lld, dropped %lld", (long long)status.framesShown,
                           (long long)status.framesDropped);
    if (std::strcmp(counts.String(), fCounts->Text()) != 0)
        fCounts->SetText(counts.String());
}
