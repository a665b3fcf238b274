// Uploads one bound slot to its uniform through the Cg runtime, by the uniform's class:
// one float, always four floats, or sixteen (row-major only for legacy-mode parameters
// in the row-major set; a matrix uniform smaller than 4x4 gets the upper-left block).
// Structures, arrays, samplers and objects get nothing.
#pragma once

#include "cgstate/row_major_set.h"
#include "host/cg_api.h"

struct CgProgramInstance;

namespace cgnodes {

// `instance` is not used; it is there so that tests can put a recorder in its place.
void UploadSemanticParameter(CgProgramInstance* instance, CGparameter parameter,
                             const float* value);

inline bool IsFourByFour(CGtype type) {
    return type == CG_FLOAT4x4 || type == CG_HALF4x4 || type == CG_FIXED4x4 ||
           type == CG_INT4x4 || type == CG_BOOL4x4;
}

// The runtime reads as many packed floats as a matrix uniform holds, so a float3x3
// handed the sixteen would take the first nine: a scrambled matrix. This cuts the
// upper-left block, in the order the setter reads it.
void UploadMatrixBlock(CGparameter parameter, const float* value, bool rowMajor);

// The body of UploadSemanticParameter, for the update's loop to run without a call per
// binding. `legacy` is the legacy switch, which is fixed from load on, so a caller may
// read it once for many uploads. Results of the Cg calls are not checked here: the
// runtime reports its errors to the library's error callback.
[[gnu::always_inline]] inline void UploadByClass(CGparameter parameter, const float* value,
                                                 bool legacy) {
    switch (cgGetParameterClass(parameter)) {
        case CG_PARAMETERCLASS_SCALAR:
            cgSetParameter1f(parameter, value[0]);
            break;
        case CG_PARAMETERCLASS_VECTOR:
            // Always four floats, whatever the vector's size: the runtime keeps what fits.
            cgSetParameter4f(parameter, value[0], value[1], value[2], value[3]);
            break;
        case CG_PARAMETERCLASS_MATRIX: {
            bool rowMajor = legacy && RowMajorContains(parameter);
            if (!IsFourByFour(cgGetParameterType(parameter))) {
                UploadMatrixBlock(parameter, value, rowMajor);
            } else if (rowMajor) {
                cgGLSetMatrixParameterfr(parameter, value);
            } else {
                cgGLSetMatrixParameterfc(parameter, value);
            }
            break;
        }
        default:
            // Structures and arrays bound whole only make the update compute their values.
            break;
    }
}

}  // namespace cgnodes
