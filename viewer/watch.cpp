// Watching and reloading. Files are looked at by their status (time of change, size,
// inode), which is cheap enough to poll a few times a second; a change counts once the
// files have stood still for a moment, and a file that is missing counts only once it
// has been missing for a while, since an editor may replace a file by removing it first.
#include "watch.h"

#include <Cg/cg.h>
#include <Cg/cgGL.h>
#include <sys/stat.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "input_files.h"
#include "scene_loader.h"

namespace viewer {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Finds the files a scene depends on, polls their status, and rebuilds the scene once a change has
// settled. SceneFiles lists the paths, Watch records a baseline, and repeated calls of Changed
// compare the disk with it; a true answer is the cue for ReloadScene. The list is fixed at Watch,
// so a scene that comes to name other files needs SceneFiles and Watch again.
constexpr auto kSettle = std::chrono::milliseconds(150);
constexpr auto kMissingFor = std::chrono::milliseconds(1000);
constexpr int kMaxJsonDepth = 64;

// The runtime's profiles by the "Profile" codes of the CgProgram node.
const CGprofile kProfiles[] = {CG_PROFILE_ARBVP1, CG_PROFILE_ARBFP1, CG_PROFILE_VP30,
                               CG_PROFILE_FP30,   CG_PROFILE_VP20,   CG_PROFILE_FP20,
                               CG_PROFILE_VP40,   CG_PROFILE_FP40};

// Goes by key name wherever it occurs in the raw JSON, with no check of the scene format. A
// matching key whose value is not a string is searched like the others.
void CollectFiles(const Json& value, const std::string& folder, int depth,
                  std::vector<std::string>* files) {
    // Bounds the recursion, since this text has not passed the loader's checks.
    if (depth > kMaxJsonDepth) return;
    if (value.is_object()) {
        for (const auto& item : value.items()) {
            const std::string& key = item.key();
            bool names = key == "file" || key == "obj" || key == "png";
            // The word "checker" is not a path; it falls to the recursion, which ignores plain
            // strings.
            if (names && item.value().is_string() && item.value() != "checker")
                files->push_back(ResolvePath(folder, item.value().get<std::string>()));
            else
                CollectFiles(item.value(), folder, depth + 1, files);
        }
    } else if (value.is_array()) {
        for (const Json& element : value) CollectFiles(element, folder, depth + 1, files);
    }
}

const AttributeValue* FindAttribute(const Attributes& attributes, const char* name) {
    auto found = attributes.find(name);
    return found == attributes.end() ? nullptr : &found->second;
}

// Whether `text` compiles and loads for the node's profile; the listing either way.
// The runtime's error callback (the plug-in's reporter) is off meanwhile, so the check
// prints nothing of its own.
bool Compiles(const std::string& text, CGprofile profile, std::string* listing) {
    // Works in a Cg context of its own, so destroying it frees the trial program and leaves
    // running ones alone. Loading needs a current GL context.
    CGerrorCallbackFunc callback = cgGetErrorCallback();
    cgSetErrorCallback(nullptr);
    CGcontext context = cgCreateContext();
    CGprogram program = cgCreateProgram(context, CG_SOURCE, text.c_str(), profile, "main", nullptr);
    bool ok = program && cgIsProgramCompiled(program);
    // A program can compile and still be refused when loaded, so both steps must succeed.
    if (ok) {
        cgGLLoadProgram(program);
        ok = cgGetError() == CG_NO_ERROR;
    }
    // The listing belongs to the context and must be copied before that is destroyed.
    const char* last = cgGetLastListing(context);
    *listing = last ? last : "";
    cgDestroyContext(context);
    // Reading the error clears it, so a failed trial is not taken for the failure of a later Cg
    // call.
    cgGetError();
    cgSetErrorCallback(callback);
    return ok;
}

// Keeps the running text of every CgProgram node whose new text does not compile.
void KeepGoodPrograms(const std::string& path, const Scene& running, Scene* scene) {
    // Objects are paired by index, not name, so both scenes must have equally many; ReloadScene
    // checks that before calling.
    for (size_t i = 0; i < scene->objects.size(); ++i) {
        for (size_t n = 0; n < scene->objects[i].nodes.size(); ++n) {
            Node& node = scene->objects[i].nodes[n];
            const std::vector<Node>& before = running.objects[i].nodes;
            // A node without a counterpart of its type has no earlier text to return to, so its
            // new text stays.
            if (n >= before.size() || before[n].type != node.type) continue;
            const AttributeValue* text = FindAttribute(node.attributes, "Cg_Program");
            const AttributeValue* old = FindAttribute(before[n].attributes, "Cg_Program");
            const AttributeValue* code = FindAttribute(node.attributes, "Profile");
            const AttributeValue* enable = FindAttribute(node.attributes, "Enable_Cg_Program");
            if (node.type != "CgProgram" || !text || text->kind != AttributeValue::Text) continue;
            if (old && old->kind == AttributeValue::Text && old->text == text->text) continue;
            // A missing Enable_Cg_Program counts as not enabled.
            if (!enable || enable->number <= 0) continue;
            // A missing Profile means code 0, CG_PROFILE_ARBVP1. Codes outside the table, such as
            // 8, skip the trial.
            int profile = code ? static_cast<int>(code->number) : 0;
            if (profile < 0 || profile >= static_cast<int>(std::size(kProfiles))) continue;
            std::string listing;
            if (Compiles(text->text, kProfiles[profile], &listing)) continue;
            std::fprintf(stderr,
                         "cgnodes-view: %s: %s.attributes.Cg_Program: the new program does not "
                         "compile, the last good one stays:\n%s%s",
                         path.c_str(), node.jsonPath.c_str(), listing.c_str(),
                         !listing.empty() && listing.back() != '\n' ? "\n" : "");
            // `old` points into the running scene, so writing to this node's map does not disturb
            // it. If the running node had no text, erasing restores that state.
            if (old) node.attributes["Cg_Program"] = *old;
            else node.attributes.erase("Cg_Program");
        }
    }
}

}  // namespace

std::vector<std::string> SceneFiles(const std::string& scenePath) {
    std::vector<std::string> files{scenePath};
    std::string text, error;
    if (!ReadInputFile(scenePath, "the scene file", &text, &error)) return files;
    // The false turns exceptions off: broken JSON gives a discarded value, and the scene file's
    // own path is still returned, so its next save is noticed.
    Json scene = Json::parse(text, nullptr, false);
    std::string folder = scenePath.find('/') == std::string::npos
                             ? "."
                             : scenePath.substr(0, scenePath.rfind('/'));
    if (!scene.is_discarded()) CollectFiles(scene, folder, 0, &files);
    return files;
}

// A path whose status cannot be read gives the default stamp. Two such stamps are equal, so a file
// that stays missing is not a change, while its appearance is.
FileWatcher::Stamp FileWatcher::Read(const std::string& path) {
    struct stat info;
    Stamp stamp;
    if (stat(path.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.size = static_cast<long long>(info.st_size);
    stamp.inode = static_cast<unsigned long long>(info.st_ino);
    return stamp;
}

void FileWatcher::Watch(const std::vector<std::string>& paths) {
    paths_ = paths;
    settled_.clear();
    for (const std::string& path : paths_) settled_.push_back(Read(path));
    seen_ = settled_;
    moving_ = false;
}

// Meant to be polled. If a save is first seen at 0 ms, a call at 100 ms answers false and one at
// 200 ms true, provided nothing moved in between and no file is missing.
bool FileWatcher::Changed(std::string* changed) {
    std::vector<Stamp> now;
    for (const std::string& path : paths_) now.push_back(Read(path));
    auto time = Clock::now();
    // Each new difference restarts the wait, so a file written in steps is timed from the last
    // step seen.
    if (now != seen_) {
        seen_ = now;
        since_ = time;
        moving_ = true;
        return false;
    }
    // If the files return to exactly their settled stamps, nothing is reported.
    if (!moving_ || now == settled_ || time - since_ < kSettle) return false;
    // Looks at the whole list: while one file is missing, a change to another also waits the full
    // second.
    for (size_t i = 0; i < now.size(); ++i)
        if (!now[i].exists && time - since_ < kMissingFor) return false;
    // Without a break the last changed path in the list is named. One must differ, as equality was
    // ruled out above.
    for (size_t i = 0; i < now.size(); ++i)
        if (!(now[i] == settled_[i])) *changed = paths_[i];
    settled_ = now;
    moving_ = false;
    return true;
}

// Builds into local copies and moves them out after the last check, so a failure leaves *scene and
// *assets untouched. `running` is last read before the moves.
bool ReloadScene(const std::string& path, const std::function<void(Scene*)>& override,
                 const Scene& running, const PluginHost& plugin, Scene* scene,
                 std::vector<ObjectAssets>* assets, std::string* error) {
    Scene loaded;
    if (!LoadScene(path, &loaded, error)) return false;
    // Applied before the sizes are compared, so a size set by the override is the one compared.
    override(&loaded);
    if (loaded.width != running.width || loaded.height != running.height) {
        std::fprintf(stderr, "cgnodes-view: %s: the image stays %dx%d until the viewer starts again\n",
                     path.c_str(), running.width, running.height);
        loaded.width = running.width;
        loaded.height = running.height;
    }
    std::vector<ObjectAssets> prepared;
    if (!PrepareAssets(loaded, &prepared, error)) return false;
    if (!CheckSceneAgainstRegistry(loaded, plugin, error)) return false;
    // With a different object count the indexes would not match, so the new texts are taken
    // without this trial.
    if (loaded.objects.size() == running.objects.size()) KeepGoodPrograms(path, running, &loaded);
    *scene = std::move(loaded);
    *assets = std::move(prepared);
    return true;
}

}  // namespace viewer
