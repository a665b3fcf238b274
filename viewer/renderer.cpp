// The frame loop and the host records it hands the plug-in. Each node keeps its
// attribute block, its user-data slot and the change flags due on its next call; the
// draw record is filled afresh for every call, so one call never sees another's flags.
#include "renderer.h"

#include <GL/gl.h>
#include <zrv/scene_model.h>

#include <cstring>

#include "matrix_math.h"
#include "model_fill.h"

namespace viewer {
namespace {

// The record starts zeroed, so a field that a light type does not fill reaches the nodes as zero.
HostLight MakeHostLight(const Light& light) {
    HostLight record{};
    std::memcpy(record.color, light.color.data(), sizeof record.color);
    if (light.type == LightType::Directional) {
        // A directional light has no place, so its position holds the way back towards the light:
        // a direction of (1, 2, 3) gives a position of (-1, -2, -3), while spotDirection keeps the
        // direction unturned.
        const float position[3] = {-light.direction[0], -light.direction[1], -light.direction[2]};
        std::memcpy(record.position, position, sizeof record.position);
        std::memcpy(record.spotDirection, light.direction.data(), sizeof record.spotDirection);
    } else {
        std::memcpy(record.position, light.position.data(), sizeof record.position);
    }
    // A spot light has already taken its position in the else branch above; the cone is added
    // here. A light that is neither directional nor spot keeps a zero spotDirection and spotAngle.
    if (light.type == LightType::Spot) {
        std::memcpy(record.spotDirection, light.direction.data(), sizeof record.spotDirection);
        record.spotAngle = light.cutoff;
    }
    record.type = light.hostType;
    return record;
}

// Looks just at the names in `edits`; a name missing from `before` counts as not text. A changed
// number or other non-text value gives false, while a kind that turns to or from text gives true
// whatever the values are.
bool HasTextChange(const Attributes& before, const Attributes& edits) {
    for (const auto& [name, value] : edits) {
        auto old = before.find(name);
        bool wasText = old != before.end() && old->second.kind == AttributeValue::Text;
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
    // The handle is tested before its context is asked for, because Cg raises an error for a
    // handle that is no longer a program.
    if (!program || !cgIsProgram(program)) return nullptr;
    return cgGetProgramContext(program) == static_cast<CGcontext>(plugin.CurrentContext())
               ? program
               : nullptr;
}

// Whether `scene` has the objects and node chains of `running`, so that the nodes can
// stay and take new attribute values.
bool SameStructure(const Scene& running, const Scene& scene) {
    // The counts must match before the loop, which indexes both lists with the same i. Names and
    // types are compared in place, so two objects that swapped places count as a different
    // structure.
    if (running.objects.size() != scene.objects.size()) return false;
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        const std::vector<Node>& a = running.objects[i].nodes;
        const std::vector<Node>& b = scene.objects[i].nodes;
        if (running.objects[i].name != scene.objects[i].name || a.size() != b.size()) return false;
        for (size_t n = 0; n < a.size(); ++n)
            if (a[n].type != b[n].type) return false;
    }
    return true;
}

}  // namespace

void SceneRenderer::Start(const Scene& scene, const std::vector<ObjectAssets>& assets) {
    // Ends the nodes of an earlier scene while their objects and attribute blocks still exist; on
    // a first start it returns at once.
    Finish();
    scene_ = scene;
    shaders_ = FillSceneModel(scene_);
    objects_.clear();
    objects_.resize(scene_.objects.size());
    for (size_t i = 0; i < scene_.objects.size(); ++i) {
        for (const Node& node : scene_.objects[i].nodes) {
            NodeRun run;
            // The type must be set before SetAttributes, which packs the block by it and
            // dereferences it untested, so the plug-in has to know each node type in the scene.
            run.type = plugin_.FindNodeType(node.type);
            SetAttributes(&run, node.attributes);
            objects_[i].nodes.push_back(std::move(run));
        }
    }
    Upload(assets);
    nextEvent_ = 0;
    drawnAny_ = false;
    started_ = true;
}

void SceneRenderer::Replace(const Scene& scene, const std::vector<ObjectAssets>& assets) {
    // Compared before scene_ is overwritten below, since the running scene is one side of the
    // comparison.
    if (!started_ || !SameStructure(scene_, scene)) {
        Start(scene, assets);
        return;
    }
    scene_ = scene;
    // The old GL objects go before Upload, which overwrites the mesh and appends to the texture
    // list. Rewind comes last because it reads the new attributes from scene_ and sets them
    // against what the nodes still hold.
    ReleaseObjects();
    Upload(assets);
    Rewind();
}

void SceneRenderer::SetAttributes(NodeRun* node, const Attributes& attributes) {
    // The texts are compared before the merge below, which overwrites the old ones. A node that
    // has not run yet needs no test, as its flags already start with bit 0 set.
    if (node->initialised && HasTextChange(node->attributes, attributes)) node->pendingFlags |= 1;
    // Attributes are merged, not replaced: names missing from `attributes` keep their values, and
    // the block is then packed from the whole merged set.
    for (const auto& [name, value] : attributes) node->attributes[name] = value;
    std::string unused;  // checked against the registry before the first frame
    PackAttributes(*node->type, node->attributes, &node->block, &unused);
}

void SceneRenderer::Upload(const std::vector<ObjectAssets>& assets) {
    // The assets run parallel to the scene's objects, so there must be an entry for each of them.
    for (size_t i = 0; i < scene_.objects.size(); ++i) {
        objects_[i].mesh = UploadMesh(assets[i].mesh, scene_.objects[i].color);
        for (const Image& image : assets[i].images)
            objects_[i].textures.push_back(UploadTexture(image));
    }
    Invert(scene_.camera, &view_);  // checked by the loader
    // A projection given by the scene wins over one built from the field of view. The cast keeps
    // the aspect fractional: 640 by 480 gives about 1.333.
    projection_ = scene_.projection ? *scene_.projection
                                    : Perspective(scene_.fovY, float(scene_.width) / scene_.height,
                                                  scene_.nearPlane, scene_.farPlane);
}

void SceneRenderer::ReleaseObjects() {
    for (ObjectRun& object : objects_) {
        ReleaseMesh(&object.mesh);
        glDeleteTextures(static_cast<GLsizei>(object.textures.size()), object.textures.data());
        // Cleared so that a later release cannot delete the same texture names again.
        object.textures.clear();
    }
}

// Back to the scene's own attributes and host parameters, before its first event. The
// nodes stay: an attribute an event had changed changes back as an edit.
void SceneRenderer::Rewind() {
    // Delete events act on these shader entries, so they are built anew rather than restored one
    // by one.
    shaders_ = FillSceneModel(scene_);
    for (size_t i = 0; i < objects_.size(); ++i) {
        for (size_t n = 0; n < objects_[i].nodes.size(); ++n) {
            NodeRun& node = objects_[i].nodes[n];
            Attributes own = scene_.objects[i].nodes[n].attributes;
            // An attribute only an event gave goes back to its default.
            for (const auto& [name, value] : node.attributes)
                if (!own.count(name)) own[name] = AttributeValue{};
            // Goes through the usual edit path: if an event turned text A into B, B is compared
            // with A here and bit 0 is set for the next call.
            SetAttributes(&node, own);
        }
    }
    nextEvent_ = 0;
    drawnAny_ = false;
}

// Stops at the first event later than `number`, so the events must be in frame order. Going from
// frame 3 to frame 7 plays those of frames 4 to 7 in one go; after a Rewind, the list is played
// again from its start up to the new frame.
void SceneRenderer::ApplyEvents(int number) {
    // Events of this frame, and any of earlier frames not yet played, come first.
    for (; nextEvent_ < scene_.events.size() && scene_.events[nextEvent_].frame <= number;
         ++nextEvent_) {
        const Event& event = scene_.events[nextEvent_];
        if (event.isDelete) {
            ApplyDeleteEvent(event, shaders_[event.object]);
            continue;
        }
        NodeRun& node = objects_[event.object].nodes[event.node];
        SetAttributes(&node, event.attributes);
        // Or-ed in, so that several events before one call add up and the text bit from
        // SetAttributes survives: 1 and an event's 4 give 5.
        node.pendingFlags |= event.changeFlags;
    }
}

void SceneRenderer::RunChain(size_t index, DumpObject* dump) {
    ObjectRun& object = objects_[index];
    std::vector<std::pair<int, CGprogram>> programs;
    for (size_t n = 0; n < object.nodes.size(); ++n) {
        NodeRun& node = object.nodes[n];
        HostDrawContext& context = state_.context;
        context = HostDrawContext{};
        context.shaderRef = &shaders_[index];
        context.changeFlags = node.pendingFlags;
        std::memcpy(context.worldMatrix, scene_.objects[index].world.data(),
                    sizeof context.worldMatrix);
        context.scene = &info_;
        // The flags are cleared once copied into the draw record, so this frame's Init and Execute
        // both see them and the next frame starts from 0.
        node.pendingFlags = 0;
        if (!node.initialised && node.type->init)
            node.type->init(&state_, node.block.Data(), &node.userData);
        // Set even when the type has no init, because SetAttributes reports text changes just for
        // nodes that have run, and Finish calls term for those alone.
        node.initialised = true;
        if (node.type->execute)
            node.type->execute(&state_, node.block.Data(), nullptr, nullptr, nullptr,
                               &node.userData);
        if (dump && node.type->name == "CgProgram") {
            // Asked right after the node's execute, before a later node in the chain can make
            // another program current.
            CGprogram program = MadeCurrentBy(plugin_);
            if (program) programs.emplace_back(static_cast<int>(n), program);
        }
    }
    if (!dump) return;
    // Parameters are read after the whole chain has run, so values set by nodes further along are
    // included.
    for (const auto& [node, program] : programs) {
        const char* profile = cgGetProfileString(cgGetProgramProfile(program));
        dump->programs.push_back(
            {node, profile ? profile : "", ReadProgramParameters(program), program});
    }
}

void SceneRenderer::DrawObject(size_t index, const DrawOptions& options, DumpObject* dump) {
    const Object& object = scene_.objects[index];
    ObjectRun& run = objects_[index];
    Matrix worldView = Multiply(object.world, view_);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(worldView.data());
    zrvhost::SetWorldMatrix(object.world.data());
    // End is called just when Begin succeeded. The chain runs after the matrices are loaded and
    // before the mesh is drawn, so the nodes find this object's matrices and the mesh is drawn
    // with the state they leave.
    bool capturing = options.captureOutput && capture_.Begin();
    RunChain(index, options.readPrograms ? dump : nullptr);
    if (capturing) dump->output = capture_.End();
    BindTextures(object.textures, run.textures);
    DrawMesh(run.mesh);
    UnbindTextures(object.textures);
}

void SceneRenderer::Draw(int number, const DrawOptions& options, DrawnFrame* drawn) {
    // Drawing the same frame again does not rewind; its events have been played and are not
    // repeated.
    if (drawnAny_ && number < lastDrawn_) Rewind();
    ApplyEvents(number);
    BeginFrame(scene_, view_, projection_);
    zrvhost::SetViewMatrix(view_.data());
    lights_.clear();
    for (const Light& light : scene_.lights) lights_.push_back(MakeHostLight(light));
    info_ = HostSceneInfo{};
    info_.lightCount = static_cast<int32_t>(lights_.size());
    // The record points into lights_, so the list is complete before its address is taken and must
    // stay unchanged until the last object is drawn.
    info_.lights = lights_.empty() ? nullptr : lights_.data();
    std::memcpy(info_.cameraMatrix, scene_.camera.data(), sizeof info_.cameraMatrix);
    info_.nearPlane = scene_.nearPlane;
    info_.farPlane = scene_.farPlane;
    // Frame 60 at 30 frames a second is at 2 seconds.
    info_.time = number / scene_.frameRate;
    drawn->number = number;
    drawn->time = info_.time;
    drawn->objects.assign(scene_.objects.size(), DumpObject{});
    for (size_t o = 0; o < objects_.size(); ++o) {
        drawn->objects[o].name = scene_.objects[o].name;
        DrawObject(o, options, &drawn->objects[o]);
    }
    lastDrawn_ = number;
    drawnAny_ = true;
}

// Does nothing the second time, so the destructor may follow an explicit call. The GL context must
// still be current, as textures are deleted here.
void SceneRenderer::Finish() {
    if (!started_) return;
    for (ObjectRun& object : objects_)
        for (NodeRun& node : object.nodes)
            if (node.initialised && node.type->term)
                node.type->term(&state_, node.block.Data(), &node.userData);
    ReleaseObjects();
    objects_.clear();
    started_ = false;
}

}  // namespace viewer
