// One bound slot to its uniform, by the uniform's class. Matrices go column-major,
// which hands the shader the transpose of the stored row-major-indexed matrix, except
// legacy-mode parameters in the row-major set. The body lives in the header so that
// the semantic update can run it for every binding without a call each.
#include "semantics/semantic_upload.h"

#include <cstring>

#include "math/matrix4x4.h"

namespace cgnodes {

void UploadSemanticParameter(CgProgramInstance*, CGparameter parameter, const float* value) {
    UploadByClass(parameter, value, LegacySemantics());
}

// The block of what the 4x4 upload would give the shader: the stored matrix itself for
// the row-major setter, its transpose for the column-major one; the block always goes
// through the row-major setter.
void UploadMatrixBlock(CGparameter parameter, const float* value, bool rowMajor) {
    int rows = cgGetParameterRows(parameter);
    int columns = cgGetParameterColumns(parameter);
    if (rows < 1 || rows > 4 || columns < 1 || columns > 4) return;
    float shown[16];
    if (rowMajor) {
        std::memcpy(shown, value, sizeof shown);
    } else {
        MatrixTranspose(value, shown);
    }
    float block[16];
    MatrixUpperLeftBlock(shown, rows, columns, block);
    cgGLSetMatrixParameterfr(parameter, block);
}

}  // namespace cgnodes
