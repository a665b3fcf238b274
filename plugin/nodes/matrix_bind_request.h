// The matrix binder's block cut. MatrixBindRequest, the argument of Cg_BindMatrix, is
// built by sibling modules too: it is declared, with its layout checked, in the public
// header cg_nodes.h.
#pragma once

#include <cstdint>

#include "cg_nodes.h"

namespace cgnodes {

// The dense row-by-row block of the shape code cut from m (16 entries, the unused ones
// zero). Returns false for a shape outside 0..15, leaving dense untouched.
bool CutMatrixBlock(const float* m, int32_t shape, float (&dense)[16]);

}  // namespace cgnodes
