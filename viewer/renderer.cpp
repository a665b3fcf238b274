// The frame loop and the host records it hands the plug-in. Each node keeps its
// attribute block, its user-data slot and the change flags due on its next call; the
// draw record is filled afresh for every call, so one call never sees another's flags.
#include "renderer.h"

#include <GL/gl.h>
#include <zrv/rts.h>
#include <zrv/scene_model.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "arguments.h"
#include "gl_frame.h"
#include "matrix_math.h"
#include "model_fill.h"
#include "output_capture.h"

namespace viewer {
namespace {

class ExecutionState final : public IRTSExecutionState {
public:
    const HostDrawContext* GetDrawContext() override { return &context; }
    void* GetHostReserved(int) override { return nullptr; }
    HostDrawContext context{};
};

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

struct Frame {
    std::vector<HostLight> lights;
    HostSceneInfo info{};
};

HostLight MakeHostLight(const Light& light) {
    HostLight record{};
    std::memcpy(record.color, light.color.data(), sizeof record.color);
    if (light.type == LightType::Directional) {
        const float position[3] = {-light.direction[0], -light.direction[1], -light.direction[2]};
        std::memcpy(record.position, position, sizeof record.position);
        std::memcpy(record.spotDirection, light.direction.data(), sizeof record.spotDirection);
    } else {
        std::memcpy(record.position, light.position.data(), sizeof record.position);
    }
    if (light.type == LightType::Spot) {
        std::memcpy(record.spotDirection, light.direction.data(), sizeof record.spotDirection);
        record.spotAngle = light.cutoff;
    }
    record.type = light.hostType;
    return record;
}

void FillFrame(const Scene& scene, int frame, Frame* out) {
    out->lights.clear();
    for (const Light& light : scene.lights) out->lights.push_back(MakeHostLight(light));
    out->info = HostSceneInfo{};
    out->info.lightCount = static_cast<int32_t>(out->lights.size());
    out->info.lights = out->lights.empty() ? nullptr : out->lights.data();
    std::memcpy(out->info.cameraMatrix, scene.camera.data(), sizeof out->info.cameraMatrix);
    out->info.nearPlane = scene.nearPlane;
    out->info.farPlane = scene.farPlane;
    out->info.time = frame / scene.frameRate;
}

bool HasTextChange(const NodeRun& node, const Attributes& edits) {
    for (const auto& [name, value] : edits) {
        auto old = node.attributes.find(name);
        bool wasText = old != node.attributes.end() && old->second.kind == AttributeValue::Text;
        bool isText = value.kind == AttributeValue::Text;
        if (wasText != isText || (isText && old->second.text != value.text)) return true;
    }
    return false;
}

// The program a CgProgram node made current: the current program if it belongs to the
// context the node just published. A node switched off, or whose text failed, leaves
// another node's program (or none) current, and that is not its program.
CGprogram MadeCurrentBy(const PluginHost& plugin) {
    CGprogram program = static_cast<CGprogram>(plugin.CurrentProgram());
    if (!program || !cgIsProgram(program)) return nullptr;
    return cgGetProgramContext(program) == static_cast<CGcontext>(plugin.CurrentContext())
               ? program
               : nullptr;
}

void ApplyEvent(const Event& event, const std::vector<ZRV::CRef>& shaders,
                std::vector<ObjectRun>* objects) {
    if (event.isDelete) {
        ApplyDeleteEvent(event, shaders[event.object]);
        return;
    }
    NodeRun& node = (*objects)[event.object].nodes[event.node];
    if (HasTextChange(node, event.attributes)) node.pendingFlags |= 1;
    node.pendingFlags |= event.changeFlags;
    for (const auto& [name, value] : event.attributes) node.attributes[name] = value;
    std::string unused;  // checked against the registry before the first frame
    PackAttributes(*node.type, node.attributes, &node.block, &unused);
}

std::vector<ObjectRun> PrepareObjects(const Scene& scene, const std::vector<ObjectAssets>& assets,
                                      const PluginHost& plugin) {
    std::vector<ObjectRun> objects(scene.objects.size());
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        const Object& object = scene.objects[i];
        objects[i].mesh = UploadMesh(assets[i].mesh, object.color);
        for (const Image& image : assets[i].images)
            objects[i].textures.push_back(UploadTexture(image));
        for (const Node& node : object.nodes) {
            NodeRun run;
            run.type = plugin.FindNodeType(node.type);
            run.attributes = node.attributes;
            std::string unused;
            PackAttributes(*run.type, run.attributes, &run.block, &unused);
            objects[i].nodes.push_back(std::move(run));
        }
    }
    return objects;
}

class FrameLoop {
public:
    FrameLoop(const Scene& scene, const PluginHost& plugin, const RunOptions& options)
        : scene_(scene), plugin_(plugin), options_(options) {}
    bool Run(const std::vector<ObjectAssets>& assets, std::string* error);

private:
    void DrawObject(size_t index, const Frame& frame, const Matrix& view);
    void RunChain(size_t index, ObjectRun& object, const Frame& frame, DumpObject* dump);
    void TerminateNodes();
    void Finish();
    void ReportProgress(int done);

    const Scene& scene_;
    const PluginHost& plugin_;
    const RunOptions& options_;
    std::vector<ZRV::CRef> shaders_;
    std::vector<ObjectRun> objects_;
    ExecutionState state_;
    OutputCapture capture_;
    std::chrono::steady_clock::time_point start_, lastReport_;
};

void FrameLoop::RunChain(size_t index, ObjectRun& object, const Frame& frame, DumpObject* dump) {
    std::vector<std::pair<int, CGprogram>> programs;
    for (size_t n = 0; n < object.nodes.size(); ++n) {
        NodeRun& node = object.nodes[n];
        HostDrawContext& context = state_.context;
        context = HostDrawContext{};
        context.shaderRef = &shaders_[index];
        context.changeFlags = node.pendingFlags;
        std::memcpy(context.worldMatrix, scene_.objects[index].world.data(),
                    sizeof context.worldMatrix);
        context.scene = &frame.info;
        node.pendingFlags = 0;
        if (!node.initialised && node.type->init)
            node.type->init(&state_, node.block.Data(), &node.userData);
        node.initialised = true;
        if (node.type->execute)
            node.type->execute(&state_, node.block.Data(), nullptr, nullptr, nullptr,
                               &node.userData);
        if (dump && node.type->name == "CgProgram") {
            CGprogram program = MadeCurrentBy(plugin_);
            if (program) programs.emplace_back(static_cast<int>(n), program);
        }
    }
    if (!dump) return;
    for (const auto& [node, program] : programs) {
        const char* profile = cgGetProfileString(cgGetProgramProfile(program));
        dump->programs.push_back({node, profile ? profile : "", ReadProgramParameters(program)});
    }
}

void FrameLoop::DrawObject(size_t index, const Frame& frame, const Matrix& view) {
    const Object& object = scene_.objects[index];
    ObjectRun& run = objects_[index];
    Matrix worldView = Multiply(object.world, view);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(worldView.data());
    zrvhost::SetWorldMatrix(object.world.data());
    DumpObject dump;
    dump.name = object.name;
    bool capturing = options_.dump && capture_.Begin();
    RunChain(index, run, frame, options_.dump ? &dump : nullptr);
    if (capturing) dump.output = capture_.End();
    if (options_.dump) options_.dump->WriteObject(dump);
    BindTextures(object.textures, run.textures);
    DrawMesh(run.mesh);
    UnbindTextures(object.textures);
}

void FrameLoop::TerminateNodes() {
    for (ObjectRun& object : objects_)
        for (NodeRun& node : object.nodes)
            if (node.initialised && node.type->term)
                node.type->term(&state_, node.block.Data(), &node.userData);
}

// The end of a run, written PNGs or not: every node's Term, then the GL objects the
// loop made for the objects.
void FrameLoop::Finish() {
    TerminateNodes();
    for (ObjectRun& object : objects_) {
        ReleaseMesh(&object.mesh);
        glDeleteTextures(static_cast<GLsizei>(object.textures.size()), object.textures.data());
        object.textures.clear();
    }
}

void FrameLoop::ReportProgress(int done) {
    auto now = std::chrono::steady_clock::now();
    if (!options_.progress || now - start_ < std::chrono::seconds(1) ||
        now - lastReport_ < std::chrono::seconds(1))
        return;
    lastReport_ = now;
    std::fprintf(stderr, "cgnodes-view: %s: %d of %d frames\n", scene_.path.c_str(), done,
                 scene_.frameCount);
}

bool FrameLoop::Run(const std::vector<ObjectAssets>& assets, std::string* error) {
    shaders_ = FillSceneModel(scene_);
    objects_ = PrepareObjects(scene_, assets, plugin_);
    Matrix view;
    Invert(scene_.camera, &view);  // checked by the loader
    Matrix projection = scene_.projection
                            ? *scene_.projection
                            : Perspective(scene_.fovY, float(scene_.width) / scene_.height,
                                          scene_.nearPlane, scene_.farPlane);
    start_ = lastReport_ = std::chrono::steady_clock::now();
    size_t nextEvent = 0;
    Frame frame;
    for (int i = 0; i < scene_.frameCount; ++i) {
        int number = scene_.firstFrame + i;
        // Events of this frame, and any of earlier frames not yet played, come first.
        for (; nextEvent < scene_.events.size() && scene_.events[nextEvent].frame <= number;
             ++nextEvent)
            ApplyEvent(scene_.events[nextEvent], shaders_, &objects_);
        BeginFrame(scene_, view, projection);
        zrvhost::SetViewMatrix(view.data());
        FillFrame(scene_, number, &frame);
        if (options_.dump) options_.dump->BeginFrame(number, frame.info.time);
        for (size_t o = 0; o < objects_.size(); ++o) DrawObject(o, frame, view);
        if (options_.dump) options_.dump->EndFrame();
        if (!options_.outputPattern.empty()) {
            std::string name = FormatOutputName(options_.outputPattern, number);
            if (!WritePng(name, scene_.width, scene_.height,
                          ReadPicture(scene_.width, scene_.height).data(), error)) {
                Finish();
                return false;
            }
        }
        ReportProgress(i + 1);
    }
    Finish();
    return true;
}

}  // namespace

bool RenderScene(const Scene& scene, const std::vector<ObjectAssets>& assets,
                 const PluginHost& plugin, const RunOptions& options, std::string* error) {
    FrameLoop loop(scene, plugin, options);
    return loop.Run(assets, error);
}

}  // namespace viewer
