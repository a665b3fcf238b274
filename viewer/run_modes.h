// The ways a scene is played: headless, every frame once (and, with --watch, again
// after each change until the viewer is interrupted), or in the window, live or
// recording its frames once. Both draw through one SceneRenderer and write through one
// FrameOutputs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "arguments.h"
#include "assets.h"
#include "frame_outputs.h"
#include "plugin_host.h"
#include "scene.h"
#include "window.h"

namespace viewer {

struct PlayContext {
    const Arguments& arguments;
    const PluginHost& plugin;
    FrameOutputs& outputs;
    std::function<void(Scene*)> override;  // the command line's settings over the scene's
};

// Needs the headless GL context current. False with `error` when an output cannot be
// written.
bool PlayHeadless(const PlayContext& context, const Scene& scene,
                  const std::vector<ObjectAssets>& assets, std::string* error);
// Needs the window's context current.
bool PlayInWindow(const PlayContext& context, Window* window, const Scene& scene,
                  const std::vector<ObjectAssets>& assets, std::string* error);

}  // namespace viewer
