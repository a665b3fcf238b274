// The scene loader's objects: mesh, transform, colour, textures and the shader with its
// host properties and its node chain. Node types and attribute names are checked
// against the plug-in's registry later, once it is loaded.
#include <cmath>
#include <limits>
#include <set>

#include "excerpt.h"
#include "input_files.h"
#include "matrix_math.h"
#include "scene_loader.h"
#include "scene_parts.h"

namespace viewer {
namespace {

// Kept as a double so a scene number can be compared with the float range before anything narrows
// it to float.
constexpr double kFloatMax = std::numeric_limits<float>::max();

// Accepts either a built-in shape name or an object holding "obj". The JSON path is stored first
// for the whole mesh value and then narrowed when a file is named, so a mesh at path P given as a
// file ends up with P.obj.
void ReadMesh(const JsonAt& at, const std::string& folder, Object* object) {
    object->meshJsonPath = at.path;
    if (at.value.is_object()) {
        ExpectObject(at, {"obj"});
        object->mesh = MeshKind::Obj;
        object->objPath = ResolvePath(folder, ReadString(at.Require("obj", "a file name"), false));
        object->meshJsonPath = at.path + ".obj";
        return;
    }
    static const struct {
        const char* name;
        MeshKind kind;
    } kMeshes[] = {{"sphere", MeshKind::Sphere},
                   {"cube", MeshKind::Cube},
                   {"plane", MeshKind::Plane},
                   {"torus", MeshKind::Torus}};
    // The type test must come first, because get<std::string>() throws the JSON library's own
    // error on a value of another type. A number or an array therefore reaches Fail below, just as
    // an unknown name does.
    if (at.value.is_string())
        for (const auto& mesh : kMeshes)
            if (at.value.get<std::string>() == mesh.name) {
                object->mesh = mesh.kind;
                return;
            }
    at.Fail("\"sphere\", \"cube\", \"plane\", \"torus\" or {\"obj\": FILE}");
}

// The two forms exclude each other: "matrix" beside any of the three parts is an error, not a
// product of both. Parts left out take neutral values, so {"translate": [1, 2, 3]} is composed
// with rotation 0 and scale 1.
Matrix ReadTransform(const JsonAt& at) {
    ExpectObject(at, {"translate", "rotate", "scale", "matrix"});
    if (at.Has("matrix")) {
        if (at.Has("translate") || at.Has("rotate") || at.Has("scale"))
            throw SceneError(at.path + ": expected either \"matrix\" or translate/rotate/scale");
        // The sixteen numbers are passed on in the order written, with no transposition here.
        std::array<float, 16> m = ReadFloats<16>(at.Member("matrix"));
        return m;
    }
    return ComposeTransform(ReadVec3(at, "translate", {0, 0, 0}), ReadVec3(at, "rotate", {0, 0, 0}),
                            ReadVec3(at, "scale", {1, 1, 1}));
}

void ReadTextures(const JsonAt& at, const std::string& folder, Object* object) {
    ExpectArray(at);
    // The set lives for one call, so a unit number must be unique within an object but may be used
    // again by another object.
    std::set<int> units;
    for (size_t i = 0; i < at.value.size(); ++i) {
        JsonAt item = at.Element(i);
        ExpectObject(item, {"unit", "png"});
        Texture texture;
        texture.jsonPath = item.path + ".png";
        // An item without "unit" keeps Texture's default, and that default goes through the
        // duplicate check as well. Two items that both leave the unit out are therefore refused.
        if (item.Has("unit"))
            texture.unit = static_cast<int>(
                ReadInteger(item.Member("unit"), 0, 15, "a texture unit from 0 to 15"));
        if (!units.insert(texture.unit).second)
            throw SceneError(item.path + ".unit: texture unit " + std::to_string(texture.unit) +
                             " is already used by this object");
        std::string name = ReadString(item.Require("png", "a PNG file name or \"checker\""), false);
        // The word is matched exactly and takes precedence over a file of that name. No path is
        // resolved for it, so pngPath keeps its default.
        texture.checker = name == "checker";
        if (!texture.checker) texture.pngPath = ResolvePath(folder, name);
        object->textures.push_back(texture);
    }
}

ParameterType ReadParameterType(const JsonAt& at) {
    static const struct {
        const char* name;
        ParameterType type;
    } kTypes[] = {{"int", ParameterType::Int},
                  {"float", ParameterType::Float},
                  {"double", ParameterType::Double},
                  {"bool", ParameterType::Bool},
                  {"string", ParameterType::String}};
    if (at.value.is_string())
        for (const auto& type : kTypes)
            if (at.value.get<std::string>() == type.name) return type.type;
    // No return follows, so the function depends on Fail never coming back.
    at.Fail("\"int\", \"float\", \"double\", \"bool\" or \"string\"");
}

// Each type is carried as a double, which holds every 32-bit integer exactly; true becomes 1.0 and
// false 0.0. A string is only checked for its form and yields 0.0. Float and Double share the
// default case, so a double parameter is also limited to the float range.
double ReadParameterValue(const JsonAt& at, ParameterType type) {
    switch (type) {
        case ParameterType::Int:
            return static_cast<double>(ReadInteger(at, INT32_MIN, INT32_MAX, "a 32-bit integer"));
        case ParameterType::Bool:
            return ReadBool(at) ? 1.0 : 0.0;
        case ParameterType::String:
            ReadString(at, true);
            return 0.0;
        default:
            return ReadNumber(at, -kFloatMax, kFloatMax, "a number");
    }
}

Parameter ReadParameter(const JsonAt& at) {
    ExpectObject(at, {"name", "type", "value", "keys"});
    Parameter parameter;
    parameter.name = ReadString(at.Require("name", "a parameter name"), false);
    // The type has to be known before "value" and "keys" are read, since it selects the check
    // applied to both.
    parameter.type = ReadParameterType(
        at.Require("type", "\"int\", \"float\", \"double\", \"bool\" or \"string\""));
    if (at.Has("value")) parameter.value = ReadParameterValue(at.Member("value"), parameter.type);
    if (!at.Has("keys")) return parameter;
    JsonAt keys = at.Member("keys");
    if (parameter.type == ParameterType::String)
        throw SceneError(keys.path + ": a string parameter cannot have keys");
    ExpectArray(keys);
    for (size_t i = 0; i < keys.value.size(); ++i) {
        JsonAt key = keys.Element(i);
        // The length is tested before elements 0 and 1 are fetched below.
        if (!key.value.is_array() || key.value.size() != 2) key.Fail("[frame, value]");
        double frame = ReadNumber(key.Element(0), -1e9, 1e9, "a frame number");
        // Keys stay in the order of the file; they are neither sorted nor checked for repeated
        // frames here. For a bool parameter, [10, true] is stored as frame 10 with value 1.0.
        parameter.keys.push_back({frame, ReadParameterValue(key.Element(1), parameter.type)});
    }
    return parameter;
}

void ReadProperties(const JsonAt& at, Object* object) {
    ExpectArray(at);
    for (size_t i = 0; i < at.value.size(); ++i) {
        JsonAt item = at.Element(i);
        ExpectObject(item, {"name", "parameters"});
        Property property;
        property.name = ReadString(item.Require("name", "a property name"), false);
        // A property without "parameters" is still added, with an empty list.
        if (item.Has("parameters")) {
            JsonAt parameters = item.Member("parameters");
            ExpectArray(parameters);
            for (size_t j = 0; j < parameters.value.size(); ++j)
                property.parameters.push_back(ReadParameter(parameters.Element(j)));
        }
        object->properties.push_back(std::move(property));
    }
}

// Nodes are appended in array order to an object that ReadObject has just created, so a node's
// index equals its place in the JSON. Scene events find their node by that index.
void ReadShader(const JsonAt& at, const std::string& folder, Object* object) {
    ExpectObject(at, {"properties", "nodes"});
    if (at.Has("properties")) ReadProperties(at.Member("properties"), object);
    if (!at.Has("nodes")) return;
    JsonAt nodes = at.Member("nodes");
    ExpectArray(nodes);
    for (size_t i = 0; i < nodes.value.size(); ++i) {
        JsonAt item = nodes.Element(i);
        ExpectObject(item, {"type", "attributes"});
        Node node;
        // CheckNode puts this path in front of its messages when it compares the node with the
        // registry.
        node.jsonPath = item.path;
        node.type = ReadString(item.Require("type", "a node type"), false);
        if (item.Has("attributes"))
            ReadAttributes(item.Member("attributes"), folder, &node.attributes);
        object->nodes.push_back(std::move(node));
    }
}

// Members left out keep a default: the name is made from the index, so the third object becomes
// "object2", and the transform is the identity.
Object ReadObject(const JsonAt& at, const std::string& folder, size_t index) {
    ExpectObject(at, {"name", "mesh", "transform", "color", "textures", "shader"});
    Object object;
    object.name =
        at.Has("name") ? ReadString(at.Member("name"), false) : "object" + std::to_string(index);
    object.world = IdentityMatrix();
    if (at.Has("mesh")) ReadMesh(at.Member("mesh"), folder, &object);
    if (at.Has("transform")) object.world = ReadTransform(at.Member("transform"));
    // The object's present colour is handed over as the fallback for a missing "color".
    object.color = ReadVec4(at, "color", object.color);
    if (at.Has("textures")) ReadTextures(at.Member("textures"), folder, &object);
    if (at.Has("shader")) ReadShader(at.Member("shader"), folder, &object);
    return object;
}

// ReadInputFile reports failure by its result and a text; this turns that into a SceneError that
// starts with the JSON path, like the loader's other errors.
std::string ReadTextFile(const JsonAt& at, const std::string& folder) {
    std::string name = ReadString(at, false);
    std::string text, error;
    if (!ReadInputFile(ResolvePath(folder, name), "the file " + Quoted(name, kPathCharacters),
                       &text, &error))
        throw SceneError(at.path + ": " + error);
    return text;
}

// The kind follows the JSON form alone, because the registry is not consulted here: 1 becomes Int
// and 1.0 becomes Float. PackAttributes later accepts both for a float attribute but only the
// first for an integer one. A null returns the same default value that PackAttributes uses for an
// attribute left out.
AttributeValue ReadAttributeValue(const JsonAt& at, const std::string& folder) {
    AttributeValue value;
    const Json& json = at.value;
    if (json.is_null()) return value;
    if (json.is_string()) {
        value.kind = AttributeValue::Text;
        value.text = json.get<std::string>();
    } else if (json.is_object()) {
        ExpectObject(at, {"file"});
        value.kind = AttributeValue::Text;
        value.text = ReadTextFile(at.Require("file", "a file name"), folder);
    } else if (json.is_boolean()) {
        value.kind = AttributeValue::Int;
        value.number = json.get<bool>() ? 1 : 0;
    } else if (json.is_number_integer() || json.is_number_unsigned()) {
        // Whether it must fit 32 bits depends on the attribute, known when it is packed.
        value.kind = AttributeValue::Int;
        // For example, 3000000000 passes here and is valid for a float attribute, while
        // PackAttributes refuses it for an integer one.
        value.number = ReadNumber(at, -kFloatMax, kFloatMax, "a number within a float's range");
    } else if (json.is_number_float()) {
        value.kind = AttributeValue::Float;
        value.number = ReadNumber(at, -kFloatMax, kFloatMax, "a float");
    } else {
        at.Fail("a string, {\"file\": FILE}, a number, true, false or null");
    }
    return value;
}

}  // namespace

// Values are merged into the map: a name already present is overwritten and other entries stay.
void ReadAttributes(const JsonAt& at, const std::string& folder, Attributes* attributes) {
    if (!at.value.is_object()) at.Fail("an object of attribute values");
    for (const auto& item : at.value.items())
        (*attributes)[item.key()] = ReadAttributeValue(at.Member(item.key()), folder);
}

// Objects are appended in array order, and scene->folder must be set beforehand, since file names
// are resolved against it.
void ReadObjects(const JsonAt& at, Scene* scene) {
    ExpectArray(at);
    std::set<std::string> names;
    for (size_t i = 0; i < at.value.size(); ++i) {
        Object object = ReadObject(at.Element(i), scene->folder, i);
        // Generated names take part in the check too. If the first object is explicitly called
        // "object1" and the second has no name, the second is refused.
        if (!names.insert(object.name).second)
            throw SceneError(at.Element(i).path + ".name: the name " + Quoted(object.name) +
                             " is already used by another object");
        scene->objects.push_back(std::move(object));
    }
}

}  // namespace viewer
