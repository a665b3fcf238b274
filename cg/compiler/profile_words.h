// The words Cg puts before a function to say which programs it is for: profile names
// (`arbfp1 float f(...)` is the body used for arbfp1 only; `ps_2` matches every ps_2_*
// profile) and the primitive modifiers of geometry and tessellation programs (`TRIANGLE`,
// `LINE_OUT`, `PATCH_16`, `QUADS`, ...). Tables and matching only; the parser decides.
#pragma once

#include <string_view>

namespace cgc {

enum class ProgramKind { Vertex, Fragment, Geometry, TessControl, TessEval };

// "vertex", "fragment", "geometry", "tessellation control", "tessellation evaluation".
const char* ProgramKindName(ProgramKind kind);
// A profile of that kind a program of it is compiled with ("gp4gp" for geometry).
const char* ProgramKindProfile(ProgramKind kind);

// True when `word` names a Cg profile or a profile wildcard; `kind` is its programs'.
bool FindProfileWord(std::string_view word, ProgramKind& kind);

// How well a function qualified with `qualifier` fits a compile for `profile`: 0 not at
// all, a wildcard more the more specific it is, kExactProfile for the profile itself.
inline constexpr int kExactProfile = 100;
int ProfileMatchRank(std::string_view qualifier, std::string_view profile);

// True when `word` is a primitive modifier of geometry or tessellation programs; `kind`
// says which programs take it.
bool FindPrimitiveModifier(std::string_view word, ProgramKind& kind);

}  // namespace cgc
