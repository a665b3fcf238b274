// Reflection: the checked program's parameters as the runtime presents them. Top level:
// the global uniforms in declaration order, then the entry's parameters in order;
// struct members and array elements as children with full lookup names.
#pragma once

#include <string>
#include <vector>

#include "ast.h"
#include "compiler.h"

namespace cgc {

std::vector<ReflectedParameter> ReflectParameters(const Program& program);

// The value of a constant initialiser as floats, row-major; false when the expression is
// not a compile-time constant of `count` components.
bool EvaluateConstant(const Expr* expr, std::vector<double>& values);
// The same for a call of a library function of constants; false for any other call.
bool EvaluateIntrinsic(const Expr* call, std::vector<double>& values);

// The reflection as text, one line per parameter, depth first:
// "FULLNAME SEMANTIC TYPE CLASS VARIABILITY DIRECTION USE [= DEFAULTS]", "-" for no
// semantic, defaults only for uniform leaves with a non-zero starting value.
std::string RenderReflectionTable(const std::vector<ReflectedParameter>& parameters);

// "float3", "float4x4", "sampler2D", the struct's name, "float4[3]".
std::string ReflectedTypeName(const ReflectedParameter& parameter);

}  // namespace cgc
