#pragma once
// Marks a pixel loop to be built for AVX2 as well as the baseline, the
// version picked once when the add-on loads: the wider integer multiplies
// let the loop keep up with memory. Not under ThreadSanitizer, whose
// runtime is not yet running when the pick is made.

#if defined(__SANITIZE_THREAD__)
#define VECTOR_CLONES
#else
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
