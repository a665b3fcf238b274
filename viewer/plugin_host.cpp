// Loading the plug-in and speaking its ABI: the exports table, the registry's packed
// definition records (read by memcpy, never through a cast), and attribute packing.
#include "plugin_host.h"

#include <dlfcn.h>
#include <unistd.h>
#include <zrv/registration_records.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "excerpt.h"
#include "plugin_path.h"

namespace viewer {
namespace {

// Bounds on what the registry may report, so a broken plug-in cannot run the host away.
constexpr int kMaxShaders = 64;
constexpr int kMaxAttributes = 256;

using GetContextFunction = void* (*)();

// Every pointer starts as null, which is how CurrentProgram and CurrentContext can tell that
// nothing has been resolved yet.
struct Exports {
    RTS_GetVersionFunction getVersion = nullptr;
    RTS2_GetNumberOfShadersFunction getCount = nullptr;
    RTS2_GetShaderDefinitionFunction getDefinition = nullptr;
    GetContextFunction getContext = nullptr;
    InitFunction programInit = nullptr, programTerm = nullptr;
    ExecuteFunction programExecute = nullptr, scalarExecute = nullptr, integerExecute = nullptr,
                    vectorExecute = nullptr, matrixExecute = nullptr, lightTrackerExecute = nullptr;
    InitFunction fxInit = nullptr, fxTerm = nullptr;
    ExecuteFunction fxExecute = nullptr;
};
// One set serves the whole process, not one per PluginHost, so loading another library overwrites
// these pointers. Node types already read keep their own copies.
Exports exports;

struct ExportRow {
    const char* name;
    void** pointer;
};

// Rows hold the addresses of the fields, so the table can be built before any library is open and
// Load fills the fields through it. Every row is mandatory: a single name that cannot be resolved
// makes Load fail. The casts rely on function pointers and void* having the same representation,
// as dlsym itself does.
const ExportRow kExportTable[] = {
    {"RTS_GetVersion", reinterpret_cast<void**>(&exports.getVersion)},
    {"RTS2_GetNumberOfShaders", reinterpret_cast<void**>(&exports.getCount)},
    {"RTS2_GetShaderDefinition", reinterpret_cast<void**>(&exports.getDefinition)},
    {"Cg_GetContext", reinterpret_cast<void**>(&exports.getContext)},
    {"CgProgram_Init", reinterpret_cast<void**>(&exports.programInit)},
    {"CgProgram_Execute", reinterpret_cast<void**>(&exports.programExecute)},
    {"CgProgram_Term", reinterpret_cast<void**>(&exports.programTerm)},
    {"CgScalar_Execute", reinterpret_cast<void**>(&exports.scalarExecute)},
    {"CgInteger_Execute", reinterpret_cast<void**>(&exports.integerExecute)},
    {"CgVector_Execute", reinterpret_cast<void**>(&exports.vectorExecute)},
    {"CgMatrix_Execute", reinterpret_cast<void**>(&exports.matrixExecute)},
    {"CgLightTracker_Execute", reinterpret_cast<void**>(&exports.lightTrackerExecute)},
    {"CgFX_Init", reinterpret_cast<void**>(&exports.fxInit)},
    {"CgFX_Execute", reinterpret_cast<void**>(&exports.fxExecute)},
    {"CgFX_Term", reinterpret_cast<void**>(&exports.fxTerm)},
};

// Which entry points each registered node name has; names not listed have none.
struct EntryRow {
    // The members after the name point at fields of exports rather than holding their values,
    // which are still null when this table is built. A null member means the node type has no such
    // entry point.
    const char* node;
    InitFunction* init;
    ExecuteFunction* execute;
    InitFunction* term;
};

const EntryRow kEntryTable[] = {
    {"CgProgram", &exports.programInit, &exports.programExecute, &exports.programTerm},
    {"CgScalar", nullptr, &exports.scalarExecute, nullptr},
    {"CgInteger", nullptr, &exports.integerExecute, nullptr},
    {"CgVector", nullptr, &exports.vectorExecute, nullptr},
    {"CgMatrix", nullptr, &exports.matrixExecute, nullptr},
    {"CgLightTracker", nullptr, &exports.lightTrackerExecute, nullptr},
    {"CgFX", &exports.fxInit, &exports.fxExecute, &exports.fxTerm},
};

// A registry text, read defensively: null or longer than 4096 bytes is refused.
bool ReadRegistryText(const char* text, std::string* out) {
    if (!text) return false;
    // The scan stops at the bound even if the text has no terminator. A text of 4095 characters is
    // accepted; a result of 4096 means no end was found within the bound.
    size_t length = strnlen(text, 4096);
    if (length == 4096) return false;
    out->assign(text, length);
    return true;
}

// Calling rfind with position 0 can match only at the start of the name, so this is a prefix test.
// HoldsFloat uses the same form.
bool IsTextAttribute(const AttributeInfo& attribute) {
    // The host lays out every "Variable..." name as text, "Variable_Type" included,
    // whatever its code.
    return attribute.kind == 1 || attribute.name.rfind("Variable", 0) == 0;
}

// What the host's own interface knows of its attributes and the registry does not say:
// which numbers are floats. Every other number attribute is an integer or a switch.
struct FloatAttributes {
    const char* node;
    const char* namePrefix;
};
const FloatAttributes kFloatAttributes[] = {
    {"CgScalar", "Scalar"}, {"CgVector", "Vector_"}, {"CgColor", "Color."}, {"CgMatrix", "mat"},
};

// As the scene wrote it: shortest exact form, a fraction kept visible ("1.0", not "1").
std::string FormatFloat(double value) {
    char text[40];
    // Seventeen significant digits identify any double, so this is the fallback when no shorter
    // form reads back as the same value. For 0.1 it gives 0.10000000000000001, but the loop's
    // first try, "0.1", already reads back equal and replaces it.
    std::snprintf(text, sizeof text, "%.17g", value);
    for (int digits = 1; digits < 17; ++digits) {
        char shorter[40];
        std::snprintf(shorter, sizeof shorter, "%.*g", digits, value);
        if (std::strtod(shorter, nullptr) == value) {
            std::snprintf(text, sizeof text, "%s", shorter);
            break;
        }
    }
    std::string result = text;
    // A point or an exponent already marks the text as a float, and the "n" leaves "inf" and "nan"
    // alone. So 1 becomes "1.0", while 1e+20 stays as it is.
    if (result.find_first_of(".en") == std::string::npos) result += ".0";
    return result;
}

// Reads attribute.text, so that field must be set first. Text wins over a matching row, and a node
// type without a row has no float attributes.
bool HoldsFloat(const std::string& node, const AttributeInfo& attribute) {
    if (attribute.text) return false;
    for (const FloatAttributes& row : kFloatAttributes) {
        if (node == row.node && attribute.name.rfind(row.namePrefix, 0) == 0) return true;
    }
    return false;
}

// Copies the current values out of exports, so it must run after Load has resolved them. A name
// without a row keeps the null defaults of NodeType.
void AttachEntryPoints(NodeType* type) {
    for (const EntryRow& row : kEntryTable) {
        if (type->name != row.node) continue;
        type->init = row.init ? *row.init : nullptr;
        type->execute = row.execute ? *row.execute : nullptr;
        type->term = row.term ? *row.term : nullptr;
    }
}

// Fills the type from one packed record, reading each field by its offset. On failure the type may
// be partly filled, and ReadRegistry then drops it.
bool ReadDefinition(const void* record, NodeType* type, std::string* error) {
    auto count = ReadRecordField<int32_t>(record, offsetof(HostShaderDefinition, attributeCount));
    auto attributes =
        ReadRecordField<const uint8_t*>(record, offsetof(HostShaderDefinition, attributes));
    auto name = ReadRecordField<const char*>(record, offsetof(HostShaderDefinition, shaderName));
    // A null attribute list is accepted when the count is 0. The count is checked before the loop
    // uses it to step through the plug-in's memory, so -1 or 257 ends here.
    if (!ReadRegistryText(name, &type->name) ||
        count < 0 || count > kMaxAttributes || (count > 0 && !attributes)) {
        *error = "the plug-in's registry holds a malformed definition";
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Rows lie back to back, so row i starts i times the packed row size after the first.
        const uint8_t* row = attributes + sizeof(HostShaderAttribute) * static_cast<size_t>(i);
        AttributeInfo attribute;
        auto attributeName =
            ReadRecordField<const char*>(row, offsetof(HostShaderAttribute, name));
        if (!ReadRegistryText(attributeName, &attribute.name)) {
            *error = "the plug-in's registry holds a malformed attribute of " + type->name;
            return false;
        }
        attribute.kind = ReadRecordField<int32_t>(row, offsetof(HostShaderAttribute, kind));
        // Must come before HoldsFloat, which returns false for text attributes.
        attribute.text = IsTextAttribute(attribute);
        attribute.holdsFloat = HoldsFloat(type->name, attribute);
        type->attributes.push_back(attribute);
    }
    AttachEntryPoints(type);
    return true;
}

// Copies the raw bytes with no padding. A 4-byte number followed by a text puts the 8-byte pointer
// at offset 4, which an ordinary struct would not do.
void Append(std::vector<uint8_t>* bytes, const void* value, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(value);
    bytes->insert(bytes->end(), p, p + size);
}

// Checks values by packing them and discarding the result, so the check and the real packing
// cannot disagree. The node's own attributes and the extra ones are packed separately, which lets
// each error carry the path of the place that wrote the value.
bool CheckNode(const Node& node, const Attributes& extra, const std::string& extraPath,
               const PluginHost& plugin, std::string* error) {
    const NodeType* type = plugin.FindNodeType(node.type);
    if (!type) {
        std::string names;
        for (const NodeType& known : plugin.NodeTypes())
            names += (names.empty() ? "" : ", ") + known.name;
        *error = node.jsonPath + ".type: expected a node type of the plug-in (" + names +
                 "), got " + Quoted(node.type);
        return false;
    }
    // Serves both calls below, because PackAttributes empties the block before it fills it.
    AttributeBlock block;
    std::string what;
    if (!PackAttributes(*type, node.attributes, &block, &what)) {
        *error = node.jsonPath + ".attributes." + what;
        return false;
    }
    if (!PackAttributes(*type, extra, &block, &what)) {
        *error = extraPath + ".attributes." + what;
        return false;
    }
    return true;
}

// The node type's attribute names in the registry's order, for a message.
std::string AttributeNames(const NodeType& type) {
    std::string names;
    for (const AttributeInfo& attribute : type.attributes)
        names += (names.empty() ? "" : ", ") + attribute.name;
    return names.empty() ? "none" : names;
}

}  // namespace

PluginHost::~PluginHost() {
    // The library stays loaded until the process ends: the runtime's GL objects and
    // the plug-in's static state are torn down with the process, as in the host.
}

bool PluginHost::Load(const std::string& path, std::string* error) {
    // RTLD_NOW makes an unresolved symbol fail here instead of at a first call in the middle of a
    // frame, and RTLD_LOCAL keeps the plug-in's symbols from being used to resolve libraries
    // loaded later.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        // dlerror clears its message when called, so the text is fetched once and kept; it may
        // also be null.
        const char* text = dlerror();
        *error = text ? text : ("cannot load " + path);
        if (cgnodes::IsWindowsBinary(path)) *error += " (a Windows DLL: the viewer loads Linux builds)";
        return false;
    }
    std::string missing;
    // The loop carries on after a missing name so that the message can list all of them at once.
    for (const ExportRow& row : kExportTable) {
        *row.pointer = dlsym(library_, row.name);
        if (!*row.pointer) missing += (missing.empty() ? "" : ", ") + std::string(row.name);
    }
    if (!missing.empty()) {
        *error = path + " lacks the export(s) " + missing;
        return false;
    }
    // The registry can be read only now, since this goes through the pointers resolved above.
    return ReadRegistry(error);
}

bool PluginHost::ReadRegistry(std::string* error) {
    int32_t count = exports.getCount();
    // Zero node types is accepted and leaves the list empty.
    if (count < 0 || count > kMaxShaders) {
        *error = "the plug-in reports " + std::to_string(count) + " node types";
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const void* record = exports.getDefinition(i);
        if (!record) {
            *error = "the plug-in has no definition at index " + std::to_string(i);
            return false;
        }
        // A type joins the list only after its whole definition has been read.
        NodeType type;
        if (!ReadDefinition(record, &type, error)) return false;
        nodeTypes_.push_back(std::move(type));
    }
    return true;
}

// Returns the first match, or null for an unknown name. The pointer refers into nodeTypes_ and
// stays valid only while that list is unchanged.
const NodeType* PluginHost::FindNodeType(const std::string& name) const {
    for (const NodeType& type : nodeTypes_)
        if (type.name == name) return &type;
    return nullptr;
}

// The plug-in is asked again on each call, so the result reflects its state at that moment. Null
// is returned before exports are resolved or when the plug-in has no state.
void* PluginHost::CurrentProgram() const {
    const void* state = exports.getContext ? exports.getContext() : nullptr;
    return state ? ReadRecordField<void*>(state, 0) : nullptr;
}

void* PluginHost::CurrentContext() const {
    const void* state = exports.getContext ? exports.getContext() : nullptr;
    // Offset 8 is the field right after the first pointer, given 8-byte pointers.
    return state ? ReadRecordField<void*>(state, 8) : nullptr;
}

// Works in two passes. The first refuses unknown names before the block is touched; the second
// walks the registry's list, so the layout does not depend on the order in the scene. If a value
// is refused in the second pass, the block is left partly filled.
bool PackAttributes(const NodeType& type, const Attributes& values, AttributeBlock* block,
                    std::string* error) {
    // The second pass looks up only names the type has, so without this loop a misspelled
    // attribute would be ignored silently.
    for (const auto& [name, value] : values) {
        bool known = false;
        for (const AttributeInfo& attribute : type.attributes)
            known = known || attribute.name == name;
        if (!known) {
            *error = name + ": " + type.name + " has no such attribute (it has " +
                     AttributeNames(type) + ")";
            return false;
        }
    }
    block->bytes.clear();
    block->texts.clear();
    for (const AttributeInfo& attribute : type.attributes) {
        auto found = values.find(attribute.name);
        // An attribute the scene leaves out is still packed with a default value, because skipping
        // it would shift every later one.
        AttributeValue value = found == values.end() ? AttributeValue{} : found->second;
        if (attribute.text) {
            if (value.kind == AttributeValue::Int || value.kind == AttributeValue::Float) {
                *error = attribute.name + ": expected a string, {\"file\": FILE} or null";
                return false;
            }
            const char* pointer = nullptr;
            if (value.kind == AttributeValue::Text) {
                // Each string has its own allocation because short strings keep their characters
                // inside the object: if the vector held strings directly, growing it would move
                // them and leave earlier pointers dangling. The block must outlive any use of its
                // bytes.
                block->texts.push_back(std::make_unique<std::string>(value.text));
                pointer = block->texts.back()->c_str();
            }
            // The pointer itself is stored, not the text. Without a text it is null and still
            // takes its full width.
            Append(&block->bytes, &pointer, sizeof pointer);
        } else if (value.kind == AttributeValue::Text) {
            *error = attribute.name + ": expected a number, true, false or null";
            return false;
        } else if (attribute.holdsFloat) {
            // A whole number ("Scalar": 1) is the float it names, as the host's field takes it.
            float number = static_cast<float>(value.number);
            Append(&block->bytes, &number, 4);
        } else if (value.kind == AttributeValue::Float) {
            *error = attribute.name + ": expected an integer, true or false (" + type.name + "." +
                     attribute.name + " is not a float), got " + FormatFloat(value.number);
            return false;
        } else if (value.number < INT32_MIN || value.number > INT32_MAX) {
            char whole[40];
            // Prints without an exponent, so 3000000000 appears as the scene wrote it and not as
            // 3e+09.
            std::snprintf(whole, sizeof whole, "%.0f", value.number);
            *error = attribute.name + ": expected a 32-bit integer, got " + whole;
            return false;
        } else {
            // The range test above comes first because converting an out-of-range double to an
            // integer is undefined.
            int32_t number = static_cast<int32_t>(value.number);
            Append(&block->bytes, &number, 4);
        }
    }
    return true;
}

// Stops at the first problem. Nodes in objects are checked before events, so an event's error
// shows only when all of those pass.
bool CheckSceneAgainstRegistry(const Scene& scene, const PluginHost& plugin, std::string* error) {
    for (const Object& object : scene.objects)
        for (const Node& node : object.nodes)
            if (!CheckNode(node, {}, "", plugin, error)) return false;
    for (const Event& event : scene.events) {
        if (event.isDelete) continue;
        // Both indices are used as they stand, so the events must already refer to existing
        // objects and nodes.
        const Node& node = scene.objects[event.object].nodes[event.node];
        if (!CheckNode(node, event.attributes, event.jsonPath, plugin, error)) return false;
    }
    return true;
}
}  // namespace viewer
