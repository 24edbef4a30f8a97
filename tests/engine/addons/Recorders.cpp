/*
 * Makes plugin records whose mix, size, filter, output and free hooks each write a line to the
 * test log, so that a test can read back which calls came and in what order. Each instantiate
 * function allocates a record of pointers to the hooks above it, and a filter's record also
 * carries its tag in data. The hooks keep no other state. Pixel work treats a frame as 32-bit
 * words and steps from row to row by BytesPerRow, since rows may be padded.
 */
#include "Recorders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <Bitmap.h>

#include "TestLog.h"

namespace {

std::string rect_text(BRect r)
{
    char text[64];
    snprintf(text, sizeof(text), "%g,%g,%g,%g", r.left, r.top, r.right, r.bottom);
    return text;
}

void recorder_mix(tc_mixer_plugin*, BBitmap* first, BBitmap* second, BBitmap* output)
{
    testlog_write("mix " + recorder_frame_tag(first) + " " + recorder_frame_tag(second));
    auto* out = static_cast<uint8*>(output->Bits());
    int32 outRow = output->BytesPerRow();
    int32 width = output->Bounds().IntegerWidth() + 1;
    int32 height = output->Bounds().IntegerHeight() + 1;
    // Without a first frame the output is cleared, even if there is a second one: that frame only
    // shows up in the log line.
    if (first == nullptr) {
        for (int32 y = 0; y < height; y++)
            memset(out + (size_t)y * outRow, 0, (size_t)width * 4);
        return;
    }
    auto* in = static_cast<const uint8*>(first->Bits());
    int32 inRow = first->BytesPerRow();
    // The smaller size bounds the copy, so a 320 wide frame in a 640 wide output copies 320 words
    // a row and stays inside both bitmaps.
    int32 copyWidth = std::min(width, first->Bounds().IntegerWidth() + 1);
    int32 copyHeight = std::min(height, first->Bounds().IntegerHeight() + 1);
    for (int32 y = 0; y < copyHeight; y++) {
        auto* src = reinterpret_cast<const uint32*>(in + (size_t)y * inRow);
        auto* dst = reinterpret_cast<uint32*>(out + (size_t)y * outRow);
        for (int32 x = 0; x < copyWidth; x++)
            dst[x] = src[x] & 0x00FFFFFFu;
    }
}

void recorder_mixer_free(tc_mixer_plugin*) { testlog_write("free mixer"); }

BRect recorder_output_size(tc_mixer_plugin*, BRect first, BRect second)
{
    testlog_write("size " + rect_text(first) + " " + rect_text(second));
    return first.IsValid() ? first : second;
}

BView* no_mixer_ui(tc_mixer_plugin*) { return nullptr; }

const char* tag_of(tc_filter_plugin* self) { return static_cast<const char*>(self->data); }

void recorder_filter(tc_filter_plugin* self, BBitmap* frame)
{
    testlog_write(std::string("filter ") + tag_of(self));
    auto* bits = static_cast<uint8*>(frame->Bits());
    int32 bytesPerRow = frame->BytesPerRow();
    int32 width = frame->Bounds().IntegerWidth() + 1;
    int32 height = frame->Bounds().IntegerHeight() + 1;
    for (int32 y = 0; y < height; y++) {
        // The mask keeps the top byte zero, which the inversion alone would not: 0x00102030
        // becomes 0x00EFDFCF, and a second pass restores it.
        auto* row = reinterpret_cast<uint32*>(bits + (size_t)y * bytesPerRow);
        for (int32 x = 0; x < width; x++)
            row[x] = ~row[x] & 0x00FFFFFFu;
    }
}

void recorder_filter_free(tc_filter_plugin* self)
{
    testlog_write(std::string("free filter ") + tag_of(self));
}

BView* no_filter_ui(tc_filter_plugin*) { return nullptr; }

void recorder_output(tc_output_plugin*, BBitmap*) { testlog_write("output"); }

void recorder_output_free(tc_output_plugin*) { testlog_write("free output"); }

BView* no_output_ui(tc_output_plugin*) { return nullptr; }

} // namespace

std::string recorder_frame_tag(BBitmap* frame)
{
    if (frame == nullptr)
        return "null";
    uint32 pixel = *static_cast<const uint32*>(frame->Bits());
    return (pixel & 0x00FF0000u) != 0 ? "S1" : "S0";
}

void* instantiate_recorder_mixer(void*)
{
    return new tc_mixer_plugin{recorder_mix, recorder_mixer_free, recorder_output_size,
                               no_mixer_ui, nullptr};
}

void* instantiate_recorder_filter(const char* tag)
{
    // The record keeps the pointer, not a copy, so the tag must outlive the filter; even its free
    // hook reads it.
    return new tc_filter_plugin{recorder_filter, recorder_filter_free, no_filter_ui,
                                const_cast<char*>(tag)};
}

void* instantiate_recorder_output(void*)
{
    return new tc_output_plugin{recorder_output, recorder_output_free, no_output_ui, nullptr};
}
