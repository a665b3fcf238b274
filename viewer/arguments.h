// The command line of cgnodes-view, its help, and the output-name pattern ("%d", "%04d",
// "%%").
#pragma once

#include <optional>
#include <string>

namespace viewer {

struct Arguments {
    std::string scenePath;
    std::string outputPattern;  // empty: no image is written
    std::optional<int> firstFrame;
    std::optional<int> frameCount;
    std::string dumpPath;
    std::string pluginPath;  // empty: Cg_Nodes.so beside the viewer
    std::optional<int> width;
    std::optional<int> height;
    bool report = false;  // print what fed each uniform
    bool window = false;  // play in a window instead of headless
    bool watch = false;   // draw again when a file of the scene changes
    bool help = false;
    bool version = false;
};

// False with `error` for anything the usage line does not allow.
bool ParseArguments(int argc, char** argv, Arguments* arguments, std::string* error);
// The one usage line, printed after an argument error.
const char* UsageText();
// The whole --help text: every option with one line of explanation and an example.
std::string HelpText();

// Whether `pattern` holds one frame-number conversion (%d or %0Nd, N at most 9); "%%"
// is a literal percent sign and any other '%' is an error.
bool CheckOutputPattern(const std::string& pattern, bool* hasFrameNumber, std::string* error);
// The name for one frame; `pattern` must have passed CheckOutputPattern.
std::string FormatOutputName(const std::string& pattern, int frame);

}  // namespace viewer
