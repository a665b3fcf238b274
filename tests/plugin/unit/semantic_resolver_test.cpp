// The resolver as a table: every matrix name (as written, upper case and capitalised),
// the camera, time and count names, each light kind's bare, indexed and member forms,
// the edge cases of the indexed form and the refusals. Each row gives the result, the
// byte offset bound (or none) and the flag.
#include "semantics/semantic_resolver.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace cgnodes {
namespace {

// Cannot be mistaken for a real slot, since offsets start at 0, where "world" binds.
constexpr int kNone = -1;

// One row of a table. When offset is kNone, Check expects no flag at all and does not look at the
// flag column, so the 0 there is only filler.
struct ResolveCase {
    std::string text;
    int32_t result;
    int offset;  // byte offset of the bound slot, kNone when nothing is bound
    int flag;
};

// clang-format off
const ResolveCase kMatrixNames[] = {
    {"world", 1, 0, 0},
    {"worldi", 1, 64, 1},
    {"worldt", 1, 128, 2},
    {"worldit", 1, 192, 3},
    {"worldinverse", 1, 64, 1},
    {"worldtranspose", 1, 128, 2},
    {"worldinversetranspose", 1, 192, 3},
    {"model", 1, 0, 0},
    {"modeli", 1, 64, 1},
    {"modelt", 1, 128, 2},
    {"modelit", 1, 192, 3},
    {"modelinverse", 1, 64, 1},
    {"modeltranspose", 1, 128, 2},
    {"modelinversetranspose", 1, 192, 3},
    {"komodel", 1, 0, 0},
    {"komodeli", 1, 64, 1},
    {"komodelt", 1, 128, 2},
    {"komodelit", 1, 192, 3},
    {"view", 1, 768, 12},
    {"viewi", 1, 832, 13},
    {"viewt", 1, 896, 14},
    {"viewit", 1, 960, 15},
    {"viewinverse", 1, 832, 13},
    {"viewtranspose", 1, 896, 14},
    {"viewinversetranspose", 1, 960, 15},
    {"koview", 1, 768, 12},
    {"koviewi", 1, 832, 13},
    {"koviewt", 1, 896, 14},
    {"koviewit", 1, 960, 15},
    {"Sas.Camera.Projection", 1, 1024, 16},
    {"projection", 1, 1024, 16},
    {"projectioni", 1, 1088, 17},
    {"projectiont", 1, 1152, 18},
    {"projectionit", 1, 1216, 19},
    {"projectioninverse", 1, 1088, 17},
    {"projectiontranspose", 1, 1152, 18},
    {"projectioninversetranspose", 1, 1216, 19},
    {"koproj", 1, 1024, 16},
    {"koproji", 1, 1088, 17},
    {"koprojt", 1, 1152, 18},
    {"koprojit", 1, 1216, 19},
    {"Sas.Camera.WorldToView", 1, 256, 4},
    {"worldview", 1, 256, 4},
    {"worldviewi", 1, 320, 5},
    {"worldviewt", 1, 384, 6},
    {"worldviewit", 1, 448, 7},
    {"worldviewinverse", 1, 320, 5},
    {"worldviewtranspose", 1, 384, 6},
    {"worldviewinversetranspose", 1, 448, 7},
    {"modelview", 1, 256, 4},
    {"modelviewi", 1, 320, 5},
    {"modelviewt", 1, 384, 6},
    {"modelviewit", 1, 448, 7},
    {"modelviewinverse", 1, 320, 5},
    {"modelviewtranspose", 1, 384, 6},
    {"modelviewinversetranspose", 1, 448, 7},
    {"komodelview", 1, 256, 4},
    {"komodelviewi", 1, 320, 5},
    {"komodelviewt", 1, 384, 6},
    {"komodelviewit", 1, 448, 7},
    {"worldviewprojection", 1, 512, 8},
    {"worldviewprojectioni", 1, 576, 9},
    {"worldviewprojectiont", 1, 640, 10},
    {"worldviewprojectionit", 1, 704, 11},
    {"worldviewprojectioninverse", 1, 576, 9},
    {"worldviewprojectiontranspose", 1, 640, 10},
    {"worldviewprojectioninversetranspose", 1, 704, 11},
    {"modelviewprojection", 1, 512, 8},
    {"modelviewprojectioni", 1, 576, 9},
    {"modelviewprojectiont", 1, 640, 10},
    {"modelviewprojectionit", 1, 704, 11},
    {"modelviewprojectioninverse", 1, 576, 9},
    {"modelviewprojectiontranspose", 1, 640, 10},
    {"modelviewprojectioninversetranspose", 1, 704, 11},
    {"komodelviewproj", 1, 512, 8},
    {"komodelviewproji", 1, 576, 9},
    {"komodelviewprojt", 1, 640, 10},
    {"komodelviewprojit", 1, 704, 11},
};
// Stops the build when a row is lost or added by accident. The count has to be changed together
// with the table.
static_assert(sizeof kMatrixNames / sizeof(ResolveCase) == 78);

// Flags 20 to 29 follow the order of the slots. From sas.time.now on, each scalar takes 4 bytes:
// flag 28 is at 1312 + 4 * 6 = 1336.
const ResolveCase kCameraTimeCountNames[] = {
    {"cameraposition", 1, 1280, 20},
    {"koeyepos", 1, 1280, 20},
    {"sas.camera.position", 1, 1280, 20},
    {"Sas.Camera.NearFarClipping", 1, 1296, 21},
    {"sas.time.now", 1, 1312, 22},
    {"sas.time.last", 1, 1316, 23},
    {"Sas.Time.FrameNumber", 1, 1320, 24},
    {"sas.numambientlights", 1, 1324, 25},
    {"sas.numdirectionallights", 1, 1328, 26},
    {"sas.numpointlights", 1, 1332, 27},
    {"sas.numspotlights", 1, 1336, 28},
    {"Sas.Camera", 1, 1340, 29},
};

// Matched as a prefix: an index or other trailing text still binds the world matrix at offset 0,
// while a name one letter short is not recognised.
const ResolveCase kSkeletonNames[] = {
    {"Sas.Skeleton.MeshToJointToWorld", 1, 0, 0},
    {"Sas.Skeleton.MeshToJointToWorld[0]", 1, 0, 0},
    {"sas.skeleton.meshtojointtoworldAnything", 1, 0, 0},
    {"Sas.Skeleton.MeshToJointToWorl", 0, kNone, 0},
};

// An offset is array start + index * record size + member offset. Spot records take 48 bytes from
// 17872, so [2].theta is 17872 + 96 + 40 = 18008. Point records take 28 bytes from 10704, so
// [3].range is 10704 + 84 + 24 = 10812. An index without a member selects that record, except for
// ambient lights, where [3] still gives 1488.
const ResolveCase kLightNames[] = {
    // ambient: the bare and the indexed name without member mean ambient light 0.
    {"sas.ambientlight", 1, 1488, 30},
    {"sas.ambientlight[3]", 1, 1488, 30},
    {"sas.ambientlight[2].color", 1, 1512, 30},
    {"Sas.AmbientLight[0].Color", 1, 1488, 30},
    {"sas.ambientlight[2].direction", 1, kNone, 0},
    // directional
    {"sas.directionallight", 1, 4560, 31},
    {"sas.directionallight[2]", 1, 4608, 31},
    {"sas.directionallight[1].color", 1, 4584, 31},
    {"Sas.DirectionalLight[1].Direction", 1, 4596, 31},
    {"sas.directionallight[1].position", 1, kNone, 0},
    // point
    {"sas.pointlight", 1, 10704, 32},
    {"sas.pointlight[3]", 1, 10788, 32},
    {"Sas.PointLight[1].Position", 1, 10744, 32},
    {"sas.pointlight[3].range", 1, 10812, 32},
    {"sas.pointlight[3].theta", 1, kNone, 0},
    // spot
    {"sas.spotlight", 1, 17872, 33},
    {"sas.spotlight[2]", 1, 17968, 33},
    {"sas.spotlight[1].position", 1, 17932, 33},
    {"sas.spotlight[1].direction", 1, 17944, 33},
    {"sas.spotlight[1].range", 1, 17956, 33},
    {"sas.spotlight[2].theta", 1, 18008, 33},
    {"sas.spotlight[2].phi", 1, 18012, 33},
    {"SAS.SPOTLIGHT[255].PHI", 1, 30156, 33},
    {"sas.spotlight[0255].phi", 1, 30156, 33},
    // The digit run ends at the first other character; the member is whatever follows
    // the first "." after it.
    {"sas.spotlight[].color", 1, 17872, 33},
    {"sas.spotlight[1x2].color", 1, 17920, 33},
    {"sas.spotlight[12].x.color", 1, kNone, 0},
    {"sas.spotlight[2].phi ", 1, kNone, 0},
    // A light prefix without "[" is recognised and binds nothing.
    {"sas.pointlights", 1, kNone, 0},
    {"sas.spotlightX", 1, kNone, 0},
};

// Indices past the arrays' 256 records, and digit runs that do not fit the 255-digit
// index buffer, are recognised and bind nothing, for every kind.
const ResolveCase kIndexLimits[] = {
    {"sas.spotlight[256].phi", 1, kNone, 0},
    {"sas.pointlight[256]", 1, kNone, 0},
    {"sas.ambientlight[300]", 1, kNone, 0},
    {"sas.directionallight[99999999999999999999999].color", 1, kNone, 0},
    {"sas.pointlight[" + std::string(254, '0') + "7].color", 1, 10900, 32},
    {"sas.pointlight[" + std::string(255, '0') + "7].color", 1, kNone, 0},
    {"sas.pointlight[" + std::string(4000, '9') + "]", 1, kNone, 0},
};

// Result 1 without a binding means the name was recognised but has no slot, as for the sasglobal
// prefix. Result 0 means unknown. Matrix names must match as a whole: a trailing space or an extra
// letter makes them unknown.
const ResolveCase kOtherNames[] = {
    {"sas.time", 0, kNone, 0},
    {"sas.camera[0]", 0, kNone, 0},
    {"sasGlobal.x", 1, kNone, 0},
    {"SASGLOBAL", 1, kNone, 0},
    {"sasglobe", 0, kNone, 0},
    {"", 0, kNone, 0},
    {"komodelviewprojection", 0, kNone, 0},
    {"komodelinverse", 0, kNone, 0},
    {"worldviewprojectionx", 0, kNone, 0},
    {"world ", 0, kNone, 0},
    {"POSITION", 0, kNone, 0},
    {"diffuseColor", 0, kNone, 0},
};
// clang-format on

class ResolveSemanticTest : public ::testing::Test {
protected:
    // The last row checked may leave a binding behind, and its array is released here.
    void TearDown() override { ResetBindings(&bindings_); }

    // Resolves one row from an empty list with clear flags, so a count of 1 and a single set flag
    // can be attributed to this row alone.
    void Check(const ResolveCase& c) {
        SCOPED_TRACE(c.text);
        ResetBindings(&bindings_);
        // An invented handle that is only compared, never followed. Being non-null, it shows that
        // the caller's parameter reached the binding.
        auto parameter = reinterpret_cast<CGparameter>(uintptr_t{0x5150});
        EXPECT_EQ(ResolveSemantic(&block_, &bindings_, c.text.c_str(), parameter), c.result);
        // A row that binds nothing must leave the flags clear as well, otherwise the update would
        // compute a slot that no parameter reads.
        if (c.offset == kNone) {
            EXPECT_EQ(bindings_.list.count, 0);
            EXPECT_EQ(SetFlags(), std::vector<int>{});
            return;
        }
        // Needed before items[0] is read, because the array is null while the list is empty. A
        // failure leaves only this call of Check, and the remaining rows still run.
        ASSERT_EQ(bindings_.list.count, 1);
        const SemanticBinding& binding = bindings_.list.items[0];
        // The distance from the start of the block, which makes the table independent of where the
        // fixture lies in memory.
        EXPECT_EQ(
            reinterpret_cast<const char*>(binding.value) - reinterpret_cast<const char*>(&block_),
            c.offset);
        EXPECT_EQ(binding.parameter, parameter);
        EXPECT_EQ(SetFlags(), std::vector<int>{c.flag});
    }

    // Lists the set flags in ascending order. Comparing the whole list with {c.flag} proves both
    // that the flag is set and that no other one is.
    std::vector<int> SetFlags() const {
        std::vector<int> flags;
        for (int i = 0; i < kSemanticFlagCount; ++i) {
            if (bindings_.used[i]) flags.push_back(i);
        }
        return flags;
    }

    SemanticBlock block_{};
    SemanticBindings bindings_{};
};

std::string Upper(std::string text) {
    // The cast to unsigned char matters: toupper is undefined for negative values other than EOF,
    // which a plain char may hold.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Changes the first letter only, so "worldview" becomes "Worldview". The guard keeps empty text
// from being indexed.
std::string Capitalised(std::string text) {
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

TEST_F(ResolveSemanticTest, MatrixNamesInAnyCase) {
    // Each name is tried in three spellings that share one expected row, so case may change
    // neither the slot nor the flag.
    for (const ResolveCase& c : kMatrixNames) {
        Check(c);
        Check({Upper(c.text), c.result, c.offset, c.flag});
        Check({Capitalised(c.text), c.result, c.offset, c.flag});
    }
}

TEST_F(ResolveSemanticTest, CameraTimeAndCountNames) {
    for (const ResolveCase& c : kCameraTimeCountNames) Check(c);
}

TEST_F(ResolveSemanticTest, SkeletonPrefix) {
    for (const ResolveCase& c : kSkeletonNames) Check(c);
}

TEST_F(ResolveSemanticTest, LightArraysBareIndexedAndMembers) {
    for (const ResolveCase& c : kLightNames) Check(c);
}

TEST_F(ResolveSemanticTest, IndicesOutsideTheArraysBindNothing) {
    // Without the limit, index 256 would reach the next array: sas.pointlight[256] would be 10704
    // + 256 * 28 = 17872, which is spot light 0.
    for (const ResolveCase& c : kIndexLimits) Check(c);
}

TEST_F(ResolveSemanticTest, UnrecognisedAndGlobalNames) {
    for (const ResolveCase& c : kOtherNames) Check(c);
}

TEST_F(ResolveSemanticTest, NullTextIsNotRecognised) {
    // Null gives the same result as unknown text, so a parameter without a semantic needs no check
    // of its own before the call.
    EXPECT_EQ(ResolveSemantic(&block_, &bindings_, nullptr, nullptr), 0);
    EXPECT_EQ(bindings_.list.count, 0);
}

// The two names are different spellings of one slot. Neither replaces the other: both parameters
// have to receive the matrix at upload.
TEST_F(ResolveSemanticTest, SameSemanticTwiceGivesTwoBindingsToOneSlot) {
    auto first = reinterpret_cast<CGparameter>(uintptr_t{1});
    auto second = reinterpret_cast<CGparameter>(uintptr_t{2});
    ResolveSemantic(&block_, &bindings_, "WORLDVIEW", first);
    ResolveSemantic(&block_, &bindings_, "Sas.Camera.WorldToView", second);
    ASSERT_EQ(bindings_.list.count, 2);
    EXPECT_EQ(bindings_.list.items[0].value, block_.worldView);
    EXPECT_EQ(bindings_.list.items[1].value, block_.worldView);
    EXPECT_EQ(bindings_.list.items[0].parameter, first);
    EXPECT_EQ(bindings_.list.items[1].parameter, second);
    // Two bindings still give one flag entry. A flag says that a slot is needed, not how many
    // parameters use it.
    EXPECT_EQ(SetFlags(), std::vector<int>{4});
}

}  // namespace
}  // namespace cgnodes
