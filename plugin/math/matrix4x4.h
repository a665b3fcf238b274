// 4x4 single-precision matrix routines: row r, column c at index 4r + c, products for
// row vectors. Exact to the rounding step (built with -ffp-contract=off: no FMA), so
// callers and tests can rely on bit patterns. No alignment beyond a float's is assumed.
#pragma once

namespace cgnodes {

// out = a x b. out must be a third matrix, distinct from a and b.
void MatrixMultiply(const float* a, const float* b, float* out);
// Gauss-Jordan with a 0.001 absolute pivot threshold and nearest-row exchange. Writes
// output only on success; input and output may be the same matrix.
bool MatrixInvert(const float* input, float* output);
// input and output may be the same matrix.
void MatrixTranspose(const float* input, float* output);
// The upper-left rows x columns block of m, packed row by row: entry r * columns + c is
// m[4r + c], and the entries past rows x columns are zero. rows and columns are 1 to 4:
// what a matrix uniform of that shape takes from the runtime's setters.
void MatrixUpperLeftBlock(const float* m, int rows, int columns, float (&dense)[16]);

}  // namespace cgnodes
