/*
 * Draws a slot that takes a dropped plug-in and lets it be dragged out again. A drop is passed to
 * the MainWindow and marks the slot as pending until ToggleOccupant(true) confirms it or a timer
 * gives up. Dragging the icon out of the view unloads the plug-in. The flags occupied,
 * loadPending, tracking and draggingOut decide which mouse events and messages have an effect.
 */
#include "DropView.h"

#include <cmath>
#include <cstring>

#include <Bitmap.h>
#include <Button.h>
#include <InterfaceDefs.h>
#include <MessageRunner.h>
#include <TCMessages.h>

#include "MainWindow.h"

namespace {

constexpr uint32 kLoadTimedOut = 'ldto';

// The caller owns the copy and has to check it, since a bitmap that failed to initialise is
// returned too.
BBitmap* copy_bitmap(const BBitmap* source, bool acceptsViews)
{
    BBitmap* copy = new BBitmap(source->Bounds(), source->ColorSpace(), acceptsViews);
    if (copy->InitCheck() == B_OK)
        copy->SetBits(source->Bits(), source->BitsLength(), 0, source->ColorSpace());
    return copy;
}

} // namespace

DropView::DropView(BRect frame, const char* name, BBitmap* icon, uint32 dropCode, int32 type,
                   int32 which)
    : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW), icon(icon), darkIcon(nullptr),
      uiButton(nullptr), hotRect(Bounds().InsetByCopy(1, 1)), downPoint(0, 0), dropCode(dropCode),
      which(which), type(type), highlighted(false), occupied(false), loadPending(false),
      tracking(false), draggingOut(false), highlightColor{255, 0, 0, 255}
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    MakeDarkIcon(icon);
}

// The view owns the icon it was given; the button is not deleted here.
DropView::~DropView()
{
    delete icon;
    delete darkIcon;
}

void DropView::MakeDarkIcon(BBitmap* source)
{
    // Drawing into a bitmap needs one that accepts views, so the work is done on a canvas and the
    // result copied to a plain bitmap.
    BBitmap* canvas = copy_bitmap(source, true);
    if (canvas->InitCheck() == B_OK) {
        BView* view = new BView(canvas->Bounds(), "draw", 0, 0);
        canvas->AddChild(view);
        if (canvas->Lock()) {
            // Blending averages each colour with the grey: black, 0, becomes 96.
            view->SetDrawingMode(B_OP_BLEND);
            view->SetHighColor(192, 192, 192, 255);
            view->FillRect(canvas->Bounds());
            // Waits until the drawing is done, so that the copy below gets the finished picture.
            view->Sync();
            canvas->Unlock();
        }
        darkIcon = copy_bitmap(canvas, false);
        if (darkIcon->InitCheck() != B_OK) {
            delete darkIcon;
            darkIcon = nullptr;
        }
    }
    delete canvas;
}

void DropView::SetUIButton(BButton* button)
{
    uiButton = button;
    if (uiButton != nullptr)
        uiButton->SetEnabled(occupied);
}

void DropView::ToggleOccupant(bool occupant)
{
    occupied = occupant;
    // Only a filled slot ends the wait for a load; emptying it leaves a pending load and its timer
    // alone.
    if (occupant) {
        loadPending = false;
        loadTimer.reset();
    }
    if (uiButton != nullptr)
        uiButton->SetEnabled(occupant);
    Invalidate();
}

void DropView::Draw(BRect)
{
    const BRect b = Bounds();
    SetHighColor(150, 150, 150, 255);
    StrokeLine(BPoint(b.left, b.top), BPoint(b.right, b.top));
    StrokeLine(BPoint(b.left, b.top), BPoint(b.left, b.bottom));
    SetHighColor(250, 250, 250, 255);
    StrokeLine(BPoint(b.right, b.bottom), BPoint(b.right, b.top - 1));
    StrokeLine(BPoint(b.right, b.bottom), BPoint(b.left - 1, b.bottom));
    if (highlighted) {
        SetHighColor(highlightColor);
        StrokeRect(hotRect);
    }
    if (occupied) {
        SetDrawingMode(B_OP_OVER);
        DrawBitmap(icon, BPoint(3, 3));
        // The mode stays with the view, so it is put back for later drawing.
        SetDrawingMode(B_OP_COPY);
    } else if (darkIcon != nullptr) {
        DrawBitmap(darkIcon, BPoint(3, 3));
    }
}

void DropView::MouseDown(BPoint where)
{
    if (!hotRect.Contains(where) || !occupied)
        return;
    // Keeps the moves coming while the button is down, even outside the view.
    SetMouseEventMask(B_POINTER_EVENTS, 0);
    downPoint = where;
    tracking = true;
}

void DropView::MouseMoved(BPoint where, uint32 transit, const BMessage* drag)
{
    if (drag != nullptr && drag->what == dropCode) {
        // An occupied or waiting slot does not light up, matching MessageReceived, which ignores
        // drops then.
        if (!occupied && !loadPending && transit == B_ENTERED_VIEW) {
            highlighted = true;
            Invalidate(Bounds());
        } else if (transit == B_EXITED_VIEW) {
            highlighted = false;
            Invalidate(Bounds());
        }
        return;
    }
    // draggingOut tells this view's own drag from one that began in another slot.
    if (drag != nullptr && drag->what == TC_DRAG_OUT && draggingOut) {
        if (transit == B_EXITED_VIEW) {
            static_cast<MainWindow*>(Window())->UnloadPlugin(type, which);
            ToggleOccupant(false);
        }
        return;
    }
    if (!tracking)
        return;
    const float dx = where.x - downPoint.x;
    const float dy = where.y - downPoint.y;
    // Straight-line distance: 3 across and 4 down is 5. A move of exactly the threshold does not
    // start a drag yet.
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (!(distance > DRAG_THRESHOLD))
        return;
    BMessage dragOut(TC_DRAG_OUT);
    // A copy, because DragMessage takes over the bitmap it is given, while icon must stay with the
    // view.
    BBitmap* image = copy_bitmap(icon, false);
    DragMessage(&dragOut, image, B_OP_OVER, BPoint(where.x - 2, where.y - 2), nullptr);
    tracking = false;
    draggingOut = true;
}

void DropView::MouseUp(BPoint)
{
    tracking = false;
    draggingOut = false;
    // A drop ends the drag inside the view, without the exit that would clear the frame.
    if (highlighted) {
        highlighted = false;
        Invalidate(Bounds());
    }
}

void DropView::MessageReceived(BMessage* message)
{
    // The load was not confirmed in time, so the slot accepts drops again.
    if (message->what == kLoadTimedOut) {
        loadTimer.reset();
        loadPending = false;
        return;
    }
    if (message->what != dropCode) {
        BView::MessageReceived(message);
        return;
    }
    if (occupied || loadPending)
        return;
    // Tells the window which slot the drop was meant for.
    message->AddInt32("which", which);
    static_cast<MainWindow*>(Window())->PluginDropped(message);
    loadPending = true;
    BMessage timedOut(kLoadTimedOut);
    // Fires once. Without it, a load that fails without word would block the slot for good.
    loadTimer =
        std::make_unique<BMessageRunner>(BMessenger(this), &timedOut, kLoadPendingTimeoutUs, 1);
}
