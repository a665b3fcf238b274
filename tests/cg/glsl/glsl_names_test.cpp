// Renaming the author's identifiers: reserved words and the generator's own prefix are
// moved aside one-to-one, so two different Cg names never meet in GLSL.
#include "compiler/glsl_names.h"

#include <gtest/gtest.h>

#include <set>

namespace cgc {
namespace {

// Checks how identifiers are renamed for GLSL and how reserved words are looked up, using plain
// string comparisons. One test pins the exact spelling of chosen names, the next checks properties
// across names picked to collide, and the last probes the word list with near misses.
struct NameCase {
    const char* cg;
    const char* glsl;
};

// clang-format off
static const NameCase kNames[] = {
    {"color", "color"},         {"IN", "IN"},               {"video_size", "video_size"},
    {"texture", "_utexture"},   {"input", "_uinput"},       {"main", "_umain"},
    {"sample", "_usample"},     {"mix", "_umix"},           {"gl_Thing", "_ugl_0Thing"},
    {"a__b", "_ua_0_0b"},       {"_private", "_u_0private"}, {"cg_tmp", "_ucg_0tmp"},
    {"_ucolor", "_u_0ucolor"},  {"texture2D", "_utexture2D"}, {"cgx", "cgx"},
    // Built-ins of ARB_gpu_shader5, which a program that indexes samplers at run time enables.
    {"fma", "_ufma"},           {"textureGather", "_utextureGather"},
};
// clang-format on

TEST(GlslNames, AuthorNamesAreRenamedOnlyWhenGlslCannotTakeThem) {
    for (const NameCase& c : kNames) {
        EXPECT_EQ(GlslIdentifier(c.cg), c.glsl) << c.cg;
    }
}

TEST(GlslNames, RenamingIsOneToOneAndNeverReservedOrDoubleUnderscored) {
    std::set<std::string> seen;
    // A bare prefix would make "texture" and an author's own "_utexture" meet. The table above
    // shows the way out: "_ucolor" becomes "_u_0ucolor", so a name that already looks renamed is
    // escaped again.
    const char* names[] = {"x",         "_x",  "_ux",  "u_x",   "__x",  "x__",    "gl_x", "texture",
                           "_utexture", "cg_", "cg__", "_u_0x", "main", "_umain", "a_0b", "a__b"};
    for (const char* name : names) {
        std::string glsl = GlslIdentifier(name);
        // insert reports false in second when the result is already in the set, which means two
        // inputs were given one name.
        EXPECT_TRUE(seen.insert(glsl).second) << name << " meets another name as " << glsl;
        EXPECT_EQ(glsl.find("__"), std::string::npos) << glsl;
        EXPECT_FALSE(glsl.starts_with("gl_")) << glsl;
        EXPECT_FALSE(glsl.starts_with(kGeneratedPrefix)) << glsl;
        EXPECT_FALSE(IsGlslReservedWord(glsl)) << glsl;
    }
}

TEST(GlslNames, ReservedListIsSortedAndEveryWordIsFound) {
    EXPECT_TRUE(IsGlslReservedListConsistent());
    // Near misses for a search that might match loosely: the empty string, "mai" and "mainx"
    // around "main", and "Texture" in the wrong case.
    for (const char* name : {"", "a", "vec5", "texture2", "Texture", "mai", "mainx"}) {
        EXPECT_FALSE(IsGlslReservedWord(name)) << name;
    }
}

}  // namespace
}  // namespace cgc
