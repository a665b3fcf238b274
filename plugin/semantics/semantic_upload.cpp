// One bound slot to its uniform, by the uniform's class. Matrices go column-major,
// which hands the shader the transpose of the stored row-major-indexed matrix, except
// legacy-mode parameters in the row-major set. The body lives in the header so that
// the semantic update can run it for every binding without a call each.
#include "semantics/semantic_upload.h"

namespace cgnodes {

void UploadSemanticParameter(CgProgramInstance*, CGparameter parameter, const float* value) {
    UploadByClass(parameter, value, LegacySemantics());
}

}  // namespace cgnodes
