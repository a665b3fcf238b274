// Uploads one bound slot to its uniform through the Cg runtime, by the uniform's class:
// one float, always four floats, or sixteen (row-major only for legacy-mode parameters
// in the row-major set). Structures, arrays, samplers and objects get nothing.
#pragma once

#include "host/cg_api.h"

struct CgProgramInstance;

namespace cgnodes {

// `instance` is not used; it is there so that tests can put a recorder in its place.
void UploadSemanticParameter(CgProgramInstance* instance, CGparameter parameter,
                             const float* value);

}  // namespace cgnodes
