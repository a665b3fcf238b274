// cgnodes-view: plays the host for the plug-in. A short sequence of steps, each ending
// the run with "cgnodes-view: WHERE: what went wrong" and its own exit code.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "arguments.h"
#include "assets.h"
#include "frame_outputs.h"
#include "headless_gl.h"
#include "plugin_host.h"
#include "plugin_path.h"
#include "report_reader.h"
#include "run_modes.h"
#include "scene_loader.h"
#include "window.h"

namespace {

// Exit codes: one per step that can fail.
enum ExitCode {
    Exit_Ok = 0,
    Exit_Usage = 1,
    Exit_Scene = 2,
    Exit_Plugin = 3,
    Exit_Context = 4,
    Exit_Output = 5,
    Exit_Internal = 6,
};

// Flushes stdout first, so that output already printed there comes before the message when both
// streams share a terminal or log. Returns the code it was given, which lets a caller report and
// leave in one statement.
int Fail(int code, const std::string& where, const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "cgnodes-view: %s: %s\n", where.c_str(), what.c_str());
    return code;
}

// Command-line settings override the scene's own.
void ApplyOverrides(const viewer::Arguments& arguments, viewer::Scene* scene) {
    // These tests ask whether an option was given, not what its value is, so an explicit first
    // frame of 0 still overrides the scene.
    if (arguments.firstFrame) scene->firstFrame = *arguments.firstFrame;
    if (arguments.frameCount) scene->frameCount = *arguments.frameCount;
    if (arguments.width) scene->width = *arguments.width;
    if (arguments.height) scene->height = *arguments.height;
}

int Run(const viewer::Arguments& arguments) {
    viewer::Scene scene;
    std::string error;
    if (!viewer::LoadScene(arguments.scenePath, &scene, &error))
        return Fail(Exit_Scene, arguments.scenePath, error);
    ApplyOverrides(arguments, &scene);
    bool numbered = false;
    if (!viewer::CheckOutputPattern(arguments.outputPattern, &numbered, &error))
        return Fail(Exit_Usage, "usage", error);
    if (!numbered && scene.frameCount > 1 && !arguments.outputPattern.empty())
        return Fail(
            Exit_Usage, "usage",
            "-o needs a %d in the name to write " + std::to_string(scene.frameCount) + " frames");
    std::vector<viewer::ObjectAssets> assets;
    if (!viewer::PrepareAssets(scene, &assets, &error)) return Fail(Exit_Scene, scene.path, error);

    // The plug-in reads its report switch as it loads.
    viewer::ReportFile reportFile;
    bool reporting = arguments.report || !arguments.dumpPath.empty();
    if (reporting && !reportFile.Prepare(&error)) return Fail(Exit_Output, "report", error);

    cgnodes::HeadlessGL gl;
    viewer::Window window;
    if (arguments.window) {
        if (!window.Open(scene.width, scene.height, "cgnodes-view: " + scene.path, &error))
            return Fail(Exit_Context, "window", error);
    } else if (!gl.Create(scene.width, scene.height, &error)) {
        return Fail(Exit_Context, "OpenGL", error);
    }
    std::string pluginPath =
        arguments.pluginPath.empty() ? cgnodes::DefaultPluginPath() : arguments.pluginPath;
    viewer::PluginHost plugin;
    if (!plugin.Load(pluginPath, &error)) return Fail(Exit_Plugin, pluginPath, error);
    if (!viewer::CheckSceneAgainstRegistry(scene, plugin, &error))
        return Fail(Exit_Scene, scene.path, error);

    viewer::ReportReader report;
    report.Open(reportFile.Path(), reportFile.Offset());
    viewer::FrameOutputs outputs(arguments.outputPattern, arguments.dumpPath,
                                 reporting ? &report : nullptr, arguments.report);
    viewer::PlayContext context{arguments, plugin, outputs,
                                [&](viewer::Scene* loaded) { ApplyOverrides(arguments, loaded); }};
    bool played = arguments.window ? viewer::PlayInWindow(context, &window, scene, assets, &error)
                                   : viewer::PlayHeadless(context, scene, assets, &error);
    if (!played) return Fail(Exit_Output, scene.path, error);
    std::fflush(stdout);
    return Exit_Ok;
}

int ViewerMain(int argc, char** argv) {
    // Names in scenes are UTF-8; the host's SDK hands them out as wide strings.
    if (!std::setlocale(LC_ALL, "")) std::setlocale(LC_ALL, "C.UTF-8");
    viewer::Arguments arguments;
    std::string error;
    if (!viewer::ParseArguments(argc, argv, &arguments, &error)) {
        std::fprintf(stderr, "cgnodes-view: %s\n%s", error.c_str(), viewer::UsageText());
        return Exit_Usage;
    }
    if (arguments.help) {
        std::fputs(viewer::HelpText().c_str(), stdout);
        return Exit_Ok;
    }
    if (arguments.version) {
        std::printf("cgnodes-view %s\n", CGNODES_VERSION);
        return Exit_Ok;
    }
    return Run(arguments);
}

}  // namespace

// What the viewer's own code lets out past every step (the plug-in lets nothing out):
// memory ran out, most likely, on an input too large for this machine.
int main(int argc, char** argv) {
    try {
        return ViewerMain(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fputs("cgnodes-view: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "cgnodes-view: internal error: %s\n", e.what());
    }
    return Exit_Internal;
}
