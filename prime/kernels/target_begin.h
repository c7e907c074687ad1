// Opens a kernel's target region: everything from here to the matching target_end.h lies in the
// kernel's own namespace, prime::kernels::PRIME_KERNEL_NAMESPACE, and every function there is
// compiled for the instruction set PRIME_KERNEL_TARGET names (a string such as "avx2"), whatever
// the flags of the build, so that a kernel's walk and its trials take on its instructions
// together and inline into each other. Without PRIME_KERNEL_TARGET the region is compiled for the
// build's own target (the portable kernel, and the tests' SIMDe build of the AVX-512 kernel).
//
//     #include <algorithm>                      // every standard header the region needs,
//     #include "prime/kernels/entry_points.h"   // and every header of the tree outside it
//     #define PRIME_KERNEL_NAMESPACE avx2
//     #define PRIME_KERNEL_TARGET "avx2"
//     #include "prime/kernels/target_begin.h"
//     #include "prime/kernels/walk.h"           // the headers written for a region
//     ... code of the kernel, its entry point ListRange among it ...
//     #include "prime/kernels/target_end.h"
//
// The namespace is what keeps one kernel's code from standing in for another's: an inline
// function or a template instantiated in two kernels' regions would otherwise be one weak symbol
// in both objects, compiled for a different instruction set in each, and the linker keeps one
// copy for all (in a build without inlining, a Debug build, the portable kernel could then run
// AVX-512 code). Each kernel's names are its own; ./test checks a Debug build's kernel objects
// for weak symbols defined in two of them (tools/kernel_symbols.sh).
//
// A standard header first included inside the region would declare its functions with the
// target too, which clang refuses for those already declared without it, and would land in the
// kernel's namespace: so every standard header, and every header of the tree but those written
// for a region (walk.h, threshold_steps.h, eight_lanes.h), comes before.
//
// Inside the region, PRIME_KERNEL_INLINE marks the small functions that must inline into the
// kernel's loops whatever the compiler's own estimate. It forces nothing without a target: in
// the SIMDe build every vector operation is a function of its own, and forced inlining made that
// one file take minutes to compile, for a build whose speed does not matter.
//
// No include guard: each kernel's file opens one region.

#if !defined(PRIME_KERNEL_NAMESPACE)
#error "define PRIME_KERNEL_NAMESPACE, the kernel's own namespace, before target_begin.h"
#endif
#if defined(PRIME_KERNEL_REGION)
#error "a target region is already open"
#endif
#define PRIME_KERNEL_REGION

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

namespace prime::kernels::PRIME_KERNEL_NAMESPACE {
