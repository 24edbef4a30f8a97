#pragma once
// Where the bridge's frame buffers come from, and whether an effect may
// write its output straight into the host's frame. The defaults serve the
// program; the sweep tool puts every buffer an effect touches against a
// guard page instead, so that a read or write past a frame faults at once.

#include <cstddef>

struct FrameMemory {
    // At least 16-byte aligned, as frei0r requires.
    void* (*allocate)(size_t bytes);
    void (*release)(void* memory, size_t bytes);
    bool writeIntoHostFrames;
};

// Set once, before the first instance is made.
FrameMemory& frame_memory();
