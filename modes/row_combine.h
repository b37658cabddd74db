// Rows combined byte by byte: the darkest, the lightest or the mean of two
// to nine rows (the vision modes' samples), and the data below combined with
// a picture by one of the Rub combiners' channel operations. The mean divides by multiply and
// shift as the vision modes always have: three or five equal samples come
// out one level low. One scalar form, and a vector form (row_kernels_hwy.cpp)
// that gives the same bytes on every vector unit it is built for.
#pragma once

#include <cstdint>

#include "host/qz_export.h"
#include "modes/rub_ops.h"

namespace qz::modes {

// out[i] = f(rows[0][i], .., rows[n - 1][i]) for i = 0 .. count - 1, 2 <= n <= 9.
using CombineKernel = void (*)(const uint8_t* const* rows, int n, int32_t count, uint8_t* out);

// out[i] = rubCombine(op, s[i], b[i]) for i = 0 .. count - 1, for one op.
using RubRowKernel = void (*)(const uint8_t* s, const uint8_t* b, int32_t count, uint8_t* out);
// The channel operations, RubOp::Add .. RubOp::XOr.
inline constexpr int kRubRowOps = 8;

struct CombineKernels {
  CombineKernel darkest, lightest, mean;
  RubRowKernel rub[kRubRowOps];  // indexed by the RubOp
  const char* name;
};

// The mean of n samples that sum to `sum`.
inline int32_t meanOfSamples(int n, int32_t sum) {
  switch (n) {
    case 2: return sum >> 1;
    case 3: return (sum * 21845) >> 16;
    case 4: return sum >> 2;
    case 5: return (sum * 13107) >> 16;
    case 8: return sum >> 3;
    default: return (sum * 7282) >> 16;
  }
}

QZ_EXPORT const CombineKernels& scalarCombineKernels();
// The vector form for the best vector unit the processor has (the one
// Highway's dispatch picks now).
QZ_EXPORT const CombineKernels& combineKernels();

// The scalar forms from byte `from` on.
void darkestTail(const uint8_t* const* rows, int n, int32_t from, int32_t count, uint8_t* out);
void lightestTail(const uint8_t* const* rows, int n, int32_t from, int32_t count, uint8_t* out);
void meanTail(const uint8_t* const* rows, int n, int32_t from, int32_t count, uint8_t* out);
void rubRowTail(RubOp op, const uint8_t* s, const uint8_t* b, int32_t from, int32_t count, uint8_t* out);

}  // namespace qz::modes
