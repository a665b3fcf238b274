// One bound slot to its uniform, by the uniform's class. Matrices go column-major,
// which hands the shader the transpose of the stored row-major-indexed matrix, except
// legacy-mode parameters in the row-major set. Results of the Cg calls are not
// checked here: the runtime reports its errors to the library's error callback.
#include "semantics/semantic_upload.h"

#include "cgstate/row_major_set.h"

namespace cgnodes {

void UploadSemanticParameter(CgProgramInstance*, CGparameter parameter, const float* value) {
    switch (cgGetParameterClass(parameter)) {
        case CG_PARAMETERCLASS_SCALAR:
            cgSetParameter1f(parameter, value[0]);
            break;
        case CG_PARAMETERCLASS_VECTOR:
            // Always four floats, whatever the vector's size: the runtime keeps what fits.
            cgSetParameter4f(parameter, value[0], value[1], value[2], value[3]);
            break;
        case CG_PARAMETERCLASS_MATRIX:
            if (LegacySemantics() && RowMajorContains(parameter)) {
                cgGLSetMatrixParameterfr(parameter, value);
            } else {
                cgGLSetMatrixParameterfc(parameter, value);
            }
            break;
        default:
            // Structures and arrays bound whole only make the update compute their values.
            break;
    }
}

}  // namespace cgnodes
