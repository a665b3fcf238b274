// The semantic resolver. Tests run in a fixed order and the first match decides: the
// skeleton prefix, the 78 matrix names, the camera/time/count names, the four light
// arrays (bare name, then the indexed SAS form) and the "sasglobal" prefix. Every
// comparison ignores the case of ASCII letters only, whatever the process locale.
#include "semantics/semantic_resolver.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace cgnodes {
namespace {

// A named slot of the block and the used-flag its group sets.
struct SlotName {
    const char* name;
    size_t offset;
    int flag;
};

// Every effect-style and legacy matrix name, with the two SAS camera matrices. The "ko"
// names take only the short suffixes i, t and it.
// clang-format off
static const SlotName kMatrixNames[] = {
    {.name = "world", .offset = offsetof(SemanticBlock, world), .flag = 0},
    {.name = "worldi", .offset = offsetof(SemanticBlock, worldInverse), .flag = 1},
    {.name = "worldt", .offset = offsetof(SemanticBlock, worldTranspose), .flag = 2},
    {.name = "worldit", .offset = offsetof(SemanticBlock, worldInverseTranspose), .flag = 3},
    {.name = "worldinverse", .offset = offsetof(SemanticBlock, worldInverse), .flag = 1},
    {.name = "worldtranspose", .offset = offsetof(SemanticBlock, worldTranspose), .flag = 2},
    {.name = "worldinversetranspose", .offset = offsetof(SemanticBlock, worldInverseTranspose), .flag = 3},
    {.name = "model", .offset = offsetof(SemanticBlock, world), .flag = 0},
    {.name = "modeli", .offset = offsetof(SemanticBlock, worldInverse), .flag = 1},
    {.name = "modelt", .offset = offsetof(SemanticBlock, worldTranspose), .flag = 2},
    {.name = "modelit", .offset = offsetof(SemanticBlock, worldInverseTranspose), .flag = 3},
    {.name = "modelinverse", .offset = offsetof(SemanticBlock, worldInverse), .flag = 1},
    {.name = "modeltranspose", .offset = offsetof(SemanticBlock, worldTranspose), .flag = 2},
    {.name = "modelinversetranspose", .offset = offsetof(SemanticBlock, worldInverseTranspose), .flag = 3},
    {.name = "komodel", .offset = offsetof(SemanticBlock, world), .flag = 0},
    {.name = "komodeli", .offset = offsetof(SemanticBlock, worldInverse), .flag = 1},
    {.name = "komodelt", .offset = offsetof(SemanticBlock, worldTranspose), .flag = 2},
    {.name = "komodelit", .offset = offsetof(SemanticBlock, worldInverseTranspose), .flag = 3},
    {.name = "view", .offset = offsetof(SemanticBlock, view), .flag = 12},
    {.name = "viewi", .offset = offsetof(SemanticBlock, viewInverse), .flag = 13},
    {.name = "viewt", .offset = offsetof(SemanticBlock, viewTranspose), .flag = 14},
    {.name = "viewit", .offset = offsetof(SemanticBlock, viewInverseTranspose), .flag = 15},
    {.name = "viewinverse", .offset = offsetof(SemanticBlock, viewInverse), .flag = 13},
    {.name = "viewtranspose", .offset = offsetof(SemanticBlock, viewTranspose), .flag = 14},
    {.name = "viewinversetranspose", .offset = offsetof(SemanticBlock, viewInverseTranspose), .flag = 15},
    {.name = "koview", .offset = offsetof(SemanticBlock, view), .flag = 12},
    {.name = "koviewi", .offset = offsetof(SemanticBlock, viewInverse), .flag = 13},
    {.name = "koviewt", .offset = offsetof(SemanticBlock, viewTranspose), .flag = 14},
    {.name = "koviewit", .offset = offsetof(SemanticBlock, viewInverseTranspose), .flag = 15},
    {.name = "Sas.Camera.Projection", .offset = offsetof(SemanticBlock, projection), .flag = 16},
    {.name = "projection", .offset = offsetof(SemanticBlock, projection), .flag = 16},
    {.name = "projectioni", .offset = offsetof(SemanticBlock, projectionInverse), .flag = 17},
    {.name = "projectiont", .offset = offsetof(SemanticBlock, projectionTranspose), .flag = 18},
    {.name = "projectionit", .offset = offsetof(SemanticBlock, projectionInverseTranspose), .flag = 19},
    {.name = "projectioninverse", .offset = offsetof(SemanticBlock, projectionInverse), .flag = 17},
    {.name = "projectiontranspose", .offset = offsetof(SemanticBlock, projectionTranspose), .flag = 18},
    {.name = "projectioninversetranspose", .offset = offsetof(SemanticBlock, projectionInverseTranspose), .flag = 19},
    {.name = "koproj", .offset = offsetof(SemanticBlock, projection), .flag = 16},
    {.name = "koproji", .offset = offsetof(SemanticBlock, projectionInverse), .flag = 17},
    {.name = "koprojt", .offset = offsetof(SemanticBlock, projectionTranspose), .flag = 18},
    {.name = "koprojit", .offset = offsetof(SemanticBlock, projectionInverseTranspose), .flag = 19},
    {.name = "Sas.Camera.WorldToView", .offset = offsetof(SemanticBlock, worldView), .flag = 4},
    {.name = "worldview", .offset = offsetof(SemanticBlock, worldView), .flag = 4},
    {.name = "worldviewi", .offset = offsetof(SemanticBlock, worldViewInverse), .flag = 5},
    {.name = "worldviewt", .offset = offsetof(SemanticBlock, worldViewTranspose), .flag = 6},
    {.name = "worldviewit", .offset = offsetof(SemanticBlock, worldViewInverseTranspose), .flag = 7},
    {.name = "worldviewinverse", .offset = offsetof(SemanticBlock, worldViewInverse), .flag = 5},
    {.name = "worldviewtranspose", .offset = offsetof(SemanticBlock, worldViewTranspose), .flag = 6},
    {.name = "worldviewinversetranspose", .offset = offsetof(SemanticBlock, worldViewInverseTranspose), .flag = 7},
    {.name = "modelview", .offset = offsetof(SemanticBlock, worldView), .flag = 4},
    {.name = "modelviewi", .offset = offsetof(SemanticBlock, worldViewInverse), .flag = 5},
    {.name = "modelviewt", .offset = offsetof(SemanticBlock, worldViewTranspose), .flag = 6},
    {.name = "modelviewit", .offset = offsetof(SemanticBlock, worldViewInverseTranspose), .flag = 7},
    {.name = "modelviewinverse", .offset = offsetof(SemanticBlock, worldViewInverse), .flag = 5},
    {.name = "modelviewtranspose", .offset = offsetof(SemanticBlock, worldViewTranspose), .flag = 6},
    {.name = "modelviewinversetranspose", .offset = offsetof(SemanticBlock, worldViewInverseTranspose), .flag = 7},
    {.name = "komodelview", .offset = offsetof(SemanticBlock, worldView), .flag = 4},
    {.name = "komodelviewi", .offset = offsetof(SemanticBlock, worldViewInverse), .flag = 5},
    {.name = "komodelviewt", .offset = offsetof(SemanticBlock, worldViewTranspose), .flag = 6},
    {.name = "komodelviewit", .offset = offsetof(SemanticBlock, worldViewInverseTranspose), .flag = 7},
    {.name = "worldviewprojection", .offset = offsetof(SemanticBlock, worldViewProjection), .flag = 8},
    {.name = "worldviewprojectioni", .offset = offsetof(SemanticBlock, worldViewProjectionInverse), .flag = 9},
    {.name = "worldviewprojectiont", .offset = offsetof(SemanticBlock, worldViewProjectionTranspose), .flag = 10},
    {.name = "worldviewprojectionit", .offset = offsetof(SemanticBlock, worldViewProjectionInverseTranspose), .flag = 11},
    {.name = "worldviewprojectioninverse", .offset = offsetof(SemanticBlock, worldViewProjectionInverse), .flag = 9},
    {.name = "worldviewprojectiontranspose", .offset = offsetof(SemanticBlock, worldViewProjectionTranspose), .flag = 10},
    {.name = "worldviewprojectioninversetranspose", .offset = offsetof(SemanticBlock, worldViewProjectionInverseTranspose), .flag = 11},
    {.name = "modelviewprojection", .offset = offsetof(SemanticBlock, worldViewProjection), .flag = 8},
    {.name = "modelviewprojectioni", .offset = offsetof(SemanticBlock, worldViewProjectionInverse), .flag = 9},
    {.name = "modelviewprojectiont", .offset = offsetof(SemanticBlock, worldViewProjectionTranspose), .flag = 10},
    {.name = "modelviewprojectionit", .offset = offsetof(SemanticBlock, worldViewProjectionInverseTranspose), .flag = 11},
    {.name = "modelviewprojectioninverse", .offset = offsetof(SemanticBlock, worldViewProjectionInverse), .flag = 9},
    {.name = "modelviewprojectiontranspose", .offset = offsetof(SemanticBlock, worldViewProjectionTranspose), .flag = 10},
    {.name = "modelviewprojectioninversetranspose", .offset = offsetof(SemanticBlock, worldViewProjectionInverseTranspose), .flag = 11},
    {.name = "komodelviewproj", .offset = offsetof(SemanticBlock, worldViewProjection), .flag = 8},
    {.name = "komodelviewproji", .offset = offsetof(SemanticBlock, worldViewProjectionInverse), .flag = 9},
    {.name = "komodelviewprojt", .offset = offsetof(SemanticBlock, worldViewProjectionTranspose), .flag = 10},
    {.name = "komodelviewprojit", .offset = offsetof(SemanticBlock, worldViewProjectionInverseTranspose), .flag = 11},
};
static_assert(sizeof kMatrixNames / sizeof(SlotName) == 78);

static const SlotName kCameraTimeCountNames[] = {
    {.name = "cameraposition", .offset = offsetof(SemanticBlock, eyePosition), .flag = 20},
    {.name = "koeyepos", .offset = offsetof(SemanticBlock, eyePosition), .flag = 20},
    {.name = "sas.camera.position", .offset = offsetof(SemanticBlock, eyePosition), .flag = 20},
    {.name = "sas.camera.nearfarclipping", .offset = offsetof(SemanticBlock, nearFar), .flag = 21},
    {.name = "sas.time.now", .offset = offsetof(SemanticBlock, timeNow), .flag = 22},
    {.name = "sas.time.last", .offset = offsetof(SemanticBlock, timeLast), .flag = 23},
    {.name = "sas.time.framenumber", .offset = offsetof(SemanticBlock, frameNumber), .flag = 24},
    {.name = "sas.numambientlights", .offset = offsetof(SemanticBlock, numAmbientLights), .flag = 25},
    {.name = "sas.numdirectionallights", .offset = offsetof(SemanticBlock, numDirectionalLights), .flag = 26},
    {.name = "sas.numpointlights", .offset = offsetof(SemanticBlock, numPointLights), .flag = 27},
    {.name = "sas.numspotlights", .offset = offsetof(SemanticBlock, numSpotLights), .flag = 28},
    {.name = "sas.camera", .offset = offsetof(SemanticBlock, camera), .flag = 29},
};
static_assert(sizeof kCameraTimeCountNames / sizeof(SlotName) == 12);

struct MemberName {
    const char* name;
    size_t offset;
};

static const MemberName kAmbientMembers[] = {
    {.name = "color", .offset = offsetof(SasAmbientLight, Color)},
};
static const MemberName kDirectionalMembers[] = {
    {.name = "color", .offset = offsetof(SasDirectionalLight, Color)},
    {.name = "direction", .offset = offsetof(SasDirectionalLight, Direction)},
};
static const MemberName kPointMembers[] = {
    {.name = "color", .offset = offsetof(SasPointLight, Color)},
    {.name = "position", .offset = offsetof(SasPointLight, Position)},
    {.name = "range", .offset = offsetof(SasPointLight, Range)},
};
static const MemberName kSpotMembers[] = {
    {.name = "color", .offset = offsetof(SasSpotLight, Color)},
    {.name = "position", .offset = offsetof(SasSpotLight, Position)},
    {.name = "direction", .offset = offsetof(SasSpotLight, Direction)},
    {.name = "range", .offset = offsetof(SasSpotLight, Range)},
    {.name = "theta", .offset = offsetof(SasSpotLight, Theta)},
    {.name = "phi", .offset = offsetof(SasSpotLight, Phi)},
};

struct LightArrayName {
    const char* name;  // the bare name, also the prefix of the indexed form
    size_t offset;
    size_t recordSize;
    int flag;
    const MemberName* members;
    int memberCount;
    bool indexedWithoutMember;  // false: a bare indexed name means record 0
};

static const LightArrayName kLightArrays[] = {
    {.name = "sas.ambientlight", .offset = offsetof(SemanticBlock, ambientLights), .recordSize = sizeof(SasAmbientLight), .flag = 30, .members = kAmbientMembers, .memberCount = 1, .indexedWithoutMember = false},
    {.name = "sas.directionallight", .offset = offsetof(SemanticBlock, directionalLights), .recordSize = sizeof(SasDirectionalLight), .flag = 31, .members = kDirectionalMembers, .memberCount = 2, .indexedWithoutMember = true},
    {.name = "sas.pointlight", .offset = offsetof(SemanticBlock, pointLights), .recordSize = sizeof(SasPointLight), .flag = 32, .members = kPointMembers, .memberCount = 3, .indexedWithoutMember = true},
    {.name = "sas.spotlight", .offset = offsetof(SemanticBlock, spotLights), .recordSize = sizeof(SasSpotLight), .flag = 33, .members = kSpotMembers, .memberCount = 6, .indexedWithoutMember = true},
};
// clang-format on
static_assert(sizeof kLightArrays / sizeof(LightArrayName) == 4);

constexpr const char kSkeletonPrefix[] = "Sas.Skeleton.MeshToJointToWorld";
constexpr const char kSasGlobalPrefix[] = "sasglobal";
// A light index has at most 255 digits (leading zeros count).
constexpr int kMaxIndexDigits = 255;

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const char* text, const char* name) {
    for (; *text && *name; ++text, ++name) {
        if (LowerAscii(*text) != LowerAscii(*name)) return false;
    }
    return *text == *name;
}

// True when the first strlen(prefix) characters of text equal prefix.
bool StartsWithIgnoringCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        if (*text == '\0' || LowerAscii(*text) != LowerAscii(*prefix)) return false;
    }
    return true;
}

const float* SlotAt(SemanticBlock* block, size_t offset) {
    return reinterpret_cast<const float*>(reinterpret_cast<const char*>(block) + offset);
}

const SlotName* FindSlotName(const SlotName* names, size_t count, const char* text) {
    for (size_t i = 0; i < count; ++i) {
        if (EqualsIgnoringCase(text, names[i].name)) return &names[i];
    }
    return nullptr;
}

// The index of "[digits" and where the digit run ends. False when the run does not fit
// kMaxIndexDigits or names no record (above 255); the value stays below 256 while it
// is read, so it cannot overflow.
bool ReadIndex(const char* open, int* index, const char** runEnd) {
    int length = 0;
    int value = 0;
    const char* cursor = open + 1;
    for (; *cursor >= '0' && *cursor <= '9'; ++cursor) {
        if (++length > kMaxIndexDigits) return false;
        value = value * 10 + (*cursor - '0');
        if (value >= kSasLightCapacity) return false;
    }
    *index = value;
    *runEnd = cursor;
    return true;
}

// The indexed form "<array>[<index>]<anything>.<member>" of a text that passed the
// array's prefix test. Recognised whatever it binds: always 1.
int32_t ResolveIndexedLight(SemanticBlock* block, SemanticBindings* bindings,
                            const LightArrayName& array, const char* text, CGparameter parameter) {
    const char* open = std::strchr(text, '[');
    if (!open) return 1;
    int index = 0;
    const char* runEnd = nullptr;
    if (!ReadIndex(open, &index, &runEnd)) return 1;
    size_t record = array.offset + array.recordSize * static_cast<size_t>(index);
    const char* dot = std::strchr(runEnd, '.');
    if (!dot) {
        size_t start = array.indexedWithoutMember ? record : array.offset;
        AddBinding(bindings, SlotAt(block, start), parameter, array.flag);
        return 1;
    }
    for (int m = 0; m < array.memberCount; ++m) {
        if (EqualsIgnoringCase(dot + 1, array.members[m].name)) {
            AddBinding(bindings, SlotAt(block, record + array.members[m].offset), parameter,
                       array.flag);
            return 1;
        }
    }
    return 1;
}

}  // namespace

int32_t ResolveSemantic(SemanticBlock* block, SemanticBindings* bindings, const char* semantic,
                        CGparameter parameter) {
    if (!semantic) return 0;
    if (StartsWithIgnoringCase(semantic, kSkeletonPrefix)) {
        AddBinding(bindings, SlotAt(block, offsetof(SemanticBlock, world)), parameter, 0);
        return 1;
    }
    const SlotName* slot = FindSlotName(kMatrixNames, std::size(kMatrixNames), semantic);
    if (!slot)
        slot = FindSlotName(kCameraTimeCountNames, std::size(kCameraTimeCountNames), semantic);
    if (slot) {
        AddBinding(bindings, SlotAt(block, slot->offset), parameter, slot->flag);
        return 1;
    }
    for (const LightArrayName& array : kLightArrays) {
        if (EqualsIgnoringCase(semantic, array.name)) {
            AddBinding(bindings, SlotAt(block, array.offset), parameter, array.flag);
            return 1;
        }
        if (StartsWithIgnoringCase(semantic, array.name)) {
            return ResolveIndexedLight(block, bindings, array, semantic, parameter);
        }
    }
    return StartsWithIgnoringCase(semantic, kSasGlobalPrefix) ? 1 : 0;
}

}  // namespace cgnodes
