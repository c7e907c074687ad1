// Opens a target region: every function from here to the matching target_end.h is compiled for
// the instruction set PRIME_KERNEL_TARGET names (a string such as "avx2"), whatever the flags
// of the build, so that a kernel's walk and its trials take on its instructions together and
// inline into each other. Without PRIME_KERNEL_TARGET defined the region is compiled for the
// build's own target (the tests' SIMDe build of the AVX-512 kernel, which runs anywhere).
//
//     #include <algorithm>  // every standard header, the region's included ones' too
//     #define PRIME_KERNEL_TARGET "avx2"
//     #include "prime/kernels/target_begin.h"
//     #include "prime/kernels/walk.h"
//     ... code of the kernel ...
//     #include "prime/kernels/target_end.h"
//
// A standard header first included inside the region would declare its functions with the
// target too, which clang refuses for those already declared without it: so every standard
// header that the region's code, or a header included inside the region, needs comes before.
//
// Inside the region, PRIME_KERNEL_INLINE marks the small functions that must inline into the
// kernel's loops whatever the compiler's own estimate. It forces nothing without a target: in
// the SIMDe build every vector operation is a function of its own, and forced inlining made that
// one file take minutes to compile, for a build whose speed does not matter.
//
// No include guard: each kernel's file opens one region.

#if defined(PRIME_KERNEL_TARGET)
#define PRIME_KERNEL_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define PRIME_KERNEL_TARGET_PUSH(isa) \
    PRIME_KERNEL_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
PRIME_KERNEL_TARGET_PUSH(PRIME_KERNEL_TARGET)
#else
#define PRIME_KERNEL_TARGET_PUSH(isa) PRIME_KERNEL_PRAGMA(GCC target(isa))
#pragma GCC push_options
PRIME_KERNEL_TARGET_PUSH(PRIME_KERNEL_TARGET)
// GCC 12 warns of the undefined first operand that its own headers give some AVX-512
// intrinsics once they are inlined (GCC bug 105593).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#undef PRIME_KERNEL_TARGET_PUSH
#undef PRIME_KERNEL_PRAGMA
#endif

#if defined(PRIME_KERNEL_TARGET)
#define PRIME_KERNEL_INLINE [[gnu::always_inline]]
#else
#define PRIME_KERNEL_INLINE
#endif
