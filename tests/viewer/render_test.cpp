// Example scenes rendered by the viewer and compared with the committed reference
// images (tests/viewer/references/list.txt names them; scripts/update-references
// regenerates them). Tolerance: see ComparePictures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "viewer_runner.h"

namespace cgnodes::test {
namespace {

const std::string kReferences = std::string(CGNODES_SOURCE_DIR) + "/tests/viewer/references";

struct ReferenceRun {
    std::string name;
    std::vector<std::string> arguments;  // the scene first
};

std::vector<ReferenceRun> ReadList() {
    std::vector<ReferenceRun> runs;
    std::ifstream list(kReferences + "/list.txt");
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        ReferenceRun run;
        words >> run.name;
        for (std::string word; words >> word;) run.arguments.push_back(word);
        runs.push_back(run);
    }
    return runs;
}

// The image names of one run: the name itself, or one per frame of --frames.
std::vector<std::string> ImageNames(const ReferenceRun& run) {
    size_t percent = run.name.find("%d");
    if (percent == std::string::npos) return {run.name};
    int first = 0, count = 1;
    for (size_t i = 0; i + 1 < run.arguments.size(); ++i)
        if (run.arguments[i] == "--frames")
            std::sscanf(run.arguments[i + 1].c_str(), "%d:%d", &first, &count);
    std::vector<std::string> names;
    for (int frame = first; frame < first + count; ++frame)
        names.push_back(run.name.substr(0, percent) + std::to_string(frame) +
                        run.name.substr(percent + 2));
    return names;
}

TEST(Render, ExampleScenesMatchTheirReferences) {
    std::vector<ReferenceRun> runs = ReadList();
    ASSERT_GE(runs.size(), 8u);
    ScratchFolder scratch;
    for (const ReferenceRun& run : runs) {
        std::vector<std::string> arguments = run.arguments;
        arguments.insert(arguments.begin() + 1, {"-o", scratch.File(run.name + ".png")});
        ViewerResult result = RunViewer(arguments);
        ASSERT_EQ(result.exitCode, 0) << run.name << ": " << result.err;
        for (const std::string& name : ImageNames(run)) {
            Picture actual, reference;
            ASSERT_TRUE(ReadPicture(scratch.File(name + ".png"), &actual)) << name;
            ASSERT_TRUE(ReadPicture(kReferences + "/" + name + ".png", &reference))
                << name << ": no reference (scripts/update-references makes it)";
            EXPECT_EQ(ComparePictures(actual, reference), "") << name;
        }
    }
}

// The picture must show what the scene holds: a lit, textured showcase is neither
// flat nor the background alone.
TEST(Render, ShowcaseShowsLightingAndTexture) {
    Picture picture;
    ASSERT_TRUE(ReadPicture(kReferences + "/showcase.png", &picture));
    auto at = [&](int x, int y) {
        return &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
    };
    // Floor checks alternate along a row near the bottom edge.
    int changes = 0;
    for (int x = 1; x < picture.width; ++x)
        changes +=
            std::abs(int{at(x, picture.height - 5)[0]} - at(x - 1, picture.height - 5)[0]) > 80;
    EXPECT_GE(changes, 8);
    // The ball is lit: a highlight near white and a shaded side far darker.
    int brightest = 0, darkest = 255;
    for (int y = 120; y < 240; ++y)
        for (int x = 100; x < 230; ++x) {
            int value = at(x, y)[1];
            brightest = std::max(brightest, value);
            if (at(x, y)[0] > 40) darkest = std::min(darkest, value);
        }
    EXPECT_GE(brightest, 230);
    EXPECT_LE(darkest, 90);
}

// CgBoolean and CgColor have no entry points and CgFX's do nothing: a chain holding
// them draws as if they were not there (the box stays red from its program).
TEST(Render, NodesWithoutEntryPointsOrEffect) {
    ScratchFolder scratch;
    std::string path =
        scratch.Write("scene.json", R"({"format": 1, "image": {"width": 16, "height": 16},
      "camera": {"position": [0, 0, 3]},
      "objects": [{"mesh": "cube", "shader": {"nodes": [
        {"type": "CgFX", "attributes": {"filename": "effect.fx", "nb_textures": 2, "Texture_15": 7}},
        {"type": "CgProgram", "attributes": {"Enable_Cg_Program": 2, "Profile": 1,
          "Cg_Program": "float4 main() : COLOR { return float4(1, 0, 0, 1); }"}},
        {"type": "CgBoolean", "attributes": {"Variable": "x", "Boolean": true}},
        {"type": "CgColor", "attributes": {"Variable": "x", "Color.red": 0.5}},
        {"type": "CgFX"}]}}]})");
    ViewerResult result = RunViewer({path, "--frames", "0:2", "-o", scratch.File("f%d.png")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    Picture picture;
    ASSERT_TRUE(ReadPicture(scratch.File("f1.png"), &picture));
    const uint8_t* centre = &picture.rgba[(8 * 16 + 8) * 4];
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 0);
}

TEST(Render, SeveralFramesOneImageEach) {
    ScratchFolder scratch;
    ViewerResult result = RunViewer({"examples/recompile/scene.json", "--frames", "7:2", "--size",
                                     "32x24", "-o", scratch.File("f%03d-100%%.png")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* name : {"f007-100%.png", "f008-100%.png"}) {
        Picture picture;
        ASSERT_TRUE(ReadPicture(scratch.File(name), &picture)) << name;
        EXPECT_EQ(picture.width, 32);
        EXPECT_EQ(picture.height, 24);
    }
    EXPECT_FALSE(FileExists(scratch.File("f006-100%.png")));
    EXPECT_FALSE(FileExists(scratch.File("f009-100%.png")));
}

TEST(Render, PluginPassesItsOutputThroughAndMissingExportsAreNamed) {
    ViewerResult result =
        RunViewer({"examples/recompile/scene.json", "--size", "16x16", "--frames", "0:1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Debug is only set by the frame-2 event; frame 0 alone prints nothing.
    EXPECT_EQ(result.out, "");
    result = RunViewer({"examples/recompile/scene.json", "--size", "16x16", "--frames", "0:3"});
    EXPECT_EQ(result.out.rfind("Compiling Cg Program\nProgram is compiled\n", 0), 0u) << result.out;

    std::string notPlugin = std::string(CGNODES_BIN_DIR) + "/libzrvsdk.so";
    result = RunViewer({"examples/recompile/scene.json", "--plugin", notPlugin});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(
        result.err.substr(0, result.err.find(", RTS2")),
        "cgnodes-view: " + notPlugin + ": " + notPlugin + " lacks the export(s) RTS_GetVersion");
    result = RunViewer({"examples/recompile/scene.json", "--plugin", "/nonexistent/Cg_Nodes.so"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("/nonexistent/Cg_Nodes.so"), std::string::npos) << result.err;
    // A Windows build given by mistake is named as one.
    ScratchFolder scratch;
    std::string dll = scratch.Write("Cg_Nodes.dll", "MZ\x90");
    result = RunViewer({"examples/recompile/scene.json", "--plugin", dll});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("(a Windows DLL: the viewer loads Linux builds)"), std::string::npos)
        << result.err;
}

}  // namespace
}  // namespace cgnodes::test
