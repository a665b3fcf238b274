// The play loops. A watched or windowed run ends on SIGINT or SIGTERM as well as on
// Esc, and ends its nodes first; a change that does not load, or a program that does
// not compile, is reported and the session goes on with what it had.
#include "run_modes.h"

#include <GL/gl.h>

#include <chrono>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <thread>

#include "renderer.h"
#include "watch.h"

namespace viewer {
namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

void CatchStopSignals() {
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Reloads the scene into `renderer`; on failure says why and keeps what runs.
void Reload(const PlayContext& context, SceneRenderer* renderer, FileWatcher* watcher,
            const std::string& why) {
    const std::string& path = context.arguments.scenePath;
    std::fprintf(stderr, "cgnodes-view: %s: %s, loading the scene again\n", path.c_str(), why.c_str());
    Scene scene;
    std::vector<ObjectAssets> assets;
    std::string error;
    if (watcher) watcher->Watch(SceneFiles(path));
    if (!ReloadScene(path, context.override, renderer->CurrentScene(), context.plugin, &scene,
                     &assets, &error)) {
        std::fprintf(stderr, "cgnodes-view: %s: %s (the last good scene stays)\n", path.c_str(),
                     error.c_str());
        return;
    }
    renderer->Replace(scene, assets);
}

bool DrawPass(const PlayContext& context, SceneRenderer* renderer, std::string* error) {
    const Scene& scene = renderer->CurrentScene();
    if (!context.outputs.BeginPass(error)) return false;
    auto start = Clock::now(), lastReport = start;
    for (int i = 0; i < scene.frameCount && !stopRequested; ++i) {
        DrawnFrame frame;
        renderer->Draw(scene.firstFrame + i, context.outputs.Options(), &frame);
        // Each frame is finished, as a host's swap would finish it: without a wait the
        // driver queues frame after frame (gigabytes over a long run without images).
        glFinish();
        if (!context.outputs.Frame(scene, &frame, error)) return false;
        auto now = Clock::now();
        if (scene.frameCount > 1 && now - start >= std::chrono::seconds(1) &&
            now - lastReport >= std::chrono::seconds(1)) {
            lastReport = now;
            std::fprintf(stderr, "cgnodes-view: %s: %d of %d frames\n", scene.path.c_str(), i + 1,
                         scene.frameCount);
        }
    }
    return true;
}

std::string Title(const Scene& scene, int frame, double milliseconds, bool paused) {
    char text[64];
    std::snprintf(text, sizeof text, " - frame %d - %.2f ms%s", frame, milliseconds,
                  paused ? " - paused" : "");
    return "cgnodes-view: " + scene.path + text;
}

// One turn's input in the window: the keys pressed, then the files changed. True once
// the viewer is to quit; `redraw` is set when the scene was loaded again.
bool TakeInput(const PlayContext& context, Window* window, SceneRenderer* renderer,
               FileWatcher* watcher, Clock::time_point clock, PlayState* play, bool* redraw) {
    bool quit = false;
    for (WindowKey key : window->TakeKeys()) {
        if (key == WindowKey::Quit) quit = true;
        if (key == WindowKey::Reload) {
            Reload(context, renderer, context.arguments.watch ? watcher : nullptr, "R pressed");
            *redraw = true;
        }
        ApplyKey(key, Seconds(clock), play);
    }
    std::string changed;
    if (context.arguments.watch && watcher->Changed(&changed)) {
        Reload(context, renderer, watcher, changed + " changed");
        *redraw = true;
    }
    return quit;
}

}  // namespace

bool PlayHeadless(const PlayContext& context, const Scene& scene,
                  const std::vector<ObjectAssets>& assets, std::string* error) {
    SceneRenderer renderer(context.plugin);
    renderer.Start(scene, assets);
    bool watching = context.arguments.watch;
    FileWatcher watcher;
    if (watching) {
        CatchStopSignals();
        watcher.Watch(SceneFiles(context.arguments.scenePath));
    }
    bool ok = DrawPass(context, &renderer, error);
    bool passEnded = false;
    while (watching && ok && !stopRequested) {
        ok = context.outputs.EndPass(error);
        passEnded = true;
        std::fprintf(stderr, "cgnodes-view: %s: drawn; watching its files for changes\n",
                     scene.path.c_str());
        std::string changed;
        while (!stopRequested && !watcher.Changed(&changed))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (stopRequested) break;
        Reload(context, &renderer, &watcher, changed + " changed");
        passEnded = false;
        ok = ok && DrawPass(context, &renderer, error);
    }
    // The nodes end first, so that the report holds everything the table shows.
    renderer.Finish();
    if (!passEnded) ok = context.outputs.EndPass(error) && ok;
    return ok;
}

bool PlayInWindow(const PlayContext& context, Window* window, const Scene& scene,
                  const std::vector<ObjectAssets>& assets, std::string* error) {
    CatchStopSignals();
    SceneRenderer renderer(context.plugin);
    renderer.Start(scene, assets);
    FileWatcher watcher;
    if (context.arguments.watch) watcher.Watch(SceneFiles(context.arguments.scenePath));
    bool recording = !context.arguments.outputPattern.empty();
    auto clock = Clock::now();
    PlayState play{scene.firstFrame, scene.frameCount, scene.frameRate, 0, false, 0.0};
    int shown = -1;
    double milliseconds = 0.0;
    bool ok = context.outputs.BeginPass(error);
    while (ok && !window->ShouldClose() && !stopRequested) {
        bool redraw = false;
        if (TakeInput(context, window, &renderer, &watcher, clock, &play, &redraw)) break;
        const Scene& current = renderer.CurrentScene();
        play.count = current.frameCount;
        play.first = current.firstFrame;
        int due = recording ? shown + 1 : play.paused ? play.frame : DueFrame(play, Seconds(clock));
        if (recording && due >= play.count) break;
        if (due != shown || redraw) {
            play.frame = due;
            auto start = Clock::now();
            DrawnFrame frame;
            renderer.Draw(play.first + due, context.outputs.Options(), &frame);
            glFinish();
            milliseconds = 1000.0 * Seconds(start);
            ok = context.outputs.Frame(current, &frame, error);
            window->SetTitle(Title(current, play.first + due, milliseconds, play.paused));
            window->Swap();
            shown = due;
        }
        double next = (play.frame + 1) / play.rate - (Seconds(clock) - play.start);
        window->Wait(recording ? 0.0 : play.paused ? 0.1 : std::min(std::max(next, 0.0), 0.1));
    }
    renderer.Finish();
    return context.outputs.EndPass(error) && ok;
}

}  // namespace viewer
