// The OpenGL state of the ARB profiles, as the compatibility profile's built-in uniforms
// hold it: the `state.` bindings a uniform's semantic names (`state.light[0].diffuse`,
// `state.matrix.mvp.inverse`) and the `glstate` structure a program reads
// (`glstate.light[0].diffuse`, `glstate.matrix.inverse.mvp`). State that GLSL has no
// built-in for (vertex blend, palette and program matrices) has no value here.
#pragma once

#include <string>
#include <vector>

#include "ast.h"

namespace cgc {

// A state binding with its indices taken out: "STATE.LIGHT[].DIFFUSE" and {"0"}. The
// indices are GLSL int expressions (a number for a semantic's), in order.
struct StateName {
    std::string pattern;
    std::vector<std::string> indices;
};

// `state.light[0].diffuse` (any case) as a StateName; false for a semantic that is not
// a `state.` binding or holds an index that is not a number.
bool ParseStateSemantic(const std::string& semantic, StateName& name);

// The GLSL value of the state as `type`: a float scalar or vector takes the first
// components of the state's four, a float matrix of 2 to 4 rows and columns the top-left
// block of a state matrix (row by row, as Cg's matrices are), a float4 a matrix row
// (`state.matrix.mvp.row[1]`). "" when GLSL has no such state or the type does not fit.
std::string StateValue(const StateName& name, const Type& type);

// The `glstate` variable a program reads: made once per program, on its first use
// (a program that declares its own `glstate` has that). Constant; not a parameter.
VarDecl* OpenGlStateVariable(Program& program);

// The pattern of the state a chain of members and elements below `glstate` names, and
// its index expressions in order: `glstate.matrix.inverse.texture[i]` is
// "STATE.MATRIX.TEXTURE[].INVERSE" with {i}. False when `expr` is no such chain.
bool OpenGlStateChain(const Expr& expr, std::string& pattern, std::vector<const Expr*>& indices);

// True when `expr` is a member or element below `glstate` (or `glstate` itself).
bool ReadsOpenGlState(const Expr& expr);

}  // namespace cgc
