// Reload on save: which files a scene names, a watcher that says when they have changed
// and settled (a save half written, or a file replaced through a moment without it,
// waits until the file stands still), and the reload itself, which keeps the last good
// program of a node whose new text does not compile and prints that text's listing.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "assets.h"
#include "plugin_host.h"
#include "scene.h"

namespace viewer {

// The scene file and every file it names: Cg texts given as {"file": ...}, OBJ meshes
// and PNG textures, resolved against the scene's folder. Read from the file as it is
// now, so a scene that does not load still has its files watched.
std::vector<std::string> SceneFiles(const std::string& scenePath);

class FileWatcher {
public:
    void Watch(const std::vector<std::string>& paths);
    // Whether a watched file changed since the last true answer and has since stood
    // still for a moment; `changed` then names one of them. Never blocks.
    bool Changed(std::string* changed);

private:
    struct Stamp {
        bool exists = false;
        long long modified = 0;  // nanoseconds
        long long size = 0;
        unsigned long long inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp Read(const std::string& path);

    std::vector<std::string> paths_;
    std::vector<Stamp> settled_;  // as of the last true answer
    std::vector<Stamp> seen_;     // as of the last look
    std::chrono::steady_clock::time_point since_;
    bool moving_ = false;
};

// The scene as the files read now, with the command line's overrides applied by
// `override`, checked as at start-up. The picture keeps the running scene's size (the
// surface drawn into has it). A CgProgram node whose text changed and does not compile
// keeps the text it has in `running`, and the new text's listing is printed on standard
// error. False with `error` when the scene does not load: the caller keeps the running one.
bool ReloadScene(const std::string& path, const std::function<void(Scene*)>& override,
                 const Scene& running, const PluginHost& plugin, Scene* scene,
                 std::vector<ObjectAssets>* assets, std::string* error);

}  // namespace viewer
