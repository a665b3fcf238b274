// Product, inverse and transpose of 4x4 single-precision matrices, each rounding step
// as written: products rounded to float before each addition, additions left to
// right. The build forbids fused multiply-adds, so results are bit-exact across
// compilers. No state, no allocation, no alignment beyond a float's.
#include "math/matrix4x4.h"

#include <cmath>
#include <cstring>

namespace cgnodes {
namespace {

// Four lanes of single-precision arithmetic. Each lane's multiply and add is the same
// IEEE operation as the scalar one, rounded the same way, so working four columns at
// a time changes no bit of any result.
typedef float Float4 __attribute__((vector_size(16)));

// One row of the inverse's working array: columns 0 to 3, and the identity's side.
struct WorkRow {
    Float4 left;
    Float4 right;
};

inline Float4 Load4(const float* at) {
    Float4 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline void Store4(float* at, Float4 value) {
    std::memcpy(at, &value, sizeof value);
}

inline Float4 Splat(float value) {
    return Float4{value, value, value, value};
}

// The pivot threshold is absolute and compared in double precision, so it accepts the
// floats from the one nearest 0.001 (just above it) upward; NaN is never usable.
inline bool IsUsablePivot(float value) {
    return static_cast<double>(std::fabs(value)) >= 0.001;
}

// Takes the nearest usable row below the diagonal (not the largest), exchanging it into
// place. Rows and columns are template arguments so that the working array stays in
// registers.
template <int Column, int Row>
[[gnu::always_inline]] inline bool ExchangeInPivot(WorkRow (&work)[4]) {
    if constexpr (Row == 4) {
        return false;
    } else {
        if (!IsUsablePivot(work[Row].left[Column])) return ExchangeInPivot<Column, Row + 1>(work);
        WorkRow saved = work[Column];
        work[Column] = work[Row];
        work[Row] = saved;
        return true;
    }
}

template <int Column, int Row>
[[gnu::always_inline]] inline void EliminateRow(WorkRow (&work)[4]) {
    if constexpr (Row != Column) {
        // The row's factor is read before the row changes.
        Float4 negated = Splat(-work[Row].left[Column]);
        work[Row].left = work[Column].left * negated + work[Row].left;
        work[Row].right = work[Column].right * negated + work[Row].right;
    }
}

// One column of the elimination; false when it has no usable pivot.
template <int Column>
[[gnu::always_inline]] inline bool ProcessColumn(WorkRow (&work)[4]) {
    if (!IsUsablePivot(work[Column].left[Column]) && !ExchangeInPivot<Column, Column + 1>(work))
        return false;
    // The reciprocal is taken once; the pivot becomes itself times it, not exactly 1.
    Float4 reciprocal = Splat(1.0f / work[Column].left[Column]);
    work[Column].left = work[Column].left * reciprocal;
    work[Column].right = work[Column].right * reciprocal;
    EliminateRow<Column, 0>(work);
    EliminateRow<Column, 1>(work);
    EliminateRow<Column, 2>(work);
    EliminateRow<Column, 3>(work);
    return true;
}

}  // namespace

void MatrixMultiply(const float* a, const float* b, float* out) {
    const Float4 b0 = Load4(b), b1 = Load4(b + 4), b2 = Load4(b + 8), b3 = Load4(b + 12);
    for (int r = 0; r < 4; ++r) {
        // Lane c holds a[r][k] * b[k][c], each product rounded before it is added.
        Float4 p0 = Splat(a[4 * r + 0]) * b0;
        Float4 p1 = Splat(a[4 * r + 1]) * b1;
        Float4 p2 = Splat(a[4 * r + 2]) * b2;
        Float4 p3 = Splat(a[4 * r + 3]) * b3;
        Store4(out + 4 * r, ((p0 + p1) + p2) + p3);
    }
}

bool MatrixInvert(const float* input, float* output) {
    // Gauss-Jordan on [input | identity]; the whole input is read before any output is
    // written, so the two may be the same matrix.
    WorkRow work[4] = {
        {Load4(input + 0), Float4{1.0f, 0.0f, 0.0f, 0.0f}},
        {Load4(input + 4), Float4{0.0f, 1.0f, 0.0f, 0.0f}},
        {Load4(input + 8), Float4{0.0f, 0.0f, 1.0f, 0.0f}},
        {Load4(input + 12), Float4{0.0f, 0.0f, 0.0f, 1.0f}},
    };
    if (!ProcessColumn<0>(work) || !ProcessColumn<1>(work) || !ProcessColumn<2>(work) ||
        !ProcessColumn<3>(work))
        return false;
    for (int r = 0; r < 4; ++r) Store4(output + 4 * r, work[r].right);
    return true;
}

void MatrixTranspose(const float* input, float* output) {
    float copy[16];
    std::memcpy(copy, input, sizeof copy);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) output[4 * c + r] = copy[4 * r + c];
    }
}

void MatrixUpperLeftBlock(const float* m, int rows, int columns, float (&dense)[16]) {
    for (float& entry : dense) entry = 0.0f;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) dense[r * columns + c] = m[4 * r + c];
}

}  // namespace cgnodes
