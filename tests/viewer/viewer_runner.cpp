// The viewer run in a child process with its output caught in files (a pipe could fill
// while the test waits), and the shared picture helpers.
#include "viewer_runner.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "text_files.h"

namespace cgnodes::test {

// RunViewer sends a child's two output streams to files in its own scratch folder, waits for it to
// end, and reads both files back before the folder disappears on return. RunViewers spreads many
// such runs over a few threads that share one atomic index. Separately, ReadPicture decodes a PNG
// to four bytes per pixel, the layout ComparePictures counts on.
ViewerResult RunViewer(const std::vector<std::string>& arguments) {
    ScratchFolder scratch;
    std::string outPath = scratch.File("stdout"), errPath = scratch.File("stderr");
    std::string viewer = std::string(CGNODES_BIN_DIR) + "/cgnodes-view";
    // The array borrows the strings' own buffers, so `viewer` and `arguments` must stay unchanged
    // until the spawn; the cast only meets posix_spawn's signature.
    std::vector<char*> argv{const_cast<char*>(viewer.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // posix_spawn rather than fork, so that tests may run several viewers from threads.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Actions run in the child in the order added. The calling process keeps its own working
    // directory, which all its threads share.
    posix_spawn_file_actions_addchdir_np(&actions, CGNODES_SOURCE_DIR);
    pid_t child = -1;
    ViewerResult result;
    // posix_spawn returns an error number, zero meaning success. When it fails, exitCode keeps its
    // initial -1.
    if (posix_spawn(&child, viewer.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // Death by a signal is reported the way shells do it: signal 11 gives 139.
        if (waitpid(child, &status, 0) == child)
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadTextFile(outPath);
    result.err = ReadTextFile(errPath);
    return result;
}

std::vector<ViewerResult> RunViewers(const std::vector<std::vector<std::string>>& runs) {
    std::vector<ViewerResult> results(runs.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The atomic increment gives each index to one worker, and `results` already has its full
        // size, so the writes need no lock.
        for (size_t i; (i = next++) < runs.size();) results[i] = RunViewer(runs[i]);
    };
    std::vector<std::thread> threads;
    // hardware_concurrency may return 0 when unknown, which still gives 2 threads; 16 cores give
    // 8.
    unsigned count = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < count; ++t) threads.emplace_back(worker);
    for (std::thread& thread : threads) thread.join();
    return results;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cgnodes-view-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, terminated copy. If it fails,
    // path_ stays empty and the destructor removes nothing.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) path_ = buffer.data();
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& text) const {
    std::string path = File(name);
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
    // The format must be set before the size is computed: PNG_IMAGE_SIZE depends on it, and libpng
    // converts the file's pixels to it.
    png.format = PNG_FORMAT_RGBA;
    picture->width = static_cast<int>(png.width);
    picture->height = static_cast<int>(png.height);
    picture->rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, picture->rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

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
    // Integer form of "at most 0.5%": of 307200 pixels, 1536 may be outside and 1537 fail.
    if (outside * 1000 <= pixels * 5) return "";
    return std::to_string(outside) + " of " + std::to_string(pixels) +
           " pixels differ by more than 4 (worst " + std::to_string(worst) + ")";
}

nlohmann::json ReadJsonFile(const std::string& path) {
    // With exceptions off, malformed text yields a discarded value, which callers can test with
    // is_discarded().
    return nlohmann::json::parse(ReadTextFile(path), nullptr, false);
}

}  // namespace cgnodes::test
