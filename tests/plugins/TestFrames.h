#pragma once
// Frames for the kernel tests: rows padded past the width with a sentinel, so
// a write beyond the last column shows, and storage sized exactly, so a read
// beyond the last row trips the address sanitizer.

#include <cstring>
#include <random>
#include <vector>

#include "SupportDefs.h"

constexpr uint32 kPadding = 0xdeadbeef;

struct TestFrame {
    int32 width;
    int32 height;
    int32 strideWords;
    std::vector<uint32> words;

    TestFrame(int32 w, int32 h, int32 padWords = 0)
        : width(w), height(h), strideWords(w + padWords),
          words(static_cast<size_t>(strideWords) * h, kPadding)
    {
        Fill(0);
    }

    uint32& at(int32 row, int32 column)
    {
        return words[static_cast<size_t>(row) * strideWords + column];
    }
    const uint32& at(int32 row, int32 column) const
    {
        return words[static_cast<size_t>(row) * strideWords + column];
    }
    int32 bytesPerRow() const { return strideWords * 4; }

    void Fill(uint32 value)
    {
        for (int32 i = 0; i < height; i++)
            for (int32 j = 0; j < width; j++)
                at(i, j) = value;
    }
    void Randomize(std::mt19937& random)
    {
        for (int32 i = 0; i < height; i++)
            for (int32 j = 0; j < width; j++)
                at(i, j) = random();
    }
    bool PaddingIntact() const
    {
        for (int32 i = 0; i < height; i++)
            for (int32 j = width; j < strideWords; j++)
                if (at(i, j) != kPadding)
                    return false;
        return true;
    }
    bool SamePixels(const TestFrame& other) const
    {
        for (int32 i = 0; i < height; i++)
            if (std::memcmp(&at(i, 0), &other.at(i, 0), static_cast<size_t>(width) * 4) != 0)
                return false;
        return true;
    }

    // Views for the workers (SuperMix::Frame, ExpMix::Frame share this shape).
    template <class View> View view() { return View{words.data(), bytesPerRow(), width, height}; }
};

constexpr uint32 rgb(uint32 red, uint32 green, uint32 blue, uint32 fourth = 0)
{
    return fourth << 24 | red << 16 | green << 8 | blue;
}
