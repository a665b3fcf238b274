// Product, inverse and transpose of 4x4 single-precision matrices, each rounding step
// as written: products rounded to float before each addition, additions left to
// right. The build forbids fused multiply-adds, so results are bit-exact across
// compilers. No state, no allocation, no alignment beyond a float's.
#include "math/matrix4x4.h"

#include <cmath>
#include <cstring>

namespace cgnodes {
namespace {

constexpr int kWorkColumns = 8;

// The pivot threshold is absolute and compared in double precision, so it accepts the
// floats from the one nearest 0.001 (just above it) upward; NaN is never usable.
bool IsUsablePivot(float value) {
    return static_cast<double>(std::fabs(value)) >= 0.001;
}

void ExchangeRows(float (&work)[4][kWorkColumns], int first, int second) {
    float saved[kWorkColumns];
    std::memcpy(saved, work[first], sizeof saved);
    std::memcpy(work[first], work[second], sizeof saved);
    std::memcpy(work[second], saved, sizeof saved);
}

// Takes the nearest usable row on or below the diagonal (not the largest), exchanging it
// into place. False when none is left.
bool PlacePivot(float (&work)[4][kWorkColumns], int column) {
    if (IsUsablePivot(work[column][column])) return true;
    for (int row = column + 1; row < 4; ++row) {
        if (IsUsablePivot(work[row][column])) {
            ExchangeRows(work, column, row);
            return true;
        }
    }
    return false;
}

void EliminateColumn(float (&work)[4][kWorkColumns], int column) {
    float reciprocal = 1.0f / work[column][column];
    for (float& element : work[column]) element = element * reciprocal;
    for (int row = 0; row < 4; ++row) {
        if (row == column) continue;
        float negated = -work[row][column];
        for (int c = 0; c < kWorkColumns; ++c) {
            float product = work[column][c] * negated;
            work[row][c] = product + work[row][c];
        }
    }
}

}  // namespace

void MatrixMultiply(const float* a, const float* b, float* out) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float p0 = a[4 * r + 0] * b[0 * 4 + c];
            float p1 = a[4 * r + 1] * b[1 * 4 + c];
            float p2 = a[4 * r + 2] * b[2 * 4 + c];
            float p3 = a[4 * r + 3] * b[3 * 4 + c];
            out[4 * r + c] = ((p0 + p1) + p2) + p3;
        }
    }
}

bool MatrixInvert(const float* input, float* output) {
    // Gauss-Jordan on [input | identity]; the whole input is read before any output is
    // written, so the two may be the same matrix.
    float work[4][kWorkColumns];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            work[r][c] = input[4 * r + c];
            work[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (!PlacePivot(work, i)) return false;
        EliminateColumn(work, i);
    }
    for (int r = 0; r < 4; ++r) std::memcpy(output + 4 * r, &work[r][4], 4 * sizeof(float));
    return true;
}

void MatrixTranspose(const float* input, float* output) {
    float copy[16];
    std::memcpy(copy, input, sizeof copy);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) output[4 * c + r] = copy[4 * r + c];
    }
}

}  // namespace cgnodes
