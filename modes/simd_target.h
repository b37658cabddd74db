// Compiles a stretch of a file for one instruction set, under GCC and clang
// alike: every function declared between the two marks gets the target, so
// the always-inline lane helpers can inline into the kernels built of them.
// Headers of the standard library go above the first mark, so none of their
// inline functions is built for an instruction set the machine may lack.
#pragma once

#if defined(__clang__)
#define QZ_SIMD_TARGET_BEGIN(isa) \
  _Pragma(QZ_SIMD_STRING(clang attribute push(__attribute__((target(isa))), apply_to = function)))
#define QZ_SIMD_TARGET_END _Pragma("clang attribute pop")
#else
#define QZ_SIMD_TARGET_BEGIN(isa) _Pragma("GCC push_options") _Pragma(QZ_SIMD_STRING(GCC target(isa)))
#define QZ_SIMD_TARGET_END _Pragma("GCC pop_options")
#endif
#define QZ_SIMD_STRING(text) #text
