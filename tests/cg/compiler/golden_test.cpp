// The golden corpus: every tests/cg/golden/NAME.cg is compiled with the profile, entry
// and arguments of its first line, and its listing and reflection are compared exactly
// with NAME.diag and NAME.reflect.txt beside it. A missing expected file fails.
// CGNODES_UPDATE_GOLDEN=1 rewrites the expected files instead (scripts/update-golden).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/ast_frontend.h"
#include "compiler/glsl_emitter.h"
#include "compiler/reflect.h"
#include "golden_corpus.h"
#include "text_files.h"

namespace cgnodes::test {
namespace {

namespace fs = std::filesystem;

void CompareOrUpdate(const fs::path& expectedPath, const std::string& actual, bool update) {
    if (update) {
        WriteTextFile(expectedPath.string(), actual);
        return;
    }
    bool read = false;
    std::string expected = ReadTextFile(expectedPath.string(), &read);
    if (!read) {
        ADD_FAILURE() << "missing expected file " << expectedPath.string()
                      << " (run scripts/update-golden)";
        return;
    }
    EXPECT_EQ(expected, actual) << "mismatch with " << expectedPath.string();
}

TEST(GoldenCorpus, EveryProgramMatchesItsExpectedListingAndReflection) {
    bool update = GoldenUpdateRequested();
    std::vector<fs::path> programs = GoldenSources();
    ASSERT_FALSE(programs.empty()) << "no programs in " << kGoldenDir;
    for (const fs::path& path : programs) {
        SCOPED_TRACE(path.string());
        bool read = false;
        std::string source = ReadTextFile(path.string(), &read);
        ASSERT_TRUE(read);
        GoldenHeader header = ParseGoldenHeader(source);
        ASSERT_FALSE(header.profile.empty()) << "first line names no profile";
        cgc::CompileOptions options;
        options.stage = header.fragment ? cgc::Stage::Fragment : cgc::Stage::Vertex;
        options.profileName = header.profile;
        options.entry = header.entry;
        options.args = header.args;
        options.fileName = path.generic_string();
        // The listing is the whole compile's, the generator's diagnostics included, as
        // the runtime hands it to the host; the reflection is the front end's.
        cgc::FrontEndResult result = cgc::RunFrontEnd(source, options);
        if (result.ok) {
            std::string glsl;
            cgc::EmitGlsl(*result.program, options, result.parameters, glsl, result.diagnostics);
        }
        fs::path stem = path;
        stem.replace_extension();
        CompareOrUpdate(stem.string() + ".diag", cgc::RenderListing(result.diagnostics), update);
        CompareOrUpdate(stem.string() + ".reflect.txt",
                        result.ok ? cgc::RenderReflectionTable(result.parameters) : "", update);
    }
}

}  // namespace
}  // namespace cgnodes::test
