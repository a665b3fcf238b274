// Type values from the compiler's description of a parameter.
#pragma once

#include <Cg/cg.h>

#include "compiler/compiler.h"

namespace cgrt {

// The CGtype of a numeric leaf: CG_FLOAT, CG_FLOAT3, CG_HALF4x3, ...
CGtype NumericType(cgc::ScalarKind scalar, cgc::ParamClass paramClass, int rows, int columns);

// The shape of a leaf of `type` (a numeric or a sampler type), as a parameter made by
// cgCreateParameter has it; false for a type no leaf has (a struct, an array, unknown).
bool DescribeLeafType(CGtype type, CGparameterclass* paramClass, int* rows, int* columns,
                      bool* integral);

}  // namespace cgrt
