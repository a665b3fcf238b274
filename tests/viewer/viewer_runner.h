// Runs the built cgnodes-view as a user would (a child process, from the source tree),
// and the helpers its tests share: a scratch folder, PNG reading and the reference
// image comparison with its stated tolerance.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cgnodes::test {

struct ViewerResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
    long peakResidentKb = 0;  // the viewer's largest resident set
};

// Changes to the viewer's environment: a value sets the variable, std::nullopt removes it.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs CGNODES_BIN_DIR/cgnodes-view with `arguments` in the source folder. Safe to call
// from several threads at once. With `addressSpaceKb`, the viewer's address space is
// capped there (the driver alone maps about 3 GB), so that a run that would eat the
// machine fails instead, and the run is ended after kCappedSeconds (exit code 124).
inline constexpr int kCappedSeconds = 120;
ViewerResult RunViewer(const std::vector<std::string>& arguments,
                       const Environment& environment = {}, long addressSpaceKb = 0);

// A viewer left running (a window, a watched scene) while the test acts on it; its
// standard output and error go to files, read at any time. Stopped with SIGTERM, as a
// user's Ctrl-C would, when the object goes.
class ViewerProcess {
public:
    ViewerProcess(const std::vector<std::string>& arguments, const Environment& environment = {});
    ~ViewerProcess();
    ViewerProcess(const ViewerProcess&) = delete;
    ViewerProcess& operator=(const ViewerProcess&) = delete;

    std::string Out() const;
    std::string Err() const;
    // Polls `condition` until it holds (true) or `seconds` pass or the viewer ends (false).
    bool WaitFor(const std::function<bool()>& condition, double seconds);
    // SIGTERM, then the exit code (128 + signal when a signal ended it).
    int Stop();

private:
    std::string folder_;
    pid_t child_ = -1;
    int exitCode_ = -1;
};
// Runs each argument list, several at a time; results in the same order.
std::vector<ViewerResult> RunViewers(const std::vector<std::vector<std::string>>& runs,
                                     long addressSpaceKb = 0);

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // top row first
};

bool ReadPicture(const std::string& path, Picture* picture);
bool FileExists(const std::string& path);

// Reference tolerance: every channel of at least 99.5% of the pixels within 4 of the
// reference (llvmpipe rasterises the same on every run, but Mesa versions may differ
// along edges). Returns an empty string when the images match, else what differs.
std::string ComparePictures(const Picture& actual, const Picture& reference);

nlohmann::json ReadJsonFile(const std::string& path);

}  // namespace cgnodes::test
