/*
 * Checks that pixels written with write_png come back the same through read_png, and that both
 * report bad arguments, paths and data by status.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include <unistd.h>

#include "private/Png.h"

using namespace kit_private;

TEST(Png, RoundTripsPixelsOfSeveralSizes)
{
    // A fixed seed gives the same pixels on each run.
    std::mt19937 random(7);
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {64, 48}, {333, 17}}) {
        std::vector<uint32> pixels((size_t)w * h);
        // The top byte is kept zero because the comparison below covers whole words, and only the
        // lower 24 bits carry colour.
        for (uint32& p : pixels)
            p = random() & 0xffffff;
        char path[] = "/tmp/tc-png-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        // mkstemp is used just to reserve a unique name; write_png opens the path itself.
        close(fd);
        ASSERT_EQ(write_png(path, pixels.data(), w, h), B_OK);
        std::vector<uint32> back;
        int32 rw = 0, rh = 0;
        ASSERT_EQ(read_png(path, &back, &rw, &rh), B_OK);
        remove(path);
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_EQ(back, pixels);
    }
}

TEST(Png, RefusesBadInput)
{
    uint32 pixel = 0;
    EXPECT_EQ(write_png(nullptr, &pixel, 1, 1), B_BAD_VALUE);
    EXPECT_EQ(write_png("/tmp/x.png", &pixel, 0, 1), B_BAD_VALUE);
    EXPECT_NE(write_png("/nonexistent-dir/x.png", &pixel, 1, 1), B_OK);
    std::vector<uint32> back;
    int32 w, h;
    EXPECT_NE(read_png("/nonexistent-dir/x.png", &back, &w, &h), B_OK);
    FILE* f = fopen("/tmp/tc-not-a-png", "w");
    fputs("hello", f);
    fclose(f);
    EXPECT_EQ(read_png("/tmp/tc-not-a-png", &back, &w, &h), B_BAD_DATA);
    remove("/tmp/tc-not-a-png");
}
