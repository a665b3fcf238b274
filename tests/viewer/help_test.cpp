// --help of the three tools: each lists every option it takes with one line of
// explanation and, under it, an example command of that tool; the options a tool
// takes are named here as a user would try them.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace cgnodes::test {
namespace {

std::string OutputOf(const std::string& command) {
    std::string output;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    return output;
}

TEST(Help, EveryToolExplainsEachOptionWithAnExample) {
    static const struct {
        const char* tool;
        std::vector<std::string> options;
    } kTools[] = {
        {"cgnodes-view",
         {"-o", "--frames", "--size", "--dump", "--report", "--window", "--watch", "--plugin",
          "--help", "--version"}},
        {"cgnodes-cgc", {"-profile", "-entry", "-I", "-D", "-o", "-ast", "--help", "--version"}},
        {"cgnodes-inspect", {"--help", "--version"}},
    };
    for (const auto& tool : kTools) {
        std::string help = OutputOf(std::string(CGNODES_BIN_DIR) + "/" + tool.tool + " --help");
        ASSERT_EQ(help.rfind(std::string("usage: ") + tool.tool, 0), 0u) << help;
        std::vector<std::string> lines;
        std::istringstream text(help);
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        for (const std::string& option : tool.options) {
            size_t row = 0;
            while (row < lines.size() && lines[row].rfind("  " + option + " ", 0) != 0) ++row;
            ASSERT_LT(row + 1, lines.size()) << tool.tool << " does not list " << option;
            // The explanation beside the name, the example under it.
            size_t gap = lines[row].find("  ", 2);
            ASSERT_NE(gap, std::string::npos) << lines[row];
            EXPECT_NE(lines[row].find_first_not_of(' ', gap), std::string::npos) << lines[row];
            std::string example = lines[row + 1].substr(lines[row + 1].find_first_not_of(' '));
            EXPECT_EQ(example.rfind(std::string("e.g. ") + tool.tool, 0), 0u)
                << tool.tool << " " << option << ": " << lines[row + 1];
        }
    }
}

}  // namespace
}  // namespace cgnodes::test
