#pragma once
// Copies a frame into memory that another thread reads next (a writer's
// queue slot) without pulling the destination into this core's cache:
// the stores go around it, so the copy neither waits for the lines the
// reader last held nor pushes the caller's own data out.

#include <cstddef>

namespace kit_private
{

// rows of rowBytes each, the rows toStride and fromStride bytes apart.
void copy_streaming(void* to, size_t toStride, const void* from, size_t fromStride, size_t rowBytes,
                    size_t rows);

} // namespace kit_private
