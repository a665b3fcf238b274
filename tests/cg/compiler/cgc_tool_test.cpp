// cgnodes-cgc as a user runs it: exit codes, the listing and reflection it prints, the
// GLSL it writes with -o, and -D/-I arguments. Skipped when the tool is not built.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Outcome of one run. The exit code stays -1 when the shell could not be started or did not exit
// normally, a value no test here expects, so such a run fails the exit code checks.
struct RunResult {
    int exitCode = -1;
    std::string output;
};

const std::string kTool = std::string(CGNODES_BIN_DIR) + "/cgnodes-cgc";

// Runs the tool through the shell and waits for it to end. The arguments are pasted in as they
// are, so the shell splits them at spaces, and relative paths such as tests/cg/golden/... depend
// on the directory the test is started from. Standard error is merged into the output, so a
// message is found whichever stream it was printed on.
RunResult RunTool(const std::string& arguments) {
    RunResult result;
    std::string command = kTool + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
    // The pipe is read to its end first, so the tool is not cut off while still printing. pclose
    // gives a wait status, not an exit code: the code has to be taken out with WEXITSTATUS, which
    // is meaningful only after a normal exit.
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class CgcTool : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a missing tool shows as skipped
        // tests rather than as failures.
        if (!std::filesystem::exists(kTool)) GTEST_SKIP() << "cgnodes-cgc is not built";
    }
};

TEST_F(CgcTool, VersionAndBadArguments) {
    RunResult version = RunTool("--version");
    EXPECT_EQ(0, version.exitCode);
    // Position 0, not merely found: the output has to begin with this text.
    EXPECT_EQ(0u, version.output.find("cgnodes-cgc "));
    RunResult help = RunTool("--help");
    EXPECT_EQ(0, help.exitCode);
    EXPECT_EQ(0u, help.output.find("usage: cgnodes-cgc FILE -profile P")) << help.output;
    // Exit code 2 stands for a command line the tool rejects: no profile, an unknown profile, or
    // an option without its value. An unreadable source file gives 3, and a failed compile gives
    // 1.
    EXPECT_EQ(2, RunTool("tests/cg/golden/tutorial_vertex.cg").exitCode) << "no profile";
    RunResult profile = RunTool("tests/cg/golden/tutorial_vertex.cg -profile ps_2_0");
    EXPECT_EQ(2, profile.exitCode);
    EXPECT_NE(std::string::npos, profile.output.find("unknown profile 'ps_2_0'"));
    // Here -entry comes last, with no name after it.
    EXPECT_EQ(2, RunTool("tests/cg/golden/tutorial_vertex.cg -profile arbvp1 -entry").exitCode);
    RunResult missing = RunTool("no/such/file.cg -profile arbvp1");
    EXPECT_EQ(3, missing.exitCode);
    EXPECT_NE(std::string::npos, missing.output.find("no/such/file.cg: cannot read the file"));
}

TEST_F(CgcTool, PrintsTheReflectionOfEachStyle) {
    struct Case {
        const char* arguments;
        const char* expectedLine;
    };
    // The newline closing each expected line pins the end of that line, so extra text after
    // "referenced" would fail; the start is not pinned.
    const Case kCases[] = {
        {"tests/cg/golden/tutorial_vertex.cg -profile arbvp1 -entry C3E2v_varying",
         "modelViewProj - float4x4 matrix uniform in referenced\n"},
        {"tests/cg/golden/emulator_struct_uniforms.cg -profile fp40 -entry main_fragment",
         "IN.texture TEXUNIT0 sampler2D sampler uniform in referenced\n"},
        {"tests/cg/golden/emulator_include.cg -profile vp40 -entry main_vertex",
         "IN.texture_size - float2 vector uniform in referenced\n"},
        {"tests/cg/golden/engine_normal_map.cg -profile glslf -entry NormalMapPS",
         "lights[2].color - half3 vector uniform in referenced\n"},
    };
    for (const Case& c : kCases) {
        RunResult result = RunTool(c.arguments);
        EXPECT_EQ(0, result.exitCode) << c.arguments << "\n" << result.output;
        EXPECT_NE(std::string::npos, result.output.find(c.expectedLine)) << c.arguments << "\n" << result.output;
    }
}

// The listing names the file, as an editor's error parser expects.
TEST_F(CgcTool, ErrorsGiveTheListingAndExitCodeOne) {
    RunResult result = RunTool("tests/cg/golden/fail_syntax.cg -profile arbfp1");
    EXPECT_EQ(1, result.exitCode);
    EXPECT_NE(std::string::npos,
              result.output.find("tests/cg/golden/fail_syntax.cg(5) : error C1102: expected ')' "
                                 "(to close '(' at line 5) before ';'"))
        << result.output;
}

// The generator's errors fail the compile whether or not -o asks for the GLSL, as they
// do in the runtime: a fragment input on TEXCOORD16 has no counterpart.
TEST_F(CgcTool, GeneratorErrorsFailWithoutOutputFile) {
    std::filesystem::path file = std::filesystem::temp_directory_path() / "cgc_tool_test_semantic.cg";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the tool reads it. The parameter sits on its first line, hence the "(1)"
    // expected below.
    std::ofstream(file) << "float4 main(float2 uv : TEXCOORD16) : COLOR\n{\n    return uv.xyxy;\n}\n";
    RunResult result = RunTool(file.string() + " -profile arbfp1");
    EXPECT_EQ(1, result.exitCode) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("(1) : error C1502: semantic 'TEXCOORD16'")) << result.output;
    std::filesystem::remove(file);
}

TEST_F(CgcTool, DefinesIncludesAndGlslOutput) {
    const std::string file = "tests/cg/golden/defines_and_prototypes.cg -profile arbvp1 -entry vshader";
    EXPECT_EQ(1, RunTool(file).exitCode) << "needs its defines";
    // Covers both spellings, the name attached to -D and the name as a separate argument, with and
    // without a value.
    EXPECT_EQ(0, RunTool(file + " -DPARAMETER_UNIFORM -D SCALE=3").exitCode);
    std::filesystem::path out = std::filesystem::temp_directory_path() / "cgc_tool_test.glsl";
    // Removes what an earlier run may have left, so the check below can only pass on a file
    // written by this run.
    std::filesystem::remove(out);
    RunResult written = RunTool(file + " -DPARAMETER_UNIFORM -DSCALE=3 -o " + out.string());
    EXPECT_EQ(0, written.exitCode) << written.output;
    std::ifstream in(out);
    std::stringstream glsl;
    glsl << in.rdbuf();
    EXPECT_EQ(0u, glsl.str().find("#version")) << glsl.str();
    std::filesystem::remove(out);

    std::filesystem::path dir = std::filesystem::temp_directory_path() / "cgc_tool_test_include";
    std::filesystem::create_directories(dir / "inc");
    // The header goes into inc, not beside main.cg, so the program compiles only when -I names
    // that folder: the first run must fail, and the two after it try -I with and without a space.
    std::ofstream(dir / "inc" / "common.inc") << "float4 tint() { return float4(1, 0, 0, 1); }\n";
    std::ofstream(dir / "main.cg") << "#include \"common.inc\"\nfloat4 main() : COLOR { return tint(); }\n";
    std::string program = (dir / "main.cg").string() + " -profile fp40";
    EXPECT_EQ(1, RunTool(program).exitCode);
    EXPECT_EQ(0, RunTool(program + " -I " + (dir / "inc").string()).exitCode);
    EXPECT_EQ(0, RunTool(program + " -I" + (dir / "inc").string()).exitCode);
    std::filesystem::remove_all(dir);
}

}  // namespace
