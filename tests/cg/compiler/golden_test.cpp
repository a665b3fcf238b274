// The golden corpus: every tests/cg/golden/NAME.cg is compiled with the profile, entry
// and arguments of its first line, and its listing and reflection are compared exactly
// with NAME.diag and NAME.reflect.txt beside it. A missing expected file fails.
// CGNODES_UPDATE_GOLDEN=1 rewrites the expected files instead (scripts/update-golden).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/ast_frontend.h"
#include "compiler/glsl_emitter.h"
#include "compiler/reflect.h"

namespace {

namespace fs = std::filesystem;

const char* const kGoldenDir = "tests/cg/golden";

struct GoldenHeader {
    std::string profile;
    std::string entry = "main";
    std::vector<std::string> args;
};

bool ReadText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// "// profile: fp40 entry: main_fragment args: -DNAME=1 -Iinclude"
GoldenHeader ParseHeader(const std::string& source) {
    GoldenHeader header;
    std::istringstream line(source.substr(0, source.find('\n')));
    std::string word;
    std::string key;
    while (line >> word) {
        if (word.back() == ':') {
            key = word.substr(0, word.size() - 1);
        } else if (key == "profile") {
            header.profile = word;
        } else if (key == "entry") {
            header.entry = word;
        } else if (key == "args") {
            header.args.push_back(word);
        }
    }
    return header;
}

bool IsFragmentProfile(const std::string& profile) {
    return profile == "arbfp1" || profile == "fp20" || profile == "fp30" || profile == "fp40" ||
           profile == "glslf";
}

std::vector<fs::path> GoldenPrograms() {
    std::vector<fs::path> programs;
    for (const auto& entry : fs::directory_iterator(kGoldenDir)) {
        if (entry.path().extension() == ".cg") programs.push_back(entry.path());
    }
    std::sort(programs.begin(), programs.end());
    return programs;
}

void CompareOrUpdate(const fs::path& expectedPath, const std::string& actual, bool update) {
    if (update) {
        std::ofstream(expectedPath, std::ios::binary) << actual;
        return;
    }
    std::string expected;
    if (!ReadText(expectedPath, expected)) {
        ADD_FAILURE() << "missing expected file " << expectedPath.string()
                      << " (run scripts/update-golden)";
        return;
    }
    EXPECT_EQ(expected, actual) << "mismatch with " << expectedPath.string();
}

TEST(GoldenCorpus, EveryProgramMatchesItsExpectedListingAndReflection) {
    const char* updateVariable = std::getenv("CGNODES_UPDATE_GOLDEN");
    bool update = updateVariable && std::string(updateVariable) == "1";
    std::vector<fs::path> programs = GoldenPrograms();
    ASSERT_FALSE(programs.empty()) << "no programs in " << kGoldenDir;
    for (const fs::path& path : programs) {
        SCOPED_TRACE(path.string());
        std::string source;
        ASSERT_TRUE(ReadText(path, source));
        GoldenHeader header = ParseHeader(source);
        ASSERT_FALSE(header.profile.empty()) << "first line names no profile";
        cgc::CompileOptions options;
        options.stage = IsFragmentProfile(header.profile) ? cgc::Stage::Fragment : cgc::Stage::Vertex;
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
