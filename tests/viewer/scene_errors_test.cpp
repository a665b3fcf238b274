// The scene loader's refusals: a broken scene file stops the viewer before anything is
// drawn, with a message that names the file, the JSON path and what belongs there.
#include <gtest/gtest.h>

#include "viewer_runner.h"

namespace cgnodes::test {
namespace {

// One row of the table below. The scene is a std::string because some rows are built by WithNode
// at run time, while the other two fields stay plain literals. "what" goes into the failure output
// and is never shown to the viewer.
struct BrokenScene {
    const char* what;
    std::string scene;
    const char* message;  // after "cgnodes-view: FILE: "
};

// A single JSON member without braces around it, ready to be spliced into an "attributes" object.
// Raw strings here end at the first closing parenthesis followed directly by a quote, so program
// text containing that pair would need a custom delimiter.
const char* const kProgram =
    R"("Cg_Program": "float4 main() : COLOR { return float4(1, 0, 0, 1); }")";

// Builds a scene with one object holding one CgProgram node, and splices the text unparsed between
// the braces of "attributes". Callers pass bare members such as "Profile": 1.0, and may pass
// faulty ones on purpose. Since object and node are both the first, messages about the result
// start with objects[0].shader.nodes[0].attributes.
std::string WithNode(const std::string& attributes) {
    return R"({"format": 1, "objects": [{"name": "ball", "shader": {"nodes": [{"type": "CgProgram", "attributes": {)" +
           attributes + "}}]}}]}";
}

// Writes each scene to disk, runs the viewer on it and compares the whole of stderr with the row's
// message. A row should therefore hold one fault only: with two, the expected text would depend on
// the order in which the viewer checks things.
TEST(SceneErrors, EachBrokenFileNamesPathAndExpectation) {
    // Indexes in the expected paths count from 0. In "key given twice deep in arrays" the leading
    // {"name": "a"} only pushes the faulty object to objects[1], which shows that the path follows
    // the real position. Several rows sit just outside a limit: width 0 against 1 to 16384,
    // changeFlags 256 against 0 to 255, and node 1 of an object with one node, hence "from 0 to
    // 0". The texture row gives no unit at all and relies on both entries counting as unit 0.
    const BrokenScene kCases[] = {
        {"no format", R"({})", "format: missing, expected 1"},
        {"format 2", R"({"format": 2})", "format: expected 1, got the number 2"},
        {"top level array", R"([1])", "top level: expected an object, got an array of 1"},
        {"key given twice", R"({"format": 1, "image": {"width": 10, "width": 20}})",
         "image.width: the key appears twice in one object"},
        {"key given twice deep in arrays",
         R"({"format": 1, "objects": [{"name": "a"}, {"shader": {"nodes": [{"type": "CgScalar", "attributes": {"Scalar": 1.0, "Scalar": 2.0}}]}}]})",
         "objects[1].shader.nodes[0].attributes.Scalar: the key appears twice in one object"},
        {"misspelt key", R"({"format": 1, "objects": [{"transfrom": {}}]})",
         "objects[0].transfrom: unknown key (expected one of name, mesh, transform, color, "
         "textures, shader)"},
        {"unknown mesh", R"({"format": 1, "objects": [{"mesh": "cone"}]})",
         "objects[0].mesh: expected \"sphere\", \"cube\", \"plane\", \"torus\" or {\"obj\": FILE}, "
         "got the string \"cone\""},
        {"short vector", R"({"format": 1, "camera": {"position": [0, 1]}})",
         "camera.position: expected an array of 3 numbers, got an array of 2"},
        {"string in vector", R"({"format": 1, "lights": [{"color": [1, "x", 0]}]})",
         "lights[0].color[1]: expected a number, got the string \"x\""},
        {"zero width", R"({"format": 1, "image": {"width": 0}})",
         "image.width: expected an integer from 1 to 16384, got the number 0"},
        {"fractional height", R"({"format": 1, "image": {"height": 24.5}})",
         "image.height: expected an integer from 1 to 16384, got the number 24.5"},
        {"no frames", R"({"format": 1, "frames": {"count": 0}})",
         "frames.count: expected a frame count from 1 to 100000, got the number 0"},
        {"zero rate", R"({"format": 1, "frames": {"rate": 0}})",
         "frames.rate: expected a positive number of frames per second, got the number 0"},
        {"far before near", R"({"format": 1, "camera": {"near": 5, "far": 1}})",
         "camera.far: expected a number greater than near"},
        {"camera at its target",
         R"({"format": 1, "camera": {"position": [1, 1, 1], "target": [1, 1, 1]}})",
         "camera: expected a position apart from the target and an up direction not along the "
         "line of sight"},
        {"singular camera matrix",
         R"({"format": 1, "camera": {"matrix": [0,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]}})",
         "camera.matrix: expected an invertible view-to-world matrix, got an array of 16"},
        {"matrix and position",
         R"({"format": 1, "camera": {"matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], "position": [0,0,1]}})",
         "camera: expected either \"matrix\" or position/target/up"},
        {"wide spot cone", R"({"format": 1, "lights": [{"type": "spot", "cutoff": 120}]})",
         "lights[0].cutoff: expected a cone angle in degrees from 0 to 90, got the number 120"},
        {"light type", R"({"format": 1, "lights": [{"type": "area"}]})",
         "lights[0].type: expected \"point\", \"directional\" or \"spot\", got the string "
         "\"area\""},
        {"negative attenuation", R"({"format": 1, "lights": [{"attenuation": [1, -1, 0]}]})",
         "lights[0].attenuation: expected three numbers, none negative, got an array of 3"},
        {"same name twice", R"({"format": 1, "objects": [{"name": "a"}, {"name": "a"}]})",
         "objects[1].name: the name \"a\" is already used by another object"},
        {"texture unit twice",
         R"({"format": 1, "objects": [{"textures": [{"png": "checker"}, {"png": "checker"}]}]})",
         "objects[0].textures[1].unit: texture unit 0 is already used by this object"},
        {"parameter without type",
         R"({"format": 1, "objects": [{"shader": {"properties": [{"name": "S", "parameters": [{"name": "p"}]}]}}]})",
         "objects[0].shader.properties[0].parameters[0].type: missing, expected \"int\", "
         "\"float\", "
         "\"double\", \"bool\" or \"string\""},
        {"integer parameter with a fraction",
         R"({"format": 1, "objects": [{"shader": {"properties": [{"name": "S", "parameters": [{"name": "p", "type": "int", "value": 1.5}]}]}}]})",
         "objects[0].shader.properties[0].parameters[0].value: expected a 32-bit integer, got the "
         "number 1.5"},
        {"keyed string",
         R"({"format": 1, "objects": [{"shader": {"properties": [{"name": "S", "parameters": [{"name": "p", "type": "string", "keys": []}]}]}}]})",
         "objects[0].shader.properties[0].parameters[0].keys: a string parameter cannot have keys"},
        {"key without value",
         R"({"format": 1, "objects": [{"shader": {"properties": [{"name": "S", "parameters": [{"name": "p", "type": "float", "keys": [[1]]}]}]}}]})",
         "objects[0].shader.properties[0].parameters[0].keys[0]: expected [frame, value], got an "
         "array of 1"},
        {"missing program file",
         R"({"format": 1, "objects": [{"shader": {"nodes": [{"type": "CgProgram", "attributes": {"Cg_Program": {"file": "missing.cg"}}}]}}]})",
         "objects[0].shader.nodes[0].attributes.Cg_Program.file: cannot read the file "
         "\"missing.cg\""},
        {"event on unknown object",
         R"({"format": 1, "events": [{"frame": 1, "object": "ghost", "node": 0}]})",
         "events[0].object: expected the name of an object of the scene, got \"ghost\""},
        {"event on object without nodes",
         R"({"format": 1, "objects": [{"name": "a"}], "events": [{"frame": 1, "object": "a", "node": 0}]})",
         "events[0].object: \"a\" has no nodes to edit"},
        {"event node out of range",
         R"({"format": 1, "objects": [{"name": "a", "shader": {"nodes": [{"type": "CgScalar"}]}}], "events": [{"frame": 1, "object": "a", "node": 1}]})",
         "events[0].node: expected a node index from 0 to 0, got the number 1"},
        {"change flags beyond a byte",
         R"({"format": 1, "objects": [{"name": "a", "shader": {"nodes": [{"type": "CgScalar"}]}}], "events": [{"frame": 1, "object": "a", "node": 0, "changeFlags": 256}]})",
         "events[0].changeFlags: expected an integer from 0 to 255, got the number 256"},
        {"delete of an unknown parameter",
         R"({"format": 1, "objects": [{"name": "a", "shader": {"properties": [{"name": "S"}]}}], "events": [{"frame": 1, "delete": {"object": "a", "property": "S", "parameter": "p"}}]})",
         "events[0].delete.parameter: expected the name of a parameter of \"S\", got the string "
         "\"p\""},
        {"delete mixed with an edit",
         R"({"format": 1, "objects": [{"name": "a"}], "events": [{"frame": 1, "node": 0, "delete": {"object": "a", "property": "S"}}]})",
         "events[0]: expected a \"delete\" event to have only a frame"},
        // Found against the plug-in's registry, still before anything is drawn.
        {"unknown node type",
         R"({"format": 1, "objects": [{"shader": {"nodes": [{"type": "CgShader"}]}}]})",
         "objects[0].shader.nodes[0].type: expected a node type of the plug-in (CgBoolean, "
         "CgInteger, CgScalar, CgVector, CgColor, CgLightTracker, CgMatrix, CgProgram, CgFX), got "
         "\"CgShader\""},
        {"unknown attribute", WithNode(R"("Profil": 1)"),
         "objects[0].shader.nodes[0].attributes.Profil: CgProgram has no such attribute (it has "
         "Enable_Cg_Program, Debug, Profile, Cg_Program)"},
        {"number for a text attribute", WithNode(R"("Cg_Program": 3)"),
         "objects[0].shader.nodes[0].attributes.Cg_Program: expected a string, {\"file\": FILE} or "
         "null"},
        {"text for a number attribute", WithNode(R"("Profile": "arbfp1")"),
         "objects[0].shader.nodes[0].attributes.Profile: expected a number, true, false or null"},
        {"fraction for an integer attribute", WithNode(R"("Profile": 1.0)"),
         "objects[0].shader.nodes[0].attributes.Profile: expected an integer, true or false "
         "(CgProgram.Profile is not a float), got 1.0"},
        {"integer attribute beyond 32 bits", WithNode(R"("Profile": 3000000000)"),
         "objects[0].shader.nodes[0].attributes.Profile: expected a 32-bit integer, got 3000000000"},
    };
    // Declared outside the loop, so all cases share one folder and each writes its scene over the
    // previous scene.json.
    ScratchFolder scratch;
    for (const BrokenScene& c : kCases) {
        std::string path = scratch.Write("scene.json", c.scene);
        // File only forms the path. Nothing here removes this image, so one written by any case
        // would still be there when the later cases look for it.
        std::string image = scratch.File("never.png");
        ViewerResult result = RunViewer({path, "-o", image});
        // Exit code 2 stands for a refused scene, as opposed to 1 for a bad command line and 3 for
        // a plug-in that cannot be loaded. EXPECT rather than ASSERT lets the remaining rows run
        // after a failure.
        EXPECT_EQ(result.exitCode, 2) << c.what;
        // Full equality, including the final newline: an extra warning or a second error line on
        // stderr fails the row as well.
        EXPECT_EQ(result.err, "cgnodes-view: " + path + ": " + c.message + "\n") << c.what;
        EXPECT_FALSE(FileExists(image)) << c.what << ": nothing is drawn";
    }
}

// Attributes set by an event go through the same name check as those of a node. The event reaches
// its node through "object": "a" and "node": 0, which is a CgProgram, so the message lists that
// type's attributes, but its path starts at events[0], where the misspelt name stands.
TEST(SceneErrors, EventAttributesAreCheckedAgainstTheRegistry) {
    ScratchFolder scratch;
    // The first literal is wrapped in std::string because + cannot join two string literals or a
    // literal and a const char*; with a string on the left the rest of the chain works.
    std::string path = scratch.Write(
        "scene.json",
        std::string(
            R"({"format": 1, "objects": [{"name": "a", "shader": {"nodes": [{"type": "CgProgram", "attributes": {)") +
            kProgram +
            R"(}}]}}], "events": [{"frame": 2, "object": "a", "node": 0, "attributes": {"Debg": 1}}]})");
    ViewerResult result = RunViewer({path});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "cgnodes-view: " + path +
                              ": events[0].attributes.Debg: CgProgram has no such attribute (it has "
                              "Enable_Cg_Program, Debug, Profile, Cg_Program)\n");
}

// Scenes name their files by bare name, while the messages must show the full path in the scratch
// folder. This also checks that such names are resolved against the folder of the scene file.
TEST(SceneErrors, FilesTheSceneNames) {
    ScratchFolder scratch;
    scratch.Write("broken.obj", "v 0 0 0\nv 1 0 0\nf 1 2 9\n");
    // Readable and well formed, but with a vertex and no face: it must be told apart from a file
    // that cannot be opened, which is the third case.
    scratch.Write("empty.obj", "# nothing\nv 0 0 0\n");
    struct FileCase {
        const char* what;
        const char* scene;
        // Holds the scratch folder's path, known only at run time, so it is a std::string and the
        // table has to be built after the scratch folder and its files.
        std::string message;
    } cases[] = {
        {"OBJ face past the vertices",
         R"({"format": 1, "objects": [{"mesh": {"obj": "broken.obj"}}]})",
         "objects[0].mesh.obj: \"" + scratch.File("broken.obj") +
             "\" line 3: cannot read \"f 1 2 9\""},
        {"OBJ without faces", R"({"format": 1, "objects": [{"mesh": {"obj": "empty.obj"}}]})",
         "objects[0].mesh.obj: \"" + scratch.File("empty.obj") + "\" has no faces"},
        {"missing OBJ", R"({"format": 1, "objects": [{"mesh": {"obj": "none.obj"}}]})",
         "objects[0].mesh.obj: cannot read the OBJ file \"" + scratch.File("none.obj") + "\""},
    };
    for (const FileCase& c : cases) {
        std::string path = scratch.Write("scene.json", c.scene);
        ViewerResult result = RunViewer({path});
        EXPECT_EQ(result.exitCode, 2) << c.what;
        EXPECT_EQ(result.err, "cgnodes-view: " + path + ": " + c.message + "\n") << c.what;
    }
    // libpng's own reason follows the path; only the part the viewer writes is fixed.
    std::string path = scratch.Write(
        "scene.json", R"({"format": 1, "objects": [{"textures": [{"png": "none.png"}]}]})");
    ViewerResult result = RunViewer({path});
    EXPECT_EQ(result.exitCode, 2);
    // rfind with a start position of 0 can match only at the very beginning, so a result of 0
    // means "starts with" and anything else gives npos. The opening parenthesis at the end of the
    // prefix makes sure that some reason follows.
    EXPECT_EQ(result.err.rfind("cgnodes-view: " + path +
                                   ": objects[0].textures[0].png: cannot read the PNG file \"" +
                                   scratch.File("none.png") + "\" (",
                               0),
              0u)
        << result.err;
}

// Covers the failures that come before any key of the scene is looked at: a syntax error with a
// position, numbers the parser cannot represent, and a file that does not exist. All of them end
// with exit code 2, like a scene with wrong contents.
TEST(SceneErrors, FileThatIsNotJsonOrNotThere) {
    ScratchFolder scratch;
    // The position in the message depends on this exact text. On the second line the two spaces
    // take columns 1 and 2, the 3 is at column 22, the first comma at 23 and the stray second
    // comma at 24. Changing the spacing or the key moves the expected column.
    std::string path =
        scratch.Write("scene.json", "{\"format\": 1,\n  \"image\": {\"width\": 3,,}}");
    ViewerResult result = RunViewer({path});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(
        result.err.rfind("cgnodes-view: " + path + ": line 2, column 24: not valid JSON (", 0), 0u)
        << result.err;

    // A number past a double's range is refused by the parser too, not thrown past it.
    std::string overflow = scratch.Write("overflow.json", "{\"format\": 1e309}");
    // The largest double is about 1.8e308, so 1e309 is just out of range. The full message is
    // compared here, including the number as it was written in the file.
    result = RunViewer({overflow});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "cgnodes-view: " + overflow +
                              ": not valid JSON (number overflow parsing '1e309')\n");

    // A number beyond a double's range has no position in the parser's message.
    path = scratch.Write("scene.json", R"({"format": 1, "frames": {"rate": 1e400}})");
    // Only the start is compared this time. "not valid JSON" must follow the file name directly,
    // with no line and column between them as in the syntax error above.
    result = RunViewer({path});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err.rfind("cgnodes-view: " + path + ": not valid JSON (", 0), 0u) << result.err;

    // This file is never written. The message differs from the JSON errors, so a wrong path is not
    // mistaken for a broken file.
    result = RunViewer({scratch.File("absent.json")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "cgnodes-view: " + scratch.File("absent.json") + ": cannot read the scene file\n");
}

// Argument errors must be found before the scene is opened: a.json and b.json are not created
// here, and reading them first would give exit code 2 instead of the expected 1.
TEST(SceneErrors, CommandLine) {
    // In the first row the inner empty braces make an empty argument list, not a list with an
    // empty string. The --size rows cover a zero side and a missing one.
    static const struct {
        std::vector<std::string> arguments;
        const char* message;
    } kCases[] = {
        {{}, "cgnodes-view: no scene file given\n"},
        {{"a.json", "b.json"}, "cgnodes-view: more than one scene file given\n"},
        {{"a.json", "--frobnicate"}, "cgnodes-view: unknown option --frobnicate\n"},
        {{"a.json", "-o"}, "cgnodes-view: -o needs a value\n"},
        {{"a.json", "--frames", "3"},
         "cgnodes-view: --frames expects FIRST:COUNT (a frame number and a count from 1 to "
         "100000)\n"},
        {{"a.json", "--frames", "0:0"},
         "cgnodes-view: --frames expects FIRST:COUNT (a frame number and a count from 1 to "
         "100000)\n"},
        {{"a.json", "--size", "64x0"}, "cgnodes-view: --size expects WxH (each from 1 to 16384)\n"},
        {{"a.json", "--size", "64"}, "cgnodes-view: --size expects WxH (each from 1 to 16384)\n"},
    };
    // The row type has no name, so the loop variable has to be auto.
    for (const auto& c : kCases) {
        ViewerResult result = RunViewer(c.arguments);
        EXPECT_EQ(result.exitCode, 1) << c.message;
        // The usage text that follows the message is cut off, so that editing it does not touch
        // these rows. Without "usage:" in the output, find returns npos and substr keeps the whole
        // text.
        EXPECT_EQ(result.err.substr(0, result.err.find("usage:")), c.message);
    }
}

// The scene is valid and asks for two frames, which the first row needs: the count in "to write 2
// frames" comes from the scene file and not from an option. A bad name still counts as a usage
// error with exit code 1, although the scene itself is fine.
TEST(SceneErrors, OutputNamePatterns) {
    ScratchFolder scratch;
    std::string path = scratch.Write(
        "scene.json",
        R"({"format": 1, "image": {"width": 8, "height": 8}, "frames": {"count": 2}})");
    // "frame.png" would be acceptable for a single frame, but two frames need different names. The
    // others break the pattern itself: a conversion other than %d, a second %d, and a lone % at
    // the end of the name.
    static const struct {
        const char* pattern;
        const char* message;
    } kCases[] = {
        {"frame.png", "-o needs a %d in the name to write 2 frames"},
        {"frame%s.png", "-o: the output name may hold one %d (or %0Nd) and %% only"},
        {"f%d-%d.png", "-o: the output name may hold one %d (or %0Nd) and %% only"},
        {"f%", "-o: the output name may hold one %d (or %0Nd) and %% only"},
    };
    for (const auto& c : kCases) {
        ViewerResult result = RunViewer({path, "-o", scratch.File(c.pattern)});
        EXPECT_EQ(result.exitCode, 1) << c.pattern;
        // Unlike in CommandLine, "usage: " stands before the message here and nothing follows it,
        // so the whole output is compared.
        EXPECT_EQ(result.err, std::string("cgnodes-view: usage: ") + c.message + "\n") << c.pattern;
    }
}

// Whatever value of a valid scene is replaced by a value of another kind, or wherever
// the file is cut, the viewer either draws or refuses with one message; it never dies.
TEST(SceneErrors, NoEditOfAValidSceneCrashes) {
    // The starting point for the edits. Keep it valid and keep each kind of section in it: exit
    // code 2 is accepted below, so a fault here could let the edited scenes all stop at the same
    // early error and never reach the code behind it. Both events are set for frame 1, the last of
    // the two frames 0 and 1, so they take effect within the run. The small image keeps the many
    // runs short.
    const nlohmann::json scene = nlohmann::json::parse(R"({"format": 1,
      "image": {"width": 8, "height": 8, "background": [0, 0, 0, 1]},
      "frames": {"first": 0, "count": 2, "rate": 30},
      "camera": {"position": [0, 0, 5], "target": [0, 0, 0], "up": [0, 1, 0], "fovY": 45},
      "lights": [{"type": "spot", "position": [1, 2, 3], "direction": [0, -1, 0], "cutoff": 20,
                  "attenuation": [1, 0, 0], "hostType": 2}],
      "objects": [{"name": "a", "mesh": "cube", "color": [1, 1, 1, 1],
        "transform": {"translate": [0, 0, 0], "rotate": [0, 10, 0], "scale": [1, 1, 1]},
        "textures": [{"unit": 1, "png": "checker"}],
        "shader": {"properties": [{"name": "S", "parameters": [
            {"name": "p", "type": "float", "value": 1.5, "keys": [[0, 1.0], [1, 2.0]]}]}],
          "nodes": [{"type": "CgProgram", "attributes": {"Enable_Cg_Program": 2, "Profile": 1,
              "Cg_Program": "uniform float S_p; float4 main() : COLOR { return S_p.xxxx; }"}},
            {"type": "CgScalar", "attributes": {"Variable": "S_p", "Scalar": 0.5}}]}}],
      "events": [{"frame": 1, "object": "a", "node": 1, "attributes": {"Scalar": 0.25}, "changeFlags": 8},
                 {"frame": 1, "delete": {"object": "a", "property": "S", "parameter": "p"}}]})");
    // Null, text, a negative number and an empty array. For a numeric field -1 has the right type
    // and tests the range instead: it is out of range for a width but fine for a coordinate.
    // array() is spelt out because empty braces would give another null.
    const nlohmann::json replacements[] = {nullptr, "x", -1, nlohmann::json::array()};
    std::vector<std::pair<std::string, std::string>> cases;  // what, scene text
    // flatten gives one object whose keys are JSON pointers to the leaves, such as "/image/width"
    // or "/image/background/0", so whole objects and arrays are not replaced. It is kept in a
    // variable because items() refers to the object it is called on, and a temporary would be gone
    // before the loop body runs.
    nlohmann::json flat = scene.flatten();
    for (const auto& item : flat.items())
        for (const nlohmann::json& replacement : replacements) {
            // A fresh copy each time, so that a case differs from the valid scene in one place
            // only.
            nlohmann::json edited = scene;
            // Indexing with a json_pointer follows the path back into the nested scene. For
            // "/image/width" and the replacement "x", the case is labelled /image/width = "x" and
            // only that width changes.
            edited[nlohmann::json::json_pointer(item.key())] = replacement;
            cases.emplace_back(item.key() + " = " + replacement.dump(), edited.dump());
        }
    std::string text = scene.dump();
    // Cuts after 0, 37, 74 and so on bytes. Length 0 gives an empty file, and the loop stops below
    // the full size, so each cut lacks at least the closing brace.
    for (size_t length = 0; length < text.size(); length += 37)
        cases.emplace_back("cut at " + std::to_string(length), text.substr(0, length));

    ScratchFolder scratch;
    // One argument list per case, holding just the scene path. Here each case needs its own file
    // name, since all the files are written before the first run starts.
    std::vector<std::vector<std::string>> runs;
    for (size_t i = 0; i < cases.size(); ++i)
        runs.push_back({scratch.Write("scene" + std::to_string(i) + ".json", cases[i].second)});
    std::vector<ViewerResult> results = RunViewers(runs);
    // Result i is taken as the outcome of run i, which ties it back to the label in cases and the
    // path in runs.
    for (size_t i = 0; i < cases.size(); ++i) {
        const ViewerResult& result = results[i];
        // 0 means drawn and 2 means refused; both are fine, since some edits leave the scene
        // valid. Any other code fails, including 1 and 3, because neither the command line nor the
        // plug-in is at fault here.
        EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 2)
            << cases[i].first << ": " << result.exitCode << " " << result.err;
        if (result.exitCode == 2) {
            // The reason varies from case to case, so only the start is checked: a refusal must
            // name the scene file it was given.
            EXPECT_EQ(result.err.rfind("cgnodes-view: " + runs[i][0] + ": ", 0), 0u)
                << cases[i].first;
        }
    }
}

}  // namespace
}  // namespace cgnodes::test
