// The definitions table as the host reads it: raw bytes at the record offsets, 36 bytes
// apart, every text and code of the nine attribute lists; the registration exports and
// the CgFX entry points.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "registry/cgfx_entry.h"
#include "registry/shader_registry.h"

namespace cgnodes {
namespace {

using Attributes = std::vector<std::pair<std::string, int32_t>>;

// One row of the expected table. A row's position is the shader index it is compared with, and its
// pairs stand in the order the record must list them, so moving a row or a pair changes what is
// tested.
struct Expected {
    const char* node;
    Attributes attributes;
};

// Both ends of the suffix range count: Numbered("Texture_", 2) runs from "Texture_0" to
// "Texture_15", all with code 2.
Attributes Numbered(const char* prefix, int32_t kind) {
    Attributes out;
    for (int i = 0; i < 16; ++i) out.emplace_back(prefix + std::to_string(i), kind);
    return out;
}

Attributes CgFXAttributes() {
    Attributes out = {{"filename", 1},
                      {"code2", 1},
                      {"external_ref", 0},
                      {"nb_textures", 0},
                      {"refresh_flag", 0}};
    // The two numbered groups follow the five plain attributes, giving 5 + 16 + 16 = 37 entries.
    // Texture_15 is therefore at index 36.
    for (auto& a : Numbered("tspace_id_", 3)) out.push_back(a);
    for (auto& a : Numbered("Texture_", 2)) out.push_back(a);
    return out;
}

Attributes CgMatrixAttributes() {
    Attributes out = {
        {"Variable", 1}, {"Matrix", 0}, {"CGType", 0}, {"Transpose", 0}, {"Inverse", 0}};
    // Row digit first, then column: mat12 is entry 5 + 4 * 1 + 2 = 11 of 21.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out.emplace_back("mat" + std::to_string(r) + std::to_string(c), 0);
    }
    return out;
}

const std::vector<Expected>& ExpectedTable() {
    // Built on the first call and kept until the program ends, so the references the tests hold
    // into it stay valid.
    static const std::vector<Expected> table = {
        {"CgBoolean", {{"Variable", 1}, {"Boolean", 0}}},
        {"CgInteger", {{"Variable", 1}, {"Integer", 0}}},
        {"CgScalar", {{"Variable", 1}, {"Scalar", 0}}},
        {"CgVector",
         {{"Variable", 1}, {"Vector_X", 0}, {"Vector_Y", 0}, {"Vector_Z", 0}, {"Vector_W", 0}}},
        {"CgColor",
         {{"Variable", 1},
          {"Color.red", 0},
          {"Color.green", 0},
          {"Color.blue", 0},
          {"Color.alpha", 0}}},
        {"CgLightTracker",
         {{"LightID", 0},
          {"LightType", 0},
          {"Variable_Type", 0},
          {"Diffuse", 0},
          {"Variable_Diffuse", 1},
          {"Specular", 0},
          {"Variable_Specular", 1},
          {"Ambient", 0},
          {"Variable_Ambient", 1},
          {"Position", 0},
          {"Variable_Position", 1},
          {"Direction", 0},
          {"Variable_Direction", 1},
          {"Falloff", 0},
          {"Variable_Falloff", 1},
          {"Attenuation", 0},
          {"Variable_Attenuation", 1},
          {"Cone", 0},
          {"Variable_Cone", 1}}},
        {"CgMatrix", CgMatrixAttributes()},
        {"CgProgram", {{"Enable_Cg_Program", 0}, {"Debug", 0}, {"Profile", 0}, {"Cg_Program", 1}}},
        {"CgFX", CgFXAttributes()},
    };
    return table;
}

// Copies the bytes instead of dereferencing a T pointer, because the fields read here need not be
// aligned for T. T has to be trivially copyable.
template <class T>
T ReadAt(const void* record, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

TEST(Registry, VersionAndCount) {
    EXPECT_EQ(RTS_GetVersion(), 300);
    EXPECT_EQ(RTS2_GetNumberOfShaders(), 9);
}

TEST(Registry, DefinitionsByteForByte) {
    const auto* first = reinterpret_cast<const unsigned char*>(RTS2_GetShaderDefinition(0));
    ASSERT_NE(first, nullptr);
    for (int index = 0; index < 9; ++index) {
        const Expected& expected = ExpectedTable()[index];
        SCOPED_TRACE(expected.node);
        const void* record = RTS2_GetShaderDefinition(index);
        // Fixes the stride: record 2 must lie 72 bytes after record 0. The assertion ends the test
        // before anything is read through a wrong address.
        ASSERT_EQ(record, first + 36 * index);
        // A repeated request gives the same address, so a caller may compare or keep the pointer.
        EXPECT_EQ(record, RTS2_GetShaderDefinition(index));
        EXPECT_STREQ(ReadAt<const char*>(record, 0),
                     (std::string("Kestrelon.") + expected.node + ".1").c_str());
        EXPECT_STREQ(ReadAt<const char*>(record, 8), "Cg_Nodes.dll");
        EXPECT_STREQ(ReadAt<const char*>(record, 16), expected.node);
        // Must stop the test on a mismatch: the loop below runs to the expected size and would
        // read past a shorter list.
        ASSERT_EQ(ReadAt<int32_t>(record, 24), static_cast<int32_t>(expected.attributes.size()));
        // The list pointer follows the 4-byte count directly, at an offset that is not a multiple
        // of 8. With 8-byte pointers it ends at 36, exactly the record stride.
        const auto* list = ReadAt<const unsigned char*>(record, 28);
        for (size_t a = 0; a < expected.attributes.size(); ++a) {
            SCOPED_TRACE(expected.attributes[a].first);
            // An entry is an 8-byte text pointer and a 4-byte code without padding, so entry 3
            // starts at byte 36 of the list.
            EXPECT_STREQ(ReadAt<const char*>(list + 12 * a, 0),
                         expected.attributes[a].first.c_str());
            EXPECT_EQ(ReadAt<int32_t>(list + 12 * a, 8), expected.attributes[a].second);
        }
    }
}

TEST(Registry, CgFXRecordEndsWithTexture15) {
    const void* record = RTS2_GetShaderDefinition(8);
    EXPECT_EQ(ReadAt<int32_t>(record, 24), 37);
    const auto* list = ReadAt<const unsigned char*>(record, 28);
    EXPECT_STREQ(ReadAt<const char*>(list + 12 * 36, 0), "Texture_15");
    EXPECT_EQ(ReadAt<int32_t>(list + 12 * 36, 8), 2);
}

TEST(Registry, IndicesOutsideTheTableGiveNull) {
    // 9 is the first index past the table. The two extremes would overflow if an index were
    // multiplied by the record size before being checked.
    for (int index : {-1, 9, 10, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(RTS2_GetShaderDefinition(index), nullptr) << index;
    }
}

TEST(CgFX, EveryEntryPointIsOneFunctionThatReturnsTrue) {
    // The entry points have different signatures, so their addresses can be compared only after a
    // cast to one common pointer type.
    const void* init = reinterpret_cast<const void*>(&CgFX_Init);
    EXPECT_EQ(reinterpret_cast<const void*>(&CgFX_InitUI), init);
    EXPECT_EQ(reinterpret_cast<const void*>(&CgFX_InitUI2), init);
    EXPECT_EQ(reinterpret_cast<const void*>(&CgFX_Execute), init);
    EXPECT_EQ(reinterpret_cast<const void*>(&CgFX_Term), init);
    EXPECT_EQ(reinterpret_cast<const void*>(&CgFX_GetRequirements), init);
    // A recognisable value that is only compared, never followed. The calls below receive the
    // slot's address, and the last check on it shows that none of them wrote there.
    void* slot = reinterpret_cast<void*>(uintptr_t{0x1234});
    EXPECT_TRUE(CgFX_Init(nullptr, nullptr, nullptr));
    EXPECT_TRUE(CgFX_InitUI2(nullptr, nullptr, &slot, true));
    EXPECT_TRUE(CgFX_Execute(nullptr, nullptr, nullptr, nullptr, nullptr, &slot));
    EXPECT_TRUE(CgFX_Term(nullptr, nullptr, &slot));
    EXPECT_EQ(slot, reinterpret_cast<void*>(uintptr_t{0x1234}));
    EXPECT_EQ(CgFX_GetAttributeList(), nullptr);
}

}  // namespace
}  // namespace cgnodes
