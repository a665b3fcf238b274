// The golden corpus's generated GLSL: every tests/cg/golden/NAME.cg that compiles is
// generated with the profile, entry and arguments of its first line and compared exactly
// with NAME.glsl beside it; a missing expected file fails, and so does a NAME.glsl left
// beside a program that no longer compiles. CGNODES_UPDATE_GOLDEN=1 rewrites them.
// Every expected NAME.glsl is also compiled and linked by the driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gl_test.h"
#include "glsl_test_support.h"
#include "golden_corpus.h"
#include "text_files.h"

namespace cgnodes::test {
namespace {

namespace fs = std::filesystem;

struct GoldenProgram {
    fs::path source;
    fs::path glsl;
};

// The compile a program's first line asks for.
cgc::CompileOptions ParseHeader(const std::string& source) {
    GoldenHeader header = ParseGoldenHeader(source);
    cgc::CompileOptions options;
    options.stage = header.fragment ? cgc::Stage::Fragment : cgc::Stage::Vertex;
    options.profileName = header.profile;
    options.entry = header.entry;
    options.args = header.args;
    return options;
}

std::vector<GoldenProgram> GoldenPrograms() {
    std::vector<GoldenProgram> programs;
    for (const fs::path& source : GoldenSources())
        programs.push_back({source, fs::path(source).replace_extension(".glsl")});
    return programs;
}

TEST(GoldenGlsl, EveryCompilingProgramMatchesItsExpectedGlsl) {
    bool update = GoldenUpdateRequested();
    std::vector<GoldenProgram> programs = GoldenPrograms();
    ASSERT_FALSE(programs.empty()) << "no programs in " << kGoldenDir;
    for (GoldenProgram& program : programs) {
        SCOPED_TRACE(program.source.string());
        bool read = false;
        std::string source = ReadTextFile(program.source.string(), &read);
        ASSERT_TRUE(read);
        cgc::CompileOptions options = ParseHeader(source);
        options.fileName = program.source.generic_string();
        cgc::CompileResult result = cgc::Compile(source, options);
        bool haveExpected = fs::exists(program.glsl);
        if (!result.ok) {
            // Programs that must fail have no GLSL; a failure in generation itself is a
            // fault of the generator unless the front end already refused the program.
            bool frontEndError = std::any_of(
                result.diagnostics.begin(), result.diagnostics.end(), [](const auto& d) {
                    return d.severity == cgc::Severity::Error && (d.code < 1500 || d.code > 1599);
                });
            EXPECT_TRUE(frontEndError) << "generation failed:\n" << Listing(result);
            if (update && haveExpected) fs::remove(program.glsl);
            EXPECT_TRUE(update || !haveExpected) << "stale " << program.glsl.string();
            continue;
        }
        if (update) {
            ASSERT_TRUE(WriteTextFile(program.glsl.string(), result.glsl));
            continue;
        }
        std::string expected = ReadTextFile(program.glsl.string(), &read);
        if (!read) {
            ADD_FAILURE()
                << "missing expected file " << program.glsl.string()
                << " (CGNODES_UPDATE_GOLDEN=1 test_cg_glsl --gtest_filter='GoldenGlsl.*')";
            continue;
        }
        EXPECT_EQ(expected, result.glsl) << "mismatch with " << program.glsl.string();
    }
}

class GoldenGlslDriver : public GLTest {};

TEST_F(GoldenGlslDriver, EveryExpectedGlslCompilesAndLinks) {
    int compiled = 0;
    for (const GoldenProgram& program : GoldenPrograms()) {
        if (!fs::exists(program.glsl)) continue;
        SCOPED_TRACE(program.glsl.string());
        bool read = false;
        std::string source = ReadTextFile(program.source.string(), &read);
        std::string glsl = ReadTextFile(program.glsl.string(), &read);
        ASSERT_TRUE(read);
        DriverProgram driver = CompileWithDriver(ParseHeader(source).stage, glsl);
        EXPECT_NE(driver.program, 0u) << driver.log;
        if (driver.program != 0) glDeleteProgram(driver.program);
        ++compiled;
    }
    EXPECT_GT(compiled, 0) << "no expected GLSL in " << kGoldenDir;
}

}  // namespace
}  // namespace cgnodes::test
