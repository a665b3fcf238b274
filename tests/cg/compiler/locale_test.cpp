// The compiler runs inside a host process whose locale may use a decimal comma (a host
// that calls setlocale(LC_ALL, "") in Germany): literals must read the same there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "compile_support.h"
#include "compiler/compiler.h"

namespace {

// Builds the de_DE locale into a scratch folder (the machine may have none installed)
// and switches LC_NUMERIC to it; false when the C library cannot provide it.
bool UseCommaDecimalLocale() {
    char folder[] = "/tmp/cgnodes-locale-XXXXXX";
    if (!mkdtemp(folder)) return false;
    std::string command = std::string("localedef -i de_DE -f UTF-8 ") + folder +
                          "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    setenv("LOCPATH", folder, 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(Locale, FloatLiteralsIgnoreTheHostsDecimalComma) {
    if (!UseCommaDecimalLocale()) GTEST_SKIP() << "no de_DE locale can be built here";
    cgc::FrontEndResult result = cgtest::Front(
        "uniform float3 tint = float3(0.5, 1.25e1, .75);\n"
        "float4 main() : COLOR { return float4(tint, 0.5); }\n");
    cgc::CompileOptions options;
    options.stage = cgc::Stage::Fragment;
    cgc::CompileResult compiled = cgc::Compile(
        "float4 main() : COLOR { return float4(0.25, 0.5, 0.75, 1.0); }\n", options);
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");

    ASSERT_TRUE(result.ok) << cgc::RenderListing(result.diagnostics);
    ASSERT_EQ(1u, result.parameters.size());
    EXPECT_EQ((std::vector<float>{0.5f, 12.5f, 0.75f}), result.parameters[0].defaultValue);
    ASSERT_TRUE(compiled.ok) << cgc::RenderListing(compiled.diagnostics);
    EXPECT_NE(std::string::npos, compiled.glsl.find("0.25")) << compiled.glsl;
    EXPECT_EQ(std::string::npos, compiled.glsl.find("0,25")) << compiled.glsl;
}

TEST(Locale, LiteralsOutOfRangeAndUnderflow) {
    EXPECT_NE(std::string::npos, cgtest::Listing("float4 main() : COLOR { return 1e999; }\n")
                                     .find("out of range"));
    EXPECT_EQ("", cgtest::Listing("float4 main() : COLOR { return 1e-999; }\n"));
}

}  // namespace
