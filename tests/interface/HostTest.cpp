// What views ask of their host: a recording host stands in for the window.

#include <Bitmap.h>
#include <Message.h>
#include <Region.h>
#include <View.h>
#include <gtest/gtest.h>

#include <vector>

#include "private/ViewHost.h"

namespace
{

// Acts as a 40 x 30 window whose pixels are ordinary memory, and stores the arguments of calls so
// tests can inspect them. Rectangles and the mouse position are in host coordinates, while the
// fixed screen origin of (100, 200) lets conversions be checked by adding.
struct RecordingHost : public kit_private::ViewHost {
    std::vector<uint32> pixels = std::vector<uint32>(40 * 30, 0);
    std::vector<BRect> invalid;
    std::vector<BRect> drawn;
    std::vector<BView*> added, removed;
    BView* focus = nullptr;
    BView* maskView = nullptr;
    uint32 mask = 0;
    BPoint mouse = BPoint(25, 17);
    int drags = 0;
    uint32 dragWhat = 0;
    BPoint dragOffset;
    drawing_mode dragMode = B_OP_COPY;
    int flushes = 0;

    bool GetDrawTarget(kit_private::DrawTarget* t) override
    {
        t->bits = pixels.data();
        t->bytesPerRow = 40 * 4;
        t->width = 40;
        t->height = 30;
        t->space = B_RGB32;
        return true;
    }
    void Drew(BRect r) override { drawn.push_back(r); }
    void InvalidateRect(BRect r) override { invalid.push_back(r); }
    void FlushHost() override { flushes++; }
    BPoint ScreenOrigin() const override { return BPoint(100, 200); }
    void ViewAdded(BView* v) override { added.push_back(v); }
    void ViewRemoved(BView* v) override { removed.push_back(v); }
    // Focus is cleared only for the view that holds it, so a late call from another view cannot
    // take it away.
    void SetFocusView(BView* v, bool focused) override
    {
        if (focused)
            focus = v;
        else if (focus == v)
            focus = nullptr;
    }
    BView* FocusView() const override { return focus; }
    void SetMouseEventMask(BView* v, uint32 m, uint32) override
    {
        maskView = v;
        mask = m;
    }
    void GetMouse(BPoint* where, uint32* buttons, bool) override
    {
        *where = mouse;
        *buttons = B_PRIMARY_MOUSE_BUTTON;
    }
    void StartDrag(BView*, const BMessage& m, BBitmap* image, drawing_mode mode, BPoint offset,
                   BHandler*) override
    {
        drags++;
        dragWhat = m.what;
        dragOffset = offset;
        dragMode = mode;
        // The host owns the drag image once it is handed over, so callers can pass a new bitmap
        // and forget it.
        delete image;
    }
    status_t SetViewOverlay(BView*, const BBitmap*, BRect, BRect, rgb_color*, uint32) override
    {
        return B_UNSUPPORTED;
    }
    void ClearViewOverlay(BView*) override {}
};

struct HostFixture : public ::testing::Test {
    RecordingHost host;
    BView* top = new BView(BRect(0, 0, 39, 29), "top", B_FOLLOW_ALL, 0);
    BView* child = new BView(BRect(10, 5, 29, 24), "child", B_FOLLOW_NONE, B_WILL_DRAW);

    void SetUp() override
    {
        // The child is added before the host is set, so attaching has to walk an existing tree.
        top->AddChild(child);
        top->SetHost(&host, nullptr);
    }
    void TearDown() override
    {
        // The views let go of the host before they are destroyed. Deleting top also deletes child,
        // which is why child is not deleted separately.
        top->SetHost(nullptr, nullptr);
        delete top;
    }
};

TEST_F(HostFixture, AttachingRegistersEveryView)
{
    // The order counts too: a parent is registered before its children.
    std::vector<BView*> expected = {top, child};
    EXPECT_EQ(host.added, expected);
    BView* late = new BView(BRect(0, 0, 1, 1), "late", B_FOLLOW_NONE, 0);
    child->AddChild(late);
    EXPECT_EQ(host.added.back(), late);
    EXPECT_EQ(late->Host(), &host);
    // A removed view belongs to the caller again, hence the delete at the end of the test.
    child->RemoveChild(late);
    EXPECT_EQ(host.removed.back(), late);
    EXPECT_EQ(late->Host(), nullptr);
    delete late;
}

TEST_F(HostFixture, InvalidateReachesTheHostInHostCoordinates)
{
    host.invalid.clear();
    child->Invalidate(BRect(2, 3, 4, 5));
    ASSERT_EQ(host.invalid.size(), 1u);
    // The child sits at (10, 5) in the host, so 2 and 3 become 12 and 8.
    EXPECT_EQ(host.invalid[0], BRect(12, 8, 14, 10));
    // Clipped to what the view shows.
    child->Invalidate(BRect(-50, -50, 50, 50));
    EXPECT_EQ(host.invalid.back(), BRect(10, 5, 29, 24));
    BRegion region(BRect(0, 0, 0, 0));
    region.Include(BRect(5, 5, 5, 5));
    host.invalid.clear();
    child->Invalidate(&region);
    // Each rectangle of the region arrives as its own call, not merged into one bounding box.
    EXPECT_EQ(host.invalid.size(), 2u);
    // A hidden view shows nothing, so invalidating it must not reach the host.
    child->Hide();
    host.invalid.clear();
    child->Invalidate();
    EXPECT_TRUE(host.invalid.empty());
}

TEST_F(HostFixture, DrawingReportsTheChangedArea)
{
    host.drawn.clear();
    child->FillRect(BRect(-5, 2, 3, 4));
    ASSERT_EQ(host.drawn.size(), 1u);
    // The fill is clipped before it is reported: x -5 to 3 becomes 0 to 3 in the child and 10 to
    // 13 in the host.
    EXPECT_EQ(host.drawn[0], BRect(10, 7, 13, 9));
    EXPECT_EQ(host.pixels[7 * 40 + 10], 0xff000000u);
    // The pixel just left of the child belongs to top and must stay untouched.
    EXPECT_EQ(host.pixels[7 * 40 + 9], 0u);
    child->Sync();
    EXPECT_EQ(host.flushes, 1);
}

TEST_F(HostFixture, InputGoesThroughTheHost)
{
    child->MakeFocus();
    EXPECT_TRUE(child->IsFocus());
    EXPECT_FALSE(top->IsFocus());
    child->MakeFocus(false);
    EXPECT_FALSE(child->IsFocus());

    EXPECT_EQ(child->SetMouseEventMask(B_POINTER_EVENTS), B_OK);
    EXPECT_EQ(host.maskView, child);
    EXPECT_EQ(host.mask, (uint32)B_POINTER_EVENTS);

    BPoint where;
    uint32 buttons = 0;
    child->GetMouse(&where, &buttons);
    // The host reports (25, 17), and taking away the child's position (10, 5) leaves (15, 12).
    EXPECT_EQ(where, BPoint(15, 12));
    EXPECT_EQ(buttons, (uint32)B_PRIMARY_MOUSE_BUTTON);

    // The view position and the screen origin add up: 1 + 10 + 100 = 111 and 1 + 5 + 200 = 206.
    EXPECT_EQ(child->ConvertToScreen(BPoint(1, 1)), BPoint(111, 206));
    EXPECT_EQ(child->ConvertFromScreen(BPoint(111, 206)), BPoint(1, 1));
    EXPECT_EQ(child->ConvertToScreen(BRect(0, 0, 2, 2)), BRect(110, 205, 112, 207));
}

TEST_F(HostFixture, DragsAreHandedToTheHost)
{
    BMessage message('cvdd');
    child->DragMessage(&message, new BBitmap(BRect(0, 0, 31, 31), B_CMAP8), B_OP_OVER,
                       BPoint(15, 15));
    EXPECT_EQ(host.drags, 1);
    EXPECT_EQ(host.dragWhat, (uint32)'cvdd');
    EXPECT_EQ(host.dragMode, B_OP_OVER);
    EXPECT_EQ(host.dragOffset, BPoint(15, 15));
    // The rectangle form makes its own image, placed where the pointer holds it.
    child->DragMessage(&message, BRect(10, 10, 19, 14));
    EXPECT_EQ(host.drags, 2);
    // The pointer is at (15, 12) in the child and the rectangle starts at (10, 10), so it is held
    // at (5, 2).
    EXPECT_EQ(host.dragOffset, BPoint(5, 2));
    EXPECT_EQ(host.dragMode, B_OP_ALPHA);
}

TEST_F(HostFixture, UpdateDrawsOnlyInsideTheUpdateRect)
{
    child->SetViewColor(0, 255, 0);
    // With a transparent view colour top paints no background, so columns 30 to 35 of the update,
    // which lie outside the child, stay 0.
    top->SetViewColor(B_TRANSPARENT_COLOR);
    top->DrawTree(BRect(20, 10, 35, 12));
    for (int32 y = 0; y < 30; y++)
        for (int32 x = 0; x < 40; x++) {
            bool inside = x >= 20 && x <= 29 && y >= 10 && y <= 12;
            ASSERT_EQ(host.pixels[y * 40 + x] & 0xffffff, inside ? 0x00ff00u : 0u) << x << "," << y;
        }
}

} // namespace
