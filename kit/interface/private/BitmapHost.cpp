/*
 * Lets views draw straight into a bitmap's pixels by giving them a host that stands where a window
 * would. The BBitmap methods at the end reach that host through Of, which creates it, or Find,
 * which may return null. Attached views then get their pixels from GetDrawTarget. Views still
 * attached when the host dies are deleted with it, while a removed view goes back to the caller.
 */
#include "private/BitmapHost.h"

#include <algorithm>
#include <cstring>

#include "View.h"

namespace kit_private
{

BitmapHost::~BitmapHost()
{
    // Empty fViews before deleting, so that a ViewRemoved call during a view's destruction cannot
    // change the list being walked.
    std::vector<BView*> views;
    views.swap(fViews);
    for (BView* view : views) {
        view->SetHost(nullptr, nullptr);
        delete view;
    }
}

BitmapHost& BitmapHost::Of(BBitmap* bitmap)
{
    if (BitmapHost* host = Find(bitmap))
        return *host;
    auto host = std::make_unique<BitmapHost>(bitmap);
    // Take the reference before the move below, which leaves `host` null.
    BitmapHost& made = *host;
    set_views_of(bitmap, std::move(host));
    return made;
}

BitmapHost* BitmapHost::Find(const BBitmap* bitmap)
{
    return static_cast<BitmapHost*>(views_of(bitmap));
}

void BitmapHost::Add(BView* view)
{
    fViews.push_back(view);
    view->SetHost(this, nullptr);
}

bool BitmapHost::Remove(BView* view)
{
    auto it = std::find(fViews.begin(), fViews.end(), view);
    if (it == fViews.end())
        return false;
    fViews.erase(it);
    // The view is detached but not deleted, so the caller owns it again.
    view->SetHost(nullptr, nullptr);
    return true;
}

bool BitmapHost::GetDrawTarget(DrawTarget* target)
{
    if (!fBitmap->Bits())
        return false;
    target->bits = fBitmap->Bits();
    target->bytesPerRow = fBitmap->BytesPerRow();
    target->width = pixel_width(fBitmap);
    target->height = pixel_height(fBitmap);
    target->space = fBitmap->ColorSpace();
    return true;
}

void BitmapHost::ViewRemoved(BView* view)
{
    if (fFocus == view)
        fFocus = nullptr;
    // Only the pointer is dropped, since the view may already be in its destructor.
    std::erase(fViews, view);
}

void BitmapHost::SetFocusView(BView* view, bool focused)
{
    if (focused)
        fFocus = view;
    else if (fFocus == view)
        fFocus = nullptr;
}

void BitmapHost::GetMouse(BPoint* where, uint32* buttons, bool)
{
    if (where)
        *where = B_ORIGIN;
    if (buttons)
        *buttons = 0;
}

void BitmapHost::StartDrag(BView*, const BMessage&, BBitmap* image, drawing_mode, BPoint, BHandler*)
{
    // No drag starts here, but the image was handed over, so it must still be freed.
    delete image;
}

} // namespace kit_private

// A bitmap's views belong to this module, above the bitmap's pixels.

void BBitmap::AddChild(BView* view)
{
    // A view that already has a parent or host is refused silently, so it never sits in two lists.
    if (!view || !(Flags() & B_BITMAP_ACCEPTS_VIEWS) || view->Parent() || view->Host())
        return;
    Lock();
    kit_private::BitmapHost::Of(this).Add(view);
    Unlock();
}

bool BBitmap::RemoveChild(BView* view)
{
    Lock();
    // Find rather than Of, so that a removal never creates a host.
    kit_private::BitmapHost* host = kit_private::BitmapHost::Find(this);
    bool removed = host && host->Remove(view);
    Unlock();
    return removed;
}

int32 BBitmap::CountChildren() const
{
    kit_private::BitmapHost* host = kit_private::BitmapHost::Find(this);
    return host ? (int32)host->Views().size() : 0;
}

BView* BBitmap::ChildAt(int32 index) const
{
    kit_private::BitmapHost* host = kit_private::BitmapHost::Find(this);
    if (!host || index < 0 || index >= (int32)host->Views().size())
        return nullptr;
    return host->Views()[index];
}

BView* BBitmap::FindView(const char* name) const
{
    kit_private::BitmapHost* host = kit_private::BitmapHost::Find(this);
    if (!name || !host)
        return nullptr;
    for (BView* view : host->Views()) {
        // Depth first: a view's own name, then its descendants, before the next sibling.
        if (view->Name() && std::strcmp(view->Name(), name) == 0)
            return view;
        if (BView* found = view->FindView(name))
            return found;
    }
    return nullptr;
}

BView* BBitmap::FindView(BPoint point) const
{
    kit_private::BitmapHost* host = kit_private::BitmapHost::Find(this);
    if (!host)
        return nullptr;
    const std::vector<BView*>& views = host->Views();
    // Last added first, so the later view wins where two overlap.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (BView* found = (*it)->ViewAt(point))
            return found;
    return nullptr;
}
