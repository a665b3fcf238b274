// Identifiers in generated GLSL: the author's names made safe for the GLSL compiler, and
// the prefix the generator keeps for its own names. Knows nothing of scopes; the
// generator decides which names must be unique.
#pragma once

#include <string>
#include <string_view>

namespace cgc {

// Every name the generator invents starts with this prefix ("cg_fmod", "cg_out0"); an
// author's name with this prefix is renamed, so the two never meet.
inline constexpr std::string_view kGeneratedPrefix = "cg_";

// True for GLSL keywords, reserved words, built-in types and built-in functions, up to
// GLSL 1.50, and for `main`.
bool IsGlslReservedWord(std::string_view name);

// The GLSL spelling of an author's identifier. Names that are reserved, start with `gl_`,
// `_` or the generated prefix, or contain `__`, become "_u" followed by the name with each
// '_' written "_0"; the map is one-to-one and never yields a reserved name, `__` or the
// generated prefix. Other names stay as written.
std::string GlslIdentifier(std::string_view name);

// For the test of the table: sorted, without repeats, and every word found by the lookup.
bool IsGlslReservedListConsistent();

}  // namespace cgc
