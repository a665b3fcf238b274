// Links between uniforms named "Property_parameter" and the animated parameters of the
// host shader's properties: rebuilt from the shader when the program is rebound, and
// evaluated at the current (possibly fractional) frame every call.
#pragma once

#include "host/sdk_api.h"
#include "program/program_instance.h"

namespace cgnodes {

inline constexpr int kJoinedNameCapacity = 2048;  // wide characters, and bytes

// Replaces the instance's links by those found in the current program.
void RebuildPropertyLinks(CgProgramInstance* instance, const ZRV::CRef& shaderRef);
// Uploads every link's value at the current frame, rebuilding the links at most once
// when a host parameter has gone away.
void EvaluatePropertyLinks(CgProgramInstance* instance, IRTSExecutionState* state);

// The multibyte uniform name of a property/parameter pair; false when the joined name
// does not fit both buffers with its terminator or cannot be converted.
bool FormJoinedName(const wchar_t* property, const wchar_t* parameter,
                    char (&name)[kJoinedNameCapacity]);

}  // namespace cgnodes
