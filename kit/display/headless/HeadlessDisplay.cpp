/*
 * Keeps a complete screen in memory and lets a program play the user on it. Window calls and
 * simulated input go to the window stack under fLock; the stack fills a list of deliveries, which
 * is posted once the lock is released. Present stores window pixels, and Screenshot composes them
 * with overlays and the drag image only when asked. fLock is a plain mutex, so methods built from
 * others, such as Click and PixelAt, must not hold it when they call them. After simulated input,
 * Sync waits for the windows to handle it before the result is inspected.
 */
#include "HeadlessDisplay.h"

#include <algorithm>
#include <cmath>

#include "Bitmap.h"
#include "Message.h"
#include "OS.h"
#include "PixelFormats.h"
#include "private/DragImage.h"
#include "private/Png.h"
#include "private/WindowStack.h"

namespace kit_private
{

HeadlessDisplay::HeadlessDisplay(const headless_options& options)
    : fOptions(options), fStack(std::make_unique<WindowStack>())
{
    // Rectangle edges are inclusive: a width of 1280 runs from 0 to 1279.
    fStack->SetScreen(BRect(0, 0, fOptions.width - 1, fOptions.height - 1));
    // With monitors configured, the modes of the first one replace those in the options. If that
    // leaves none, the screen's own size becomes the single mode, so DisplayModes is not empty.
    if (!fOptions.monitors.empty())
        fOptions.modes = fOptions.monitors.front().modes;
    if (fOptions.modes.empty())
        fOptions.modes.push_back({fOptions.width, fOptions.height});
}

HeadlessDisplay::~HeadlessDisplay() = default;

// Call this only after releasing fLock, so that whoever handles a delivery can call back into the
// display without meeting a lock held by the poster.
void HeadlessDisplay::Flush(std::vector<Delivery>& out)
{
    post_deliveries(out);
}

display_window_id HeadlessDisplay::CreateWindow(const display_window_spec& spec,
                                                const BMessenger& target)
{
    std::lock_guard<std::mutex> lock(fLock);
    return fStack->Add(spec, target);
}

void HeadlessDisplay::DestroyWindow(display_window_id id)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack->Remove(id, &out);
        // Dropped in the same locked section as the window, so no overlay, and no pointer to its
        // bitmap, outlives the id.
        fOverlays.erase(id);
    }
    Flush(out);
}

void HeadlessDisplay::SetWindowVisible(display_window_id id, bool visible)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack->SetVisible(id, visible, &out);
    }
    Flush(out);
}

void HeadlessDisplay::SetWindowFrame(display_window_id id, BRect frame)
{
    std::lock_guard<std::mutex> lock(fLock);
    fStack->SetFrame(id, frame);
}

void HeadlessDisplay::SetWindowTitle(display_window_id id, const char* title)
{
    std::lock_guard<std::mutex> lock(fLock);
    // An id that is no longer known is ignored, and a null title is stored as an empty one.
    if (DisplayWindow* w = fStack->Find(id))
        w->spec.title = title ? title : "";
}

void HeadlessDisplay::ActivateWindow(display_window_id id)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack->Activate(id, &out);
    }
    Flush(out);
}

void HeadlessDisplay::SetWindowRunning(display_window_id id, bool running)
{
    std::lock_guard<std::mutex> lock(fLock);
    // Sync sends its marker only to windows marked as running; one that handles no messages yet
    // would let it run into the timeout.
    if (DisplayWindow* w = fStack->Find(id))
        w->running = running;
}

void HeadlessDisplay::Present(display_window_id id, const void* bits, int32 bytesPerRow,
                              int32 width, int32 height, const std::vector<BRect>& dirty)
{
    std::lock_guard<std::mutex> lock(fLock);
    fStack->StorePixels(id, bits, bytesPerRow, width, height, dirty);
}

BRect HeadlessDisplay::ScreenFrame() const
{
    return BRect(0, 0, fOptions.width - 1, fOptions.height - 1);
}

void HeadlessDisplay::SetCursorVisible(bool visible)
{
    std::lock_guard<std::mutex> lock(fLock);
    fCursorVisible = visible;
}

uint32 HeadlessDisplay::Modifiers() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fStack->Modifiers();
}

void HeadlessDisplay::GetPointer(BPoint* screenWhere, uint32* buttons) const
{
    std::lock_guard<std::mutex> lock(fLock);
    if (screenWhere)
        *screenWhere = fStack->Pointer();
    if (buttons)
        *buttons = fStack->Buttons();
}

// The window id is not used: the drag belongs to the screen as a whole, and Screenshot draws its
// image at the pointer.
void HeadlessDisplay::StartDrag(display_window_id, const BMessage& message, BBitmap* image,
                                BPoint offset, drawing_mode mode)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack->StartDrag(message, image, offset, mode, system_time(), &out);
    }
    Flush(out);
}

std::vector<display_mode_info> HeadlessDisplay::DisplayModes() const
{
    return fOptions.modes;
}

status_t HeadlessDisplay::SetFullScreen(display_window_id id, bool fullScreen)
{
    std::lock_guard<std::mutex> lock(fLock);
    return fStack->SetFullScreen(id, fullScreen);
}

std::vector<display_monitor_info> HeadlessDisplay::Monitors() const
{
    // With no monitors configured, the base class gives the answer.
    if (fOptions.monitors.empty())
        return Display::Monitors();
    return fOptions.monitors;
}

status_t HeadlessDisplay::SetFullScreenOn(display_window_id id, int32 monitor)
{
    // The index is checked against the same list that callers get from Monitors, including the
    // base class's answer when none are configured.
    const std::vector<display_monitor_info> monitors = Monitors();
    if (monitor < 0 || monitor >= int32(monitors.size()))
        return B_BAD_INDEX;
    std::lock_guard<std::mutex> lock(fLock);
    return fStack->SetFullScreenOver(id, monitors[monitor].frame);
}

bool HeadlessDisplay::OverlaysAvailable(color_space space) const
{
    return fOptions.overlays &&
           std::find(fOptions.overlaySpaces.begin(), fOptions.overlaySpaces.end(), space) !=
               fOptions.overlaySpaces.end();
}

void HeadlessDisplay::SetWindowOverlay(display_window_id id, const BBitmap* bitmap, BRect source,
                                       BRect dest, uint32 keyWord)
{
    std::lock_guard<std::mutex> lock(fLock);
    // A null bitmap removes the overlay. Otherwise only the pointer is kept, so the bitmap must
    // stay alive until the overlay is removed or its window destroyed. The top byte of the key is
    // cleared because ApplyOverlay compares 24-bit colours.
    if (bitmap && fOptions.overlays)
        fOverlays[id] = {bitmap, source, dest, keyWord & 0xffffff};
    else
        fOverlays.erase(id);
}

void HeadlessDisplay::SetTextInput(display_window_id id, bool wanted, BRect caret)
{
    std::lock_guard<std::mutex> lock(fLock);
    fStack->SetTextInput(id, wanted, caret);
}

bool HeadlessDisplay::TextInputWanted(BRect* caret) const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fStack->TextInputWanted(caret);
}

bool HeadlessDisplay::ReadClipboardText(std::string* text)
{
    // The clipboard is a string of this object, so reading it does not fail; an empty one also
    // returns true.
    std::lock_guard<std::mutex> lock(fLock);
    *text = fClipboard;
    return true;
}

void HeadlessDisplay::WriteClipboardText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(fLock);
    fClipboard = text;
}

// Replaces the pixels of the key colour inside the destination with the scaled bitmap. The caller
// holds fLock and passes a copy of the window's pixels, so the stored ones keep the key colour for
// the next time.
void HeadlessDisplay::ApplyOverlay(display_window_id id, std::vector<uint32>& pixels, int32 width,
                                   int32 height) const
{
    auto it = fOverlays.find(id);
    if (it == fOverlays.end())
        return;
    const Overlay& o = it->second;
    // The owner writes the pixels under the same lock.
    BBitmap* b = const_cast<BBitmap*>(o.bitmap);
    color_space space = b->ColorSpace();
    BRect bounds = b->Bounds();
    // Clipped to the bitmap, so that the rows and columns worked out below stay inside its memory.
    BRect src = o.source & bounds;
    if (!b->Bits() || (space != B_RGB32 && space != B_RGB16) || !src.IsValid())
        return;
    // Edges are inclusive, hence the 1 added to each size: a destination from 10 to 19 is 10
    // pixels wide.
    int32 destLeft = (int32)std::floor(o.dest.left), destTop = (int32)std::floor(o.dest.top);
    int32 dw = (int32)std::floor(o.dest.right) - destLeft + 1;
    int32 dh = (int32)std::floor(o.dest.bottom) - destTop + 1;
    int32 srcLeft = (int32)std::floor(src.left), srcTop = (int32)std::floor(src.top);
    int32 sw = (int32)std::floor(src.right) - srcLeft + 1;
    int32 sh = (int32)std::floor(src.bottom) - srcTop + 1;
    // LockBits comes last in the test, so no return leaves the bitmap locked; past this point the
    // UnlockBits at the end is always reached.
    if (dw <= 0 || dh <= 0 || b->LockBits() != B_OK)
        return;
    // Rows and columns count from the bitmap's own origin.
    srcLeft -= (int32)std::floor(bounds.left);
    srcTop -= (int32)std::floor(bounds.top);
    const uint8* bits = (const uint8*)b->Bits();
    int32 bpr = b->BytesPerRow();
    // The loops cover only the part of the destination inside the window, while the source
    // position still counts from the destination's true edge. An overlay partly outside the window
    // is therefore cut, not shifted or squeezed.
    for (int32 y = std::max(0, destTop); y < std::min(height, destTop + dh); y++) {
        // The same nearest-neighbour rule as DrawBitmap.
        int32 sy = srcTop + (int32)((int64)(2 * (y - destTop) + 1) * sh / (2 * dh));
        const uint8* row = bits + (size_t)sy * bpr;
        for (int32 x = std::max(0, destLeft); x < std::min(width, destLeft + dw); x++) {
            uint32& p = pixels[(size_t)y * width + x];
            if ((p & 0xffffff) != o.keyWord)
                continue;
            // Samples at the centre of the destination pixel: 2 source columns over 4 destination
            // columns give 0, 0, 1, 1. The result stays below `sw`, and the 64-bit product does
            // not overflow for large sizes.
            int32 sx = srcLeft + (int32)((int64)(2 * (x - destLeft) + 1) * sw / (2 * dw));
            if (space == B_RGB32)
                p = ((const uint32*)row)[sx] & 0xffffff;
            else
                p = rgb16_to_word(((const uint16*)row)[sx]) & 0xffffff;
        }
    }
    b->UnlockBits();
}

void HeadlessDisplay::MovePointer(BPoint screen)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack->PointerMoved(screen, system_time(), &out);
    }
    Flush(out);
}

void HeadlessDisplay::MovePointerTo(BPoint screen, int32 steps)
{
    BPoint from;
    GetPointer(&from, nullptr);
    // Zero or negative steps count as one, which moves straight to the target and avoids a
    // division by zero.
    steps = std::max<int32>(1, steps);
    for (int32 i = 1; i <= steps; i++) {
        // Counting from the start point keeps rounding errors from adding up. From 0 to 10 in 4
        // steps, x becomes 3, 5, 8 and 10; the last step lands on the rounded target.
        float t = (float)i / steps;
        MovePointer(BPoint(std::round(from.x + (screen.x - from.x) * t),
                           std::round(from.y + (screen.y - from.y) * t)));
    }
}

void HeadlessDisplay::PressButtons(uint32 buttons)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Adds to the buttons already held: with 1 down, pressing 2 gives 3. The press happens
        // wherever the pointer is now.
        fStack->ButtonsChanged(fStack->Pointer(), fStack->Buttons() | buttons, system_time(), &out);
    }
    Flush(out);
}

void HeadlessDisplay::ReleaseButtons()
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Lets go of all the buttons at once, not only those pressed last.
        fStack->ButtonsChanged(fStack->Pointer(), 0, system_time(), &out);
    }
    Flush(out);
}

void HeadlessDisplay::Click(BPoint screen, uint32 buttons)
{
    // The move comes first because the press and the release take their position from the pointer.
    MovePointer(screen);
    PressButtons(buttons);
    ReleaseButtons();
}

void HeadlessDisplay::KeyDown(const char* bytes, uint32 modifiers, int32 key)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Set before the key, so that the key arrives with its modifiers in force. They stay set
        // until KeyUp clears them or another key call changes them.
        fStack->ModifiersChanged(modifiers, system_time(), &out);
        std::string text = bytes ? bytes : "";
        // The first byte of the text goes along as a number, 0 for a key without text. For a
        // character of several UTF-8 bytes that is just its lead byte.
        fStack->Key(true, key, text, text.empty() ? 0 : (uint8)text[0], false, system_time(), &out);
    }
    Flush(out);
}

void HeadlessDisplay::KeyUp(const char* bytes, uint32 modifiers, int32 key)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack->ModifiersChanged(modifiers, system_time(), &out);
        std::string text = bytes ? bytes : "";
        fStack->Key(false, key, text, text.empty() ? 0 : (uint8)text[0], false, system_time(),
                    &out);
        // Cleared after the key itself, so the release still carries the modifiers and TypeKey
        // leaves none held.
        fStack->ModifiersChanged(0, system_time(), &out);
    }
    Flush(out);
}

void HeadlessDisplay::TypeKey(const char* bytes, uint32 modifiers, int32 key)
{
    KeyDown(bytes, modifiers, key);
    KeyUp(bytes, modifiers, key);
}

void HeadlessDisplay::Compose(const char* text, int32 caret)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack->Composing(text ? text : "", caret, caret, system_time(), &out);
    }
    Flush(out);
}

void HeadlessDisplay::CommitText(const char* text)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        std::string typed = text ? text : "";
        // The composition is emptied before the final text arrives as a key, so the two do not
        // overlap. An empty or null text therefore only ends the composition.
        fStack->Composing(std::string(), 0, 0, system_time(), &out);
        // The whole text travels in one key press with key code 0, however many characters it has,
        // and no release follows.
        if (!typed.empty())
            fStack->Key(true, 0, typed, (uint8)typed[0], false, system_time(), &out);
    }
    Flush(out);
}

void HeadlessDisplay::Close(display_window_id id)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack->CloseRequested(id, &out);
    }
    Flush(out);
}

void HeadlessDisplay::StartFileDrag(const std::vector<std::string>& paths)
{
    std::lock_guard<std::mutex> lock(fLock);
    fStack->StartExternalDrag(paths);
}

void HeadlessDisplay::CancelFileDrag()
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack->CancelDrag(system_time(), &out);
    }
    Flush(out);
}

void HeadlessDisplay::DropFiles(BPoint screen, const std::vector<std::string>& paths)
{
    std::vector<Delivery> out;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack->DropFiles(screen, paths, system_time(), &out);
    }
    Flush(out);
}

bool HeadlessDisplay::Sync(bigtime_t timeoutUs)
{
    // Two rounds: what the windows sent each other while handling the first
    // round is handled in the second.
    for (int round = 0; round < 2; round++) {
        // The targets are copied under the lock and asked without it, because a window may call
        // the display while it handles its messages and would otherwise block until the timeout.
        std::vector<BMessenger> targets;
        {
            std::lock_guard<std::mutex> lock(fLock);
            for (display_window_id id : fStack->Order())
                if (DisplayWindow* w = fStack->Find(id); w && w->running)
                    targets.push_back(w->target);
        }
        for (const BMessenger& target : targets) {
            if (!target.IsValid())
                continue;
            BMessage marker(kDisplaySyncMarker);
            BMessage reply;
            // The timeout counts for the sending and again for the reply, for each window in each
            // round. With 3 windows and 1 second, the whole call can take about 12 seconds.
            status_t status = target.SendMessage(&marker, &reply, timeoutUs, timeoutUs);
            // A window that closes while it is being asked makes the send fail too, but its target
            // is no longer valid, so that does not count as a failure.
            if (status != B_OK && target.IsValid())
                return false;
        }
    }
    return true;
}

std::vector<headless_window_info> HeadlessDisplay::Windows() const
{
    std::lock_guard<std::mutex> lock(fLock);
    std::vector<headless_window_info> list;
    // Lists hidden windows as well, front to back; StackingOrder gives only the visible ones.
    for (display_window_id id : fStack->Order()) {
        DisplayWindow* w = fStack->Find(id);
        list.push_back({id, w->spec.title, w->spec.frame, w->visible, fStack->ActiveWindow() == id,
                        w->fullScreen});
    }
    return list;
}

std::vector<display_window_id> HeadlessDisplay::StackingOrder() const
{
    std::lock_guard<std::mutex> lock(fLock);
    std::vector<display_window_id> order;
    for (display_window_id id : fStack->Order())
        if (fStack->Find(id)->visible)
            order.push_back(id);
    return order;
}

display_window_id HeadlessDisplay::FindWindow(const char* title) const
{
    std::lock_guard<std::mutex> lock(fLock);
    // The front window wins when several share a title, hidden ones included. 0 means that none
    // has it.
    for (display_window_id id : fStack->Order())
        if (fStack->Find(id)->spec.title == title)
            return id;
    return 0;
}

bool HeadlessDisplay::CursorVisible() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fCursorVisible;
}

bool HeadlessDisplay::Dragging() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fStack->Dragging();
}

std::vector<uint32> HeadlessDisplay::Screenshot(int32* width, int32* height) const
{
    // Held for the whole picture, so no window moves or presents new pixels halfway through it.
    std::lock_guard<std::mutex> lock(fLock);
    int32 sw = fOptions.width, sh = fOptions.height;
    std::vector<uint32> screen((size_t)sw * sh, kDesktopColor);
    const std::vector<display_window_id>& order = fStack->Order();
    // The order has the front window first, so painting runs backwards and nearer windows cover
    // those behind them.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        DisplayWindow* w = fStack->Find(*it);
        if (!w->visible)
            continue;
        Placement p = fStack->PlacementOf(*w);
        // The area of a full-screen window is blacked out first, clipped to the screen, so nothing
        // behind it shows where its scaled pixels do not reach.
        if (w->fullScreen) {
            const BRect& a = w->fullScreenArea;
            for (int32 y = std::max<int32>(0, int32(a.top)); y <= std::min<int32>(sh - 1, int32(a.bottom)); y++)
                for (int32 x = std::max<int32>(0, int32(a.left)); x <= std::min<int32>(sw - 1, int32(a.right)); x++)
                    screen[(size_t)y * sw + x] = 0;
        }
        std::vector<uint32> overlaid;
        const std::vector<uint32>* pixels = &w->pixels;
        // Only a window with an overlay pays for a copy of its pixels; the others are read in
        // place.
        if (fOverlays.count(w->id)) {
            overlaid = w->pixels;
            ApplyOverlay(w->id, overlaid, w->width, w->height);
            pixels = &overlaid;
        }
        for (int32 y = 0; y < w->height * p.scale; y++) {
            int32 sy = p.top + y;
            if (sy < 0 || sy >= sh)
                continue;
            // Each source pixel fills a square of `scale` by `scale`: at scale 2, screen rows 0
            // and 1 of the window both show its row 0.
            const uint32* row = &(*pixels)[(size_t)(y / p.scale) * w->width];
            uint32* dst = &screen[(size_t)sy * sw];
            // Starts at the first column on the screen: with `left` at -5, x begins at 5 and lands
            // in column 0. The second condition stops at the right edge.
            for (int32 x = std::max(0, -p.left); x < w->width * p.scale && p.left + x < sw; x++)
                dst[p.left + x] = row[x / p.scale];
        }
    }
    // Drawn after the windows, so it lies on top of them. The offset is the point of the image
    // under the pointer: a pointer at x 100 with an offset of 8 puts the left edge at 92.
    if (const DragState* drag = fStack->Drag(); drag && drag->image) {
        argb_image image = drag_image_argb(drag->image.get(), drag->mode);
        BPoint p = fStack->Pointer();
        blend_argb(image, (int32)std::floor(p.x - drag->offset.x),
                   (int32)std::floor(p.y - drag->offset.y), screen.data(), sw, sh);
    }
    if (width)
        *width = sw;
    if (height)
        *height = sh;
    return screen;
}

uint32 HeadlessDisplay::PixelAt(int32 x, int32 y) const
{
    int32 w, h;
    // Composes the whole screen for a single pixel; to look at many, take one Screenshot and read
    // from that. A point outside the screen gives 0, the same as black.
    std::vector<uint32> shot = Screenshot(&w, &h);
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0;
    return shot[(size_t)y * w + x] & 0xffffff;
}

status_t HeadlessDisplay::WriteScreenshot(const char* path) const
{
    int32 w, h;
    std::vector<uint32> shot = Screenshot(&w, &h);
    return write_png(path, shot.data(), w, h);
}

HeadlessDisplay* headless_display()
{
    // Null when no display is running or another backend is.
    return dynamic_cast<HeadlessDisplay*>(display());
}

} // namespace kit_private
