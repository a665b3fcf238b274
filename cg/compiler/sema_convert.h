// Implicit conversions and overload ranking: the cost of passing one argument type to a
// parameter type, and the choice of the best candidate among user functions and
// intrinsic overloads. Pure functions of types; no diagnostics here.
#pragma once

#include <string>
#include <vector>

#include "ast.h"

namespace cgc {

// Cost of an argument conversion: `rank` 0 exact ... 15 worst (shape change * 4 + scalar
// change), -1 when impossible; `lost` counts components dropped by truncation.
struct ArgumentCost {
    int rank = 0;
    int lost = 0;
    // A one-component value that becomes a float1x1 or leaves one: ranked as float <->
    // float1, but a tie goes to the overload without it (mul(float4x1, x) of a float x is
    // the float4 product, not the float4x1 one).
    bool toOrFromMatrix = false;
    // A float1x1 passed as a float1 rather than a float: of two overloads that differ
    // only so (abs(float) and abs(float1), all(bool) and all(bool1)), the scalar one.
    bool matrixToVector1 = false;
};
ArgumentCost CostOfConversion(const Type& from, const Type& to);

struct OverloadCandidate {
    const Type* params = nullptr;
    int paramCount = 0;
    int requiredCount = 0;  // parameters without a default value
    uint32_t outMask = 0;   // out/inout parameters need an lvalue of exactly that type
    FunctionDecl* function = nullptr;
    const IntrinsicOverload* intrinsic = nullptr;
};

struct OverloadChoice {
    int best = -1;              // index into the candidates, -1 when none or ambiguous
    std::vector<int> tied;      // the candidates that tie for best when ambiguous
    bool ambiguous = false;
};

// `args` are the argument types, `lvalues` whether each argument is assignable.
OverloadChoice ChooseOverload(const std::vector<OverloadCandidate>& candidates,
                              const std::vector<Type>& args, const std::vector<bool>& lvalues);

// The candidate an intrinsic overload is: every parameter required.
OverloadCandidate CandidateOf(const IntrinsicOverload& overload);

// The same choice as ChooseOverload over `users` followed by every overload of
// `intrinsics` (null for none; intrinsic i is candidate users.size() + i), without
// weighing every intrinsic overload when some match the arguments exactly: a viable
// exact match ranks above every inexact overload.
OverloadChoice ChooseCallOverload(const std::vector<OverloadCandidate>& users,
                                  const IntrinsicFamily* intrinsics, const std::vector<Type>& args,
                                  const std::vector<bool>& lvalues);

// "float dot(float3, float3)" for messages.
std::string DescribeCandidate(const OverloadCandidate& candidate, const std::string& name);

// The common type of two operands of an arithmetic or comparison operator: the more
// precise scalar kind, and the larger shape when one side is a scalar (or float1), the
// smaller when both are vectors of different sizes. Error type when they do not mix.
Type CommonOperandType(const Type& a, const Type& b);

}  // namespace cgc
