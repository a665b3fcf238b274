// Reload on save, headless: the viewer draws the scene, then draws it again whenever the
// scene or a Cg file it names changes. A program's new text reaches the plug-in as an
// edit of the node's text, so the plug-in recompiles it as on a host's text change; a
// save that does not compile has its listing printed and leaves the last good picture;
// a file that vanishes for a moment, or a scene that does not load, ends nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "text_files.h"
#include "viewer_runner.h"

namespace cgnodes::test {
namespace {

const char* const kScene = R"({"format": 1, "image": {"width": 24, "height": 24},
  "camera": {"position": [0, 0, 3], "target": [0, 0, 0]},
  "objects": [{"name": "card", "mesh": "plane", "transform": {"rotate": [90, 0, 0], "scale": [3, 1, 3]},
    "shader": {"nodes": [{"type": "CgProgram", "attributes": {"Enable_Cg_Program": 2,
      "Debug": 1, "Profile": 1, "Cg_Program": {"file": "colour.cg"}}}]}}]})";

std::string Colour(const char* rgb) {
    return std::string("float4 main() : COLOR { return float4(") + rgb + ", 1); }\n";
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// The middle pixel of the picture, as "r g b".
std::string Middle(const std::string& path) {
    Picture picture;
    if (!ReadPicture(path, &picture)) return "no picture";
    size_t at = (static_cast<size_t>(picture.height / 2) * picture.width + picture.width / 2) * 4;
    return std::to_string(picture.rgba[at]) + " " + std::to_string(picture.rgba[at + 1]) + " " +
           std::to_string(picture.rgba[at + 2]);
}

class WatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = scratch_.Write("scene.json", kScene);
        program_ = scratch_.Write("colour.cg", Colour("1, 0, 0"));
        picture_ = scratch_.File("out.png");
    }
    // Waits for the viewer's `passes`-th drawing of the scene.
    bool Drawn(ViewerProcess& viewer, size_t passes) {
        return viewer.WaitFor([&] { return Count(viewer.Err(), "drawn; watching") >= passes; }, 10);
    }
    // Files are written whole at once, as an editor saves, unless a test cuts one.
    void Save(const std::string& path, const std::string& text) {
        ASSERT_TRUE(WriteTextFile(path, text));
    }
    ScratchFolder scratch_;
    std::string scene_, program_, picture_;
};

TEST_F(WatchTest, GoodBrokenAndGoodSavesOfAProgram) {
    ViewerProcess viewer({scene_, "-o", picture_, "--watch"});
    ASSERT_TRUE(Drawn(viewer, 1)) << viewer.Err();
    EXPECT_EQ(Middle(picture_), "255 0 0");

    Save(program_, Colour("0, 1, 0"));
    ASSERT_TRUE(Drawn(viewer, 2)) << viewer.Err();
    EXPECT_EQ(Middle(picture_), "0 255 0");
    EXPECT_NE(viewer.Err().find("colour.cg changed"), std::string::npos) << viewer.Err();
    // Through the plug-in, as a host recompiles on a text change (its Debug text).
    EXPECT_EQ(Count(viewer.Out(), "Compiling Cg Program"), 2u) << viewer.Out();

    Save(program_, "float4 main() : COLOR { return float4(0, 0, 1, 1) }\n");
    ASSERT_TRUE(Drawn(viewer, 3)) << viewer.Err();
    std::string err = viewer.Err();
    EXPECT_NE(err.find("the new program does not compile, the last good one stays"),
              std::string::npos) << err;
    EXPECT_NE(err.find("(1) : error C"), std::string::npos) << "the listing: " << err;
    EXPECT_EQ(Middle(picture_), "0 255 0") << "the last good picture";
    EXPECT_EQ(Count(viewer.Out(), "Compiling Cg Program"), 2u) << "the broken text stays out";

    Save(program_, Colour("0, 0, 1"));
    ASSERT_TRUE(Drawn(viewer, 4)) << viewer.Err();
    EXPECT_EQ(Middle(picture_), "0 0 255");
    EXPECT_EQ(Count(viewer.Out(), "Compiling Cg Program"), 3u) << viewer.Out();
    EXPECT_EQ(viewer.Stop(), 0) << viewer.Err();
}

TEST_F(WatchTest, HalfWrittenVanishedAndBrokenFilesEndNothing) {
    ViewerProcess viewer({scene_, "-o", picture_, "--watch"});
    ASSERT_TRUE(Drawn(viewer, 1)) << viewer.Err();

    // Saved in two steps, as a slow editor does: only the whole text is drawn.
    Save(program_, "float4 main() : COLOR { return fl");
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Save(program_, Colour("1, 1, 0"));
    ASSERT_TRUE(Drawn(viewer, 2)) << viewer.Err();
    EXPECT_EQ(Middle(picture_), "255 255 0");

    // Removed, then written again, as an editor that saves by replacing the file.
    ASSERT_EQ(unlink(program_.c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Save(program_, Colour("0, 1, 1"));
    ASSERT_TRUE(Drawn(viewer, 3)) << viewer.Err();
    EXPECT_EQ(Middle(picture_), "0 255 255");

    // A scene that does not load keeps the last good one, until it loads again.
    Save(scene_, "{\"format\": 1, \"objects\": [");
    ASSERT_TRUE(viewer.WaitFor(
        [&] { return viewer.Err().find("the last good scene stays") != std::string::npos; }, 10))
        << viewer.Err();
    Save(scene_, kScene);
    ASSERT_TRUE(Drawn(viewer, 4)) << viewer.Err();
    EXPECT_EQ(Middle(picture_), "0 255 255");
    EXPECT_EQ(viewer.Stop(), 0) << viewer.Err();
}

}  // namespace
}  // namespace cgnodes::test
