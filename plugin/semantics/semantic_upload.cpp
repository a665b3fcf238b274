// One bound slot to its uniform, by the uniform's class. Matrices go column-major,
// which hands the shader the transpose of the stored row-major-indexed matrix, except
// legacy-mode parameters in the row-major set. The body lives in the header so that
// the semantic update can run it for every binding without a call each.
#include "semantics/semantic_upload.h"

namespace cgnodes {

void UploadSemanticParameter(CgProgramInstance*, CGparameter parameter, const float* value) {
    UploadByClass(parameter, value, LegacySemantics());
}

// The stored matrix's element (r, c) is value[4r + c]; the row-major setter reads a
// rows x columns block as block[r * columns + c], the column-major one reads the
// transpose of the stored matrix as block[c * rows + r] = value[4c + r].
void UploadMatrixBlock(CGparameter parameter, const float* value, bool rowMajor) {
    int rows = cgGetParameterRows(parameter);
    int columns = cgGetParameterColumns(parameter);
    if (rows < 1 || rows > 4 || columns < 1 || columns > 4) return;
    float block[16] = {};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (rowMajor) {
                block[r * columns + c] = value[4 * r + c];
            } else {
                block[c * rows + r] = value[4 * c + r];
            }
        }
    }
    if (rowMajor) {
        cgGLSetMatrixParameterfr(parameter, block);
    } else {
        cgGLSetMatrixParameterfc(parameter, block);
    }
}

}  // namespace cgnodes
