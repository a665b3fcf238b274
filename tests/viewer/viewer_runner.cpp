// The viewer run in a child process with its output caught in files (a pipe could fill
// while the test waits), and the shared picture helpers.
#include "viewer_runner.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "sanitizer.h"
#include "text_files.h"

namespace cgnodes::test {
namespace {

// The viewer started in the source folder with its output in `out` and `err`, the test's
// environment changed as asked; -1 when it cannot start. posix_spawn rather than fork,
// so that tests may run several viewers from threads.
pid_t SpawnViewer(const std::vector<std::string>& arguments, const Environment& environment,
                  const std::string& out, const std::string& err, long addressSpaceKb = 0) {
    std::string viewer = std::string(CGNODES_BIN_DIR) + "/cgnodes-view";
    // A cap goes through the shell, which sets it and then becomes timeout(1) of the
    // viewer: a run that waits on something it should never have opened ends too. The
    // address sanitizer reserves terabytes of address space for itself, so a sanitized
    // viewer gets the time limit only.
    std::string shell = "/bin/sh", dashC = "-c";
    // ulimit -v counts in kilobytes. With addressSpaceKb at 0 both strings are built but not used,
    // and the viewer is started directly.
    std::string cap = kSanitized ? "" : "ulimit -v " + std::to_string(addressSpaceKb) + " && ";
    // After `sh -c script` the next argument becomes $0 and the rest "$@", so the viewer's path
    // and arguments reach timeout unchanged, spaces and quotes included. Through exec the process
    // waited for is timeout itself, not a shell around it.
    std::string script = cap + "exec timeout " + std::to_string(kCappedSeconds) + " \"$0\" \"$@\"";
    // Holds bare pointers into the strings above and into `arguments`, which therefore must stay
    // alive and unchanged until posix_spawn has returned.
    std::vector<char*> argv;
    if (addressSpaceKb > 0) argv = {shell.data(), dashC.data(), script.data()};
    argv.push_back(const_cast<char*>(viewer.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        bool changed = false;
        // The "=" is part of the comparison, so changing a variable A removes "A=1" but leaves
        // "AB=1".
        for (const auto& [name, value] : environment)
            changed = changed || variable.compare(0, name.size() + 1, name + "=") == 0;
        if (!changed) variables.push_back(variable);
    }
    // A name without a value was dropped above and is not added again: that is how a variable is
    // unset.
    for (const auto& [name, value] : environment)
        if (value) variables.push_back(name + "=" + *value);
    // Filled only once `variables` is complete, because a growing vector may move its strings and
    // leave these pointers dangling.
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Tests name scenes relative to the source folder, as in examples/textured/scene.json.
    posix_spawn_file_actions_addchdir_np(&actions, CGNODES_SOURCE_DIR);
    pid_t child = -1;
    // posix_spawn returns an error number and leaves errno out of it, hence the test against 0.
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// A signal is reported the way shells do it: a viewer killed by SIGSEGV (11) gives 139.
int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// Blocks until the viewer ends. If it cannot be started, the exit code and peak memory keep the
// defaults of ViewerResult.
ViewerResult RunViewer(const std::vector<std::string>& arguments, const Environment& environment,
                       long addressSpaceKb) {
    ScratchFolder scratch;
    std::string outPath = scratch.File("stdout"), errPath = scratch.File("stderr");
    ViewerResult result;
    pid_t child = SpawnViewer(arguments, environment, outPath, errPath, addressSpaceKb);
    int status = 0;
    rusage usage{};
    // wait4 rather than waitpid, as it also returns the resource usage; ru_maxrss is in kilobytes
    // on Linux.
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        result.exitCode = ExitCode(status);
        result.peakResidentKb = usage.ru_maxrss;
    }
    // Read before returning, since the scratch folder and both files go away with `scratch`.
    result.out = ReadTextFile(outPath);
    result.err = ReadTextFile(errPath);
    return result;
}

// Returns while the viewer is still running, so its output can be read as it grows. Without a
// folder nothing is started.
ViewerProcess::ViewerProcess(const std::vector<std::string>& arguments,
                             const Environment& environment) {
    std::string pattern = (std::filesystem::temp_directory_path() / "cgnodes-viewer-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return;
    folder_ = buffer.data();
    child_ = SpawnViewer(arguments, environment, folder_ + "/stdout", folder_ + "/stderr");
}

ViewerProcess::~ViewerProcess() {
    // The viewer has to be gone before its folder is removed, or it could still be writing there.
    Stop();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::string ViewerProcess::Out() const {
    return ReadTextFile(folder_ + "/stdout");
}

std::string ViewerProcess::Err() const {
    return ReadTextFile(folder_ + "/stderr");
}

// Polls every 20 ms until the condition holds, the viewer ends or the time is up, and returns what
// the condition last gave.
bool ViewerProcess::WaitFor(const std::function<bool()>& condition, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        int status = 0;
        if (child_ > 0 && waitpid(child_, &status, WNOHANG) == child_) {
            exitCode_ = ExitCode(status);
            // The child has been reaped, so its pid may be given to another process; -1 keeps Stop
            // from signalling it.
            child_ = -1;
            // Asked once more, because the viewer may have written its last output between the
            // check above and its end.
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// Can be called repeatedly: once the child is reaped, the stored exit code is returned. A viewer
// that SIGTERM kills gives 128 + 15 = 143.
int ViewerProcess::Stop() {
    if (child_ <= 0) return exitCode_;
    kill(child_, SIGTERM);
    int status = 0;
    if (waitpid(child_, &status, 0) == child_) exitCode_ = ExitCode(status);
    child_ = -1;
    return exitCode_;
}

// Results keep the order of `runs`, whichever viewer finishes first.
std::vector<ViewerResult> RunViewers(const std::vector<std::vector<std::string>>& runs,
                                     long addressSpaceKb) {
    std::vector<ViewerResult> results(runs.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The atomic counter hands each index to one worker, and `results` has its full size
        // already, so the threads write to separate elements and need no lock.
        for (size_t i; (i = next++) < runs.size();)
            results[i] = RunViewer(runs[i], {}, addressSpaceKb);
    };
    std::vector<std::thread> threads;
    // Between 2 and 8 threads; hardware_concurrency may return 0 when it does not know, which
    // gives 2.
    unsigned count = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < count; ++t) threads.emplace_back(worker);
    for (std::thread& thread : threads) thread.join();
    return results;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cgnodes-view-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable buffer with a terminating zero.
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) path_ = buffer.data();
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& text) const {
    std::string path = File(name);
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the path is returned. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool ReadPicture(const std::string& path, Picture* picture) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGBA;
    picture->width = static_cast<int>(png.width);
    picture->height = static_cast<int>(png.height);
    // PNG_IMAGE_SIZE depends on the format, so that is set first. Rows are packed without padding:
    // pixel (x, y) starts at (y * width + x) * 4.
    picture->rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, picture->rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

// An empty string means the pictures match; otherwise the text says how they differ.
std::string ComparePictures(const Picture& actual, const Picture& reference) {
    if (actual.width != reference.width || actual.height != reference.height)
        return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
               " instead of " + std::to_string(reference.width) + "x" +
               std::to_string(reference.height);
    size_t pixels = actual.rgba.size() / 4, outside = 0;
    int worst = 0;
    for (size_t p = 0; p < pixels; ++p) {
        int difference = 0;
        for (int c = 0; c < 4; ++c)
            difference = std::max(
                difference, std::abs(int{actual.rgba[4 * p + c]} - reference.rgba[4 * p + c]));
        worst = std::max(worst, difference);
        if (difference > 4) ++outside;
    }
    // Up to 0.5 % of the pixels may be off by more than 4 in some channel, alpha included: 50 of
    // 10000, but only 1 of the 256 in a 16x16 picture. How far off they are does not count.
    if (outside * 1000 <= pixels * 5) return "";
    return std::to_string(outside) + " of " + std::to_string(pixels) +
           " pixels differ by more than 4 (worst " + std::to_string(worst) + ")";
}

// Text that does not parse gives a discarded value, not an exception, so callers can test for it.
nlohmann::json ReadJsonFile(const std::string& path) {
    return nlohmann::json::parse(ReadTextFile(path), nullptr, false);
}

}  // namespace cgnodes::test
