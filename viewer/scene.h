// The scene as the viewer plays it: what the scene loader reads from the JSON file,
// already validated and with defaults filled in. Matrices are 16 floats, row r column c
// at 4r + c, for row vectors (translation in elements 12 to 14), which is also the
// memory order glLoadMatrixf takes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace viewer {

using Matrix = std::array<float, 16>;
using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;

enum class LightType { Point, Directional, Spot };

struct Light {
    LightType type = LightType::Point;
    bool enabled = true;
    Vec3 color{1, 1, 1};
    Vec4 ambient{0, 0, 0, 1};
    Vec4 specular{1, 1, 1, 1};  // (color, 1) unless given
    Vec3 position{0, 0, 0};
    Vec3 direction{0, 0, -1};
    float cutoff = 180.0f;  // spot lights only; others are always 180
    float exponent = 0.0f;
    Vec3 attenuation{1, 0, 0};  // constant, linear, quadratic
    int32_t hostType = 0;       // the type code of the host light record
};

enum class MeshKind { Sphere, Cube, Plane, Torus, Obj };

struct Texture {
    int unit = 0;
    bool checker = false;
    std::string pngPath;  // resolved against the scene's folder
    std::string jsonPath;
};

// One attribute value as the scene gives it; the packer lays it out by the node's
// attribute list.
struct AttributeValue {
    enum Kind { Null, Int, Float, Text } kind = Null;
    // Int: a JSON integer (or true, false), whole and within a float's range, but
    // only a 32-bit integer where the attribute takes one. Float: a number with a
    // fraction or exponent, within a float's range.
    double number = 0.0;
    std::string text;
};
using Attributes = std::map<std::string, AttributeValue>;

struct Node {
    std::string type;
    Attributes attributes;
    std::string jsonPath;  // for messages found after the plug-in is loaded
};

enum class ParameterType { Int, Float, Double, Bool, String };

struct ParameterKey {
    double frame;
    double value;
};

struct Parameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    double value = 0.0;
    std::vector<ParameterKey> keys;
};

struct Property {
    std::string name;
    std::vector<Parameter> parameters;
};

struct Object {
    std::string name;
    MeshKind mesh = MeshKind::Sphere;
    std::string objPath;  // resolved against the scene's folder
    std::string meshJsonPath;
    Matrix world{};
    Vec4 color{1, 1, 1, 1};
    std::vector<Texture> textures;
    std::vector<Property> properties;
    std::vector<Node> nodes;
};

struct Event {
    std::string jsonPath;
    int frame = 0;
    int object = 0;  // index into Scene::objects
    // Attribute edit of one node, and change flags for that node on this frame.
    int node = -1;
    Attributes attributes;
    uint8_t changeFlags = 0;
    // Deletion of a host property (parameter empty) or one of its parameters.
    bool isDelete = false;
    std::string property;
    std::string parameter;
};

struct Scene {
    std::string path;    // as given on the command line, for messages
    std::string folder;  // relative file names resolve against it
    int width = 320;
    int height = 240;
    Vec4 background{0, 0, 0, 1};
    int firstFrame = 0;
    int frameCount = 1;
    double frameRate = 30.0;
    Matrix camera{};  // view-to-world
    std::optional<Matrix> projection;
    float fovY = 45.0f;  // degrees
    float nearPlane = 0.1f;
    float farPlane = 100.0f;
    std::vector<Light> lights;
    std::vector<Object> objects;
    std::vector<Event> events;  // sorted by frame, file order kept within a frame
};

}  // namespace viewer
