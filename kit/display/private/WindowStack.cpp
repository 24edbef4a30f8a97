/*
 * Keeps the windows in stacking order and turns pointer, button, key and drag input into messages
 * for the windows concerned. fWindows owns the windows and fOrder lists their ids front to back;
 * other state holds ids too, resolved through Find, with 0 meaning none. Input methods update the
 * shared state first and then build messages from it, so fPointer, fButtons and fModifiers must be
 * current before a message is made. Nothing is sent here: messages are appended to the caller's
 * list, and with a null list the state changes but the messages are dropped.
 */
#include "private/WindowStack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AppDefs.h"
#include "Entry.h"
#include "InputDefs.h"

namespace kit_private
{

namespace
{

constexpr bigtime_t kDoubleClickUs = 500000;
constexpr float kDoubleClickDistance = 4;

// BRect edges are inclusive: left 0 and right 99 give Width() 99 but 100 pixels. An inverted
// rectangle gives 0 rather than a negative size.
int32 pixel_width(BRect frame)
{
    return std::max<int32>(0, (int32)std::floor(frame.Width()) + 1);
}
int32 pixel_height(BRect frame)
{
    return std::max<int32>(0, (int32)std::floor(frame.Height()) + 1);
}

} // namespace

display_window_id WindowStack::Add(const display_window_spec& spec, const BMessenger& target)
{
    auto w = std::make_unique<DisplayWindow>();
    w->id = fNextId++;
    w->spec = spec;
    w->target = target;
    w->width = pixel_width(spec.frame);
    w->height = pixel_height(spec.frame);
    w->pixels.assign((size_t)w->width * w->height, 0);
    display_window_id id = w->id;
    // Both lists must hold the window before Raise, which looks up the id in fOrder and reads the
    // window's rank through Find. The window stays hidden until SetVisible.
    fOrder.push_back(id);
    fWindows.push_back(std::move(w));
    Raise(id);
    return id;
}

void WindowStack::Remove(display_window_id id, std::vector<Delivery>* out)
{
    // Hiding comes first, while the window can still be found, so it hears that it lost the focus
    // and another window can take over.
    SetVisible(id, false, out);
    fOrder.erase(std::remove(fOrder.begin(), fOrder.end(), id), fOrder.end());
    std::erase_if(fWindows, [id](const auto& w) { return w->id == id; });
    if (fPressed == id)
        fPressed = 0;
    if (fHover == id)
        fHover = 0;
}

// Windows live on the heap, so the pointer survives additions and reordering, but not Remove of
// that window.
DisplayWindow* WindowStack::Find(display_window_id id)
{
    for (auto& w : fWindows)
        if (w->id == id)
            return w.get();
    return nullptr;
}

void WindowStack::SetVisible(display_window_id id, bool visible, std::vector<Delivery>* out)
{
    DisplayWindow* w = Find(id);
    if (!w || w->visible == visible)
        return;
    w->visible = visible;
    if (visible) {
        if (w->spec.avoidFocus)
            Raise(id);
        else
            Activate(id, out);
        return;
    }
    if (fHover == id)
        fHover = 0;
    if (fActive == id) {
        if (out)
            Post(
                *w,
                [] {
                    BMessage m(B_WINDOW_ACTIVATED);
                    m.AddBool("active", false);
                    return m;
                }(),
                out);
        // Cleared before the search, so Activate finds no old window and does not send this one a
        // second deactivation. The hidden window is skipped because visible is already false.
        fActive = 0;
        for (display_window_id other : fOrder) {
            DisplayWindow* o = Find(other);
            if (o && o->visible && !o->spec.avoidFocus) {
                Activate(other, out);
                // The loop must end here: Activate reorders fOrder, which invalidates the loop's
                // iterators.
                break;
            }
        }
    }
}

status_t WindowStack::SetFullScreen(display_window_id id, bool fullScreen)
{
    if (fullScreen)
        return SetFullScreenOver(id, fScreen);
    DisplayWindow* w = Find(id);
    if (!w)
        return B_BAD_VALUE;
    w->fullScreen = false;
    return B_OK;
}

status_t WindowStack::SetFullScreenOver(display_window_id id, BRect area)
{
    DisplayWindow* w = Find(id);
    if (!w)
        return B_BAD_VALUE;
    if (w->width > pixel_width(area) || w->height > pixel_height(area))
        return B_BAD_VALUE;
    // Set before Raise, which ranks the window by this flag.
    w->fullScreen = true;
    w->fullScreenArea = area;
    Raise(id);
    return B_OK;
}

Placement WindowStack::PlacementOf(const DisplayWindow& w) const
{
    // A window with no pixels also takes this way out, which avoids dividing by zero below.
    if (!w.fullScreen || w.width <= 0 || w.height <= 0)
        return {(int32)std::floor(w.spec.frame.left), (int32)std::floor(w.spec.frame.top), 1};
    const BRect& area = w.fullScreenArea;
    int32 sw = pixel_width(area), sh = pixel_height(area);
    // The largest whole factor that fits both ways: 640 x 480 on 1920 x 1080 gives min(3, 2) = 2,
    // so the 1280 x 960 image lands at (320, 60). The lower bound of 1 matters when SetFrame has
    // since made the window larger than the area.
    int32 scale = std::max<int32>(1, std::min(sw / w.width, sh / w.height));
    return {(int32)area.left + (sw - w.width * scale) / 2,
            (int32)area.top + (sh - w.height * scale) / 2, scale};
}

void WindowStack::SetFrame(display_window_id id, BRect frame)
{
    DisplayWindow* w = Find(id);
    if (!w)
        return;
    w->spec.frame = frame;
    int32 width = pixel_width(frame), height = pixel_height(frame);
    if (width == w->width && height == w->height)
        return;
    // A move alone returned above with the pixels untouched. A resize copies the shared top left
    // part row by row, since the row lengths differ, and leaves new pixels 0.
    std::vector<uint32> pixels((size_t)width * height, 0);
    for (int32 y = 0; y < std::min(height, w->height); y++)
        std::memcpy(&pixels[(size_t)y * width], &w->pixels[(size_t)y * w->width],
                    sizeof(uint32) * std::min(width, w->width));
    w->pixels = std::move(pixels);
    w->width = width;
    w->height = height;
}

void WindowStack::Raise(display_window_id id)
{
    auto it = std::find(fOrder.begin(), fOrder.end(), id);
    if (it == fOrder.end())
        return;
    fOrder.erase(it);
    DisplayWindow* w = Find(id);
    // Full-screen windows cover everything; floating ones the rest.
    auto rank = [](const DisplayWindow* d) { return d->fullScreen ? 2 : d->spec.floating ? 1 : 0; };
    // Goes in front of its own rank but behind higher ones: with a floating F and plain A and B
    // ordered F, A, B, raising B gives F, B, A. Each id in fOrder must have a window, as rank
    // reads it unchecked.
    auto place = fOrder.begin();
    while (place != fOrder.end() && rank(Find(*place)) > rank(w))
        ++place;
    fOrder.insert(place, id);
}

void WindowStack::Activate(display_window_id id, std::vector<Delivery>* out)
{
    DisplayWindow* w = Find(id);
    if (!w || !w->visible)
        return;
    // An active window is still brought forward, though it gets no new message. The spec's
    // avoidFocus is not checked here; SetVisible and ButtonsChanged do that before calling.
    Raise(id);
    if (fActive == id)
        return;
    if (DisplayWindow* old = Find(fActive)) {
        BMessage m(B_WINDOW_ACTIVATED);
        m.AddBool("active", false);
        Post(*old, m, out);
    }
    fActive = id;
    BMessage m(B_WINDOW_ACTIVATED);
    m.AddBool("active", true);
    Post(*w, m, out);
}

DisplayWindow* WindowStack::WindowAt(BPoint screen)
{
    for (display_window_id id : fOrder) {
        DisplayWindow* w = Find(id);
        if (!w || !w->visible)
            continue;
        if (w->fullScreen) {
            // The whole area counts, black margins included. The right and bottom edges are
            // inclusive pixels, so an area ending at 1919 holds 1919.5 but not 1920.
            const BRect& a = w->fullScreenArea;
            if (screen.x >= a.left && screen.y >= a.top && screen.x < a.right + 1 &&
                screen.y < a.bottom + 1)
                return w;
            continue;
        }
        BRect f = w->spec.frame;
        // Pixels are whole: a window covers [left, left + width).
        if (screen.x >= f.left && screen.y >= f.top && screen.x < f.left + w->width &&
            screen.y < f.top + w->height)
            return w;
    }
    return nullptr;
}

std::vector<BRect> WindowStack::StorePixels(display_window_id id, const void* bits,
                                            int32 bytesPerRow, int32 width, int32 height,
                                            const std::vector<BRect>& dirty)
{
    std::vector<BRect> clipped;
    DisplayWindow* w = Find(id);
    if (!w || !bits)
        return clipped;
    // The presented image and the window may differ in size, so rectangles are cut to the smaller
    // of both. With 100 shared columns, a rectangle from -5 to 120 becomes 0 to 99; one that lies
    // wholly outside is left out of the result.
    int32 maxW = std::min(width, w->width), maxH = std::min(height, w->height);
    for (BRect r : dirty) {
        int32 x0 = std::max(0, (int32)std::floor(r.left));
        int32 y0 = std::max(0, (int32)std::floor(r.top));
        int32 x1 = std::min(maxW - 1, (int32)std::floor(r.right));
        int32 y1 = std::min(maxH - 1, (int32)std::floor(r.bottom));
        if (x0 > x1 || y0 > y1)
            continue;
        const uint8* src = (const uint8*)bits;
        for (int32 y = y0; y <= y1; y++)
            std::memcpy(&w->pixels[(size_t)y * w->width + x0],
                        src + (size_t)y * bytesPerRow + (size_t)x0 * 4,
                        sizeof(uint32) * (x1 - x0 + 1));
        clipped.push_back(BRect(x0, y0, x1, y1));
    }
    return clipped;
}

BMessage WindowStack::MouseMessage(uint32 what, const DisplayWindow& w, bigtime_t when) const
{
    BMessage m(what);
    m.AddInt64("when", when);
    // Window coordinates come from the frame, or in full screen from the placement and scale: with
    // left 320 and scale 2, pointer x 331 gives floor(11 / 2) = 5. Flooring keeps points in the
    // left or top margin negative instead of rounding them to 0.
    BPoint where(fPointer.x - w.spec.frame.left, fPointer.y - w.spec.frame.top);
    if (w.fullScreen) {
        Placement p = PlacementOf(w);
        where.Set(std::floor((fPointer.x - p.left) / p.scale),
                  std::floor((fPointer.y - p.top) / p.scale));
    }
    m.AddPoint("where", where);
    m.AddPoint("screen_where", fPointer);
    m.AddInt32("buttons", (int32)fButtons);
    m.AddInt32("modifiers", (int32)fModifiers);
    return m;
}

void WindowStack::Post(const DisplayWindow& w, BMessage message, std::vector<Delivery>* out) const
{
    if (!out)
        return;
    Delivery d;
    d.target = w.target;
    d.message = std::move(message);
    out->push_back(std::move(d));
}

void WindowStack::PointerMoved(BPoint screen, bigtime_t when, std::vector<Delivery>* out)
{
    // Servers repeat a position (entering a window, say); that is no move.
    if (screen == fPointer && WindowAt(screen) == Find(fHover))
        return;
    // A still pointer gets this far too when the window under it is not the hovered one, for
    // instance after windows were shown or restacked.
    fPointer = screen;
    TellPointer(when, out);
}

// Without a drag, a pressed window has the pointer captured and is the only one told. With a drag,
// both the window under the pointer and the pressed one hear of it, the latter so it can follow
// its own drag. With neither, it is plain hovering: the old window hears the pointer leave, the
// new one hears the move.
void WindowStack::TellPointer(bigtime_t when, std::vector<Delivery>* out)
{
    DisplayWindow* under = WindowAt(fPointer);
    display_window_id underId = under ? under->id : 0;
    auto moved = [&](DisplayWindow& w, bool inside) {
        BMessage m = MouseMessage(B_MOUSE_MOVED, w, when);
        if (!inside)
            m.AddBool(kDisplayPointerLeft, true);
        if (fDrag)
            m.AddMessage(kDisplayDragMessage, &fDrag->message);
        Post(w, std::move(m), out);
    };

    DisplayWindow* pressed = Find(fPressed);
    if (pressed && !fDrag) {
        moved(*pressed, underId == fPressed);
        return;
    }
    if (fHover != underId) {
        // The pressed window is left out, as it gets its own leaving move at the end.
        if (DisplayWindow* old = Find(fHover); old && old != pressed)
            moved(*old, false);
        fHover = underId;
    }
    if (under)
        moved(*under, true);
    if (pressed && pressed != under)
        moved(*pressed, false);
}

display_window_id WindowStack::ButtonsChanged(BPoint screen, uint32 buttons, bigtime_t when,
                                              std::vector<Delivery>* out)
{
    // Moving first brings fPointer up to date, which the button messages take their position from.
    if (screen != fPointer)
        PointerMoved(screen, when, out);
    uint32 old = fButtons;
    fButtons = buttons;
    // An unchanged button state is ignored, except that no buttons with a drag still going must
    // fall through and end the drag.
    if (buttons == old && !(buttons == 0 && fDrag))
        return fPressed;

    // The first button down picks the window that captures the pointer until the last button is
    // up.
    if (old == 0 && buttons != 0) {
        DisplayWindow* w = WindowAt(screen);
        if (!w)
            return 0;
        fPressed = w->id;
        bool activating = false;
        if (w->id != fActive && !w->spec.avoidFocus) {
            Activate(w->id, out);
            activating = true;
        } else {
            Raise(w->id);
        }
        float dx = screen.x - fLastClickWhere.x, dy = screen.y - fLastClickWhere.y;
        // Each click is measured from the one before, so three clicks 400 ms apart in one spot
        // count 1, 2, 3. The first click ever counts 1, because fLastClickButtons starts at 0 and
        // buttons is not 0 here.
        if (buttons == fLastClickButtons && when - fLastClickWhen <= kDoubleClickUs &&
            std::sqrt(dx * dx + dy * dy) <= kDoubleClickDistance)
            fClicks++;
        else
            fClicks = 1;
        fLastClickWhen = when;
        fLastClickWhere = screen;
        fLastClickButtons = buttons;
        BMessage m = MouseMessage(B_MOUSE_DOWN, *w, when);
        m.AddInt32("clicks", fClicks);
        if (activating)
            m.AddBool(kDisplayActivatingClick, true);
        Post(*w, std::move(m), out);
        return fPressed;
    }

    if (buttons != 0) {
        // Another button joined or left: the captured window hears about it.
        if (DisplayWindow* w = Find(fPressed))
            Post(*w, MouseMessage(B_MOUSE_MOVED, *w, when), out);
        return fPressed;
    }

    DisplayWindow* under = WindowAt(screen);
    if (fDrag) {
        EndDrag(out);
        // The view the drop landed on hears the release too (it may have
        // highlighted itself while the drag was over it).
        if (under && under->id != fPressed)
            Post(*under, MouseMessage(B_MOUSE_UP, *under, when), out);
    }
    // The captured window hears the release even when the pointer is outside it, and after any
    // drop was queued.
    if (DisplayWindow* w = Find(fPressed))
        Post(*w, MouseMessage(B_MOUSE_UP, *w, when), out);
    fPressed = 0;
    // Hovering stood still during a plain capture, so the window now under the pointer gets its
    // first move here.
    if (under && fHover != under->id) {
        fHover = under->id;
        Post(*under, MouseMessage(B_MOUSE_MOVED, *under, when), out);
    }
    return 0;
}

void WindowStack::EndDrag(std::vector<Delivery>* out)
{
    // Taking the state out of fDrag ends the drag even if nothing lies under the pointer; the
    // local then frees the image. Callers must make sure a drag exists, as it is read unchecked
    // below.
    std::unique_ptr<DragState> drag = std::move(fDrag);
    DisplayWindow* under = WindowAt(fPointer);
    if (!under || !out)
        return;
    Delivery d;
    d.target = under->target;
    d.message = drag->message;
    d.dropped = true;
    d.dropPoint = fPointer;
    d.dropOffset = drag->offset;
    out->push_back(std::move(d));
}

void WindowStack::Key(bool down, int32 key, const std::string& bytes, int32 rawChar, bool repeat,
                      bigtime_t when, std::vector<Delivery>* out)
{
    // Keys follow the active window, not the pointer, and are dropped when there is none.
    DisplayWindow* w = Find(fActive);
    if (!w)
        return;
    BMessage m(down ? B_KEY_DOWN : B_KEY_UP);
    m.AddInt64("when", when);
    m.AddInt32("modifiers", (int32)fModifiers);
    m.AddInt32("key", key);
    m.AddInt32("raw_char", rawChar);
    m.AddString("bytes", bytes.c_str());
    if (repeat)
        m.AddInt32("be:key_repeat", 1);
    Post(*w, std::move(m), out);
}

void WindowStack::Composing(const std::string& text, int32 caretStart, int32 caretEnd,
                            bigtime_t when, std::vector<Delivery>* out)
{
    // A window that has been removed in the meantime is skipped, so a leftover fComposingIn does
    // no harm.
    auto post = [&](display_window_id id, int32 opcode) {
        DisplayWindow* w = Find(id);
        if (!w)
            return;
        BMessage m(B_INPUT_METHOD_EVENT);
        m.AddInt64("when", when);
        m.AddInt32("be:opcode", opcode);
        if (opcode == B_INPUT_METHOD_CHANGED) {
            m.AddString("be:string", text.c_str());
            // Two values under one name: the start first, then the end.
            m.AddInt32("be:selection", caretStart);
            m.AddInt32("be:selection", caretEnd);
        }
        Post(*w, std::move(m), out);
    };
    // Composing follows the keyboard: a window that lost it stops composing.
    if (fComposingIn && (fComposingIn != fActive || text.empty())) {
        // If the focus moved while text is still being composed, the old window gets STOPPED here
        // and the new one STARTED and CHANGED below.
        post(fComposingIn, B_INPUT_METHOD_STOPPED);
        fComposingIn = 0;
    }
    if (text.empty() || !Find(fActive))
        return;
    if (!fComposingIn) {
        fComposingIn = fActive;
        post(fActive, B_INPUT_METHOD_STARTED);
    }
    post(fActive, B_INPUT_METHOD_CHANGED);
}

void WindowStack::SetTextInput(display_window_id id, bool wanted, BRect caret)
{
    if (DisplayWindow* w = Find(id)) {
        // Kept per window, so the wish returns with the focus; TextInputWanted reads it for the
        // active window alone.
        w->textInput = wanted;
        w->textCaret = caret;
    }
}

bool WindowStack::TextInputWanted(BRect* caret) const
{
    for (const auto& w : fWindows)
        if (w->id == fActive && w->textInput) {
            if (caret)
                *caret = w->textCaret;
            return true;
        }
    return false;
}

void WindowStack::ModifiersChanged(uint32 modifiers, bigtime_t when, std::vector<Delivery>* out)
{
    if (modifiers == fModifiers)
        return;
    uint32 old = fModifiers;
    // Stored even with no active window, since later key and mouse messages carry it.
    fModifiers = modifiers;
    DisplayWindow* w = Find(fActive);
    if (!w)
        return;
    BMessage m(B_MODIFIERS_CHANGED);
    m.AddInt64("when", when);
    m.AddInt32("modifiers", (int32)modifiers);
    m.AddInt32("be:old_modifiers", (int32)old);
    Post(*w, std::move(m), out);
}

void WindowStack::CloseRequested(display_window_id id, std::vector<Delivery>* out)
{
    DisplayWindow* w = Find(id);
    // This merely asks: the window stays in the stack until Remove is called.
    if (w && w->spec.closable)
        Post(*w, BMessage(B_QUIT_REQUESTED), out);
}

void WindowStack::BeginDrag(const BMessage& message, BBitmap* image, BPoint offset,
                            drawing_mode mode)
{
    fDrag = std::make_unique<DragState>();
    fDrag->message = message;
    // Takes ownership of the image, which may be null. A drag already in progress was replaced,
    // and its image freed, by the new state above.
    fDrag->image.reset(image);
    fDrag->offset = offset;
    fDrag->mode = mode;
}

void WindowStack::StartDrag(const BMessage& message, BBitmap* image, BPoint offset,
                            drawing_mode mode, bigtime_t when, std::vector<Delivery>* out)
{
    BeginDrag(message, image, offset, mode);
    // Released before the program got round to starting the drag: it ends
    // where the button went up, instead of hanging on the pointer.
    if (fButtons == 0) {
        EndDrag(out);
        return;
    }
    // The windows hear of the drag at once, where the pointer is now: a drag
    // begun after a quick move has already left its view, and the release
    // may follow with no move in between.
    TellPointer(when, out);
}

void WindowStack::StartExternalDrag(const std::vector<std::string>& paths)
{
    // Queues no message; windows learn of the drag from the next MoveExternalDrag.
    BeginDrag(make_refs_message(paths), nullptr, BPoint(0, 0), B_OP_COPY);
}

void WindowStack::MoveExternalDrag(BPoint screen, bigtime_t when, std::vector<Delivery>* out)
{
    // Bypasses PointerMoved, whose check for a repeated position could swallow the news.
    fPointer = screen;
    TellPointer(when, out);
}

void WindowStack::CancelDrag(bigtime_t when, std::vector<Delivery>* out)
{
    if (!fDrag)
        return;
    if (DisplayWindow* w = Find(fHover)) {
        BMessage m = MouseMessage(B_MOUSE_MOVED, *w, when);
        m.AddBool(kDisplayPointerLeft, true);
        m.AddMessage(kDisplayDragMessage, &fDrag->message);
        Post(*w, std::move(m), out);
    }
    // With no hovered window, the next PointerMoved over a window is reported even at the same
    // position. The drag is released last because the message above still needs it.
    fHover = 0;
    fDrag.reset();
}

void WindowStack::DropFiles(BPoint screen, const std::vector<std::string>& paths, bigtime_t when,
                            std::vector<Delivery>* out)
{
    // Noted before StartExternalDrag, which sets fDrag in any case. That new drag carries the
    // final paths and gives EndDrag something to deliver even if none was in progress.
    bool dragged = fDrag != nullptr;
    if (screen != fPointer)
        PointerMoved(screen, when, out);
    StartExternalDrag(paths);
    EndDrag(out);
    // Views that showed the drag over them take their marks down on a release.
    if (DisplayWindow* under = WindowAt(fPointer); dragged && under)
        Post(*under, MouseMessage(B_MOUSE_UP, *under, when), out);
}

BMessage make_refs_message(const std::vector<std::string>& paths)
{
    BMessage m(B_SIMPLE_DATA);
    for (const std::string& path : paths) {
        // "/a/b" splits into "/a" and "b", "/b" into "/" and "b", and a bare "b" into "." and "b".
        size_t slash = path.find_last_of('/');
        std::string dir = slash == std::string::npos ? std::string(".")
                          : slash == 0               ? std::string("/")
                                                     : path.substr(0, slash);
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        entry_ref ref(dir.c_str(), name.c_str());
        m.AddRef("refs", &ref);
    }
    return m;
}

} // namespace kit_private
