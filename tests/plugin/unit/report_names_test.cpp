// The binding report's names: the field a binding's offset names (checked against the
// byte offsets the resolver's own table binds), the edit distance, and the suggestions
// for misspelt semantics and names, each a table of cases.
#include "report/report_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cgnodes::report {
namespace {

TEST(ReportNames, SlotsByOffset) {
    static const struct {
        size_t offset;
        const char* slot;
        const char* light;
        int index;
    } kCases[] = {
        {0, "world", nullptr, -1},
        {256, "worldView", nullptr, -1},
        {704, "worldViewProjectionInverseTranspose", nullptr, -1},
        {1488, "ambientLights[0].Color", "ambient", 0},
        {10788, "pointLights[3].Color", "point", 3},
        {18008, "spotLights[2].Theta", "spot", 2},
        {18012, "spotLights[2].Phi", "spot", 2},
        {17920, "spotLights[1].Color", "spot", 1},
        {1, "", nullptr, -1},  // inside a field, which no binding points at
    };
    for (const auto& c : kCases) {
        SlotPlace place = DescribeSlot(c.offset);
        EXPECT_EQ(place.slot, c.slot) << c.offset;
        EXPECT_EQ(place.index, c.index) << c.offset;
        EXPECT_STREQ(place.light ? place.light : "", c.light ? c.light : "") << c.offset;
    }
}

TEST(ReportNames, EditDistance) {
    static const struct {
        const char* a;
        const char* b;
        bool ignoreCase;
        int distance;
    } kCases[] = {
        {"world", "world", false, 0},
        {"World", "world", true, 0},
        {"World", "world", false, 1},
        {"worldviewprojetion", "worldviewprojection", false, 1},  // a letter left out
        {"kolightdifuse_0", "kolightdiffuse_0", false, 1},
        {"wrold", "world", false, 1},  // two neighbours swapped
        {"", "abc", false, 3},
        {"abcdefgh", "a", false, 4},  // over the limit of 3: limit + 1
    };
    for (const auto& c : kCases)
        EXPECT_EQ(EditDistance(c.a, c.b, 3, c.ignoreCase), c.distance) << c.a << " / " << c.b;
}

TEST(ReportNames, SuggestionsForSemantics) {
    static const struct {
        const char* text;
        const char* suggestion;
    } kCases[] = {
        {"WORLDVIEWPROJETION", "WORLDVIEWPROJECTION"},  // upper case stays upper case
        {"worldViewProjetion", "worldviewprojection"},
        {"WORLDINVERSETRANSPOSED", "WORLDINVERSETRANSPOSE"},
        {"Sas.PointLight[2].Positon", "Sas.PointLight[2].Position"},  // the index as written
        {"Sas.SpotLite[0].Theta", "Sas.SpotLight[0].Theta"},
        {"Sas.Time.Nwo", "Sas.Time.Now"},
        {"sas.camera.postion", "Sas.Camera.Position"},
        {"xyzzy", ""},                 // nothing is close
        {"TEXCOORD0", ""},
        {"WORLDVIEWPROJECTION", ""},   // a known one needs no suggestion
    };
    for (const auto& c : kCases) EXPECT_EQ(SuggestSemantic(c.text), c.suggestion) << c.text;
}

TEST(ReportNames, SuggestionsForNames) {
    const std::vector<std::string> host = {"Surface_gloss", "Surface_red"};
    static const struct {
        const char* name;
        const char* suggestion;
        const char* kind;
    } kCases[] = {
        {"kolightdifuse_0", "kolightdiffuse_0", "legacy light name"},
        {"KoLightDiffuse_0", "kolightdiffuse_0", "legacy light name"},  // letter for letter
        {"koviewportsise", "koviewportsize", "viewport name"},
        {"Surface_glos", "Surface_gloss", "host parameter"},
        {"surface_gloss", "Surface_gloss", "host parameter"},
        {"worldviewprojetion", "worldviewprojection", "semantic"},
        {"lampColour", "", ""},
        {"tint", "", ""},
    };
    for (const auto& c : kCases) {
        std::string kind;
        EXPECT_EQ(SuggestFeedName(c.name, host, &kind), c.suggestion) << c.name;
        if (*c.suggestion) {
            EXPECT_EQ(kind, c.kind) << c.name;
        }
    }
    EXPECT_EQ(SuggestAmong("scael", {"scale", "tint"}), "scale");
    EXPECT_EQ(SuggestAmong("Tint", {"scale", "tint"}), "tint");
    EXPECT_EQ(SuggestAmong("unrelated", {"scale", "tint"}), "");
}

TEST(ReportNames, SourceHashTellsTextsApart) {
    EXPECT_EQ(SourceHash(nullptr), SourceHash(""));
    EXPECT_EQ(SourceHash("a").size(), 16u);
    EXPECT_NE(SourceHash("float4 main() : COLOR { return 0; }"),
              SourceHash("float4 main() : COLOR { return 1; }"));
}

}  // namespace
}  // namespace cgnodes::report
