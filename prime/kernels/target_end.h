// Closes the target region that target_begin.h opened.
//
// No include guard: each kernel's file closes one region.

#if defined(PRIME_KERNEL_TARGET)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif
#undef PRIME_KERNEL_TARGET
#endif

#undef PRIME_KERNEL_INLINE
