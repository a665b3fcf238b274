// The scene loader's entry and the document-level sections: image, frames, camera,
// projection, lights and events. Objects live in object_loader.cpp. Everything a
// section does not give takes the documented default.
#include "scene_loader.h"

#include <algorithm>
#include <limits>

#include "excerpt.h"
#include "input_files.h"
#include "json_duplicates.h"
#include "json_reader.h"
#include "matrix_math.h"
#include "scene_parts.h"

namespace viewer {
namespace {

// Turns a scene's JSON text into a filled Scene in two stages: LoadScene reads and parses the
// file, then ReadDocument walks the sections and writes into the caller's Scene. Section readers
// take a JsonAt, a value paired with its path, so a SceneError can say where it arose; LoadScene
// turns it into the error text. Objects must be read before events, since an event is resolved to
// object and node indexes. The Scene's initial values serve as defaults, so pass a fresh one, and
// expect it partly filled after a failure.
constexpr double kFloatMax = std::numeric_limits<float>::max();
constexpr int kMaxImageSide = 16384;

void ReadImage(const JsonAt& at, Scene* scene) {
    ExpectObject(at, {"width", "height", "background"});
    const char* side = "an integer from 1 to 16384";
    if (at.Has("width"))
        scene->width = static_cast<int>(ReadInteger(at.Member("width"), 1, kMaxImageSide, side));
    if (at.Has("height"))
        scene->height = static_cast<int>(ReadInteger(at.Member("height"), 1, kMaxImageSide, side));
    scene->background = ReadVec4(at, "background", scene->background);
}

// Frame numbers may be negative. With both limits, first plus count peaks at 1,100,000, far inside
// an int, and a count of at least 1 leaves a frame to play.
void ReadFrames(const JsonAt& at, Scene* scene) {
    ExpectObject(at, {"first", "count", "rate"});
    if (at.Has("first"))
        scene->firstFrame = static_cast<int>(
            ReadInteger(at.Member("first"), -1000000, 1000000, "an integer frame number"));
    if (at.Has("count"))
        scene->frameCount = static_cast<int>(
            ReadInteger(at.Member("count"), 1, 100000, "a frame count from 1 to 100000"));
    scene->frameRate = ReadOptionalNumber(at, "rate", scene->frameRate, 1e-6, 1e6,
                                          "a positive number of frames per second");
}

// Sets the lens values first, then takes the view either from a matrix or from position, target
// and up. Giving both is refused, as neither would have precedence.
void ReadCamera(const JsonAt& at, Scene* scene) {
    ExpectObject(at, {"position", "target", "up", "fovY", "near", "far", "matrix"});
    scene->fovY = static_cast<float>(ReadOptionalNumber(
        at, "fovY", scene->fovY, 1e-3, 179.999, "an angle in degrees above 0 and below 180"));
    // The field is a float while the check is made in double: kFloatMax keeps the cast from
    // overflowing, and 1e-30 is still a normal float, so near cannot round to zero.
    scene->nearPlane = static_cast<float>(
        ReadOptionalNumber(at, "near", scene->nearPlane, 1e-30, kFloatMax, "a positive number"));
    scene->farPlane = static_cast<float>(
        ReadOptionalNumber(at, "far", scene->farPlane, 0, kFloatMax, "a positive number"));
    // Compared after narrowing, so two numbers that round to the same float are refused too.
    // Defaults take part: near 200 alone fails against the default far of 100.
    if (!(scene->farPlane > scene->nearPlane))
        throw SceneError((at.path) + ".far: expected a number greater than near");
    if (at.Has("matrix")) {
        if (at.Has("position") || at.Has("target") || at.Has("up"))
            throw SceneError(at.path + ": expected either \"matrix\" or position/target/up");
        JsonAt matrix = at.Member("matrix");
        scene->camera = ReadFloats<16>(matrix);
        // The inverse is thrown away; inverting is only the test that a world-to-view matrix
        // exists.
        Matrix view;
        if (!Invert(scene->camera, &view)) matrix.Fail("an invertible view-to-world matrix");
        // Leaving here keeps LookAtCamera below from overwriting the matrix.
        return;
    }
    // Each of the three falls back on its own: position [3, 0, 0] alone still looks at the origin
    // with y up.
    Vec3 position = ReadVec3(at, "position", {0, 0, 5});
    Vec3 target = ReadVec3(at, "target", {0, 0, 0});
    Vec3 up = ReadVec3(at, "up", {0, 1, 0});
    if (!LookAtCamera(position, target, up, &scene->camera))
        throw SceneError(at.path +
                         ": expected a position apart from the target and an up "
                         "direction not along the line of sight");
}

LightType ReadLightType(const JsonAt& at) {
    std::string name = at.value.is_string() ? at.value.get<std::string>() : "";
    if (name == "point") return LightType::Point;
    if (name == "directional") return LightType::Directional;
    if (name == "spot") return LightType::Spot;
    at.Fail("\"point\", \"directional\" or \"spot\"");
}

// The order of reads matters: type comes before hostType and cutoff, and color before specular,
// because the later ones depend on the earlier.
Light ReadLight(const JsonAt& at) {
    ExpectObject(at, {"type", "enabled", "color", "ambient", "specular", "position", "direction",
                      "cutoff", "exponent", "attenuation", "hostType"});
    Light light;
    if (at.Has("type")) light.type = ReadLightType(at.Member("type"));
    // The default code is the enum's own value, Point 0, Directional 1, Spot 2, so reordering
    // LightType would change the code of lights that give no hostType.
    light.hostType = static_cast<int32_t>(light.type);
    if (at.Has("enabled")) light.enabled = ReadBool(at.Member("enabled"));
    light.color = ReadVec3(at, "color", light.color);
    light.ambient = ReadVec4(at, "ambient", light.ambient);
    // Color [1, 0.5, 0] with no specular gives (1, 0.5, 0, 1).
    light.specular = ReadVec4(at, "specular", {light.color[0], light.color[1], light.color[2], 1});
    light.position = ReadVec3(at, "position", light.position);
    light.direction = ReadVec3(at, "direction", light.direction);
    // On a point or directional light a given cutoff is not read and the field stays 180. A spot
    // light without one gets 30.
    if (light.type == LightType::Spot)
        light.cutoff = static_cast<float>(ReadOptionalNumber(
            at, "cutoff", 30.0, 0.0, 90.0, "a cone angle in degrees from 0 to 90"));
    light.exponent = static_cast<float>(
        ReadOptionalNumber(at, "exponent", 0.0, 0.0, 128.0, "a number from 0 to 128"));
    light.attenuation = ReadVec3(at, "attenuation", light.attenuation);
    // ReadVec3 takes no range, so the sign is checked here. Member finds the key because the
    // default 1, 0, 0 cannot fail; a negative term must come from the file.
    for (float term : light.attenuation)
        if (term < 0) at.Member("attenuation").Fail("three numbers, none negative");
    if (at.Has("hostType"))
        light.hostType = static_cast<int32_t>(
            ReadInteger(at.Member("hostType"), INT32_MIN, INT32_MAX, "a 32-bit integer"));
    return light;
}

int FindObject(const JsonAt& at, const Scene& scene) {
    std::string name = ReadString(at, false);
    for (size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].name == name) return static_cast<int>(i);
    throw SceneError(at.path + ": expected the name of an object of the scene, got " +
                     Quoted(name));
}

// Checks the names against the objects as loaded, without replaying earlier events, so deleting
// one property in two events passes. Without a "parameter" key the field stays empty and the whole
// property is meant.
void ReadDelete(const JsonAt& at, const Scene& scene, Event* event) {
    ExpectObject(at, {"object", "property", "parameter"});
    event->isDelete = true;
    event->object = FindObject(at.Require("object", "an object name"), scene);
    const Object& object = scene.objects[event->object];
    event->property = ReadString(at.Require("property", "a property name"), false);
    auto property = std::find_if(object.properties.begin(), object.properties.end(),
                                 [&](const Property& p) { return p.name == event->property; });
    if (property == object.properties.end())
        at.Member("property").Fail("the name of a property of " + Quoted(object.name));
    if (!at.Has("parameter")) return;
    event->parameter = ReadString(at.Member("parameter"), false);
    for (const Parameter& parameter : property->parameters)
        if (parameter.name == event->parameter) return;
    at.Member("parameter").Fail("the name of a parameter of " + Quoted(event->property));
}

// Yields either a deletion, where node stays -1, or an edit of one node. The two forms may not be
// mixed.
Event ReadEvent(const JsonAt& at, const Scene& scene) {
    ExpectObject(at, {"frame", "object", "node", "attributes", "changeFlags", "delete"});
    Event event;
    event.jsonPath = at.path;
    event.frame = static_cast<int>(ReadInteger(at.Require("frame", "an integer frame number"),
                                               -1000000, 1000000, "an integer frame number"));
    if (at.Has("delete")) {
        if (at.Has("object") || at.Has("node") || at.Has("attributes") || at.Has("changeFlags"))
            throw SceneError(at.path + ": expected a \"delete\" event to have only a frame");
        ReadDelete(at.Member("delete"), scene, &event);
        return event;
    }
    event.object = FindObject(at.Require("object", "an object name (or \"delete\")"), scene);
    size_t nodes = scene.objects[event.object].nodes.size();
    // Must precede the index check below, whose range would otherwise be 0 to -1.
    if (nodes == 0)
        throw SceneError(at.path + ".object: " + Quoted(scene.objects[event.object].name) +
                         " has no nodes to edit");
    // Three nodes allow 0 to 2. The message is a temporary string that lives until the whole
    // statement ends, so its c_str() stays valid during the call.
    event.node = static_cast<int>(ReadInteger(
        at.Require("node", "a node index"), 0, static_cast<int64_t>(nodes) - 1,
        ("a node index from 0 to " + std::to_string(static_cast<int64_t>(nodes) - 1)).c_str()));
    if (at.Has("attributes"))
        ReadAttributes(at.Member("attributes"), scene.folder, &event.attributes);
    if (at.Has("changeFlags"))
        event.changeFlags = static_cast<uint8_t>(
            ReadInteger(at.Member("changeFlags"), 0, 255, "an integer from 0 to 255"));
    return event;
}

void ReadDocument(const JsonAt& root, Scene* scene) {
    ExpectObject(
        root, {"format", "image", "frames", "camera", "projection", "lights", "objects", "events"});
    // The number is checked but not kept; the range 1 to 1 admits format 1 alone.
    ReadInteger(root.Require("format", "1"), 1, 1, "1");
    if (root.Has("image")) ReadImage(root.Member("image"), scene);
    if (root.Has("frames")) ReadFrames(root.Member("frames"), scene);
    // A fresh Scene's camera is all zeros, so the default view is set before the section is looked
    // for. The result can be ignored: these points are apart and up is not along the line between
    // them.
    LookAtCamera({0, 0, 5}, {0, 0, 0}, {0, 1, 0}, &scene->camera);
    if (root.Has("camera")) ReadCamera(root.Member("camera"), scene);
    if (root.Has("projection")) scene->projection = ReadFloats<16>(root.Member("projection"));
    if (root.Has("lights")) {
        JsonAt lights = root.Member("lights");
        ExpectArray(lights);
        for (size_t i = 0; i < lights.value.size(); ++i)
            scene->lights.push_back(ReadLight(lights.Element(i)));
    }
    if (root.Has("objects")) ReadObjects(root.Member("objects"), scene);
    if (root.Has("events")) {
        JsonAt events = root.Member("events");
        ExpectArray(events);
        for (size_t i = 0; i < events.value.size(); ++i)
            scene->events.push_back(ReadEvent(events.Element(i), *scene));
        // The sort has to be stable: frames 5, 2, 5 become 2, 5, 5 with the two 5s in file order,
        // so the later of two edits on one frame still comes last.
        std::stable_sort(scene->events.begin(), scene->events.end(),
                         [](const Event& a, const Event& b) { return a.frame < b.frame; });
    }
}

// nlohmann's message without its "[json.exception...] parse error at ...: " prefix, and
// shortened: it ends with the token read last, which may be a whole line of the file.
std::string ParseReason(const std::string& what) {
    // Cuts after the first ": ", which ends the position part; a message without one is kept whole
    // before shortening.
    size_t colon = what.find(": ");
    return Excerpt(colon == std::string::npos ? what : what.substr(colon + 2), 160);
}

std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Vec3 ReadVec3(const JsonAt& parent, const char* key, Vec3 fallback) {
    return parent.Has(key) ? ReadFloats<3>(parent.Member(key)) : fallback;
}

Vec4 ReadVec4(const JsonAt& parent, const char* key, Vec4 fallback) {
    return parent.Has(key) ? ReadFloats<4>(parent.Member(key)) : fallback;
}

// The fallback is returned as it is, without being held to low and high.
double ReadOptionalNumber(const JsonAt& parent, const char* key, double fallback, double low,
                          double high, const char* expected) {
    return parent.Has(key) ? ReadNumber(parent.Member(key), low, high, expected) : fallback;
}

// Folder "scenes" and name "cg/a.cg" give "scenes/cg/a.cg". Absolute names pass through, and ".."
// parts are not resolved.
std::string ResolvePath(const std::string& folder, const std::string& name) {
    if (name.empty() || name[0] == '/' || folder.empty()) return name;
    return folder + "/" + name;
}

bool LoadScene(const std::string& path, Scene* scene, std::string* error) {
    std::string text;
    if (!ReadInputFile(path, "the scene file", &text, error)) return false;
    scene->path = path;
    // "scenes/a.json" gives the folder "scenes". For a bare "a.json" the folder is empty, and
    // ResolvePath then leaves names relative to the working directory.
    size_t slash = path.rfind('/');
    scene->folder = slash == std::string::npos ? "" : path.substr(0, slash);
    Json document;
    // The order of the handlers matters: parse_error derives from Json::exception, so it has to be
    // caught first or its byte position would be lost.
    try {
        document = ParseWithoutDuplicateKeys(text);
    } catch (const SceneError& e) {
        *error = e.what();
        return false;
    } catch (const Json::parse_error& e) {
        *error = LineAndColumn(text, e.byte) + ": not valid JSON (" + ParseReason(e.what()) + ")";
        return false;
    } catch (const Json::exception& e) {
        // A number too large for a double is refused without a position.
        std::string what = e.what();
        // Drops the library's bracketed tag at the front of the message, if there is one.
        size_t tag = what.find("] ");
        *error = "not valid JSON (" +
                 Excerpt(tag == std::string::npos ? what : what.substr(tag + 2), 160) + ")";
        return false;
    }
    // A try block apart from the parsing one, so a failure while reading sections is not reported
    // as invalid JSON.
    try {
        ReadDocument({document, ""}, scene);
    } catch (const SceneError& e) {
        *error = e.what();
        return false;
    } catch (const std::exception& e) {
        // Every read is checked first, so this is a loader fault; still a message, not
        // the end of the viewer.
        *error = "cannot read the scene (" + Excerpt(e.what(), 160) + ")";
        return false;
    }
    return true;
}

}  // namespace viewer
