// CgProgramInstance: the record each CgProgram node owns, made by CgProgram_Init and
// kept in the node's user-data slot. The record owns cachedSource, the binding list's
// items and the property links; every Cg handle in it belongs to the runtime.
#pragma once

#include <cstdint>

#include "host/cg_api.h"
#include "host/sdk_api.h"
#include "semantics/semantic_block.h"

inline constexpr int kLegacyLightCount = 7;

// The handles found for one legacy light index; null means the program has no uniform
// of that name.
struct LegacyLightSlot {
    CGparameter typeParameter;
    CGparameter ambientParameter;
    CGparameter diffuseParameter;
    CGparameter specularParameter;
    CGparameter positionParameter;
    CGparameter directionParameter;
    CGparameter falloffParameter;
    CGparameter attenuationParameter;
    CGparameter coneParameter;
};

struct PropertyParameterLink {
    CGparameter cgParameter;       // never null in a stored link
    ZRV::Parameter hostParameter;  // owned; released with the link
};

struct CgProgramInstance {
    CGcontext context;
    CGprogram program;
    int32_t recompileCount;
    char* cachedSource;
    SemanticBindings bindings;
    CGparameter viewportSizeParameter;
    LegacyLightSlot lightSlots[kLegacyLightCount];
    PropertyParameterLink** propertyLinks;
    int32_t propertyLinkCount;
    // The handles this node put into the process-wide row-major set at its last
    // rebuild, so the next rebuild removes exactly those and leaves other nodes' own.
    CGparameter* rowMajorHandles;
    int32_t rowMajorHandleCount;
    // The program the bindings and links were last built for, null when they hold
    // none: a program bound without a compile in the same call (the node switched from
    // Enable 1 to 2) is rebuilt once instead of running with no bindings.
    CGprogram bindingsProgram;
};

namespace cgnodes {

void ClearPropertyLinks(CgProgramInstance* instance);

}  // namespace cgnodes
