// The host's side of the plug-in ABI for tests, the viewer and benchmarks: the plug-in
// loaded with dlopen and its exports resolved by name, attribute blocks laid out from
// the plug-in's own registration records (4-byte packing, text pointers included), and
// an execution state that hands out packed draw records. Builds no scene model and
// calls neither the SDK nor the Cg runtime itself: callers own those.
#pragma once

#include <zrv/host_records.h>
#include <zrv/registration_records.h>
#include <zrv/rts.h>
#include <zrv/zrv.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin_library.h"

namespace cgnodes::test {

// The registration records, as the host SDK declares them.
using ::HostShaderAttribute;
using ::HostShaderDefinition;

// The plug-in's shared Cg state as handed out by Cg_GetContext (16 bytes).
struct GlobalStateView {
    void* program;
    void* context;
};

// The leading fields of a CgProgram node's record, in their declared order; the rest
// of the record is the node's business. A unit test checks this against the record.
struct ProgramInstanceView {
    void* context;
    void* program;
    int32_t recompileCount;
    char* cachedSource;
    uint8_t used[38];
    int32_t bindingCount;
    int32_t bindingCapacity;
    void* bindingItems;
    void* viewportSizeParameter;
    void* lightSlots[7][9];
    void** propertyLinks;
    int32_t propertyLinkCount;
};

// One node's attribute block: values in attribute-list order, 4 bytes each, text
// pointers 8 bytes at 4-byte alignment. Texts set through it are owned copies.
class AttributeBlock {
public:
    AttributeBlock() = default;
    explicit AttributeBlock(const HostShaderDefinition* definition);

    bool Has(const char* attribute) const { return OffsetOf(attribute) >= 0; }
    int OffsetOf(const char* attribute) const;  // -1 when the node has no such attribute
    void SetInt(const char* attribute, int32_t value);
    void SetFloat(const char* attribute, float value);
    // Null stores a null pointer.
    void SetText(const char* attribute, const char* text);
    void* Data() { return bytes_.data(); }
    size_t Size() const { return bytes_.size(); }

private:
    struct Field {
        std::string name;
        int offset;
        bool text;
    };
    const Field* Find(const char* attribute) const;
    std::vector<Field> fields_;
    std::vector<uint8_t> bytes_;
    std::vector<std::unique_ptr<std::string>> texts_;
};

// The host's execution state: GetDrawContext returns one packed draw record whose
// scene and lights the test sets. Lights are 66-byte records, one after another.
class HostState : public IRTSExecutionState {
public:
    HostState();
    HostState(const HostState&) = delete;  // the record points into the object
    HostState& operator=(const HostState&) = delete;
    const HostDrawContext* GetDrawContext() override;
    void* GetHostReserved(int) override { return nullptr; }

    void SetShader(const ZRV::CRef& shader);
    void SetChangeFlags(uint8_t flags);
    void SetWorldMatrix(const float matrix[16]);
    void SetCameraMatrix(const float matrix[16]);
    void SetClipping(float nearPlane, float farPlane);
    void SetTime(double seconds);
    void SetLights(const std::vector<HostLight>& lights);
    // Makes GetDrawContext return null (a host that has no draw record).
    void SetNoDrawContext(bool none) { noDrawContext_ = none; }
    int DrawContextCalls() const { return drawContextCalls_; }

private:
    HostDrawContext draw_{};
    HostSceneInfo scene_{};
    ZRV::CRef shader_;
    std::vector<HostLight> lights_;
    bool noDrawContext_ = false;
    int drawContextCalls_ = 0;
};

HostLight MakeHostLight(int32_t type, const float color[3], const float position[3],
                        const float spotDirection[3], float spotAngle);

using InitFunction = bool (*)(IRTSExecutionState*, void*, void**);
using ExecuteFunction = bool (*)(IRTSExecutionState*, void*, void*, void*, void*, void**);

// The plug-in as a host loads it, with every export it calls resolved up front.
class TestHost {
public:
    // Loads the plug-in (the built one, or `path`); false with a message naming
    // dlerror() or the missing export.
    bool Load(std::string* error, const char* path = nullptr);

    // A node type's attribute block, laid out from its registration record.
    AttributeBlock MakeBlock(const char* shaderName) const;

    GlobalStateView* Global() const { return getContext(); }
    static ProgramInstanceView* Instance(void* userData) {
        return static_cast<ProgramInstanceView*>(userData);
    }

    // Entry points of the nodes and the utility interface.
    InitFunction programInit = nullptr;
    InitFunction programTerm = nullptr;
    ExecuteFunction programExecute = nullptr;
    ExecuteFunction scalarExecute = nullptr;
    ExecuteFunction integerExecute = nullptr;
    ExecuteFunction vectorExecute = nullptr;
    ExecuteFunction matrixExecute = nullptr;
    ExecuteFunction lightTrackerExecute = nullptr;
    GlobalStateView* (*getContext)() = nullptr;
    void* (*getSemantics)() = nullptr;
    void (*initialize)() = nullptr;
    void (*checkError)() = nullptr;
    void (*bindLight)(const void* request) = nullptr;
    void (*bindMatrix)(const void* request) = nullptr;
    int32_t (*getNumberOfShaders)() = nullptr;
    const HostShaderDefinition* (*getShaderDefinition)(int32_t) = nullptr;

    // Calls of one node with this host's state.
    bool Execute(ExecuteFunction entry, AttributeBlock& block, void** userData = nullptr);

    HostState state;
    PluginLibrary library;
};

// The built plug-in loaded once for the whole test process and never unloaded; null,
// after a test failure that names the reason, when it cannot be loaded.
TestHost* SharedHost();

}  // namespace cgnodes::test
