// How a frame of another shape lies on a 16:9 display: stretched (the
// table's behaviour), whole on black bars, or covering it with the edges
// cropped.

#include <set>
#include <vector>

#include "FullScreenTestSupport.h"
#include "VideoScreen.h"

namespace {

class FitTest : public FullScreenTest {
protected:
    void SetUp() override { SetUpScreen(1280, 720, {{1280, 720}}, false); }

    VideoScreen* OpenShown()
    {
        status_t error = B_ERROR;
        auto* s = new VideoScreen(1280, 720, 0, &error);
        EXPECT_EQ(error, B_OK);
        Sync();
        s->Lock();
        s->Show();
        s->Unlock();
        Sync();
        EXPECT_TRUE(s->connected);
        return s;
    }

    void Close(VideoScreen* s)
    {
        s->Lock();
        s->Quit();
        Sync();
    }

    // The display's words, 1280 a row.
    std::vector<uint32> Shown(VideoScreen* s)
    {
        const uint32* buffer = static_cast<const uint32*>(s->CardInfo()->frame_buffer);
        const int32 rowWords = s->FrameBufferInfo()->bytes_per_row / 4;
        std::vector<uint32> words;
        for (int32 y = 0; y < 720; y++)
            words.insert(words.end(), buffer + y * rowWords, buffer + y * rowWords + 1280);
        return words;
    }
};

// Numbered frames start at 0, which is also black: every frame here starts
// its numbers at 1 so that the bars tell themselves apart.
constexpr uint32 kLit = 0x80000000u;

BBitmap* lit_frame(int32 width, int32 height)
{
    BBitmap* frame = numbered_frame(width, height);
    uint32* words = static_cast<uint32*>(frame->Bits());
    for (int32 i = 0; i < frame->BytesPerRow() / 4 * height; i++)
        words[i] |= kLit;
    return frame;
}

TEST_F(FitTest, LetterboxShowsTheWholePictureInItsShapeOnBlack)
{
    VideoScreen* s = OpenShown();
    const struct {
        int32 width, height;
        int32 left, right, top, bottom; // the lit part of the display
    } cases[] = {
        {640, 480, 160, 1119, 0, 719},  // 4:3: bars left and right
        {1920, 1080, 0, 1279, 0, 719},  // the display's own shape
        {1280, 200, 0, 1279, 260, 459}, // wide: bars above and below
        {101, 77, 168, 1111, 0, 719},   // odd sizes, centred
    };
    for (const auto& c : cases) {
        s->SetFit(VIDEO_SCREEN_LETTERBOX);
        BBitmap* frame = lit_frame(c.width, c.height);
        s->Draw(frame);
        const std::vector<uint32> shown = Shown(s);
        std::set<uint32> columns, rows;
        int32 wrong = 0;
        for (int32 y = 0; y < 720; y++)
            for (int32 x = 0; x < 1280; x++) {
                const uint32 word = shown[y * 1280 + x];
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                wrong += inside != ((word & kLit) != 0);
                if (inside) {
                    columns.insert(word & 4095);
                    rows.insert((word & ~kLit) / 4096);
                }
            }
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height;
        // Whole: every column and row of the frame is on the display.
        EXPECT_EQ(int32(columns.size()), std::min<int32>(c.width, c.right - c.left + 1))
            << c.width << "x" << c.height;
        EXPECT_EQ(int32(rows.size()), std::min<int32>(c.height, c.bottom - c.top + 1))
            << c.width << "x" << c.height;
        delete frame;
    }
    Close(s);
}

TEST_F(FitTest, FillCoversTheDisplayAndCropsTheEdgesEvenly)
{
    VideoScreen* s = OpenShown();
    s->SetFit(VIDEO_SCREEN_FILL);
    BBitmap* frame = lit_frame(640, 480);
    s->Draw(frame);
    const std::vector<uint32> shown = Shown(s);
    int32 dark = 0;
    for (uint32 word : shown)
        dark += (word & kLit) == 0;
    EXPECT_EQ(dark, 0);
    // Twice the size: 960 rows, of which the middle 720 show, 60 cropped above
    // and below; all 640 columns show.
    auto row_of = [&](int32 y) { return int32((shown[y * 1280 + 600] & ~kLit) / 4096); };
    auto column_of = [&](int32 x) { return int32(shown[360 * 1280 + x] & 4095); };
    EXPECT_EQ(row_of(0), 60);
    EXPECT_EQ(row_of(719), 419);
    EXPECT_EQ(column_of(0), 0);
    EXPECT_EQ(column_of(1279), 639);
    EXPECT_EQ(column_of(641), 320);
    delete frame;
    Close(s);
}

TEST_F(FitTest, StretchIsTheDefaultAndGoingBackClearsNothingItCovers)
{
    VideoScreen* s = OpenShown();
    BBitmap* frame = lit_frame(640, 480);
    s->Draw(frame);
    int32 dark = 0;
    for (uint32 word : Shown(s))
        dark += (word & kLit) == 0;
    EXPECT_EQ(dark, 0) << "stretched over every display pixel";

    // Letterbox leaves bars; stretching again covers them.
    s->SetFit(VIDEO_SCREEN_LETTERBOX);
    s->Draw(frame);
    EXPECT_EQ(Shown(s)[360 * 1280 + 10] & kLit, 0u);
    s->SetFit(VIDEO_SCREEN_STRETCH);
    s->Draw(frame);
    EXPECT_NE(Shown(s)[360 * 1280 + 10] & kLit, 0u);
    EXPECT_FLOAT_EQ(s->xStep, 639.0f / 1280);
    delete frame;
    Close(s);
}

} // namespace
