/*
 * Exercises the view tree without a window on a screen: plain views are enough for layout,
 * hierarchy and coordinates, while a bitmap or a Canvas is the host where attaching or drawing
 * matters. Two small view types record what happens to them, one by logging its hooks and one by
 * counting draws and keeping the last update rectangle. Child views are made with new and handed
 * to a parent, so a test deletes a view itself only after removing it from the tree.
 */
#include <Bitmap.h>
#include <ScrollBar.h>
#include <View.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Canvas.h"

namespace
{

TEST(ViewTest, ResizingModesFollowTheParent)
{
    // The parent grows by 100 across and 50 down. An edge that follows right or bottom moves by
    // the full amount, and a centred view by half: left 10 becomes 60, top 20 becomes 45.
    // Following both sides moves only the far edge, so right 30 becomes 130.
    struct Case {
        const char* name;
        uint32 mode;
        BRect expected;
    } cases[] = {
        {"none", B_FOLLOW_NONE, BRect(10, 20, 30, 40)},
        {"left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 20, 30, 40)},
        {"right", B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(110, 20, 130, 40)},
        {"left right", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 20, 130, 40)},
        {"h centre", B_FOLLOW_H_CENTER | B_FOLLOW_TOP, BRect(60, 20, 80, 40)},
        {"bottom", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(10, 70, 30, 90)},
        {"top bottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 20, 30, 90)},
        {"v centre", B_FOLLOW_LEFT | B_FOLLOW_V_CENTER, BRect(10, 45, 30, 65)},
        {"all sides", B_FOLLOW_ALL_SIDES, BRect(10, 20, 130, 90)},
        {"all", B_FOLLOW_ALL, BRect(10, 20, 130, 90)},
    };
    for (const Case& c : cases) {
        BView parent(BRect(0, 0, 199, 99), "parent", B_FOLLOW_NONE, 0);
        BView* child = new BView(BRect(10, 20, 30, 40), "child", c.mode, 0);
        parent.AddChild(child);
        parent.ResizeBy(100, 50);
        EXPECT_EQ(child->Frame(), c.expected) << c.name;
        EXPECT_EQ(parent.Frame(), BRect(0, 0, 299, 149)) << c.name;
    }
}

// Logs its hooks in call order into a list the test owns, which must outlive the view.
// B_FRAME_EVENTS is what asks for the moved and resized hooks.
struct FrameView : public BView {
    std::vector<std::string>* log;
    FrameView(BRect frame, const char* name, uint32 mode, std::vector<std::string>* l)
        : BView(frame, name, mode, B_FRAME_EVENTS), log(l)
    {
    }
    void FrameResized(float w, float h) override
    {
        // The sizes are right minus left and bottom minus top, one less than the pixel count.
        log->push_back(std::string(Name()) + " resized " + std::to_string((int)w) + "x" +
                       std::to_string((int)h));
    }
    void FrameMoved(BPoint p) override
    {
        log->push_back(std::string(Name()) + " moved " + std::to_string((int)p.x) + "," +
                       std::to_string((int)p.y));
    }
    void AttachedToWindow() override { log->push_back(std::string(Name()) + " attached"); }
    void AllAttached() override { log->push_back(std::string(Name()) + " all attached"); }
    void DetachedFromWindow() override { log->push_back(std::string(Name()) + " detached"); }
};

TEST(ViewTest, AttachOrderAndFrameEvents)
{
    std::vector<std::string> log;
    BBitmap bitmap(BRect(0, 0, 99, 99), B_RGB32, true);
    FrameView* top = new FrameView(BRect(0, 0, 49, 49), "top", B_FOLLOW_NONE, &log);
    top->AddChild(new FrameView(BRect(5, 5, 9, 9), "a", B_FOLLOW_RIGHT | B_FOLLOW_TOP, &log));
    top->AddChild(new FrameView(BRect(5, 5, 9, 9), "b", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, &log));
    bitmap.AddChild(top);
    // Attaching runs down the tree, parent first; the second round runs up, so a parent hears
    // AllAttached after its children have.
    std::vector<std::string> attach = {"top attached",   "a attached",     "b attached",
                                       "a all attached", "b all attached", "top all attached"};
    EXPECT_EQ(log, attach);
    log.clear();
    // The bitmap is the views' looper, so it is locked while an attached view changes.
    bitmap.Lock();
    top->ResizeBy(10, 0);
    bitmap.Unlock();
    // The top view widens from 49 to 59. The right-following child moves from 5 to 15, the
    // stretched one grows from 4 to 14, and both report before their parent.
    std::vector<std::string> resize = {"a moved 15,5", "b resized 14x4", "top resized 59x49"};
    EXPECT_EQ(log, resize);
    log.clear();
    bitmap.RemoveChild(top);
    std::vector<std::string> detach = {"top detached", "a detached", "b detached"};
    EXPECT_EQ(log, detach);
    // Removal gave the view back to the test, and deleting it takes its two children along.
    delete top;
}

TEST(ViewTest, HierarchyCalls)
{
    BView root(BRect(0, 0, 99, 99), "root", B_FOLLOW_NONE, 0);
    BView* a = new BView(BRect(0, 0, 9, 9), "a", B_FOLLOW_NONE, 0);
    BView* b = new BView(BRect(0, 0, 9, 9), "b", B_FOLLOW_NONE, 0);
    BView* c = new BView(BRect(0, 0, 9, 9), "c", B_FOLLOW_NONE, 0);
    root.AddChild(a);
    root.AddChild(b);
    // The second argument is the sibling to insert before, so the order becomes a, c, b.
    root.AddChild(c, b);
    EXPECT_EQ(root.CountChildren(), 3);
    EXPECT_EQ(root.ChildAt(1), c);
    EXPECT_EQ(a->NextSibling(), c);
    EXPECT_EQ(b->PreviousSibling(), c);
    EXPECT_EQ(root.ChildAt(3), nullptr);
    BView* deep = new BView(BRect(1, 1, 2, 2), "deep", B_FOLLOW_NONE, 0);
    b->AddChild(deep);
    EXPECT_EQ(root.FindView("deep"), deep);
    // The search covers the views below the root, not the root itself.
    EXPECT_EQ(root.FindView("root"), nullptr);
    EXPECT_EQ(deep->Parent(), b);
    // A view that has a parent cannot be added elsewhere.
    a->AddChild(deep);
    EXPECT_EQ(a->CountChildren(), 0);
    EXPECT_TRUE(c->RemoveSelf());
    // The second call finds no parent to leave and reports false.
    EXPECT_FALSE(c->RemoveSelf());
    EXPECT_EQ(root.CountChildren(), 2);
    EXPECT_FALSE(root.RemoveChild(c));
    // Once out of the tree, this view is no longer deleted along with the root.
    delete c;
}

TEST(ViewTest, CoordinateConversion)
{
    BView root(BRect(0, 0, 199, 199), "root", B_FOLLOW_NONE, 0);
    BView* mid = new BView(BRect(10, 20, 109, 119), "mid", B_FOLLOW_NONE, 0);
    BView* leaf = new BView(BRect(5, 5, 24, 24), "leaf", B_FOLLOW_NONE, 0);
    root.AddChild(mid);
    mid->AddChild(leaf);
    // Scrolling shifts the bounds but not the frame. The leaf's origin is at 5,5 in the middle
    // view; less the scroll of 3,4 and plus the frame's 10,20, it lands at 12,21.
    mid->ScrollTo(3, 4);
    EXPECT_EQ(mid->Bounds(), BRect(3, 4, 102, 103));
    EXPECT_EQ(mid->ConvertToParent(BPoint(3, 4)), BPoint(10, 20));
    EXPECT_EQ(mid->ConvertFromParent(BPoint(10, 20)), BPoint(3, 4));
    EXPECT_EQ(leaf->ConvertToHost(BPoint(0, 0)), BPoint(12, 21));
    EXPECT_EQ(leaf->ConvertFromHost(BPoint(12, 21)), BPoint(0, 0));
    EXPECT_EQ(leaf->ConvertToParent(BRect(0, 0, 1, 1)), BRect(5, 5, 6, 6));
    // Without a window the screen is the host.
    EXPECT_EQ(leaf->ConvertToScreen(BPoint(1, 1)), BPoint(13, 22));
    EXPECT_EQ(leaf->ConvertFromScreen(BPoint(13, 22)), BPoint(1, 1));
    mid->ScrollBy(-3, -4);
    EXPECT_EQ(leaf->ConvertToHost(BPoint(0, 0)), BPoint(15, 25));
    // The root's own position counts towards the host as well, so 15,25 becomes 16,27.
    root.MoveTo(1, 2);
    EXPECT_EQ(leaf->ConvertToHost(BPoint(0, 0)), BPoint(16, 27));
}

TEST(ViewTest, ViewAtFindsTheDeepestShownView)
{
    BView root(BRect(0, 0, 99, 99), "root", B_FOLLOW_NONE, 0);
    BView* a = new BView(BRect(10, 10, 49, 49), "a", B_FOLLOW_NONE, 0);
    BView* b = new BView(BRect(5, 5, 14, 14), "b", B_FOLLOW_NONE, 0);
    BView* over = new BView(BRect(40, 40, 60, 60), "over", B_FOLLOW_NONE, 0);
    root.AddChild(a);
    a->AddChild(b);
    root.AddChild(over);
    // The innermost view sits at 5,5 inside a parent at 10,10, so it covers 15 to 24 in the root's
    // coordinates.
    EXPECT_EQ(root.ViewAt(BPoint(16, 16)), b);
    EXPECT_EQ(root.ViewAt(BPoint(12, 30)), a);
    // Two siblings overlap from 40 to 49, and the one added later is on top.
    EXPECT_EQ(root.ViewAt(BPoint(45, 45)), over);
    // A pixel reaches up to the next whole coordinate, so 99.5 is still inside while 100 is out.
    EXPECT_EQ(root.ViewAt(BPoint(99.5f, 99.5f)), &root);
    EXPECT_EQ(root.ViewAt(BPoint(100, 5)), nullptr);
    over->Hide();
    EXPECT_EQ(root.ViewAt(BPoint(45, 45)), a);
    over->Show();
    EXPECT_EQ(root.ViewAt(BPoint(45, 45)), over);
}

struct PaintView : public BView {
    rgb_color color;
    int draws = 0;
    PaintView(BRect frame, const char* name, uint32 flags, rgb_color c)
        : BView(frame, name, B_FOLLOW_NONE, flags), color(c)
    {
    }
    void Draw(BRect update) override
    {
        draws++;
        SetHighColor(color);
        // Fills far beyond the frame on purpose, so whatever stays unpainted shows the clipping at
        // work.
        FillRect(BRect(-1000, -1000, 1000, 1000));
        lastUpdate = update;
    }
    BRect lastUpdate;
};

TEST(ViewTest, DrawTreeErasesDrawsAndClipsToTheUpdate)
{
    Canvas canvas(20, 10, B_RGB32, 0x010101);
    canvas.view->SetViewColor(0, 0, 255);
    PaintView* drawn =
        new PaintView(BRect(2, 2, 7, 7), "drawn", B_WILL_DRAW, make_color(255, 0, 0));
    // Without B_WILL_DRAW a view gets no Draw call, yet its area is still erased to its view
    // colour.
    PaintView* plain = new PaintView(BRect(10, 2, 15, 7), "plain", 0, make_color(0, 255, 0));
    plain->SetViewColor(255, 255, 0);
    PaintView* see = new PaintView(BRect(16, 0, 19, 9), "see-through", 0, make_color(0, 255, 0));
    // A transparent view colour skips the erase, so the parent's blue stays visible in columns 16
    // and 17.
    see->SetViewColor(B_TRANSPARENT_COLOR);
    canvas.view->AddChild(drawn);
    canvas.view->AddChild(plain);
    canvas.view->AddChild(see);
    canvas.view->DrawTree(BRect(0, 0, 17, 4));
    EXPECT_EQ(drawn->draws, 1);
    // The update reaches a view in its own coordinates: rows 2 to 4 of the canvas are rows 0 to 2
    // of a view placed at 2,2, and its six columns are all inside.
    EXPECT_EQ(drawn->lastUpdate, BRect(0, 0, 5, 2));
    EXPECT_EQ(plain->draws, 0);
    for (int32 y = 0; y < 10; y++)
        for (int32 x = 0; x < 20; x++) {
            // Pixels outside the update, such as column 18 or row 5, must keep the canvas's
            // starting colour.
            uint32 expected = 0x010101;
            if (x <= 17 && y <= 4) {
                expected = rgb(0, 0, 255);
                if (x >= 2 && x <= 7 && y >= 2)
                    expected = rgb(255, 0, 0);
                if (x >= 10 && x <= 15 && y >= 2)
                    expected = rgb(255, 255, 0);
            }
            ASSERT_EQ(canvas.Rgb(x, y), expected) << x << "," << y;
        }
}

TEST(ViewTest, OriginMovesDrawing)
{
    Canvas canvas(10, 10);
    canvas.view->SetOrigin(-2, -3);
    canvas.view->SetHighColor(255, 255, 255);
    // With the origin at -2,-3, the view's point 0,0 falls on bitmap pixel 2,3.
    canvas.view->FillRect(BRect(0, 0, 0, 0));
    EXPECT_EQ(canvas.Rgb(2, 3), 0xffffffu);
    EXPECT_EQ(canvas.view->Bounds(), BRect(-2, -3, 7, 6));
}

TEST(ViewTest, ScrollingMovesTheScrollBarsThatTargetTheView)
{
    BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
    BView* target = new BView(BRect(0, 0, 80, 99), "target", B_FOLLOW_NONE, 0);
    // The bar is given its target on construction, so scrolling the view must set the bar's value
    // with no further call.
    BScrollBar* bar = new BScrollBar(BRect(81, 0, 95, 99), "bar", target, 0, 100, B_VERTICAL);
    parent.AddChild(target);
    parent.AddChild(bar);
    target->ScrollTo(0, 30);
    EXPECT_EQ(bar->Value(), 30);
    EXPECT_EQ(target->Bounds().top, 30);
}

TEST(ViewTest, HiddenViewsDrawNothing)
{
    Canvas canvas(4, 4);
    BView* child = new BView(BRect(0, 0, 3, 3), "child", B_FOLLOW_NONE, 0);
    canvas.view->AddChild(child);
    canvas.view->Hide();
    // The child was never hidden itself; it counts as hidden because its parent is. The same fill
    // therefore leaves no mark now and paints once the parent is shown again.
    EXPECT_TRUE(child->IsHidden());
    child->SetHighColor(255, 255, 255);
    child->FillRect(child->Bounds());
    EXPECT_EQ(canvas.Rgb(1, 1), 0u);
    canvas.view->Show();
    child->FillRect(child->Bounds());
    EXPECT_EQ(canvas.Rgb(1, 1), 0xffffffu);
}

TEST(ViewTest, PushAndPopState)
{
    BView view(BRect(0, 0, 9, 9), "v", B_FOLLOW_NONE, 0);
    view.SetHighColor(1, 2, 3);
    view.SetPenSize(4);
    view.PushState();
    view.SetHighColor(9, 9, 9);
    view.SetPenSize(1);
    view.SetDrawingMode(B_OP_BLEND);
    view.PopState();
    EXPECT_EQ(view.HighColor(), make_color(1, 2, 3));
    EXPECT_EQ(view.PenSize(), 4);
    // The mode was not set before the push, so the pop brings back the default.
    EXPECT_EQ(view.DrawingMode(), B_OP_COPY);
}

} // namespace
