// Legacy light names: nine properties for each of seven light indices, looked up in the
// current program on every call (nothing is cached between frames, so a recompiled or
// another node's program is matched afresh) and bound in index order through
// Cg_BindLight. Binding stops at the first index whose names the program all lacks.
#include "program/legacy_lights.h"

#include "cg_nodes.h"

namespace cgnodes {
namespace {

// One property: where its handle sits in a slot and in a request.
struct LegacyProperty {
    const char* name;
    CGparameter LegacyLightSlot::*slotHandle;
    int32_t LightBindRequest::*requestFlag;
    CGparameter LightBindRequest::*requestHandle;
};

// Rows in the order the names are stored and looked up.
// One row per line, as the table reads.
// clang-format off
static const char* const kLegacyLightNames[kLegacyPropertyCount][kLegacyLightCount] = {
    {"kolighttype_0", "kolighttype_1", "kolighttype_2", "kolighttype_3", "kolighttype_4", "kolighttype_5", "kolighttype_6"},
    {"kolightambient_0", "kolightambient_1", "kolightambient_2", "kolightambient_3", "kolightambient_4", "kolightambient_5", "kolightambient_6"},
    {"kolightdiffuse_0", "kolightdiffuse_1", "kolightdiffuse_2", "kolightdiffuse_3", "kolightdiffuse_4", "kolightdiffuse_5", "kolightdiffuse_6"},
    {"kolightspecular_0", "kolightspecular_1", "kolightspecular_2", "kolightspecular_3", "kolightspecular_4", "kolightspecular_5", "kolightspecular_6"},
    {"kolightdirection_0", "kolightdirection_1", "kolightdirection_2", "kolightdirection_3", "kolightdirection_4", "kolightdirection_5", "kolightdirection_6"},
    {"kolightposition_0", "kolightposition_1", "kolightposition_2", "kolightposition_3", "kolightposition_4", "kolightposition_5", "kolightposition_6"},
    {"kolightfalloff_0", "kolightfalloff_1", "kolightfalloff_2", "kolightfalloff_3", "kolightfalloff_4", "kolightfalloff_5", "kolightfalloff_6"},
    {"kolightattenuation_0", "kolightattenuation_1", "kolightattenuation_2", "kolightattenuation_3", "kolightattenuation_4", "kolightattenuation_5", "kolightattenuation_6"},
    {"kolightcone_0", "kolightcone_1", "kolightcone_2", "kolightcone_3", "kolightcone_4", "kolightcone_5", "kolightcone_6"},
};
// clang-format on

// One row per line, as the table reads.
// clang-format off
static const LegacyProperty kLegacyProperties[] = {
    {.name = "type", .slotHandle = &LegacyLightSlot::typeParameter, .requestFlag = &LightBindRequest::bindType, .requestHandle = &LightBindRequest::typeParameter},
    {.name = "ambient", .slotHandle = &LegacyLightSlot::ambientParameter, .requestFlag = &LightBindRequest::bindAmbient, .requestHandle = &LightBindRequest::ambientParameter},
    {.name = "diffuse", .slotHandle = &LegacyLightSlot::diffuseParameter, .requestFlag = &LightBindRequest::bindDiffuse, .requestHandle = &LightBindRequest::diffuseParameter},
    {.name = "specular", .slotHandle = &LegacyLightSlot::specularParameter, .requestFlag = &LightBindRequest::bindSpecular, .requestHandle = &LightBindRequest::specularParameter},
    {.name = "direction", .slotHandle = &LegacyLightSlot::directionParameter, .requestFlag = &LightBindRequest::bindDirection, .requestHandle = &LightBindRequest::directionParameter},
    {.name = "position", .slotHandle = &LegacyLightSlot::positionParameter, .requestFlag = &LightBindRequest::bindPosition, .requestHandle = &LightBindRequest::positionParameter},
    {.name = "falloff", .slotHandle = &LegacyLightSlot::falloffParameter, .requestFlag = &LightBindRequest::bindFalloff, .requestHandle = &LightBindRequest::falloffParameter},
    {.name = "attenuation", .slotHandle = &LegacyLightSlot::attenuationParameter, .requestFlag = &LightBindRequest::bindAttenuation, .requestHandle = &LightBindRequest::attenuationParameter},
    {.name = "cone", .slotHandle = &LegacyLightSlot::coneParameter, .requestFlag = &LightBindRequest::bindCone, .requestHandle = &LightBindRequest::coneParameter},
};
// clang-format on
static_assert(sizeof kLegacyProperties / sizeof kLegacyProperties[0] == kLegacyPropertyCount);

// All 63 look-ups, light by light in table order, each handle stored in its slot. The
// loops unroll, so each name and each slot offset is a constant in the code rather
// than a read from the tables.
void LookUpLegacyLights(LegacyLightSlot* slots, CGprogram program) {
#pragma GCC unroll 7
    for (int light = 0; light < kLegacyLightCount; ++light)
#pragma GCC unroll 9
        for (int property = 0; property < kLegacyPropertyCount; ++property)
            slots[light].*kLegacyProperties[property].slotHandle =
                cgGetNamedParameter(program, kLegacyLightNames[property][light]);
}

bool IsEmpty(const LegacyLightSlot& slot) {
#pragma GCC unroll 9
    for (const LegacyProperty& property : kLegacyProperties)
        if (slot.*property.slotHandle) return false;
    return true;
}

// Every field is written; the alignment gaps carry no meaning and are left alone.
void FillRequest(const LegacyLightSlot& slot, int light, LightBindRequest* request) {
    request->index = light;
#pragma GCC unroll 9
    for (int property = 0; property < kLegacyPropertyCount; ++property) {
        CGparameter handle = slot.*kLegacyProperties[property].slotHandle;
        request->*kLegacyProperties[property].requestFlag = handle ? 1 : 0;
        request->*kLegacyProperties[property].requestHandle = handle;
    }
}

}  // namespace

const char* LegacyLightName(int property, int light) {
    if (property < 0 || property >= kLegacyPropertyCount || light < 0 || light >= kLegacyLightCount)
        return nullptr;
    return kLegacyLightNames[property][light];
}

const char* LegacyPropertyName(int property) {
    if (property < 0 || property >= kLegacyPropertyCount) return nullptr;
    return kLegacyProperties[property].name;
}

CGparameter LegacyLightHandle(const LegacyLightSlot& slot, int property) {
    if (property < 0 || property >= kLegacyPropertyCount) return nullptr;
    return slot.*kLegacyProperties[property].slotHandle;
}

void BindLegacyLights(CgProgramInstance* instance, CGprogram program) {
    if (!program) return;
    LegacyLightSlot* slots = instance->lightSlots;
    LookUpLegacyLights(slots, program);
    for (int light = 0; light < kLegacyLightCount; ++light) {
        if (IsEmpty(slots[light])) return;
        LightBindRequest request;
        FillRequest(slots[light], light, &request);
        Cg_BindLight(&request);
    }
}

}  // namespace cgnodes
