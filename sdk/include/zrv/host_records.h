// The host's packed draw records, at the byte offsets the host lays them out. Bytes
// that are not named here are the host's own and are never read by the plug-in.
// Members are read by value (memcpy): records 66 bytes apart are not float-aligned.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZRV {
class CRef;
}

#pragma pack(push, 1)

struct HostLight {
    float color[3];           // 0
    uint8_t reserved12[4];    // 12
    float position[3];        // 16
    uint8_t reserved28[4];    // 28
    float spotDirection[3];   // 32
    float spotAngle;          // 44
    uint8_t reserved48[12];   // 48
    int32_t type;             // 60: 0 point, 1 directional, 2 spot
    uint8_t reserved64[2];    // 64
};

struct HostSceneInfo {
    int32_t lightCount;        // 0
    const HostLight* lights;   // 4: first of lightCount records, 66 bytes apart
    float cameraMatrix[16];    // 12: view-to-world; elements 12..15 are the camera position
    uint8_t reserved76[20];    // 76
    float nearPlane;           // 96
    float farPlane;            // 100
    uint8_t reserved104[8];    // 104
    double time;               // 112: seconds
};

struct HostDrawContext {
    uint8_t reserved0[20];         // 0
    const ZRV::CRef* shaderRef;    // 20: the node's shader object
    uint8_t reserved28[40];        // 28
    uint8_t changeFlags;           // 68: bit 0 text may have changed, bit 3 recompile
    uint8_t reserved69[7];         // 69
    float worldMatrix[16];         // 76: object-to-world
    const HostSceneInfo* scene;    // 140
};

#pragma pack(pop)

static_assert(sizeof(HostLight) == 66);
static_assert(offsetof(HostLight, color) == 0);
static_assert(offsetof(HostLight, position) == 16);
static_assert(offsetof(HostLight, spotDirection) == 32);
static_assert(offsetof(HostLight, spotAngle) == 44);
static_assert(offsetof(HostLight, type) == 60);

static_assert(sizeof(HostSceneInfo) == 120);
static_assert(offsetof(HostSceneInfo, lightCount) == 0);
static_assert(offsetof(HostSceneInfo, lights) == 4);
static_assert(offsetof(HostSceneInfo, cameraMatrix) == 12);
static_assert(offsetof(HostSceneInfo, nearPlane) == 96);
static_assert(offsetof(HostSceneInfo, farPlane) == 100);
static_assert(offsetof(HostSceneInfo, time) == 112);

static_assert(sizeof(HostDrawContext) == 148);
static_assert(offsetof(HostDrawContext, shaderRef) == 20);
static_assert(offsetof(HostDrawContext, changeFlags) == 68);
static_assert(offsetof(HostDrawContext, worldMatrix) == 76);
static_assert(offsetof(HostDrawContext, scene) == 140);
