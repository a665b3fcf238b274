// The plug-in's binding report (CGNODES_BINDING_REPORT), as a host would read it, for a
// scene that uses every kind of feed and misspells a few names; what it leaves alone
// (the printed messages and the pictures); what a file it cannot open does; and the
// viewer's --report table made from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "text_files.h"
#include "viewer_runner.h"

namespace cgnodes::test {
namespace {

using Json = nlohmann::json;

// Every feed, then the mistakes: a misspelt semantic, a SAS address that binds nothing,
// a structure bound whole, a legacy light past the first one the program leaves out, a
// misspelt legacy name and a misspelt host parameter. `modelx` is close to a known name
// but a node feeds it, so it is no mistake.
const char* const kProgram = R"(struct Cam { float3 Position; };
uniform float4x4 mvp : WORLDVIEWPROJECTION;
uniform float3 lampPos : Sas.PointLight[0].Position;
uniform float4 kolightdiffuse_0;
uniform float4 kolightdiffuse_2;
uniform float4 koviewportsize;
uniform float Surface_gloss;
uniform float scale;
uniform float count;
uniform float4 tint;
uniform float4x4 bend;
uniform float4 lampColor;
uniform float4 modelx;
uniform float4x4 mvpTypo : WORLDVIEWPROJETION;
uniform float3 lampTypo : Sas.PointLight[0].Positon;
uniform float4 kolightdifuse_0;
uniform float Surface_glos;
uniform Cam cam : Sas.Camera;

float4 main(float4 position : POSITION) : POSITION
{
    float4 p = mul(mvp, mul(bend, position)) + mul(mvpTypo, position);
    float s = scale + count + Surface_gloss + Surface_glos
            + dot(lampPos + lampTypo + cam.Position, float3(1, 1, 1));
    return p * s + tint + lampColor + modelx + kolightdiffuse_0 + kolightdiffuse_2
         + kolightdifuse_0 + koviewportsize;
}
)";

// Events name a node by its position in `nodes`, counted from 0: the program is node 0, the
// tracker that sets lampColor is node 5 and the misspelt `scael` is node 7. Adding or moving a
// node shifts the numbers the tests below expect, and one test also renames node 7 by its index.
// The program text is taken from feeds.cg, so that name has to agree with the file SetUp writes.
// Two frames are needed to see that a feed is reported once and not once a frame.
const char* const kScene = R"({"format": 1, "image": {"width": 16, "height": 16},
 "frames": {"count": 2}, "lights": [{"type": "point", "position": [1, 2, 3]}],
 "objects": [{"name": "probe", "shader": {
   "properties": [{"name": "Surface", "parameters": [{"name": "gloss", "type": "float", "value": 8}]}],
   "nodes": [
     {"type": "CgProgram", "attributes": {"Enable_Cg_Program": 2, "Profile": 0,
                                          "Cg_Program": {"file": "feeds.cg"}}},
     {"type": "CgScalar", "attributes": {"Variable": "scale", "Scalar": 2}},
     {"type": "CgInteger", "attributes": {"Variable": "count", "Integer": 3}},
     {"type": "CgVector", "attributes": {"Variable": "tint", "Vector_X": 1}},
     {"type": "CgMatrix", "attributes": {"Variable": "bend", "Matrix": 5, "CGType": 15, "mat00": 1.0}},
     {"type": "CgLightTracker", "attributes": {"LightID": 0, "Diffuse": true,
                                               "Variable_Diffuse": "lampColor"}},
     {"type": "CgVector", "attributes": {"Variable": "modelx", "Vector_Y": 1}},
     {"type": "CgScalar", "attributes": {"Variable": "scael", "Scalar": 1}}]}}]})";

// Parsing runs with exceptions off: a line that is not valid JSON becomes a discarded value, for
// which is_object() is false, so a broken report shows up as a failed assertion and not as an
// exception. Blank lines are kept and count as broken too.
std::vector<Json> ReadLines(const std::string& path) {
    std::vector<Json> lines;
    std::istringstream text(ReadTextFile(path));
    for (std::string line; std::getline(text, line);) lines.push_back(Json::parse(line, nullptr, false));
    return lines;
}

// Picks the lines of one kind, in the order the report has them. Json::value throws on anything
// but an object, so a caller checks is_object() on the lines before it comes here.
std::vector<Json> Events(const std::vector<Json>& lines, const std::string& event) {
    std::vector<Json> found;
    for (const Json& line : lines)
        if (line.value("event", "") == event) found.push_back(line);
    return found;
}

// GoogleTest builds a new fixture for each test, so each has a scratch folder, a scene and a
// report path of its own and may overwrite them freely.
class ReportTest : public ::testing::Test {
protected:
    // Writes the scene beside its program and keeps both paths. The report is only named here, not
    // created: a file found there later was written by the run under test.
    void SetUp() override {
        scratch_.Write("feeds.cg", kProgram);
        scene_ = scratch_.Write("scene.json", kScene);
        report_ = scratch_.File("report.jsonl");
    }
    // Owns the folder that the two paths below point into; its destructor removes the folder with
    // the scene, the report and the pictures.
    ScratchFolder scratch_;
    std::string scene_, report_;
};

// Runs the scene with the report on, checks the events kind by kind (rebuild, feed, absent,
// warning), then runs it again without the report and compares the two runs.
TEST_F(ReportTest, EveryFeedAndTheMisspeltNames) {
    // The %d gives each frame its own picture, so the two frames end up as reported0.png and
    // reported1.png.
    ViewerResult reported = RunViewer({scene_, "-o", scratch_.File("reported%d.png")},
                                      {{"CGNODES_BINDING_REPORT", report_}});
    ASSERT_EQ(reported.exitCode, 0) << reported.err;
    std::vector<Json> lines = ReadLines(report_);
    ASSERT_FALSE(lines.empty());
    // This has to come before the calls of Events, which would throw on a line that is not an
    // object.
    for (const Json& line : lines) ASSERT_TRUE(line.is_object()) << "every line is one JSON object";
    EXPECT_EQ(lines[0]["event"], "start");

    // The rebuild: the program, and what every uniform was bound to.
    std::vector<Json> rebuilds = Events(lines, "rebuild");
    // Two frames but one rebuild: the program is built for the first frame and kept for the
    // second.
    ASSERT_EQ(rebuilds.size(), 1u);
    const Json& rebuild = rebuilds[0];
    EXPECT_EQ(rebuild["object"], "probe");
    EXPECT_EQ(rebuild["node"], 0);
    EXPECT_EQ(rebuild["profile"], "arbvp1");
    EXPECT_EQ(rebuild["entry"], "main");
    // Only the length of the source's identifier is pinned, 16 characters, so kProgram can be
    // edited without a new value here.
    EXPECT_EQ(rebuild["source"].get<std::string>().size(), 16u);
    std::map<std::string, Json> bindings;
    // Keyed by uniform name, so the checks below do not depend on the order in which the report
    // lists the uniforms.
    for (const Json& uniform : rebuild["uniforms"]) bindings[uniform["name"]] = uniform["bindings"];
    EXPECT_EQ(bindings["mvp"], Json::parse(R"([{"feed": "semantic", "key": "WORLDVIEWPROJECTION",
                                                "slot": "worldViewProjection"}])"));
    EXPECT_EQ(bindings["lampPos"],
              Json::parse(R"([{"feed": "semantic", "key": "Sas.PointLight[0].Position",
                               "slot": "pointLights[0].Position", "light": "point", "index": 0}])"));
    EXPECT_EQ(bindings["Surface_gloss"],
              Json::parse(R"([{"feed": "property", "property": "Surface", "parameter": "gloss"}])"));
    EXPECT_EQ(bindings["cam.Position"], Json::array()) << "a member of a structure bound whole";
    // An empty list is right here: CgScalar sets `scale` by its variable name, which is no binding
    // of the rebuild, and so it turns up among the feed events below.
    EXPECT_EQ(bindings["scale"], Json::array());

    // The first time each feed set a uniform, once over both frames.
    std::map<std::string, std::vector<Json>> feeds;
    // Each source is appended, not overwritten, so a feed reported again in the second frame would
    // leave two entries under its uniform and fail the comparison with a list of one.
    for (const Json& feed : Events(lines, "feed")) feeds[feed["uniform"]].push_back(feed["source"]);
    static const struct {
        const char* uniform;
        const char* source;
    } kFeeds[] = {
        {"koviewportsize", R"({"feed": "viewport", "node": 0})"},
        {"kolightdiffuse_0", R"({"feed": "legacy light", "node": 0, "light": 0, "property": "diffuse"})"},
        {"scale", R"({"feed": "CgScalar", "node": 1, "variable": "scale"})"},
        {"count", R"({"feed": "CgInteger", "node": 2, "variable": "count"})"},
        {"tint", R"({"feed": "CgVector", "node": 3, "variable": "tint"})"},
        {"bend", R"({"feed": "CgMatrix", "node": 4, "variable": "bend", "matrix": 5, "from": "typed",
                     "inverse": false, "transpose": false})"},
        {"lampColor", R"({"feed": "CgLightTracker", "node": 5, "variable": "lampColor", "light": 0,
                          "property": "diffuse"})"},
        {"modelx", R"({"feed": "CgVector", "node": 6, "variable": "modelx"})"},
    };
    // Objects are compared by content, so the order of keys in the expected text does not matter,
    // but an extra or missing key fails.
    for (const auto& c : kFeeds)
        EXPECT_EQ(feeds[c.uniform], std::vector<Json>{Json::parse(c.source)}) << c.uniform;
    // Eight rows, eight uniforms. Those bound by semantic or host property, such as mvp and
    // Surface_gloss, belong to the rebuild event and must not appear here; neither may
    // kolightdiffuse_2, as the scene has a single light.
    EXPECT_EQ(feeds.size(), std::size(kFeeds)) << "nothing else set a uniform";

    // The names asked for in vain, once each.
    std::set<std::string> absent;
    // Each entry is the feed and the name with a space between, as in "CgScalar scael"; absent
    // events that carry no name are passed over.
    for (const Json& line : Events(lines, "absent"))
        if (line.contains("name")) absent.insert(line["feed"].get<std::string>() + " " + line["name"].get<std::string>());
    EXPECT_EQ(absent, std::set<std::string>{"CgScalar scael"});

    // The likely mistakes, and what each was likely meant to be.
    std::set<std::string> warnings;
    // Flattens a warning to "kind subject -> suggestion". The subject is the uniform, or the
    // `name` field when the uniform is not a string: `scael` is no uniform of the program, so it
    // becomes "absent name scael -> scale". Without a suggestion the arrow is left out, as for
    // `cam`.
    for (const Json& warning : Events(lines, "warning")) {
        std::string what = warning["kind"].get<std::string>() + " " +
                           (warning["uniform"].is_string() ? warning["uniform"] : warning["name"]).get<std::string>();
        if (warning.contains("didYouMean")) what += " -> " + warning["didYouMean"].get<std::string>();
        warnings.insert(what);
    }
    // Comparing whole sets also catches a warning too many, for instance one about `modelx`.
    EXPECT_EQ(warnings, (std::set<std::string>{
                            "unknown semantic mvpTypo -> WORLDVIEWPROJECTION",
                            "binds nothing lampTypo -> Sas.PointLight[0].Position",
                            "structure bound whole cam",
                            "legacy light skipped kolightdiffuse_2",
                            "near miss kolightdifuse_0 -> kolightdiffuse_0",
                            "near miss Surface_glos -> Surface_gloss",
                            "absent name scael -> scale",
                        }));

    // Beside the report, the run is the same: what is printed and what is drawn.
    ViewerResult plain = RunViewer({scene_, "-o", scratch_.File("plain%d.png")},
                                   {{"CGNODES_BINDING_REPORT", std::nullopt}});
    // The nullopt takes the variable out of the child's environment, so this run has no report
    // even if the tests were started with one set.
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(reported.out, plain.out);
    EXPECT_EQ(reported.err, plain.err);
    // The files are compared byte for byte, without the tolerance of ComparePictures. Frame 1 is
    // the last one, drawn after the rebuild and the first feeds were reported.
    EXPECT_EQ(ReadTextFile(scratch_.File("reported1.png")), ReadTextFile(scratch_.File("plain1.png")));
}

// A report that cannot be written must not fail the run: the exit code stays 0 and the pictures
// are the same.
TEST_F(ReportTest, AFileThatCannotBeOpenedGivesOneMessageAndNoReport) {
    // The folders in between do not exist and nobody creates them, which gives the "No such file
    // or directory" of the expected message.
    std::string nowhere = scratch_.File("no/such/folder/report.jsonl");
    ViewerResult reported = RunViewer({scene_, "-o", scratch_.File("reported%d.png")},
                                      {{"CGNODES_BINDING_REPORT", nowhere}});
    ViewerResult plain = RunViewer({scene_, "-o", scratch_.File("plain%d.png")},
                                   {{"CGNODES_BINDING_REPORT", std::nullopt}});
    EXPECT_EQ(reported.exitCode, 0);
    // Equality with the plain run's text appended shows that the message comes first, is printed
    // once over two frames, and changes nothing else on stderr.
    EXPECT_EQ(reported.err, "Cg_Nodes: binding report: cannot open \"" + nowhere +
                                "\" (No such file or directory); no report is written\n" + plain.err);
    EXPECT_EQ(reported.out, plain.out);
    EXPECT_FALSE(FileExists(nowhere));
    EXPECT_EQ(ReadTextFile(scratch_.File("reported1.png")), ReadTextFile(scratch_.File("plain1.png")));
}

// Names come from the author's scene and program: whatever they hold, every line stays
// one valid JSON object and gives them back as they were.
TEST_F(ReportTest, NamesFromTheSceneAreEscaped) {
    Json scene = Json::parse(kScene);
    // A quote, a backslash, a tab, a newline, a control character and a two-byte UTF-8 letter. The
    // bytes must form valid UTF-8, as dump() below throws on anything else.
    const std::string object = "a \"quoted\"\\name\twith\nlines \x01 and \xc3\xa9";
    const std::string variable = "sc\"ale\\\n\x7f";
    scene["objects"][0]["name"] = object;
    // Node 7 is the CgScalar whose variable the program lacks, so the new name is still reported
    // as absent and comes back in that event.
    scene["objects"][0]["shader"]["nodes"][7]["attributes"]["Variable"] = variable;
    // Replaces the file SetUp wrote under the same name, so `scene_` still points at the scene to
    // run.
    scratch_.Write("scene.json", scene.dump());
    ViewerResult result = RunViewer({scene_}, {{"CGNODES_BINDING_REPORT", report_}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string text = ReadTextFile(report_);
    std::vector<Json> lines = ReadLines(report_);
    // An unterminated last line would make `lines` one longer than the count of newlines. A raw
    // newline inside a name raises both alike, and is caught by the is_object check, since it cuts
    // an object in two.
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), lines.size());
    bool named = false;
    for (const Json& line : lines) {
        ASSERT_TRUE(line.is_object());
        if (line.contains("object")) {
            EXPECT_EQ(line["object"], object);
        }
        if (line.value("event", "") == "absent" && line.contains("name")) {
            EXPECT_EQ(line["name"], variable);
            named = true;
        }
    }
    // Without this the test would pass when no absent event was written and the name was never
    // compared.
    EXPECT_TRUE(named);
}

// Looks for pieces of the printed table, not the whole of it. The padding between columns is part
// of each piece, so a longer name or source in the example can shift them.
TEST(ReportTable, TheExampleShowsEveryFeedAndItsMistakes) {
    ViewerResult result = RunViewer({"examples/binding_report/scene.json", "--report"},
                                    {{"CGNODES_BINDING_REPORT", std::nullopt}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Rows that end in a newline pin the value to its last character; those that end in a space
    // leave open what follows, such as the source identifier. The twist entry spans two rows of
    // the matrix, the second indented to the value column.
    static const char* const kRows[] = {
        "ball, node 0: arbvp1, program 1, source ",
        "  mvp               float4x4  semantic WORLDVIEWPROJECTION ",
        "  lampPosition      float3    semantic Sas.PointLight[0].Position (point light 0)  2 2.5 3\n",
        "  kolightdiffuse_0  float4    legacy light 0 diffuse ",
        "  koviewportsize    float4    the viewport                                         0 0 240 180\n",
        "  Surface_gloss     float     host parameter Surface.gloss                         16\n",
        "  scale             float     CgScalar (node 1)                                    0.9\n",
        "  twist             float4x4  CgMatrix (node 3, typed)                             1 0 0 0\n"
        "                                                                                   0.2 1 0 0\n",
        "  lampColor         float4    nothing (its initialiser)                            0 0 0 0\n",
        "  warning: the semantic \"WORLDINVERSETRANSPOSED\" of \"worldIT\" is not one the plug-in "
        "knows, so nothing binds it; did you mean WORLDINVERSETRANSPOSE?\n",
        "  warning: CgLightTracker (node 4) sets \"lampColour\", which the program does not have; "
        "did you mean lampColor?\n",
        "  warning: nothing feeds \"kolightspeculr_0\"; did you mean the legacy light name "
        "\"kolightspecular_0\"?\n",
        "ball, node 5: arbfp1, program 2, source ",
    };
    // The whole output is added to the failure message, so a shifted column can be seen at once.
    for (const char* row : kRows) EXPECT_NE(result.out.find(row), std::string::npos) << row << result.out;
}

// A sampler has no numbers to show, so its row names the texture unit; the example's sampler reads
// unit 0.
TEST(ReportTable, ASamplerShowsTheUnitWhoseTextureItReads) {
    ViewerResult result = RunViewer({"examples/textured/scene.json", "--report"},
                                    {{"CGNODES_BINDING_REPORT", std::nullopt}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("  diffuseMap  sampler2D  the host's texture on unit 0 "), std::string::npos)
        << result.out;
}

}  // namespace
}  // namespace cgnodes::test
