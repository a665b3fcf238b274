// The per-frame semantic update. It writes only the block: the always-computed
// matrices, the slots the instance's used-flags ask for, the three light counts and
// the light records of the walk; every other slot keeps what an earlier call left.
// Host records are packed (lights lie 66 bytes apart), so every field is copied out by
// byte offset, never read through a float pointer into the record.
#include "semantics/semantic_update.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "math/matrix4x4.h"
#include "semantics/semantic_upload.h"

namespace cgnodes {
namespace {

// The ambient light every program sees: grey 0.3 (bits 0x3E99999A) and 1.0. Four floats
// are written, the fourth on the first float of ambient light 1, so a four-component
// upload of ambient light 0's colour reads (0.3, 0.3, 0.3, 1.0).
constexpr float kAmbientColor[4] = {0.3f, 0.3f, 0.3f, 1.0f};
// Point and spot lights reach as far as a float can say.
constexpr float kUnlimitedRange = 3.40282347e38f;  // bits 0x7F7FFFFF
// The frame number assumes 30 frames per second, not the host's rate.
constexpr float kFramesPerSecond = 30.0f;

// The fields of the host's scene the update reads, copied out of the packed record.
// The camera matrix is copied straight from the record into the block.
struct SceneValues {
    const HostSceneInfo* info = nullptr;
    int32_t lightCount = 0;
    const unsigned char* lights = nullptr;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    double time = 0.0;
};

// One host light: its packed record, whose fields the walk copies out as it needs
// them, and its type, read first to decide what the light becomes.
struct HostLightRecord {
    const unsigned char* bytes;
    int32_t type;
};

enum class LightWalk { None, PointOnly, DirectionalOnly, Mixed };

template <class Field>
void CopyField(Field* out, const void* record, size_t offset) {
    std::memcpy(out, static_cast<const unsigned char*>(record) + offset, sizeof *out);
}

// A draw record without a scene gives an empty one: no lights, zero camera and time.
SceneValues ReadScene(const HostDrawContext* drawContext) {
    SceneValues scene;
    const HostSceneInfo* info = nullptr;
    CopyField(&info, drawContext, offsetof(HostDrawContext, scene));
    if (!info) return scene;
    scene.info = info;
    CopyField(&scene.lightCount, info, offsetof(HostSceneInfo, lightCount));
    CopyField(&scene.lights, info, offsetof(HostSceneInfo, lights));
    CopyField(&scene.nearPlane, info, offsetof(HostSceneInfo, nearPlane));
    CopyField(&scene.farPlane, info, offsetof(HostSceneInfo, farPlane));
    CopyField(&scene.time, info, offsetof(HostSceneInfo, time));
    if (!scene.lights) scene.lightCount = 0;
    return scene;
}

// The three floats of a host light's color, position or spotDirection.
void CopyVector(float* out, const HostLightRecord& light, size_t offset) {
    std::memcpy(out, light.bytes + offset, 3 * sizeof(float));
}

void ComputeAlwaysMatrices(SemanticBlock* block, const HostDrawContext* drawContext,
                           const SceneValues& scene) {
    if (scene.info)
        CopyField(&block->viewInverse, scene.info, offsetof(HostSceneInfo, cameraMatrix));
    else
        std::memset(block->viewInverse, 0, sizeof block->viewInverse);
    MatrixInvert(block->viewInverse, block->view);
    CopyField(&block->world, drawContext, offsetof(HostDrawContext, worldMatrix));
    MatrixMultiply(block->world, block->view, block->worldView);
    MatrixMultiply(block->worldView, block->projection, block->worldViewProjection);
}

// One derived matrix per flag, in the order the update computes them. An inverse
// that fails leaves its slot as it was, and the transpose then reads that slot. An
// inverse-transpose flag inverts only when the inverse's own flag has not just done so:
// the same input gives the same bits.
void ComputeDerivedMatrices(SemanticBlock* b, const uint8_t* used) {
    if (used[UsedFlag_WorldInverse]) MatrixInvert(b->world, b->worldInverse);
    if (used[UsedFlag_WorldTranspose]) MatrixTranspose(b->world, b->worldTranspose);
    if (used[UsedFlag_WorldInverseTranspose]) {
        if (!used[UsedFlag_WorldInverse]) MatrixInvert(b->world, b->worldInverse);
        MatrixTranspose(b->worldInverse, b->worldInverseTranspose);
    }
    if (used[UsedFlag_ViewTranspose]) MatrixTranspose(b->view, b->viewTranspose);
    if (used[UsedFlag_ViewInverseTranspose])
        MatrixTranspose(b->viewInverse, b->viewInverseTranspose);
    if (used[UsedFlag_ProjectionInverse]) MatrixInvert(b->projection, b->projectionInverse);
    if (used[UsedFlag_ProjectionTranspose]) MatrixTranspose(b->projection, b->projectionTranspose);
    if (used[UsedFlag_ProjectionInverseTranspose]) {
        if (!used[UsedFlag_ProjectionInverse]) MatrixInvert(b->projection, b->projectionInverse);
        MatrixTranspose(b->projectionInverse, b->projectionInverseTranspose);
    }
    if (used[UsedFlag_WorldViewInverse]) MatrixInvert(b->worldView, b->worldViewInverse);
    if (used[UsedFlag_WorldViewTranspose]) MatrixTranspose(b->worldView, b->worldViewTranspose);
    if (used[UsedFlag_WorldViewInverseTranspose]) {
        if (!used[UsedFlag_WorldViewInverse]) MatrixInvert(b->worldView, b->worldViewInverse);
        MatrixTranspose(b->worldViewInverse, b->worldViewInverseTranspose);
    }
    if (used[UsedFlag_WorldViewProjectionInverse])
        MatrixInvert(b->worldViewProjection, b->worldViewProjectionInverse);
    if (used[UsedFlag_WorldViewProjectionTranspose])
        MatrixTranspose(b->worldViewProjection, b->worldViewProjectionTranspose);
    if (used[UsedFlag_WorldViewProjectionInverseTranspose]) {
        if (!used[UsedFlag_WorldViewProjectionInverse])
            MatrixInvert(b->worldViewProjection, b->worldViewProjectionInverse);
        MatrixTranspose(b->worldViewProjectionInverse, b->worldViewProjectionInverseTranspose);
    }
}

void ComputeCameraAndTime(SemanticBlock* b, const uint8_t* used, const SceneValues& scene) {
    if (used[UsedFlag_EyePosition])
        std::memcpy(b->eyePosition, &b->viewInverse[12], sizeof b->eyePosition);
    if (used[UsedFlag_NearFar]) {
        b->nearFar[0] = scene.nearPlane;
        b->nearFar[1] = scene.farPlane;
    }
    float time = static_cast<float>(scene.time);
    if (used[UsedFlag_TimeNow]) b->timeNow = time;
    if (used[UsedFlag_TimeLast]) b->timeLast = 0.0f;
    if (used[UsedFlag_FrameNumber]) b->frameNumber = time * kFramesPerSecond;
    if (used[UsedFlag_NumAmbientLights]) b->numAmbientLights = 1.0f;
    if (used[UsedFlag_Camera]) {
        b->camera.NearFarClipping[0] = scene.nearPlane;
        b->camera.NearFarClipping[1] = scene.farPlane;
        std::memcpy(b->camera.Position, &b->viewInverse[12], sizeof b->camera.Position);
        std::memcpy(b->camera.Projection, b->projection, sizeof b->camera.Projection);
        std::memcpy(b->camera.WorldToView, b->worldView, sizeof b->camera.WorldToView);
    }
    if (used[UsedFlag_AmbientLights])
        std::memcpy(b->ambientLights, kAmbientColor, sizeof kAmbientColor);
}

LightWalk ChooseLightWalk(const uint8_t* used) {
    bool directional = used[UsedFlag_DirectionalLights], point = used[UsedFlag_PointLights],
         spot = used[UsedFlag_SpotLights];
    if (!directional && !point && !spot) return LightWalk::None;
    if (point && !directional && !spot) return LightWalk::PointOnly;
    if (directional && !point && !spot) return LightWalk::DirectionalOnly;
    return LightWalk::Mixed;
}

void Negate3(float* out, const float* in) {
    for (int i = 0; i < 3; ++i) out[i] = -in[i];
}

// No guard for a zero vector: a light at the origin gives components that are not
// numbers, as the shader author would get from normalising it themselves.
void NegatedUnit3(float* out, const float* in) {
    float d[3];
    Negate3(d, in);
    float lengthSquared = (d[0] * d[0] + d[1] * d[1]) + d[2] * d[2];
    float reciprocal = 1.0f / std::sqrt(lengthSquared);
    for (int i = 0; i < 3; ++i) out[i] = d[i] * reciprocal;
}

}  // namespace

namespace {

// Where the walk writes next in each array; every call starts at record 0.
struct WalkPositions {
    int point = 0;
    int directional = 0;
    int spot = 0;
};

// Lights past the 256th of one kind are dropped and not counted, so each count says
// exactly how many records this call wrote.
void WritePointLight(SemanticBlock* block, WalkPositions* at, const HostLightRecord& light,
                     size_t positionOffset) {
    if (at->point >= kSasLightCapacity) return;
    SasPointLight& record = block->pointLights[at->point++];
    CopyVector(record.Color, light, offsetof(HostLight, color));
    CopyVector(record.Position, light, positionOffset);
    record.Range = kUnlimitedRange;
    block->numPointLights += 1.0f;
}

SasDirectionalLight* NextDirectionalLight(SemanticBlock* block, WalkPositions* at,
                                          const HostLightRecord& light) {
    if (at->directional >= kSasLightCapacity) return nullptr;
    SasDirectionalLight* record = &block->directionalLights[at->directional++];
    CopyVector(record->Color, light, offsetof(HostLight, color));
    block->numDirectionalLights += 1.0f;
    return record;
}

void WriteSpotLight(SemanticBlock* block, WalkPositions* at, const HostLightRecord& light) {
    if (at->spot >= kSasLightCapacity) return;
    SasSpotLight& record = block->spotLights[at->spot++];
    CopyVector(record.Color, light, offsetof(HostLight, color));
    CopyVector(record.Position, light, offsetof(HostLight, position));
    CopyVector(record.Direction, light, offsetof(HostLight, spotDirection));
    record.Range = kUnlimitedRange;
    CopyField(&record.Theta, light.bytes, offsetof(HostLight, spotAngle));
    CopyField(&record.Phi, light.bytes, offsetof(HostLight, spotAngle));
    block->numSpotLights += 1.0f;
}

// The negated position, as a directional light's direction.
void NegatedPosition(float* out, const HostLightRecord& light) {
    float position[3];
    CopyVector(position, light, offsetof(HostLight, position));
    Negate3(out, position);
}

void WalkPointOnly(SemanticBlock* block, WalkPositions* at, const HostLightRecord& light) {
    // A directional light has no position: its spot direction stands in for one.
    WritePointLight(block, at, light,
                    light.type == 1 ? offsetof(HostLight, spotDirection)
                                    : offsetof(HostLight, position));
}

void WalkDirectionalOnly(SemanticBlock* block, WalkPositions* at, const HostLightRecord& light) {
    SasDirectionalLight* record = NextDirectionalLight(block, at, light);
    if (!record) return;
    if (light.type == 0) {
        float position[3];
        CopyVector(position, light, offsetof(HostLight, position));
        NegatedUnit3(record->Direction, position);
    } else if (light.type == 1) {
        NegatedPosition(record->Direction, light);
    } else {
        CopyVector(record->Direction, light, offsetof(HostLight, spotDirection));
    }
}

void WalkMixed(SemanticBlock* block, WalkPositions* at, const HostLightRecord& light) {
    if (light.type == 0) {
        WritePointLight(block, at, light, offsetof(HostLight, position));
    } else if (light.type == 1) {
        SasDirectionalLight* record = NextDirectionalLight(block, at, light);
        if (record) NegatedPosition(record->Direction, light);
    } else {
        WriteSpotLight(block, at, light);
    }
}

void WalkHostLights(SemanticBlock* block, LightWalk walk, const SceneValues& scene) {
    WalkPositions at;
    for (int32_t i = 0; i < scene.lightCount; ++i) {
        HostLightRecord light;
        light.bytes = scene.lights + static_cast<size_t>(i) * sizeof(HostLight);
        CopyField(&light.type, light.bytes, offsetof(HostLight, type));
        if (light.type < 0 || light.type > 2) continue;
        if (walk == LightWalk::PointOnly)
            WalkPointOnly(block, &at, light);
        else if (walk == LightWalk::DirectionalOnly)
            WalkDirectionalOnly(block, &at, light);
        else
            WalkMixed(block, &at, light);
    }
}

// The program node's own upload runs in the loop, without a call per binding; any other
// routine (a test's recorder) is called as given.
void UploadBindings(const SemanticBindingList& list, CgProgramInstance* instance,
                    SemanticUploadFunction upload) {
    if (upload == UploadSemanticParameter) {
        // Nothing the runtime calls back can change the list, so its end is taken once.
        const bool legacy = LegacySemantics();
        const SemanticBinding* end = list.items + (list.count > 0 ? list.count : 0);
        for (const SemanticBinding* b = list.items; b != end; ++b)
            UploadByClass(b->parameter, b->value, legacy);
        return;
    }
    for (int32_t k = 0; k < list.count; ++k)
        upload(instance, list.items[k].parameter, list.items[k].value);
}

}  // namespace

void UpdateSemantics(SemanticBlock* block, const SemanticBindings* bindings,
                     const HostDrawContext* drawContext, CgProgramInstance* instance,
                     SemanticUploadFunction upload) {
    if (!block || !bindings || !drawContext) return;
    SceneValues scene = ReadScene(drawContext);
    ComputeAlwaysMatrices(block, drawContext, scene);
    ComputeDerivedMatrices(block, bindings->used);
    ComputeCameraAndTime(block, bindings->used, scene);
    block->numDirectionalLights = 0.0f;
    block->numPointLights = 0.0f;
    block->numSpotLights = 0.0f;
    LightWalk walk = ChooseLightWalk(bindings->used);
    if (walk != LightWalk::None) WalkHostLights(block, walk, scene);
    if (upload) UploadBindings(bindings->list, instance, upload);
}

}  // namespace cgnodes
