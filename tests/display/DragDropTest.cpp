// Drags across windows and files dropped from the desktop, on the headless screen.

#include <gtest/gtest.h>

#include <algorithm>

#include "Message.h"
#include "TestViews.h"

using namespace kit_private;

namespace
{

using Entries = std::vector<std::string>;

class DragDropTest : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        source = MakeWindow(BRect(0, 0, 99, 99), "source", B_WILL_ACCEPT_FIRST_CLICK);
        sourceView = new LogView(source->Bounds(), "src", &log, kRed);
        source->AddChild(sourceView);
        target = MakeWindow(BRect(200, 0, 299, 99), "target", B_WILL_ACCEPT_FIRST_CLICK);
        targetView = new LogView(target->Bounds(), "dst", &log, kGreen);
        target->AddChild(targetView);
        ShowAndSync(source);
        ShowAndSync(target);
        log.Take();
    }

    bool Has(const Entries& entries, const std::string& entry)
    {
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }

    BWindow* source = nullptr;
    BWindow* target = nullptr;
    LogView* sourceView = nullptr;
    LogView* targetView = nullptr;
};

} // namespace

TEST_F(DragDropTest, DragFromOneWindowDropsOnAViewOfAnother)
{
    sourceView->dragWhat = 'cvdd';
    screen->MovePointer(BPoint(50, 50));
    screen->PressButtons();
    screen->MovePointer(BPoint(52, 50));
    Sync();
    EXPECT_TRUE(screen->Dragging());
    screen->MovePointerTo(BPoint(250, 40), 10);
    Sync();

    // The image follows the pointer, its (4, 4) under it.
    EXPECT_EQ(Pixel(250, 40), 0xffffffu);
    EXPECT_EQ(Pixel(246, 36), 0xffffffu);
    EXPECT_EQ(Pixel(245, 40), kGreenPixel);
    EXPECT_EQ(Pixel(254, 40), kGreenPixel);

    Entries moved = log.Take("moved");
    EXPECT_TRUE(Has(moved, "moved src exited drag cvdd"));
    EXPECT_TRUE(Has(moved, "moved dst entered drag cvdd"));
    EXPECT_TRUE(Has(moved, "moved dst inside drag cvdd"));

    screen->ReleaseButtons();
    Sync();
    Entries rest = log.Take();
    EXPECT_TRUE(Has(rest, "drop dst cvdd 50,40 offset 4,4"));
    EXPECT_TRUE(Has(rest, "up dst 50,40"));
    EXPECT_TRUE(Has(rest, "up src 250,40"));
    EXPECT_FALSE(screen->Dragging());
    EXPECT_EQ(Pixel(250, 40), kGreenPixel);
}

TEST_F(DragDropTest, AQuickDragHasLeftItsSourceBeforeItStarted)
{
    // One big move: the source sees the pointer leave and starts the drag
    // only then, already outside. The drag has left it all the same, and the
    // view under the pointer sees the drag enter, though no move follows.
    sourceView->dragWhat = 'cvdd';
    screen->MovePointer(BPoint(50, 50));
    screen->PressButtons();
    Sync();
    log.Take();
    screen->MovePointer(BPoint(250, 40));
    Sync();
    Entries moved = log.Take("moved");
    // The two windows run on threads of their own.
    std::sort(moved.begin() + 1, moved.end());
    EXPECT_EQ(moved, (Entries{"moved src exited", "moved dst entered drag cvdd",
                              "moved src exited drag cvdd"}));
    screen->ReleaseButtons();
    Sync();
    EXPECT_TRUE(Has(log.Take(), "drop dst cvdd 50,40 offset 4,4"));
}

TEST_F(DragDropTest, ADragStartedInsideItsSourceEntersIt)
{
    sourceView->dragWhat = 'cvdd';
    screen->MovePointer(BPoint(50, 50));
    screen->PressButtons();
    screen->MovePointer(BPoint(52, 50));
    Sync();
    EXPECT_EQ(log.Take("moved"),
              (Entries{"moved src entered", "moved src inside", "moved src entered drag cvdd"}));
    screen->MovePointer(BPoint(60, 50));
    Sync();
    EXPECT_EQ(log.Take("moved"), (Entries{"moved src inside drag cvdd"}));
    screen->ReleaseButtons();
    Sync();
}

TEST_F(DragDropTest, ADragStartedAfterTheReleaseDropsAtOnce)
{
    // The program was slow: the button was up before the view began the drag.
    screen->Click(BPoint(30, 30));
    Sync();
    log.Take();
    ASSERT_TRUE(source->Lock());
    BMessage message('late');
    sourceView->DragMessage(&message, BRect(0, 0, 9, 9));
    source->Unlock();
    Sync();
    EXPECT_FALSE(screen->Dragging());
    EXPECT_TRUE(Has(log.Take(), "drop src late 30,30 offset 30,30"));
}

TEST_F(DragDropTest, DragBackOntoTheSourceDropsThere)
{
    sourceView->dragWhat = 'sdnd';
    screen->MovePointer(BPoint(10, 10));
    screen->PressButtons();
    // The drag starts when the source has seen the first move.
    screen->MovePointer(BPoint(12, 10));
    Sync();
    screen->MovePointerTo(BPoint(250, 10), 5);
    screen->MovePointerTo(BPoint(30, 20), 5);
    screen->ReleaseButtons();
    Sync();
    Entries all = log.Take();
    EXPECT_TRUE(Has(all, "moved dst exited drag sdnd"));
    EXPECT_TRUE(Has(all, "moved src entered drag sdnd"));
    EXPECT_TRUE(Has(all, "drop src sdnd 30,20 offset 4,4"));
}

TEST_F(DragDropTest, FilesDroppedFromTheDesktopArriveAsRefs)
{
    screen->DropFiles(BPoint(210, 30), {"/tmp/clips/one.mov", "/tmp/two.avi"});
    Sync();
    // The pointer is where the files landed.
    EXPECT_EQ(log.Take(), (Entries{"moved dst entered", "drop dst DATA 10,30 offset 0,0",
                                   "ref dst /tmp/clips/one.mov", "ref dst /tmp/two.avi"}));
}

TEST_F(DragDropTest, AFileDragShowsItsRefsWhileOverAView)
{
    screen->MovePointer(BPoint(150, 50));
    screen->StartFileDrag({"/tmp/clip.mp4"});
    screen->MovePointerTo(BPoint(220, 50), 3);
    screen->ReleaseButtons();
    Sync();
    Entries all = log.Take();
    EXPECT_TRUE(Has(all, "moved dst entered drag DATA"));
    EXPECT_TRUE(Has(all, "ref dst /tmp/clip.mp4"));
}

TEST_F(DragDropTest, AFileDragThatGoesBackTellsTheViewItLeft)
{
    screen->MovePointer(BPoint(150, 50));
    screen->StartFileDrag({"/tmp/clip.mp4"});
    screen->MovePointerTo(BPoint(220, 50), 3);
    Sync();
    EXPECT_TRUE(Has(log.Take(), "moved dst entered drag DATA"));
    screen->CancelFileDrag();
    Sync();
    EXPECT_EQ(log.Take(), (Entries{"moved dst exited drag DATA"}));
    EXPECT_FALSE(screen->Dragging());
}

TEST_F(DragDropTest, WhatAViewDoesNotTakeClimbsToItsParent)
{
    // A label inside a panel that takes drops: a plain view, a child of it, and
    // a view of its own that ignores everything it is sent.
    BView* label = new BView(BRect(10, 10, 49, 29), "label", B_FOLLOW_NONE, 0);
    BView* inner = new BView(BRect(2, 2, 9, 9), "inner", B_FOLLOW_NONE, 0);
    label->AddChild(inner);
    ASSERT_TRUE(target->Lock());
    targetView->AddChild(label);
    target->Unlock();
    Sync();
    log.Take();

    screen->DropFiles(BPoint(215, 15), {"/tmp/clip.mov"});
    Sync();
    EXPECT_TRUE(Has(log.Take(), "drop dst DATA 15,15 offset 0,0"));
    screen->DropFiles(BPoint(230, 25), {"/tmp/clip.mov"});
    Sync();
    EXPECT_TRUE(Has(log.Take(), "drop dst DATA 30,25 offset 0,0"));

    // Messages sent to the view itself climb the same way.
    BMessage ping('ping');
    ASSERT_EQ(BMessenger(inner, target).SendMessage(&ping), B_OK);
    Sync();
    EXPECT_EQ(log.Take(), (Entries{"message dst ping"}));

    // Taken out of the tree, the label no longer passes anything up.
    ASSERT_TRUE(target->Lock());
    label->RemoveSelf();
    EXPECT_EQ(label->NextHandler(), nullptr);
    EXPECT_EQ(inner->NextHandler(), nullptr);
    target->Unlock();
    delete label;
}
