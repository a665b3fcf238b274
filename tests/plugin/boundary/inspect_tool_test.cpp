// cgnodes-inspect, the first thing `make demo` shows: the registration of the built
// plug-in as the host reads it, and its answers for files that are no plug-in.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace cgnodes::test {
namespace {

// Runs the inspect tool through the shell and checks its exit code and text, for the built plug-in
// and for arguments it must turn down. Both tests go through RunInspect, which returns this
// struct; exitCode stays -1 when popen fails or the shell is ended by a signal, and so matches no
// expected code.
struct ToolRun {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

ToolRun RunInspect(const std::string& arguments) {
    ToolRun run;
    // The arguments reach the shell unquoted, so "a b" arrives as two arguments; 2>&1 puts error
    // messages into the same pipe.
    std::string command = std::string(CGNODES_BIN_DIR) + "/cgnodes-inspect " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    int status = pclose(pipe);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

TEST(InspectTool, PrintsTheRegistrationOfThePlugin) {
    ToolRun run = RunInspect(CGNODES_PLUGIN_PATH);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {
             "version: 300\n",
             "node types: 9\n",
             "  [0] CgBoolean\n    ProgID:  Kestrelon.CgBoolean.1\n    library: Cg_Nodes.dll\n"
             "    attributes (2):\n      Variable               1\n"
             "      Boolean                0\n    entry points: none\n",
             "    entry points: CgProgram_Init CgProgram_Execute CgProgram_Term\n",
             "      Texture_15             2\n"
             "    entry points: CgFX_Init CgFX_InitUI CgFX_Execute CgFX_Term "
             "CgFX_GetRequirements CgFX_GetAttributeList CgFX_InitUI2\n",
             "utility exports: Cg_Initialize Cg_Cleanup Cg_GetContext Cg_GetSemantics "
             "Cg_CheckError Cg_BindLight Cg_BindMatrix\n",
         }) {
        // Each text is searched for on its own, so their order in the output is not checked, but a
        // text of several lines must appear unbroken.
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\nin:\n" << run.output;
    }
}

// A file that starts as a Windows DLL does: "MZ".
std::string WindowsDllFile() {
    std::string path = ::testing::TempDir() + "inspect_tool_test_Cg_Nodes.dll";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        std::fputs("MZ\x90", file);
        std::fclose(file);
    }
    return path;
}

TEST(InspectTool, RefusesWhatIsNoPlugin) {
    const std::string dll = WindowsDllFile();
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {"/nonexistent/Cg_Nodes.so", 2, "cgnodes-inspect: /nonexistent/Cg_Nodes.so: "},
        {std::string(CGNODES_BIN_DIR) + "/libCg.so", 3, "missing export RTS_GetVersion"},
        {"--bogus", 1, "usage: cgnodes-inspect [PLUGIN]"},
        {"a b", 1, "usage: cgnodes-inspect [PLUGIN]"},
        {dll, 2, dll + " is a Windows DLL; this tool loads Linux builds"},
    };
    // Code 1 goes with the usage text, 2 with a file that can't be loaded and 3 with a library
    // that lacks an export. Messages match as substrings, so the first case leaves open what
    // follows its last colon.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ToolRun run = RunInspect(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    ToolRun version = RunInspect("--version");
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so the result is 0 for
    // output that begins with the tool's name and npos otherwise.
    EXPECT_EQ(version.output.rfind("cgnodes-inspect ", 0), 0u) << version.output;
}

}  // namespace
}  // namespace cgnodes::test
