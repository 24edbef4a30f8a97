#pragma once
// What both backends share: the windows in stacking order, the pointer and
// keyboard state, capture, drags, and the event messages they turn into.
// Not thread-safe: the backend serialises every call.

#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Display.h"

namespace kit_private
{

struct DisplayWindow {
    display_window_id id = 0;
    display_window_spec spec;
    BMessenger target;
    bool visible = false;
    bool running = false;
    // Shown over the whole screen (or the monitor `fullScreenArea`), scaled
    // by a whole factor, centred on black.
    bool fullScreen = false;
    BRect fullScreenArea;
    // Its focus view edits text (SetTextInput), with the caret there.
    bool textInput = false;
    BRect textCaret;
    // The last presented image, width x height words.
    int32 width = 0;
    int32 height = 0;
    std::vector<uint32> pixels;
};

// Where a window's pixels land on the screen: `scale` times its size with the
// top left corner at (left, top).
struct Placement {
    int32 left;
    int32 top;
    int32 scale;
};

// A message for a window, posted once the backend has released its lock.
struct Delivery {
    BMessenger target;
    BMessage message;
    bool dropped = false;
    BPoint dropPoint;
    BPoint dropOffset;
};

struct DragState {
    BMessage message;
    std::unique_ptr<BBitmap> image;
    BPoint offset;
    drawing_mode mode = B_OP_COPY;
};

class WindowStack
{
public:
    display_window_id Add(const display_window_spec& spec, const BMessenger& target);
    void Remove(display_window_id id, std::vector<Delivery>* out);
    DisplayWindow* Find(display_window_id id);

    void SetScreen(BRect screen) { fScreen = screen; }
    void SetVisible(display_window_id id, bool visible, std::vector<Delivery>* out);
    // A window larger than the screen cannot cover it (B_BAD_VALUE).
    status_t SetFullScreen(display_window_id id, bool fullScreen);
    // Full screen over `area` (a monitor) instead of the whole screen.
    status_t SetFullScreenOver(display_window_id id, BRect area);
    Placement PlacementOf(const DisplayWindow& w) const;
    void SetFrame(display_window_id id, BRect frame);
    // Front to back.
    const std::vector<display_window_id>& Order() const { return fOrder; }
    void Raise(display_window_id id);
    // Raises the window and moves the keyboard to it; tells both windows.
    void Activate(display_window_id id, std::vector<Delivery>* out);
    display_window_id ActiveWindow() const { return fActive; }
    // The topmost visible window whose frame holds the screen point, or null.
    DisplayWindow* WindowAt(BPoint screen);

    // Keeps the presented pixels of the listed rectangles; returns the
    // rectangles clipped to the window, in window coordinates.
    std::vector<BRect> StorePixels(display_window_id id, const void* bits, int32 bytesPerRow,
                                   int32 width, int32 height, const std::vector<BRect>& dirty);

    // Input in screen coordinates. PointerMoved and ButtonsChanged return the
    // window that now holds the pointer captured, 0 for none.
    void PointerMoved(BPoint screen, bigtime_t when, std::vector<Delivery>* out);
    display_window_id ButtonsChanged(BPoint screen, uint32 buttons, bigtime_t when,
                                     std::vector<Delivery>* out);
    void Key(bool down, int32 key, const std::string& bytes, int32 rawChar, bool repeat,
             bigtime_t when, std::vector<Delivery>* out);
    // Text an input method is composing for the active window, its caret
    // the byte range [caretStart, caretEnd); empty text ends the composing.
    void Composing(const std::string& text, int32 caretStart, int32 caretEnd, bigtime_t when,
                   std::vector<Delivery>* out);
    void SetTextInput(display_window_id id, bool wanted, BRect caret);
    // The active window's wish for text input, and its caret (window coordinates).
    bool TextInputWanted(BRect* caret) const;
    void SetModifiers(uint32 modifiers) { fModifiers = modifiers; }
    // Tells the active window with B_MODIFIERS_CHANGED when they differ.
    void ModifiersChanged(uint32 modifiers, bigtime_t when, std::vector<Delivery>* out);
    uint32 Modifiers() const { return fModifiers; }
    void CloseRequested(display_window_id id, std::vector<Delivery>* out);

    // A drag from one of the windows; the windows under the pointer and the
    // pressed one get a move that carries it.
    void StartDrag(const BMessage& message, BBitmap* image, BPoint offset, drawing_mode mode,
                   bigtime_t when, std::vector<Delivery>* out);
    // A drag that comes from outside the program (files from the desktop).
    void StartExternalDrag(const std::vector<std::string>& paths);
    // The drag from outside is at the screen point now; the windows hear of
    // it even when the pointer was there already (the drag is new to them).
    void MoveExternalDrag(BPoint screen, bigtime_t when, std::vector<Delivery>* out);
    // The drag went away without a drop: the window it was over sees it leave.
    void CancelDrag(bigtime_t when, std::vector<Delivery>* out);
    bool Dragging() const { return fDrag != nullptr; }
    const DragState* Drag() const { return fDrag.get(); }
    // Files dropped at the point; when a drag of them was in progress, the
    // window under it hears the release too.
    void DropFiles(BPoint screen, const std::vector<std::string>& paths, bigtime_t when,
                   std::vector<Delivery>* out);

    BPoint Pointer() const { return fPointer; }
    uint32 Buttons() const { return fButtons; }
    display_window_id Captured() const { return fPressed; }

private:
    BMessage MouseMessage(uint32 what, const DisplayWindow& w, bigtime_t when) const;
    void Post(const DisplayWindow& w, BMessage message, std::vector<Delivery>* out) const;
    // Tells the windows concerned where the pointer is now.
    void TellPointer(bigtime_t when, std::vector<Delivery>* out);
    void BeginDrag(const BMessage& message, BBitmap* image, BPoint offset, drawing_mode mode);
    void EndDrag(std::vector<Delivery>* out);

    BRect fScreen;
    std::vector<std::unique_ptr<DisplayWindow>> fWindows;
    std::vector<display_window_id> fOrder;
    display_window_id fNextId = 1;
    display_window_id fActive = 0;
    display_window_id fPressed = 0;
    display_window_id fHover = 0;
    BPoint fPointer{-1, -1};
    uint32 fButtons = 0;
    uint32 fModifiers = 0;
    display_window_id fComposingIn = 0;
    std::unique_ptr<DragState> fDrag;
    bigtime_t fLastClickWhen = 0;
    BPoint fLastClickWhere;
    uint32 fLastClickButtons = 0;
    int32 fClicks = 0;
};

// Builds the dropped message for files: B_SIMPLE_DATA with "refs".
BMessage make_refs_message(const std::vector<std::string>& paths);

// Posts every delivery, marked as coming from the display.
void post_deliveries(std::vector<Delivery>& deliveries);

} // namespace kit_private
