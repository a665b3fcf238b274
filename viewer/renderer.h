// The host's frame loop: for each frame, events, GL frame state, the host scene record,
// then every object: its world-view matrix, its draw record, its node chain (Init on
// first use, Execute every frame) and its mesh; Term for every node at the end.
#pragma once

#include <string>
#include <vector>

#include "assets.h"
#include "dump.h"
#include "plugin_host.h"
#include "scene.h"

namespace viewer {

struct RunOptions {
    std::string outputPattern;   // empty: no images
    DumpWriter* dump = nullptr;  // null: no dump
    bool progress = false;       // a progress line on stderr for long runs
};

// Needs the GL context current. False with `error` when an image cannot be written.
bool RenderScene(const Scene& scene, const std::vector<ObjectAssets>& assets,
                 const PluginHost& plugin, const RunOptions& options, std::string* error);

}  // namespace viewer
