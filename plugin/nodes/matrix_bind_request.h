// MatrixBindRequest, the argument of Cg_BindMatrix: a uniform, a matrix source, a
// shape and two flags. Sibling modules of the host build it too, so its 32-byte layout
// is fixed and checked here. The binder only reads it; the caller owns the matrix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/cg_api.h"
#include "host/export.h"

struct MatrixBindRequest {
    CGparameter parameter;  // null makes the call do nothing
    int32_t source;         // 0..5: GL modelview-projection, modelview, projection,
                            // host view, host world, the matrix below
    int32_t shape;          // 0..15 for sources 3..5: rows = shape % 4 + 1,
                            // columns = shape / 4 + 1
    int32_t transpose;      // non-zero: transpose (after the inverse)
    int32_t inverse;        // non-zero: invert
    const float* matrix;    // 16 floats, row r column c at 4r + c; read for source 5 only
};

static_assert(sizeof(MatrixBindRequest) == 32);
static_assert(offsetof(MatrixBindRequest, parameter) == 0);
static_assert(offsetof(MatrixBindRequest, source) == 8);
static_assert(offsetof(MatrixBindRequest, shape) == 12);
static_assert(offsetof(MatrixBindRequest, transpose) == 16);
static_assert(offsetof(MatrixBindRequest, inverse) == 20);
static_assert(offsetof(MatrixBindRequest, matrix) == 24);

CGNODES_EXPORT void Cg_BindMatrix(const MatrixBindRequest* request);

namespace cgnodes {

// The dense row-by-row block of the shape code cut from m (16 entries, the unused ones
// zero). Returns false for a shape outside 0..15, leaving dense untouched.
bool CutMatrixBlock(const float* m, int32_t shape, float (&dense)[16]);

}  // namespace cgnodes
