// The row combines' scalar forms (the vector form: row_kernels_hwy.cpp).
#include "modes/row_combine.h"

#include <algorithm>

namespace qz::modes {

// Writes out[i] only for i from `from` through count - 1, each the smallest of the n rows' samples
// there; rows[0] is always read, so n must be at least 1. Samples 7, 3, 9 give 3.
void darkestTail(const uint8_t* const* rows, int n, int32_t from, int32_t count, uint8_t* out) {
  for (int32_t i = from; i < count; ++i) {
    uint8_t v = rows[0][i];
    for (int j = 1; j < n; ++j) v = std::min(v, rows[j][i]);
    out[i] = v;
  }
}

// The same walk keeping the largest sample: 7, 3, 9 give 9.
void lightestTail(const uint8_t* const* rows, int n, int32_t from, int32_t count, uint8_t* out) {
  for (int32_t i = from; i < count; ++i) {
    uint8_t v = rows[0][i];
    for (int j = 1; j < n; ++j) v = std::max(v, rows[j][i]);
    out[i] = v;
  }
}

// Sums the n samples in an int32, at most 255 * n, then hands the total and n to meanOfSamples.
void meanTail(const uint8_t* const* rows, int n, int32_t from, int32_t count, uint8_t* out) {
  for (int32_t i = from; i < count; ++i) {
    int32_t sum = 0;
    for (int j = 0; j < n; ++j) sum += rows[j][i];
    out[i] = uint8_t(meanOfSamples(n, sum));
  }
}

// Chooses the op per pixel at run time.
void rubRowTail(RubOp op, const uint8_t* s, const uint8_t* b, int32_t from, int32_t count, uint8_t* out) {
  for (int32_t i = from; i < count; ++i) out[i] = rubCombine(op, s[i], b[i]);
}

namespace {

// Fixes the op at compile time so each rub entry is a plain function.
template <RubOp Op>
void Qz__RubRow(const uint8_t* s, const uint8_t* b, int32_t count, uint8_t* out) {
  rubRowTail(Op, s, b, 0, count, out);
}

void Qz__Darkest(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) { darkestTail(rows, n, 0, count, out); }
void Qz__Lightest(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) {
  lightestTail(rows, n, 0, count, out);
}
void Qz__Mean(const uint8_t* const* rows, int n, int32_t count, uint8_t* out) { meanTail(rows, n, 0, count, out); }

// Every kernel runs its tail form from column 0.
const CombineKernels kScalar = {
    Qz__Darkest,
    Qz__Lightest,
    Qz__Mean,
    {Qz__RubRow<RubOp::Add>, Qz__RubRow<RubOp::Subtract>, Qz__RubRow<RubOp::Multiply>, Qz__RubRow<RubOp::Darken>,
     Qz__RubRow<RubOp::Lighten>, Qz__RubRow<RubOp::Difference>, Qz__RubRow<RubOp::Or>, Qz__RubRow<RubOp::XOr>},
    "scalar"};
}  // namespace

// A static table, valid for the whole run.
const CombineKernels& scalarCombineKernels() { return kScalar; }

}  // namespace qz::modes
