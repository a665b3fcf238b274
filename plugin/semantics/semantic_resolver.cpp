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
    // May be written in any case, as the comparison folds both sides; KnownSemantic returns it
    // exactly as spelt here.
    const char* name;
    // In bytes from the start of the block. SlotAt turns it into the address a binding stores.
    size_t offset;
    // Marks the group of values the update has to compute. Several names may share one slot and
    // flag, as "world", "model" and "komodel" do.
    UsedFlag flag;
};

// Every effect-style and legacy matrix name, with the two SAS camera matrices. The "ko"
// names take only the short suffixes i, t and it.
// clang-format off
static const SlotName kMatrixNames[] = {
    {.name = "world", .offset = offsetof(SemanticBlock, world), .flag = UsedFlag_World},
    {.name = "worldi", .offset = offsetof(SemanticBlock, worldInverse), .flag = UsedFlag_WorldInverse},
    {.name = "worldt", .offset = offsetof(SemanticBlock, worldTranspose), .flag = UsedFlag_WorldTranspose},
    {.name = "worldit", .offset = offsetof(SemanticBlock, worldInverseTranspose), .flag = UsedFlag_WorldInverseTranspose},
    {.name = "worldinverse", .offset = offsetof(SemanticBlock, worldInverse), .flag = UsedFlag_WorldInverse},
    {.name = "worldtranspose", .offset = offsetof(SemanticBlock, worldTranspose), .flag = UsedFlag_WorldTranspose},
    {.name = "worldinversetranspose", .offset = offsetof(SemanticBlock, worldInverseTranspose), .flag = UsedFlag_WorldInverseTranspose},
    {.name = "model", .offset = offsetof(SemanticBlock, world), .flag = UsedFlag_World},
    {.name = "modeli", .offset = offsetof(SemanticBlock, worldInverse), .flag = UsedFlag_WorldInverse},
    {.name = "modelt", .offset = offsetof(SemanticBlock, worldTranspose), .flag = UsedFlag_WorldTranspose},
    {.name = "modelit", .offset = offsetof(SemanticBlock, worldInverseTranspose), .flag = UsedFlag_WorldInverseTranspose},
    {.name = "modelinverse", .offset = offsetof(SemanticBlock, worldInverse), .flag = UsedFlag_WorldInverse},
    {.name = "modeltranspose", .offset = offsetof(SemanticBlock, worldTranspose), .flag = UsedFlag_WorldTranspose},
    {.name = "modelinversetranspose", .offset = offsetof(SemanticBlock, worldInverseTranspose), .flag = UsedFlag_WorldInverseTranspose},
    {.name = "komodel", .offset = offsetof(SemanticBlock, world), .flag = UsedFlag_World},
    {.name = "komodeli", .offset = offsetof(SemanticBlock, worldInverse), .flag = UsedFlag_WorldInverse},
    {.name = "komodelt", .offset = offsetof(SemanticBlock, worldTranspose), .flag = UsedFlag_WorldTranspose},
    {.name = "komodelit", .offset = offsetof(SemanticBlock, worldInverseTranspose), .flag = UsedFlag_WorldInverseTranspose},
    {.name = "view", .offset = offsetof(SemanticBlock, view), .flag = UsedFlag_View},
    {.name = "viewi", .offset = offsetof(SemanticBlock, viewInverse), .flag = UsedFlag_ViewInverse},
    {.name = "viewt", .offset = offsetof(SemanticBlock, viewTranspose), .flag = UsedFlag_ViewTranspose},
    {.name = "viewit", .offset = offsetof(SemanticBlock, viewInverseTranspose), .flag = UsedFlag_ViewInverseTranspose},
    {.name = "viewinverse", .offset = offsetof(SemanticBlock, viewInverse), .flag = UsedFlag_ViewInverse},
    {.name = "viewtranspose", .offset = offsetof(SemanticBlock, viewTranspose), .flag = UsedFlag_ViewTranspose},
    {.name = "viewinversetranspose", .offset = offsetof(SemanticBlock, viewInverseTranspose), .flag = UsedFlag_ViewInverseTranspose},
    {.name = "koview", .offset = offsetof(SemanticBlock, view), .flag = UsedFlag_View},
    {.name = "koviewi", .offset = offsetof(SemanticBlock, viewInverse), .flag = UsedFlag_ViewInverse},
    {.name = "koviewt", .offset = offsetof(SemanticBlock, viewTranspose), .flag = UsedFlag_ViewTranspose},
    {.name = "koviewit", .offset = offsetof(SemanticBlock, viewInverseTranspose), .flag = UsedFlag_ViewInverseTranspose},
    {.name = "Sas.Camera.Projection", .offset = offsetof(SemanticBlock, projection), .flag = UsedFlag_Projection},
    {.name = "projection", .offset = offsetof(SemanticBlock, projection), .flag = UsedFlag_Projection},
    {.name = "projectioni", .offset = offsetof(SemanticBlock, projectionInverse), .flag = UsedFlag_ProjectionInverse},
    {.name = "projectiont", .offset = offsetof(SemanticBlock, projectionTranspose), .flag = UsedFlag_ProjectionTranspose},
    {.name = "projectionit", .offset = offsetof(SemanticBlock, projectionInverseTranspose), .flag = UsedFlag_ProjectionInverseTranspose},
    {.name = "projectioninverse", .offset = offsetof(SemanticBlock, projectionInverse), .flag = UsedFlag_ProjectionInverse},
    {.name = "projectiontranspose", .offset = offsetof(SemanticBlock, projectionTranspose), .flag = UsedFlag_ProjectionTranspose},
    {.name = "projectioninversetranspose", .offset = offsetof(SemanticBlock, projectionInverseTranspose), .flag = UsedFlag_ProjectionInverseTranspose},
    {.name = "koproj", .offset = offsetof(SemanticBlock, projection), .flag = UsedFlag_Projection},
    {.name = "koproji", .offset = offsetof(SemanticBlock, projectionInverse), .flag = UsedFlag_ProjectionInverse},
    {.name = "koprojt", .offset = offsetof(SemanticBlock, projectionTranspose), .flag = UsedFlag_ProjectionTranspose},
    {.name = "koprojit", .offset = offsetof(SemanticBlock, projectionInverseTranspose), .flag = UsedFlag_ProjectionInverseTranspose},
    {.name = "Sas.Camera.WorldToView", .offset = offsetof(SemanticBlock, worldView), .flag = UsedFlag_WorldView},
    {.name = "worldview", .offset = offsetof(SemanticBlock, worldView), .flag = UsedFlag_WorldView},
    {.name = "worldviewi", .offset = offsetof(SemanticBlock, worldViewInverse), .flag = UsedFlag_WorldViewInverse},
    {.name = "worldviewt", .offset = offsetof(SemanticBlock, worldViewTranspose), .flag = UsedFlag_WorldViewTranspose},
    {.name = "worldviewit", .offset = offsetof(SemanticBlock, worldViewInverseTranspose), .flag = UsedFlag_WorldViewInverseTranspose},
    {.name = "worldviewinverse", .offset = offsetof(SemanticBlock, worldViewInverse), .flag = UsedFlag_WorldViewInverse},
    {.name = "worldviewtranspose", .offset = offsetof(SemanticBlock, worldViewTranspose), .flag = UsedFlag_WorldViewTranspose},
    {.name = "worldviewinversetranspose", .offset = offsetof(SemanticBlock, worldViewInverseTranspose), .flag = UsedFlag_WorldViewInverseTranspose},
    {.name = "modelview", .offset = offsetof(SemanticBlock, worldView), .flag = UsedFlag_WorldView},
    {.name = "modelviewi", .offset = offsetof(SemanticBlock, worldViewInverse), .flag = UsedFlag_WorldViewInverse},
    {.name = "modelviewt", .offset = offsetof(SemanticBlock, worldViewTranspose), .flag = UsedFlag_WorldViewTranspose},
    {.name = "modelviewit", .offset = offsetof(SemanticBlock, worldViewInverseTranspose), .flag = UsedFlag_WorldViewInverseTranspose},
    {.name = "modelviewinverse", .offset = offsetof(SemanticBlock, worldViewInverse), .flag = UsedFlag_WorldViewInverse},
    {.name = "modelviewtranspose", .offset = offsetof(SemanticBlock, worldViewTranspose), .flag = UsedFlag_WorldViewTranspose},
    {.name = "modelviewinversetranspose", .offset = offsetof(SemanticBlock, worldViewInverseTranspose), .flag = UsedFlag_WorldViewInverseTranspose},
    {.name = "komodelview", .offset = offsetof(SemanticBlock, worldView), .flag = UsedFlag_WorldView},
    {.name = "komodelviewi", .offset = offsetof(SemanticBlock, worldViewInverse), .flag = UsedFlag_WorldViewInverse},
    {.name = "komodelviewt", .offset = offsetof(SemanticBlock, worldViewTranspose), .flag = UsedFlag_WorldViewTranspose},
    {.name = "komodelviewit", .offset = offsetof(SemanticBlock, worldViewInverseTranspose), .flag = UsedFlag_WorldViewInverseTranspose},
    {.name = "worldviewprojection", .offset = offsetof(SemanticBlock, worldViewProjection), .flag = UsedFlag_WorldViewProjection},
    {.name = "worldviewprojectioni", .offset = offsetof(SemanticBlock, worldViewProjectionInverse), .flag = UsedFlag_WorldViewProjectionInverse},
    {.name = "worldviewprojectiont", .offset = offsetof(SemanticBlock, worldViewProjectionTranspose), .flag = UsedFlag_WorldViewProjectionTranspose},
    {.name = "worldviewprojectionit", .offset = offsetof(SemanticBlock, worldViewProjectionInverseTranspose), .flag = UsedFlag_WorldViewProjectionInverseTranspose},
    {.name = "worldviewprojectioninverse", .offset = offsetof(SemanticBlock, worldViewProjectionInverse), .flag = UsedFlag_WorldViewProjectionInverse},
    {.name = "worldviewprojectiontranspose", .offset = offsetof(SemanticBlock, worldViewProjectionTranspose), .flag = UsedFlag_WorldViewProjectionTranspose},
    {.name = "worldviewprojectioninversetranspose", .offset = offsetof(SemanticBlock, worldViewProjectionInverseTranspose), .flag = UsedFlag_WorldViewProjectionInverseTranspose},
    {.name = "modelviewprojection", .offset = offsetof(SemanticBlock, worldViewProjection), .flag = UsedFlag_WorldViewProjection},
    {.name = "modelviewprojectioni", .offset = offsetof(SemanticBlock, worldViewProjectionInverse), .flag = UsedFlag_WorldViewProjectionInverse},
    {.name = "modelviewprojectiont", .offset = offsetof(SemanticBlock, worldViewProjectionTranspose), .flag = UsedFlag_WorldViewProjectionTranspose},
    {.name = "modelviewprojectionit", .offset = offsetof(SemanticBlock, worldViewProjectionInverseTranspose), .flag = UsedFlag_WorldViewProjectionInverseTranspose},
    {.name = "modelviewprojectioninverse", .offset = offsetof(SemanticBlock, worldViewProjectionInverse), .flag = UsedFlag_WorldViewProjectionInverse},
    {.name = "modelviewprojectiontranspose", .offset = offsetof(SemanticBlock, worldViewProjectionTranspose), .flag = UsedFlag_WorldViewProjectionTranspose},
    {.name = "modelviewprojectioninversetranspose", .offset = offsetof(SemanticBlock, worldViewProjectionInverseTranspose), .flag = UsedFlag_WorldViewProjectionInverseTranspose},
    {.name = "komodelviewproj", .offset = offsetof(SemanticBlock, worldViewProjection), .flag = UsedFlag_WorldViewProjection},
    {.name = "komodelviewproji", .offset = offsetof(SemanticBlock, worldViewProjectionInverse), .flag = UsedFlag_WorldViewProjectionInverse},
    {.name = "komodelviewprojt", .offset = offsetof(SemanticBlock, worldViewProjectionTranspose), .flag = UsedFlag_WorldViewProjectionTranspose},
    {.name = "komodelviewprojit", .offset = offsetof(SemanticBlock, worldViewProjectionInverseTranspose), .flag = UsedFlag_WorldViewProjectionInverseTranspose},
};
// The table is 78 rows long. Adding or removing a row means changing this number too, and it
// shifts the flat indices that KnownSemantic gives to all the names after it.
static_assert(sizeof kMatrixNames / sizeof(SlotName) == 78);

// Searched only after the matrix names. Names are compared whole, so the short "sas.camera" does
// not capture "sas.camera.position", wherever the two stand in the table.
static const SlotName kCameraTimeCountNames[] = {
    {.name = "cameraposition", .offset = offsetof(SemanticBlock, eyePosition), .flag = UsedFlag_EyePosition},
    {.name = "koeyepos", .offset = offsetof(SemanticBlock, eyePosition), .flag = UsedFlag_EyePosition},
    {.name = "sas.camera.position", .offset = offsetof(SemanticBlock, eyePosition), .flag = UsedFlag_EyePosition},
    {.name = "sas.camera.nearfarclipping", .offset = offsetof(SemanticBlock, nearFar), .flag = UsedFlag_NearFar},
    {.name = "sas.time.now", .offset = offsetof(SemanticBlock, timeNow), .flag = UsedFlag_TimeNow},
    {.name = "sas.time.last", .offset = offsetof(SemanticBlock, timeLast), .flag = UsedFlag_TimeLast},
    {.name = "sas.time.framenumber", .offset = offsetof(SemanticBlock, frameNumber), .flag = UsedFlag_FrameNumber},
    {.name = "sas.numambientlights", .offset = offsetof(SemanticBlock, numAmbientLights), .flag = UsedFlag_NumAmbientLights},
    {.name = "sas.numdirectionallights", .offset = offsetof(SemanticBlock, numDirectionalLights), .flag = UsedFlag_NumDirectionalLights},
    {.name = "sas.numpointlights", .offset = offsetof(SemanticBlock, numPointLights), .flag = UsedFlag_NumPointLights},
    {.name = "sas.numspotlights", .offset = offsetof(SemanticBlock, numSpotLights), .flag = UsedFlag_NumSpotLights},
    {.name = "sas.camera", .offset = offsetof(SemanticBlock, camera), .flag = UsedFlag_Camera},
};
// KnownSemantic places these twelve names straight after the 78 matrix names, at indices 78 to 89.
static_assert(sizeof kCameraTimeCountNames / sizeof(SlotName) == 12);

// A member of a light record, as written after the dot of an indexed address.
struct MemberName {
    const char* name;
    // Counted from the start of one light record, not of the block; ResolveIndexedLight adds it to
    // the record's own offset.
    size_t offset;
};

// The member tables hold bare names without the dot, in an order that LightMemberName exposes as
// the member index. Their lengths are repeated by hand as memberCount in kLightArrays.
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

// Describes one light array well enough to compute any address in it: where it starts, how far
// apart its records lie, and which members a record has.
struct LightArrayName {
    const char* name;  // the bare name, also the prefix of the indexed form
    // Where record 0 starts in the block. The bare array name binds this address.
    size_t offset;
    // The distance in bytes from one record to the next, by which the index is multiplied.
    size_t recordSize;
    // One flag serves the whole array, whichever record or member is bound.
    UsedFlag flag;
    const MemberName* members;
    // Must equal the length of the table `members` points at, since the searches rely on it to
    // stop.
    int memberCount;
    bool indexedWithoutMember;  // false: a bare indexed name means record 0
};

// None of the four names is a prefix of another, so a text can match one row at most and the order
// does not affect resolving. The order does fix the array numbers used by LightArrayPrefix,
// LightMemberCount and LightMemberName.
static const LightArrayName kLightArrays[] = {
    {.name = "sas.ambientlight", .offset = offsetof(SemanticBlock, ambientLights), .recordSize = sizeof(SasAmbientLight), .flag = UsedFlag_AmbientLights, .members = kAmbientMembers, .memberCount = 1, .indexedWithoutMember = false},
    {.name = "sas.directionallight", .offset = offsetof(SemanticBlock, directionalLights), .recordSize = sizeof(SasDirectionalLight), .flag = UsedFlag_DirectionalLights, .members = kDirectionalMembers, .memberCount = 2, .indexedWithoutMember = true},
    {.name = "sas.pointlight", .offset = offsetof(SemanticBlock, pointLights), .recordSize = sizeof(SasPointLight), .flag = UsedFlag_PointLights, .members = kPointMembers, .memberCount = 3, .indexedWithoutMember = true},
    {.name = "sas.spotlight", .offset = offsetof(SemanticBlock, spotLights), .recordSize = sizeof(SasSpotLight), .flag = UsedFlag_SpotLights, .members = kSpotMembers, .memberCount = 6, .indexedWithoutMember = true},
};
// clang-format on
static_assert(sizeof kLightArrays / sizeof(LightArrayName) == 4);

// Tested as a prefix, so whatever follows it, such as an index, is accepted and ignored.
constexpr const char kSkeletonPrefix[] = "Sas.Skeleton.MeshToJointToWorld";
// Texts that start with this are recognised but bind nothing.
constexpr const char kSasGlobalPrefix[] = "sasglobal";
// A light index has at most 255 digits (leading zeros count).
constexpr int kMaxIndexDigits = 255;

// Written out instead of calling tolower, whose result depends on the process locale. Characters
// outside A to Z, including bytes of multi-byte text, come back unchanged.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Neither argument may be null. Both sides are folded, so the tables can hold mixed-case names
// such as "Sas.Camera.Projection".
bool EqualsIgnoringCase(const char* text, const char* name) {
    for (; *text && *name; ++text, ++name) {
        if (LowerAscii(*text) != LowerAscii(*name)) return false;
    }
    // The loop also ends when just one string runs out, so both must be at their terminator here.
    // "world" against "worldi" compares a terminator with "i" and fails.
    return *text == *name;
}

// True when the first strlen(prefix) characters of text equal prefix.
bool StartsWithIgnoringCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        // A text shorter than the prefix fails at its terminator, and nothing beyond that is read.
        if (*text == '\0' || LowerAscii(*text) != LowerAscii(*prefix)) return false;
    }
    return true;
}

// The offset is in bytes, so it is added to a char pointer; added to a float pointer it would go
// four times too far. Only the address is formed, and no value is read from the block.
const float* SlotAt(SemanticBlock* block, size_t offset) {
    return reinterpret_cast<const float*>(reinterpret_cast<const char*>(block) + offset);
}

// Returns the first row whose whole name equals the text, or null. The row belongs to a static
// table, so the pointer stays valid and is not to be freed.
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
    // Counts digits apart from the value, because a run of zeros keeps the value at 0 and would
    // never be stopped by the capacity test.
    int length = 0;
    int value = 0;
    const char* cursor = open + 1;
    // Stops at the first character that is not a digit. With no digit after the bracket the loop
    // does not run, so the index is 0 and the run ends where it began.
    for (; *cursor >= '0' && *cursor <= '9'; ++cursor) {
        if (++length > kMaxIndexDigits) return false;
        value = value * 10 + (*cursor - '0');
        // Checked after every digit. "255" passes through 2, 25 and 255, while "256" reaches 25 *
        // 10 + 6 = 256 and is refused. The next multiplication thus starts from 255 at most.
        if (value >= kSasLightCapacity) return false;
    }
    *index = value;
    *runEnd = cursor;
    // The two outputs are set only on this path; after a false return they keep the caller's
    // values.
    return true;
}

// The indexed form "<array>[<index>]<anything>.<member>" of a text that passed the
// array's prefix test. Recognised whatever it binds: always 1.
int32_t ResolveIndexedLight(SemanticBlock* block, SemanticBindings* bindings,
                            const LightArrayName& array, const char* text, CGparameter parameter) {
    // Finds the first bracket anywhere in the text. Characters between the array name and the
    // bracket are not examined.
    const char* open = std::strchr(text, '[');
    // "sas.pointlight.position" passed the prefix test but has no index, so it is recognised and
    // binds nothing.
    if (!open) return 1;
    int index = 0;
    const char* runEnd = nullptr;
    // An index that is too large or too long also binds nothing, yet counts as recognised. The
    // report tells this case from an unknown semantic by the empty binding list.
    if (!ReadIndex(open, &index, &runEnd)) return 1;
    // For "sas.pointlight[3].position" this is the start of pointLights plus three record sizes.
    // The index is below the capacity here, so the record lies within the array.
    size_t record = array.offset + array.recordSize * static_cast<size_t>(index);
    // The search starts after the digits, so the dot inside "sas.pointlight" is not mistaken for
    // the one before the member. What stands between the digits and the dot, the closing bracket
    // included, is skipped unchecked.
    const char* dot = std::strchr(runEnd, '.');
    if (!dot) {
        // Without a member the choice is made by the array: "sas.pointlight[2]" binds record 2,
        // while "sas.ambientlight[2]" binds record 0.
        size_t start = array.indexedWithoutMember ? record : array.offset;
        AddBinding(bindings, SlotAt(block, start), parameter, array.flag);
        return 1;
    }
    for (int m = 0; m < array.memberCount; ++m) {
        // All the text after the first dot must equal a member name, so "color" matches in any
        // case but "color.x" does not.
        if (EqualsIgnoringCase(dot + 1, array.members[m].name)) {
            // The slot is the record's offset plus the member's offset within it. The flag is
            // still that of the whole array.
            AddBinding(bindings, SlotAt(block, record + array.members[m].offset), parameter,
                       array.flag);
            return 1;
        }
    }
    // No member had that name. The address keeps its recognised status without a binding.
    return 1;
}

}  // namespace

// Returns 1 for a recognised text and 0 otherwise. A 1 does not promise a binding: some light
// addresses and the "sasglobal" texts add none, and a failed append is not reported. A caller that
// needs to know must compare the list's count, as the binding report does with a scratch list. The
// block serves only to form addresses, so its values need not be computed yet.
int32_t ResolveSemantic(SemanticBlock* block, SemanticBindings* bindings, const char* semantic,
                        CGparameter parameter) {
    // Null counts as an unknown semantic. An empty text is not caught here but matches no name or
    // prefix below, so it gives 0 as well.
    if (!semantic) return 0;
    // Every skeleton address binds the plain world matrix, so it sets the same flag as "world" and
    // the update computes that matrix for it.
    if (StartsWithIgnoringCase(semantic, kSkeletonPrefix)) {
        AddBinding(bindings, SlotAt(block, offsetof(SemanticBlock, world)), parameter,
                   UsedFlag_World);
        return 1;
    }
    const SlotName* slot = FindSlotName(kMatrixNames, std::size(kMatrixNames), semantic);
    // The second table is consulted only when the first has no match.
    if (!slot)
        slot = FindSlotName(kCameraTimeCountNames, std::size(kCameraTimeCountNames), semantic);
    if (slot) {
        AddBinding(bindings, SlotAt(block, slot->offset), parameter, slot->flag);
        return 1;
    }
    for (const LightArrayName& array : kLightArrays) {
        // The bare name has to be tested before the prefix, which it would also pass.
        // ResolveIndexedLight would find no bracket in it and bind nothing, whereas here it binds
        // the start of the array.
        if (EqualsIgnoringCase(semantic, array.name)) {
            AddBinding(bindings, SlotAt(block, array.offset), parameter, array.flag);
            return 1;
        }
        if (StartsWithIgnoringCase(semantic, array.name)) {
            // The prefix settles the matter: the result is returned whether or not a slot was
            // bound, and the remaining arrays are not tried.
            return ResolveIndexedLight(block, bindings, array, semantic, parameter);
        }
    }
    // Reached by texts that matched no table. The "sasglobal" ones give 1 without touching the
    // bindings, so the caller does not treat them as unknown.
    return StartsWithIgnoringCase(semantic, kSasGlobalPrefix) ? 1 : 0;
}

// 78 + 12 + 4 = 94 names. Indexed light addresses, the skeleton prefix and "sasglobal" are not
// among them; the light members are listed by LightMemberName.
int KnownSemanticCount() {
    return static_cast<int>(std::size(kMatrixNames) + std::size(kCameraTimeCountNames) +
                            std::size(kLightArrays));
}

// Numbers the three tables as one list: 0 to 77 are matrix names, 78 to 89 camera, time and count
// names, and 90 to 93 light arrays. Anything outside gives null. The strings are static and keep
// the spelling of the tables, which mixes cases.
const char* KnownSemantic(int index) {
    if (index < 0) return nullptr;
    size_t i = static_cast<size_t>(index);
    if (i < std::size(kMatrixNames)) return kMatrixNames[i].name;
    // Each subtraction makes the index relative to the next table. Index 80 becomes 2, which is
    // "sas.camera.position".
    i -= std::size(kMatrixNames);
    if (i < std::size(kCameraTimeCountNames)) return kCameraTimeCountNames[i].name;
    i -= std::size(kCameraTimeCountNames);
    // Index 91 has become 91 - 78 - 12 = 1 by now, which is "sas.directionallight"; 94 would be 4,
    // past the last row, and gives null.
    return i < std::size(kLightArrays) ? kLightArrays[i].name : nullptr;
}

// The valid array numbers for the three functions below run from 0 to this count minus one.
int LightArrayCount() {
    return static_cast<int>(std::size(kLightArrays));
}

// The name is both the bare semantic and the part before the index, so a caller can build an
// indexed address by appending the bracketed index and a member. Null for a number outside the
// table.
const char* LightArrayPrefix(int array) {
    return array >= 0 && array < LightArrayCount() ? kLightArrays[array].name : nullptr;
}

// An array number outside the table gives 0, so a loop over its members simply does not run.
int LightMemberCount(int array) {
    return array >= 0 && array < LightArrayCount() ? kLightArrays[array].memberCount : 0;
}

const char* LightMemberName(int array, int member) {
    // This one test covers both arguments, because a bad array number has a member count of 0 and
    // so rejects every member. For spot lights, array 3, member 4 is "theta" and member 6 gives
    // null.
    if (member < 0 || member >= LightMemberCount(array)) return nullptr;
    return kLightArrays[array].members[member].name;
}

}  // namespace cgnodes
