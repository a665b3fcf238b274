// The SemanticBlock: every value a uniform can receive by semantic, at a byte layout
// that sibling modules read through Cg_GetSemantics and that bindings point into; and
// the per-program SemanticBindings (used-flags and the growable binding list).
// All values are 32-bit floats, light counts and the frame number included.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/cg_api.h"

struct SasCamera {
    float WorldToView[16];     // 0: the world-view product, not the view matrix
    float Projection[16];      // 64
    float NearFarClipping[2];  // 128
    float Position[3];         // 136
};

struct SasAmbientLight {
    float Color[3];
};

struct SasDirectionalLight {
    float Color[3];
    float Direction[3];
};

struct SasPointLight {
    float Color[3];
    float Position[3];
    float Range;
};

struct SasSpotLight {
    float Color[3];
    float Position[3];
    float Direction[3];
    float Range;
    float Theta;
    float Phi;
};

inline constexpr int kSasLightCapacity = 256;

struct SemanticBlock {
    float world[16];
    float worldInverse[16];
    float worldTranspose[16];
    float worldInverseTranspose[16];
    float worldView[16];
    float worldViewInverse[16];
    float worldViewTranspose[16];
    float worldViewInverseTranspose[16];
    float worldViewProjection[16];
    float worldViewProjectionInverse[16];
    float worldViewProjectionTranspose[16];
    float worldViewProjectionInverseTranspose[16];
    float view[16];
    float viewInverse[16];  // the host's camera matrix (view-to-world)
    float viewTranspose[16];
    float viewInverseTranspose[16];
    float projection[16];  // the GL projection, stored by the program node
    float projectionInverse[16];
    float projectionTranspose[16];
    float projectionInverseTranspose[16];
    float eyePosition[4];
    float nearFar[2];
    float reserved[2];  // never written
    float timeNow;
    float timeLast;
    float frameNumber;
    float numAmbientLights;
    float numDirectionalLights;
    float numPointLights;
    float numSpotLights;
    SasCamera camera;
    SasAmbientLight ambientLights[kSasLightCapacity];
    SasDirectionalLight directionalLights[kSasLightCapacity];
    SasPointLight pointLights[kSasLightCapacity];
    SasSpotLight spotLights[kSasLightCapacity];
};

static_assert(sizeof(SasCamera) == 148);
static_assert(offsetof(SasCamera, Projection) == 64);
static_assert(offsetof(SasCamera, NearFarClipping) == 128);
static_assert(offsetof(SasCamera, Position) == 136);
static_assert(sizeof(SasAmbientLight) == 12);
static_assert(sizeof(SasDirectionalLight) == 24);
static_assert(offsetof(SasDirectionalLight, Direction) == 12);
static_assert(sizeof(SasPointLight) == 28);
static_assert(offsetof(SasPointLight, Position) == 12);
static_assert(offsetof(SasPointLight, Range) == 24);
static_assert(sizeof(SasSpotLight) == 48);
static_assert(offsetof(SasSpotLight, Position) == 12);
static_assert(offsetof(SasSpotLight, Direction) == 24);
static_assert(offsetof(SasSpotLight, Range) == 36);
static_assert(offsetof(SasSpotLight, Theta) == 40);
static_assert(offsetof(SasSpotLight, Phi) == 44);

static_assert(sizeof(SemanticBlock) == 30160);
static_assert(offsetof(SemanticBlock, worldInverse) == 64);
static_assert(offsetof(SemanticBlock, worldTranspose) == 128);
static_assert(offsetof(SemanticBlock, worldInverseTranspose) == 192);
static_assert(offsetof(SemanticBlock, worldView) == 256);
static_assert(offsetof(SemanticBlock, worldViewInverse) == 320);
static_assert(offsetof(SemanticBlock, worldViewTranspose) == 384);
static_assert(offsetof(SemanticBlock, worldViewInverseTranspose) == 448);
static_assert(offsetof(SemanticBlock, worldViewProjection) == 512);
static_assert(offsetof(SemanticBlock, worldViewProjectionInverse) == 576);
static_assert(offsetof(SemanticBlock, worldViewProjectionTranspose) == 640);
static_assert(offsetof(SemanticBlock, worldViewProjectionInverseTranspose) == 704);
static_assert(offsetof(SemanticBlock, view) == 768);
static_assert(offsetof(SemanticBlock, viewInverse) == 832);
static_assert(offsetof(SemanticBlock, viewTranspose) == 896);
static_assert(offsetof(SemanticBlock, viewInverseTranspose) == 960);
static_assert(offsetof(SemanticBlock, projection) == 1024);
static_assert(offsetof(SemanticBlock, projectionInverse) == 1088);
static_assert(offsetof(SemanticBlock, projectionTranspose) == 1152);
static_assert(offsetof(SemanticBlock, projectionInverseTranspose) == 1216);
static_assert(offsetof(SemanticBlock, eyePosition) == 1280);
static_assert(offsetof(SemanticBlock, nearFar) == 1296);
static_assert(offsetof(SemanticBlock, reserved) == 1304);
static_assert(offsetof(SemanticBlock, timeNow) == 1312);
static_assert(offsetof(SemanticBlock, timeLast) == 1316);
static_assert(offsetof(SemanticBlock, frameNumber) == 1320);
static_assert(offsetof(SemanticBlock, numAmbientLights) == 1324);
static_assert(offsetof(SemanticBlock, numDirectionalLights) == 1328);
static_assert(offsetof(SemanticBlock, numPointLights) == 1332);
static_assert(offsetof(SemanticBlock, numSpotLights) == 1336);
static_assert(offsetof(SemanticBlock, camera) == 1340);
static_assert(offsetof(SemanticBlock, ambientLights) == 1488);
static_assert(offsetof(SemanticBlock, directionalLights) == 4560);
static_assert(offsetof(SemanticBlock, pointLights) == 10704);
static_assert(offsetof(SemanticBlock, spotLights) == 17872);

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
