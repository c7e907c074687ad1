// Closes the target region that target_begin.h opened, and the kernel's namespace with it.
//
// No include guard: each kernel's file closes one region.

}  // namespace prime::kernels::PRIME_KERNEL_NAMESPACE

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
#undef PRIME_KERNEL_NAMESPACE
#undef PRIME_KERNEL_REGION
