// The live window under a real X server: Xvfb, started here on a display of its own.
// What the window shows, read back from its framebuffer (--window with -o records the
// frames as it shows them), must be what the headless path draws for the same frames.
// Without an X server the viewer refuses --window with one message; the headless path
// never needs one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "viewer_runner.h"

namespace cgnodes::test {
namespace {

// An Xvfb server for the tests of this file. It picks a free display itself and says
// which on a pipe (-displayfd), so parallel runs never collide.
class VirtualDisplay {
public:
    VirtualDisplay() { Start(); }
    ~VirtualDisplay() {
        if (server_ <= 0) return;
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
    const std::string& Name() const { return name_; }
    const std::string& Failure() const { return failure_; }

private:
    void Start() {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            failure_ = "no pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb",     "-displayfd", "3",           "-screen", "0",
                              "640x480x24", "-nolisten", "tcp", "-noreset", nullptr};
        int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char**>(argv),
                                   environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe[1]);
        if (spawned != 0) {
            server_ = -1;
            failure_ = "Xvfb is not installed (scripts/install-deps installs it)";
            close(pipe[0]);
            return;
        }
        std::string number;
        pollfd ready{pipe[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 10000) > 0 && read(pipe[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipe[0]);
        if (number.empty()) failure_ = "Xvfb did not start within 10 s";
        else name_ = ":" + number;
    }

    pid_t server_ = -1;
    std::string name_;
    std::string failure_;
};

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display_ = new VirtualDisplay; }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        if (display_->Name().empty()) GTEST_SKIP() << "no X server: " << display_->Failure();
    }
    static VirtualDisplay* display_;
};

VirtualDisplay* WindowTest::display_ = nullptr;

TEST_F(WindowTest, ShowsWhatTheHeadlessPathDraws) {
    static const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> frames;
    } kRuns[] = {
        {"lit ball", {"examples/blinn_phong/scene.json"}, {"0"}},
        {"animated host parameters",
         {"examples/animated_properties/scene.json", "--frames", "6:3", "--size", "120x90"},
         {"6", "7", "8"}},
        // Its events edit a program's text and force a recompile between frames.
        {"recompiles", {"examples/recompile/scene.json", "--frames", "0:3"}, {"0", "1", "2"}},
    };
    ScratchFolder scratch;
    for (const auto& run : kRuns) {
        std::vector<std::string> window = run.arguments, headless = run.arguments;
        window.insert(window.end(), {"--window", "-o", scratch.File("window%d.png")});
        headless.insert(headless.end(), {"-o", scratch.File("headless%d.png")});
        ViewerResult shown = RunViewer(window, {{"DISPLAY", display_->Name()}});
        ASSERT_EQ(shown.exitCode, 0) << run.name << ": " << shown.err;
        ViewerResult drawn = RunViewer(headless, {{"DISPLAY", std::nullopt}});
        ASSERT_EQ(drawn.exitCode, 0) << run.name << ": " << drawn.err;
        EXPECT_EQ(shown.out, drawn.out) << run.name << ": the plug-in printed the same";
        for (const std::string& frame : run.frames) {
            Picture inWindow, offScreen;
            ASSERT_TRUE(ReadPicture(scratch.File("window" + frame + ".png"), &inWindow)) << run.name;
            ASSERT_TRUE(ReadPicture(scratch.File("headless" + frame + ".png"), &offScreen));
            EXPECT_EQ(ComparePictures(inWindow, offScreen), "") << run.name << ", frame " << frame;
        }
    }
}

TEST_F(WindowTest, LivePlayEndsCleanlyOnTerminate) {
    ViewerProcess viewer({"examples/animated_properties/scene.json", "--window", "--report"},
                         {{"DISPLAY", display_->Name()}});
    // Let it play a few frames, then end it as a user's Ctrl-C would.
    EXPECT_FALSE(viewer.WaitFor([] { return false; }, 0.5)) << viewer.Err();
    EXPECT_EQ(viewer.Stop(), 0) << viewer.Err();
    // The nodes ended properly: the report of the last frame shown is printed.
    EXPECT_NE(viewer.Out().find("host parameter Surface.swell"), std::string::npos) << viewer.Out();
}

// No X server at all: one message and the context's exit code, never a crash; and the
// headless path, the default, draws without one.
TEST(Window, WithoutADisplayTheWindowIsRefusedAndHeadlessStillDraws) {
    ScratchFolder scratch;
    ViewerResult refused = RunViewer({"examples/blinn_phong/scene.json", "--window"},
                                     {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_EQ(refused.err.rfind("cgnodes-view: window: cannot open a window", 0), 0u) << refused.err;
    ViewerResult drawn = RunViewer({"examples/blinn_phong/scene.json", "-o", scratch.File("ball.png")},
                                   {{"DISPLAY", std::nullopt}});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    EXPECT_TRUE(FileExists(scratch.File("ball.png")));
}

}  // namespace
}  // namespace cgnodes::test
