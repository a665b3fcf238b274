// The plug-in as the host loads it: dlopen, every export the host calls resolved from
// one table before the first call, the registry's node types with their attribute
// lists, and attribute blocks packed from those lists. The host knows the plug-in only
// through these exports; no plug-in header is included.
#pragma once

#include <zrv/rts.h>

#include <memory>
#include <string>
#include <vector>

#include "scene.h"

namespace viewer {

using InitFunction = bool (*)(IRTSExecutionState*, void*, void**);
using ExecuteFunction = bool (*)(IRTSExecutionState*, void*, void*, void*, void*, void**);

struct AttributeInfo {
    std::string name;
    int32_t kind = 0;
    bool text = false;        // laid out as an 8-byte text pointer
    bool holdsFloat = false;  // a 32-bit float; other numbers are integers or switches
};

struct NodeType {
    std::string name;
    std::vector<AttributeInfo> attributes;
    // Null where the node type has no such entry point.
    InitFunction init = nullptr;
    ExecuteFunction execute = nullptr;
    InitFunction term = nullptr;
};

// A node's attribute block and the texts its pointers refer to. Values stand in
// attribute-list order at 4-byte alignment: texts are 8-byte pointers, everything else
// 4 bytes.
struct AttributeBlock {
    std::vector<uint8_t> bytes;
    std::vector<std::unique_ptr<std::string>> texts;
    void* Data() { return bytes.empty() ? nullptr : bytes.data(); }
};

class PluginHost {
public:
    PluginHost() = default;
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Loads the library with RTLD_NOW | RTLD_LOCAL, resolves every export and reads the
    // registry. On failure `error` names dlerror()'s text or every missing symbol.
    bool Load(const std::string& path, std::string* error);
    const NodeType* FindNodeType(const std::string& name) const;
    const std::vector<NodeType>& NodeTypes() const { return nodeTypes_; }
    // CgGlobalState.program and .context as the plug-in holds them now (bytes 0 and 8).
    void* CurrentProgram() const;
    void* CurrentContext() const;

private:
    bool ReadRegistry(std::string* error);

    void* library_ = nullptr;
    std::vector<NodeType> nodeTypes_;
};

// False with `error` ("NAME: expected ...") when a value does not fit its attribute or
// names an attribute the node type does not have.
bool PackAttributes(const NodeType& type, const Attributes& values, AttributeBlock* block,
                    std::string* error);

// Every node type and attribute of the scene, events included, checked against the
// registry; errors name the JSON path.
bool CheckSceneAgainstRegistry(const Scene& scene, const PluginHost& plugin, std::string* error);

}  // namespace viewer
