// Type values from the compiler's description of a parameter.
#pragma once

#include <Cg/cg.h>

#include "compiler/compiler.h"

namespace cgrt {

// The CGtype of a numeric leaf: CG_FLOAT, CG_FLOAT3, CG_HALF4x3, ...
CGtype NumericType(cgc::ScalarKind scalar, cgc::ParamClass paramClass, int rows, int columns);

}  // namespace cgrt
