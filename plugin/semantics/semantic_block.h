// The per-program SemanticBindings (used-flags and the growable binding list) that
// point into the SemanticBlock. The block itself, every value a uniform can receive by
// semantic, is read by sibling modules through Cg_GetSemantics: it is declared, with
// its byte layout checked, in the public header cg_nodes.h.
#pragma once

#include <cstdint>

#include "cg_nodes.h"
#include "host/cg_api.h"

inline constexpr int kSasLightCapacity = CG_NODES_SAS_LIGHT_CAPACITY;

// One bound uniform: the slot it reads and the parameter it uploads to.
struct SemanticBinding {
    const float* value;
    CGparameter parameter;
};

// Growable array; items is null exactly when capacity is 0.
struct SemanticBindingList {
    int32_t count;
    int32_t capacity;
    SemanticBinding* items;
};

// The used-flags: which group of values a program binds, and so what the update has to
// compute for it. Each group up to the camera record is named after the slot it binds;
// the last four stand for the light arrays. Flags 34 to 37 are never set.
enum UsedFlag {
    UsedFlag_World = 0,
    UsedFlag_WorldInverse,
    UsedFlag_WorldTranspose,
    UsedFlag_WorldInverseTranspose,
    UsedFlag_WorldView,
    UsedFlag_WorldViewInverse,
    UsedFlag_WorldViewTranspose,
    UsedFlag_WorldViewInverseTranspose,
    UsedFlag_WorldViewProjection,
    UsedFlag_WorldViewProjectionInverse,
    UsedFlag_WorldViewProjectionTranspose,
    UsedFlag_WorldViewProjectionInverseTranspose,
    UsedFlag_View,
    UsedFlag_ViewInverse,
    UsedFlag_ViewTranspose,
    UsedFlag_ViewInverseTranspose,
    UsedFlag_Projection,
    UsedFlag_ProjectionInverse,
    UsedFlag_ProjectionTranspose,
    UsedFlag_ProjectionInverseTranspose,
    UsedFlag_EyePosition,
    UsedFlag_NearFar,
    UsedFlag_TimeNow,
    UsedFlag_TimeLast,
    UsedFlag_FrameNumber,
    UsedFlag_NumAmbientLights,
    UsedFlag_NumDirectionalLights,
    UsedFlag_NumPointLights,
    UsedFlag_NumSpotLights,
    UsedFlag_Camera,
    UsedFlag_AmbientLights,
    UsedFlag_DirectionalLights,
    UsedFlag_PointLights,
    UsedFlag_SpotLights,
};
static_assert(UsedFlag_SpotLights == 33);

inline constexpr int kSemanticFlagCount = 38;

struct SemanticBindings {
    uint8_t used[kSemanticFlagCount];  // indexed by UsedFlag, each 0 or 1
    SemanticBindingList list;
};

namespace cgnodes {

// Makes `requested` the list's count, growing to 2 x requested when it exceeds the
// capacity. When the array cannot be allocated, when 2 x requested does not fit a
// 32-bit capacity, or when requested is negative, the list is left as it was. Returns
// the resulting count.
int32_t SetCount(SemanticBindingList* list, int32_t requested);
// Appends {value, parameter} and sets used-flag `flag`. When the list cannot grow,
// nothing is written to the list and false is returned; the flag is set all the same.
bool AddBinding(SemanticBindings* bindings, const float* value, CGparameter parameter, int flag);
// Every flag clear, the items released (they come from malloc), count and capacity 0.
// Also what a program node's Term uses to release its list.
void ResetBindings(SemanticBindings* bindings);

}  // namespace cgnodes
