// The host's frame loop, one frame at a time: a SceneRenderer keeps what the host keeps
// for a scene between frames (the scene model, meshes and textures on the GPU, and for
// every node its attribute block, user-data slot and the change flags due on its next
// call) and draws frames: events, GL frame state, the host scene record, then every
// object's world-view matrix, draw record, node chain (Init on first use, Execute every
// frame) and mesh. Term for every node at Finish.
#pragma once

#include <zrv/rts.h>
#include <zrv/zrv.h>

#include <string>
#include <vector>

#include "assets.h"
#include "dump.h"
#include "gl_frame.h"
#include "output_capture.h"
#include "plugin_host.h"
#include "scene.h"

namespace viewer {

struct DrawOptions {
    bool readPrograms = false;   // read each chain's current programs and values back
    bool captureOutput = false;  // catch what each chain prints
};

// One frame as drawn: with readPrograms, every object and the programs its chain made
// current, as the dump writes them.
struct DrawnFrame {
    int number = 0;
    double time = 0.0;
    std::vector<DumpObject> objects;
};

// The execution state handed to every node: its draw record is filled afresh for every
// call, so one call never sees another's flags.
class ExecutionState final : public IRTSExecutionState {
public:
    const HostDrawContext* GetDrawContext() override { return &context; }
    void* GetHostReserved(int) override { return nullptr; }
    HostDrawContext context{};
};

class SceneRenderer {
public:
    explicit SceneRenderer(const PluginHost& plugin) : plugin_(plugin) {}
    ~SceneRenderer() { Finish(); }
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs the GL context current. Fills the host's scene model and makes the nodes;
    // nothing is called yet.
    void Start(const Scene& scene, const std::vector<ObjectAssets>& assets);
    // The scene as it reads now, after its files changed. With the same objects and node
    // types, the nodes stay and take the new attribute values as edits, so a changed
    // program text is recompiled as the host recompiles on a text change; otherwise
    // every node ends and the scene starts afresh.
    void Replace(const Scene& scene, const std::vector<ObjectAssets>& assets);
    // Draws frame `number`. A frame before the last one drawn starts the scene's events
    // over: the attributes go back to the scene's own, the host's parameters too.
    void Draw(int number, const DrawOptions& options, DrawnFrame* drawn);
    // Every node's Term, then the GL objects made for the objects.
    void Finish();

    const Scene& CurrentScene() const { return scene_; }
    bool Started() const { return started_; }

private:
    struct NodeRun {
        const NodeType* type = nullptr;
        Attributes attributes;
        AttributeBlock block;
        void* userData = nullptr;
        bool initialised = false;
        uint8_t pendingFlags = 1;  // bit 0 on the node's first frame
    };
    struct ObjectRun {
        GpuMesh mesh;
        std::vector<unsigned> textures;
        std::vector<NodeRun> nodes;
    };

    void SetAttributes(NodeRun* node, const Attributes& attributes);
    void Upload(const std::vector<ObjectAssets>& assets);
    void ReleaseObjects();
    void Rewind();
    void ApplyEvents(int number);
    void DrawObject(size_t index, const DrawOptions& options, DumpObject* dump);
    void RunChain(size_t index, DumpObject* dump);

    const PluginHost& plugin_;
    Scene scene_;
    bool started_ = false;
    std::vector<ZRV::CRef> shaders_;
    std::vector<ObjectRun> objects_;
    size_t nextEvent_ = 0;
    int lastDrawn_ = 0;
    bool drawnAny_ = false;
    Matrix view_{};
    Matrix projection_{};
    ExecutionState state_;
    // The host's scene record of the frame being drawn, and the light records it points to.
    std::vector<HostLight> lights_;
    HostSceneInfo info_{};
    OutputCapture capture_;
};

}  // namespace viewer
