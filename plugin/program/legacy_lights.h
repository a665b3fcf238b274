// The legacy light names ("kolightdiffuse_0" ... "kolightcone_6"): looked up in the
// current program on every call and bound, light by light, through Cg_BindLight until
// the first light index whose nine names the program all lacks.
#pragma once

#include "program/program_instance.h"

namespace cgnodes {

inline constexpr int kLegacyPropertyCount = 9;

// The name of a property row (0..8: type, ambient, diffuse, specular, direction,
// position, falloff, attenuation, cone) for light index 0..6.
const char* LegacyLightName(int property, int light);
// The property of a row ("type", "ambient", ...), and its handle in a slot.
const char* LegacyPropertyName(int property);
CGparameter LegacyLightHandle(const LegacyLightSlot& slot, int property);

// `program` is CgGlobalState's current program, which the frame has just read; with
// none, nothing is looked up or bound.
void BindLegacyLights(CgProgramInstance* instance, CGprogram program);

}  // namespace cgnodes
