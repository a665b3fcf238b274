// The viewer's inputs are bounded: a scene nested past the limit, a file that is a
// device, a FIFO, a directory or too large, and an error about a huge or hostile line
// each give a short, clear message within a loose memory bound, and a long run without
// images keeps its memory flat. The large inputs are made here, never stored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "sanitizer.h"
#include "viewer_runner.h"

namespace cgnodes::test {
namespace {

// The driver alone maps about 3 GB of address space; what the viewer reads must not
// take it past 4 GB, and no refusal may hold a gigabyte.
constexpr long kAddressSpaceKb = 4000000;
constexpr long kRefusalPeakKb = 1 << 20;

const char* const kDevice = "the file \"/dev/zero\" is not a regular file (a device, FIFO or socket)";

std::string ProgramFromFile(const std::string& file) {
    return R"({"format": 1, "objects": [{"shader": {"nodes": [{"type": "CgProgram", "attributes": {"Enable_Cg_Program": 2, "Cg_Program": {"file": ")" +
           file + R"("}}}]}}]})";
}

std::string MeshFromFile(const std::string& file) {
    return R"({"format": 1, "objects": [{"mesh": {"obj": ")" + file + R"("}}]})";
}

const char* const kCgFile = "objects[0].shader.nodes[0].attributes.Cg_Program.file: ";
const char* const kObjFile = "objects[0].mesh.obj: ";

// A file of `bytes` zero bytes that takes no room on disk.
std::string SparseFile(const ScratchFolder& scratch, const std::string& name, off_t bytes) {
    std::string path = scratch.File(name);
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(file, 0);
    EXPECT_EQ(ftruncate(file, bytes), 0);
    close(file);
    return path;
}

struct Refusal {
    const char* what;
    std::string scene;    // the scene file to run
    std::string message;  // after "cgnodes-view: SCENE: "
};

TEST(BoundedInput, FilesThatAreNotRegularOrTooLargeAreRefusedBeforeTheyAreRead) {
    ScratchFolder scratch;
    ASSERT_EQ(mkfifo(scratch.File("fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(scratch.File("folder").c_str(), 0755), 0);
    std::string big = SparseFile(scratch, "big.cg", (64 << 20) + 1);
    SparseFile(scratch, "big.obj", (64 << 20) + 1);
    std::string bigScene = SparseFile(scratch, "big.json", (64 << 20) + 1);
    const std::string fifo = "the file \"fifo\" is not a regular file (a device, FIFO or socket)";
    const Refusal kCases[] = {
        {"/dev/zero as a Cg file", scratch.Write("a.json", ProgramFromFile("/dev/zero")),
         kCgFile + std::string(kDevice)},
        {"/dev/urandom as a Cg file", scratch.Write("b.json", ProgramFromFile("/dev/urandom")),
         kCgFile + std::string("the file \"/dev/urandom\" is not a regular file (a device, FIFO "
                               "or socket)")},
        {"a FIFO as a Cg file", scratch.Write("c.json", ProgramFromFile("fifo")), kCgFile + fifo},
        {"a directory as a Cg file", scratch.Write("d.json", ProgramFromFile("folder")),
         kCgFile + std::string("the file \"folder\" is a directory")},
        {"a Cg file past 64 MB", scratch.Write("e.json", ProgramFromFile("big.cg")),
         kCgFile + std::string("the file \"big.cg\" is larger than 64 MB")},
        {"/dev/zero as a mesh", scratch.Write("f.json", MeshFromFile("/dev/zero")),
         kObjFile + std::string("the OBJ file \"/dev/zero\" is not a regular file (a device, FIFO "
                                "or socket)")},
        {"a FIFO as a mesh", scratch.Write("g.json", MeshFromFile("fifo")),
         kObjFile + std::string("the OBJ file \"" + scratch.File("fifo") +
                                "\" is not a regular file (a device, FIFO or socket)")},
        {"a directory as a mesh", scratch.Write("h.json", MeshFromFile("folder")),
         kObjFile + std::string("the OBJ file \"" + scratch.File("folder") + "\" is a directory")},
        {"a mesh past 64 MB", scratch.Write("i.json", MeshFromFile("big.obj")),
         kObjFile + std::string("the OBJ file \"" + scratch.File("big.obj") +
                                "\" is larger than 64 MB")},
        {"a FIFO as a texture",
         scratch.Write("j.json", R"({"format": 1, "objects": [{"textures": [{"png": "fifo"}]}]})"),
         "objects[0].textures[0].png: the PNG file \"" + scratch.File("fifo") +
             "\" is not a regular file (a device, FIFO or socket)"},
        {"/dev/zero as the scene", "/dev/zero",
         "the scene file is not a regular file (a device, FIFO or socket)"},
        {"a FIFO as the scene", scratch.File("fifo"),
         "the scene file is not a regular file (a device, FIFO or socket)"},
        {"a directory as the scene", scratch.File("folder"), "the scene file is a directory"},
        {"a scene past 64 MB", bigScene, "the scene file is larger than 64 MB"},
    };
    std::vector<std::vector<std::string>> runs;
    for (const Refusal& c : kCases) runs.push_back({c.scene});
    std::vector<ViewerResult> results = RunViewers(runs, kAddressSpaceKb);
    for (size_t i = 0; i < results.size(); ++i) {
        const Refusal& c = kCases[i];
        EXPECT_EQ(results[i].exitCode, 2) << c.what;
        EXPECT_EQ(results[i].err, "cgnodes-view: " + c.scene + ": " + c.message + "\n") << c.what;
        EXPECT_LT(results[i].peakResidentKb, kRefusalPeakKb) << c.what;
    }
}

std::string Nested(int depth) {
    return R"({"format": 1, "comment": )" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}";
}

std::string ArrayOfZeros(int count) {
    std::string zeros;
    for (int i = 0; i < count; ++i) zeros += i == 0 ? "0" : ",0";
    return R"({"format": 1, "comment": [)" + zeros + "]}";
}

TEST(BoundedInput, NestingAndTheNumberOfValuesAreLimited) {
    ScratchFolder scratch;
    std::string deepest = scratch.Write("deepest.json", Nested(256));
    std::string deeper = scratch.Write("deeper.json", Nested(257));
    std::string hundredThousand = scratch.Write("deep.json", Nested(100000));
    // The document itself, "format" and the array are three values of the million.
    std::string most = scratch.Write("most.json", ArrayOfZeros(1000000 - 3));
    std::string more = scratch.Write("more.json", ArrayOfZeros(1000000 - 2));
    std::vector<ViewerResult> results =
        RunViewers({{deepest}, {deeper}, {hundredThousand}, {most}, {more}}, kAddressSpaceKb);
    EXPECT_EQ(results[0].exitCode, 0) << results[0].err;
    EXPECT_EQ(results[3].exitCode, 0) << results[3].err;
    EXPECT_EQ(results[4].exitCode, 2);
    EXPECT_EQ(results[4].err, "cgnodes-view: " + more +
                                  ": comment[999997]: the scene holds more than 1000000 values\n");
    for (size_t i = 1; i < 3; ++i) {
        const ViewerResult& result = results[i];
        EXPECT_EQ(result.exitCode, 2);
        std::string path = i == 1 ? deeper : hundredThousand;
        // The path where the limit was met, cut short: "comment[0][0]...[0]...".
        std::string shown = "comment";
        while (shown.size() < 100) shown += "[0]";
        shown = shown.substr(0, 100) + "...";
        EXPECT_EQ(result.err, "cgnodes-view: " + path + ": " + shown +
                                  ": nested deeper than 256 objects and arrays\n");
        EXPECT_LT(result.peakResidentKb, kRefusalPeakKb);
    }
}

// A scene within every limit can still want more memory than there is: the viewer
// then ends with its own code and message, not with std::terminate. It runs out while
// reading the scene, before any driver is loaded, under a cap of 220 MB.
TEST(BoundedInput, TheViewerOutOfMemoryEndsWithItsOwnCode) {
    if (kSanitized) GTEST_SKIP() << "the sanitized viewer cannot run under an address-space cap";
    ScratchFolder scratch;
    std::string scene = scratch.Write(
        "long.json", R"({"format": 1, "comment": ")" + std::string(60 << 20, 'a') + "\"}");
    ViewerResult result = RunViewer({scene}, {}, 220000);
    EXPECT_EQ(result.exitCode, 6) << result.err;
    EXPECT_EQ(result.err, "cgnodes-view: out of memory\n");
}

// Whether `text` is safe to print: no control character but the line feed, and no
// byte outside ASCII (the inputs below hold only ASCII text and hostile bytes).
bool Printable(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c >= 0x7f) return false;
    return true;
}

TEST(BoundedInput, ErrorsQuoteAShortEscapedExcerptOfTheLine) {
    ScratchFolder scratch;
    std::string huge(7600000, 'a');
    // A valid JSON string whose value holds escape sequences, where a number belongs.
    std::string hostileValue = scratch.Write(
        "value.json", R"({"format": 1, "image": {"width": "\u001b[2J\u001b]0;title\u0007)" +
                          huge + R"("}})");
    // Not JSON at all: a raw escape character at the end of a 7.6 MB line.
    std::string hostileSyntax =
        scratch.Write("syntax.json", "{\"format\": 1, \"comment\": \"" + huge + "\x1b[2J\"}");
    scratch.Write("hostile.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 \x1b]0;title\x07\x9b 3\n");
    std::string hostileMesh = scratch.Write("mesh.json", MeshFromFile("hostile.obj"));
    scratch.Write("long.obj", "v 0 0 0\nf 1 1 " + huge + "\n");
    std::string longMesh = scratch.Write("long.json", MeshFromFile("long.obj"));
    // Printable UTF-8 stands; a direction override, which would turn what follows it
    // around on the terminal, is escaped.
    std::string name = "Lumi\u00e8re\u202e";
    std::string unicodeName =
        scratch.Write("names.json", R"({"format": 1, "objects": [{"name": ")" + name +
                                        R"("}, {"name": ")" + name + R"("}]})");
    std::vector<ViewerResult> results = RunViewers(
        {{hostileValue}, {hostileSyntax}, {hostileMesh}, {longMesh}}, kAddressSpaceKb);
    ViewerResult names = RunViewer({unicodeName}, {}, kAddressSpaceKb);
    EXPECT_EQ(names.err, "cgnodes-view: " + unicodeName +
                             ": objects[1].name: the name \"Lumi\xc3\xa8re\\u202e\" is already "
                             "used by another object\n");
    for (const ViewerResult& result : results) {
        EXPECT_EQ(result.exitCode, 2) << result.err.substr(0, 300);
        EXPECT_TRUE(Printable(result.err)) << result.err.substr(0, 300);
        EXPECT_LT(result.err.size(), 600u) << result.err.substr(0, 300);
        EXPECT_LT(result.peakResidentKb, kRefusalPeakKb);
    }
    EXPECT_EQ(results[0].err,
              "cgnodes-view: " + hostileValue +
                  ": image.width: expected an integer from 1 to 16384, got the string "
                  "\"\\x1b[2J\\x1b]0;title\\x07" +
                  std::string(60 - 14, 'a') + "...\"\n");
    EXPECT_NE(results[1].err.find(": line 1, column "), std::string::npos) << results[1].err;
    EXPECT_EQ(results[2].err, "cgnodes-view: " + hostileMesh + ": objects[0].mesh.obj: \"" +
                                  scratch.File("hostile.obj") +
                                  "\" line 4: cannot read \"f 1 2 \\x1b]0;title\\x07\\x9b 3\"\n");
    EXPECT_EQ(results[3].err, "cgnodes-view: " + longMesh + ": objects[0].mesh.obj: \"" +
                                  scratch.File("long.obj") + "\" line 2: cannot read \"f 1 1 " +
                                  std::string(60 - 6, 'a') + "...\"\n");
}

// Without -o nothing reads a frame back, and the driver would queue frame after
// frame: a thousand small frames took 60 to 180 MB more than ten (2.4 GB over 3,000 of
// the scene's own size). Each frame is finished now, and the peak stays where ten
// frames leave it, within a fraction of a megabyte.
TEST(BoundedInput, ALongRunWithoutImagesKeepsItsMemoryFlat) {
    const std::string scene = "examples/showcase/scene.json";
    std::vector<ViewerResult> results = RunViewers(
        {{scene, "--frames", "0:10", "--size", "64x64"}, {scene, "--frames", "0:1000", "--size", "64x64"}},
        kAddressSpaceKb);
    ASSERT_EQ(results[0].exitCode, 0) << results[0].err;
    ASSERT_EQ(results[1].exitCode, 0) << results[1].err;
    // The address sanitizer keeps freed blocks in quarantine (up to 256 MB) by design.
    if (kSanitized) return;
    EXPECT_LT(results[1].peakResidentKb - results[0].peakResidentKb, 30 * 1024)
        << results[0].peakResidentKb << " KB after 10 frames, " << results[1].peakResidentKb
        << " KB after 1000";
}

}  // namespace
}  // namespace cgnodes::test
