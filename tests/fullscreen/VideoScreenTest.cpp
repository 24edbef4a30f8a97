/*
 * Tests VideoScreen by reading its frame buffer directly after Draw, and by watching its connected
 * flag as it is shown, hidden and sent input. Each screen is opened in one of the 32-bit modes and
 * has to be shown before it connects and can draw. Numbered frames carry their own coordinates in
 * each pixel, so a word in the buffer tells which frame pixel was copied there. The expected
 * choice of pixels comes from reference_indices.
 */
#include <atomic>
#include <vector>

#include <AppDefs.h>
#include <Message.h>
#include <MessageFilter.h>

#include "FullScreenTestSupport.h"
#include "VideoScreen.h"

namespace {

// Counts the button messages that get past the filters before it. A filter,
// not an override: the screen's thread runs from inside its constructor.
class ButtonCounter : public BMessageFilter {
public:
    explicit ButtonCounter(std::atomic<int32>* count) : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fCount(count) {}
    filter_result Filter(BMessage* message, BHandler**) override
    {
        // The count is atomic because the filter runs in the window's thread while the test reads
        // it from its own.
        if (message->what == B_MOUSE_DOWN || message->what == B_MOUSE_UP)
            (*fCount)++;
        // Passing the message on keeps the counter from changing what the window does.
        return B_DISPATCH_MESSAGE;
    }

private:
    std::atomic<int32>* fCount;
};

// The display position sums as the screen must add them: extended
// precision, repeated addition of the float step.
std::vector<int32> reference_indices(int32 frameSpan, int32 screenSpan)
{
    const float step = static_cast<float>(frameSpan) / screenSpan;
    std::vector<int32> indices(screenSpan);
    long double position = 0.0L;
    // The float step is already rounded, and adding it repeatedly carries that error along, so i *
    // step could truncate to another index near a whole number. For a span of 319 over 640 the
    // step is about 0.498, and the indices begin 0, 0, 0, 1.
    for (int32 i = 0; i < screenSpan; i++, position += step)
        indices[i] = static_cast<int32>(position);
    return indices;
}

class VideoScreenTest : public FullScreenTest {
protected:
    void SetUp() override { SetUpScreen(800, 600, {{640, 480}, {800, 600}}, false); }

    VideoScreen* Open(uint32 space, status_t* error)
    {
        auto* s = new VideoScreen(space, error);
        Sync();
        return s;
    }

    // Quit destroys the window, so the pointer is dead after this call.
    void Close(VideoScreen* s)
    {
        s->Lock();
        s->Quit();
        Sync();
    }

    void ShowScreen(VideoScreen* s)
    {
        s->Lock();
        s->Show();
        s->Unlock();
        Sync();
    }

    const uint32* FrameBuffer(VideoScreen* s) { return static_cast<uint32*>(s->CardInfo()->frame_buffer); }
};

TEST_F(VideoScreenTest, ModesLargerThanTheMonitorAreRefused)
{
    const struct {
        uint32 space;
        bool available;
    } cases[] = {{B_32_BIT_640x480, true}, {B_32_BIT_800x600, true}, {B_32_BIT_1024x768, false}};
    for (const auto& c : cases) {
        status_t error = B_OK;
        VideoScreen* s = Open(c.space, &error);
        EXPECT_EQ(error == B_OK, c.available) << c.space;
        if (!c.available) {
            // A refusal has to be a negative status, as Be error codes are, not merely something
            // other than B_OK.
            EXPECT_LT(error, 0);
        }
        // A refused screen is still a constructed window and has to be quit like the others.
        Close(s);
    }
}

TEST_F(VideoScreenTest, StretchesEveryDisplayPixelFromTheFrame)
{
    status_t error;
    VideoScreen* s = Open(B_32_BIT_640x480, &error);
    ASSERT_EQ(error, B_OK);
    ShowScreen(s);
    ASSERT_TRUE(s->connected);
    EXPECT_EQ(s->screenWidth, 640);
    EXPECT_EQ(s->screenHeight, 480);

    const struct {
        int32 width;
        int32 height;
        // A row length of 320 * 4 + 64 puts padding after each row, which catches a Draw that
        // assumes tightly packed frames.
        int32 bytesPerRow;
    } frames[] = {{320, 240, B_ANY_BYTES_PER_ROW}, {1024, 768, B_ANY_BYTES_PER_ROW},
                  {320, 240, 320 * 4 + 64}, {1, 1, B_ANY_BYTES_PER_ROW}};
    for (const auto& f : frames) {
        BBitmap* frame = numbered_frame(f.width, f.height, f.bytesPerRow);
        s->Draw(frame);
        // Steps span the frame size minus one, so a 1 x 1 frame has steps of 0 and its single
        // pixel fills the screen.
        EXPECT_FLOAT_EQ(s->xStep, float(f.width - 1) / 640);
        EXPECT_FLOAT_EQ(s->yStep, float(f.height - 1) / 480);
        const std::vector<int32> columns = reference_indices(f.width - 1, 640);
        const std::vector<int32> rows = reference_indices(f.height - 1, 480);
        const uint32* buffer = FrameBuffer(s);
        // The buffer's rows may be longer than 640 pixels, so the row length is taken from the
        // card and turned into 32-bit words.
        const int32 rowWords = s->FrameBufferInfo()->bytes_per_row / 4;
        int32 wrong = 0;
        bool lastColumnShown = false;
        bool lastRowShown = false;
        for (int32 y = 0; y < 480; y++) {
            for (int32 x = 0; x < 640; x++) {
                const uint32 word = buffer[y * rowWords + x];
                // A frame pixel holds column + 4096 * row, which stays unambiguous for the widths
                // used here, all below 4096.
                wrong += word != uint32(columns[x]) + 4096u * uint32(rows[y]);
                // A frame one pixel wide is left out, since its only column is also its last and
                // is rightly shown.
                lastColumnShown |= f.width > 1 && int32(word % 4096) == f.width - 1;
                lastRowShown |= f.height > 1 && int32(word / 4096) == f.height - 1;
            }
        }
        EXPECT_EQ(wrong, 0) << f.width << "x" << f.height;
        // The final position is 639 steps of (width - 1) / 640, just short of the last column: for
        // a width of 320 it is about 318.5, which truncates to 318. Rows behave the same way.
        EXPECT_FALSE(lastColumnShown);
        EXPECT_FALSE(lastRowShown);
        delete frame;
    }
    Close(s);
}

TEST_F(VideoScreenTest, ConnectionClearsAndDisconnectionStopsDrawing)
{
    status_t error;
    VideoScreen* s = Open(B_32_BIT_640x480, &error);
    ASSERT_EQ(error, B_OK);
    EXPECT_FALSE(s->connected);
    ShowScreen(s);
    ASSERT_TRUE(s->connected);
    const uint32* buffer = FrameBuffer(s);
    int32 lit = 0;
    for (int32 i = 0; i < 640 * 480; i++)
        lit += buffer[i] != 0;
    EXPECT_EQ(lit, 0) << "black after connection";

    BBitmap* frame = numbered_frame(320, 240);
    s->Lock();
    s->Hide();
    s->Unlock();
    Sync();
    EXPECT_FALSE(s->connected);
    s->Draw(frame);
    EXPECT_EQ(buffer[641], 0u) << "no frame while the display is away";

    ShowScreen(s);
    ASSERT_TRUE(s->connected);
    s->Draw(frame);
    // The bottom right pixel comes from column 318 and row 238, so the expected word is 318 + 4096
    // * 238 = 975166.
    EXPECT_EQ(buffer[640 * 479 + 639], uint32(reference_indices(319, 640)[639]) +
                                           4096u * uint32(reference_indices(239, 480)[479]));
    delete frame;
    Close(s);
}

TEST_F(VideoScreenTest, EscapeLeavesAndClicksNeverArrive)
{
    status_t error;
    VideoScreen* s = Open(B_32_BIT_640x480, &error);
    ASSERT_EQ(error, B_OK);
    std::atomic<int32> buttons{0};
    s->Lock();
    // Added after construction, so it comes behind the filters the screen installed for itself and
    // counts only what they let through. The window must be closed before the counter goes out of
    // scope.
    s->AddCommonFilter(new ButtonCounter(&buttons));
    s->Unlock();
    ShowScreen(s);
    ASSERT_TRUE(s->connected);

    screen->Click(BPoint(100, 100));
    Sync();
    EXPECT_EQ(buttons, 0);

    screen->TypeKey("\x1b");
    Sync();
    EXPECT_FALSE(s->connected);
    s->Lock();
    EXPECT_TRUE(s->IsHidden());
    s->Unlock();
    // Escape only hides and disconnects the screen; the window still exists and has to be quit.
    Close(s);
}

} // namespace
