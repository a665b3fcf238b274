// The uniform dump checked against values worked out here from the scene: what the
// viewer hands the plug-in (camera, world, lights, time, host parameters, node
// attributes) must come back, through the plug-in and the runtime, as these numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "viewer_runner.h"

namespace cgnodes::test {
namespace {

using Json = nlohmann::json;

// Camera: turned 90 degrees about y, at (4, 1, 0), looking down world -x. Its inverse
// has exact entries.
const float kCamera[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 4, 1, 0, 1};
// Inverse of kCamera, worked out by hand. The rotation part is transposed, and the last row is the
// camera position (4, 1, 0) negated and taken through that rotation: -(4 * (0, 0, 1) + 1 * (0, 1,
// 0)) = (0, -1, -4). Change it together with kCamera.
const float kView[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, -1, -4, 1};
// Scale by 2, 3 and 4, then a move by (1, 2, 3). The matrix is not symmetric, so a transposed
// result cannot pass for the right one.
const float kWorld[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};

// The sum means nothing as a colour. It makes each uniform contribute to the result, so the Cg
// compiler has no reason to treat one as unused. A uniform added here must also be added to the
// sum.
const char* const kProgram = R"(
uniform float scalarValue;
uniform float integerValue;
uniform float4 vectorValue;
uniform float4x4 hostView;
uniform float4x4 hostWorld;
uniform float4x4 typed;
uniform float Surface_amount;
uniform float Surface_count;
uniform float Surface_on;
uniform float Surface_label;
uniform float A_B_C;

float4 main(uniform float nPoint : Sas.NumPointLights,
            uniform float nDirectional : Sas.NumDirectionalLights,
            uniform float nSpot : Sas.NumSpotLights,
            uniform float3 pointPosition : Sas.PointLight[0].Position,
            uniform float3 pointColor : Sas.PointLight[0].Color,
            uniform float3 direction : Sas.DirectionalLight[0].Direction,
            uniform float3 spotPosition : Sas.SpotLight[0].Position,
            uniform float3 spotDirection : Sas.SpotLight[0].Direction,
            uniform float spotTheta : Sas.SpotLight[0].Theta,
            uniform float now : Sas.Time.Now,
            uniform float3 eye : Sas.Camera.Position,
            uniform float2 nearFar : Sas.Camera.NearFarClipping,
            uniform float4x4 viewInverse : VIEWINVERSE,
            uniform float4x4 view : VIEW,
            uniform float4x4 world : WORLD) : COLOR
{
    float4 ones = float4(1, 1, 1, 1);
    float s = scalarValue + integerValue + dot(vectorValue, ones)
            + dot(mul(hostView, ones), ones) + dot(mul(hostWorld, ones), ones)
            + dot(mul(typed, ones), ones) + Surface_amount + Surface_count + Surface_on
            + Surface_label + A_B_C + nPoint + nDirectional + nSpot
            + dot(pointPosition + pointColor + direction + spotPosition + spotDirection, ones.xyz)
            + spotTheta + now + dot(eye, ones.xyz) + nearFar.x + nearFar.y
            + dot(mul(viewInverse, ones), ones) + dot(mul(view, ones), ones)
            + dot(mul(world, ones), ones);
    return float4(s, s, s, 1);
}
)";

// std::to_string prints six decimals, which is exact for the whole numbers in these matrices. A
// very small entry such as 1e-7 would be written as 0.000000.
std::string MatrixText(const float* m) {
    std::string text = "[";
    for (int i = 0; i < 16; ++i) text += (i ? ", " : "") + std::to_string(m[i]);
    return text + "]";
}

// One object carries each kind of input. Two frames, 5 and 6 at 25 per second, let the delete
// event act between them. The properties A_B with C and A with B_C are chosen because both join to
// the uniform name A_B_C.
std::string HostRecordsScene() {
    // Held as a JSON string so that dump() below adds the quotes and escapes the line breaks.
    // Pasted in raw, the multi-line program would make the scene invalid JSON.
    Json program = kProgram;
    return R"({"format": 1, "image": {"width": 16, "height": 16},
      "frames": {"first": 5, "count": 2, "rate": 25},
      "camera": {"matrix": )" +
           MatrixText(kCamera) + R"(, "near": 0.5, "far": 50},
      "lights": [
        {"type": "point", "position": [1, 2, 3], "color": [0.5, 0.25, 0.125]},
        {"type": "directional", "direction": [0, -1, 0]},
        {"type": "spot", "position": [0, 5, 0], "direction": [0, -1, 0], "cutoff": 25},
        {"type": "point", "position": [9, 9, 9], "hostType": 7}],
      "objects": [{"name": "probe", "transform": {"matrix": )" +
           MatrixText(kWorld) + R"(},
        "shader": {
          "properties": [
            {"name": "Surface", "parameters": [
              {"name": "amount", "type": "double", "keys": [[0, 1], [10, 2]]},
              {"name": "count", "type": "int", "value": 7},
              {"name": "on", "type": "bool", "value": true},
              {"name": "label", "type": "string", "value": "hi"}]},
            {"name": "A_B", "parameters": [{"name": "C", "type": "float", "value": 1}]},
            {"name": "A", "parameters": [{"name": "B_C", "type": "float", "value": 2}]}],
          "nodes": [
            {"type": "CgProgram", "attributes": {"Enable_Cg_Program": 2, "Profile": 1, "Cg_Program": )" +
           program.dump() + R"(}},
            {"type": "CgScalar", "attributes": {"Variable": "scalarValue", "Scalar": 0.25}},
            {"type": "CgInteger", "attributes": {"Variable": "integerValue", "Integer": -3}},
            {"type": "CgVector", "attributes": {"Variable": "vectorValue",
              "Vector_X": 1.0, "Vector_Y": 2, "Vector_Z": 3.0, "Vector_W": 4.0}},
            {"type": "CgMatrix", "attributes": {"Variable": "hostView", "Matrix": 3, "CGType": 15}},
            {"type": "CgMatrix", "attributes": {"Variable": "hostWorld", "Matrix": 4, "CGType": 15}},
            {"type": "CgMatrix", "attributes": {"Variable": "typed", "Matrix": 5, "CGType": 15,
              "mat00": 1.0, "mat01": 2.0, "mat02": 3.0, "mat03": 4.0, "mat10": 5.0, "mat11": 6.0,
              "mat12": 7.0, "mat13": 8.0, "mat20": 9.0, "mat21": 10.0, "mat22": 11.0, "mat23": 12.0,
              "mat30": 13.0, "mat31": 14.0, "mat32": 15.0, "mat33": 16.0}}]}}],
      "events": [{"frame": 6, "delete": {"object": "probe", "property": "A", "parameter": "B_C"}}]})";
}

// Uniform name -> its dumped floats, of one program.
std::map<std::string, std::vector<float>> Values(const Json& program) {
    // The tests look names up with operator[], so a uniform missing from the dump reads as an
    // empty vector and fails a comparison with expected numbers instead of throwing.
    std::map<std::string, std::vector<float>> values;
    for (const Json& parameter : program["parameters"]) {
        std::vector<float> floats;
        // A value that is not an array leaves the vector empty, but the name is still entered in
        // the map.
        if (parameter["value"].is_array())
            for (const Json& value : parameter["value"]) floats.push_back(value.get<float>());
        values[parameter["name"].get<std::string>()] = floats;
    }
    return values;
}

// Scene matrices keep their translation in elements 12 to 14, while matrices fed by semantic are
// dumped with it in the last column. For kWorld, t[3] = m[12] = 1, t[7] = m[13] = 2 and t[11] =
// m[14] = 3.
std::vector<float> Transposed(const float* m) {
    std::vector<float> t(16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t[4 * r + c] = m[4 * c + r];
    return t;
}

// One entry of a parameter's "source" as a short text: the feed and what identifies it.
std::string SourceText(const Json& source) {
    // Feeds differ in what identifies them: a slot, a light number, a property with its parameter,
    // or a node. Each branch reads just the keys its feed needs.
    std::string feed = source["feed"];
    if (feed == "semantic") return "semantic " + source["slot"].get<std::string>();
    if (feed == "legacy light") return "legacy light " + std::to_string(source["light"].get<int>());
    if (feed == "property")
        return "property " + source["property"].get<std::string>() + "." +
               source["parameter"].get<std::string>();
    // The remaining feeds are named by node number, the index in the object's "nodes" list. A
    // CgScalar placed right after the CgProgram gives "CgScalar 1".
    return feed + " " + std::to_string(source["node"].get<int>());
}

// Uniform name -> what fed it, of one program.
std::map<std::string, std::vector<std::string>> Sources(const Json& program) {
    // A uniform with an empty "source" gets no entry here, so looking it up yields an empty list.
    // Several feeds of one uniform stay in the dump's order, which the A_B_C case relies on.
    std::map<std::string, std::vector<std::string>> sources;
    for (const Json& parameter : program["parameters"])
        for (const Json& source : parameter["source"])
            sources[parameter["name"].get<std::string>()].push_back(SourceText(source));
    return sources;
}

// Run is the common path for scenes built in the tests: write the scene, run the viewer on it,
// parse the dump. Tests of the example scenes call RunViewer themselves, because they need its
// output text or extra arguments.
class DumpTest : public ::testing::Test {
protected:
    Json Run(const std::string& scene) {
        std::string path = scratch_.Write("scene.json", scene);
        ViewerResult result = RunViewer({path, "--dump", scratch_.File("dump.json")});
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. After a failed run the error text is reported and the dump is still
        // read.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadJsonFile(scratch_.File("dump.json"));
    }
    // GoogleTest makes a new fixture object for each test, so tests do not share this member.
    // Within one test a second Run writes the same file names again, which is fine because the
    // first dump is already parsed into a Json value.
    ScratchFolder scratch_;
};

TEST_F(DumpTest, HostRecordsNodesAndParametersReachTheProgram) {
    Json dump = Run(HostRecordsScene());
    ASSERT_TRUE(dump.is_object()) << "the dump is valid JSON";
    EXPECT_EQ(dump["format"], 2);
    // Fatal, since the frames are indexed below. Element 0 is frame 5, the scene's first, and
    // element 1 is frame 6.
    ASSERT_EQ(dump["frames"].size(), 2u);
    const Json& frame = dump["frames"][0];
    EXPECT_EQ(frame["frame"], 5);
    // Time is the frame number over the rate, 5 / 25 = 0.2. Doing the same division here allows an
    // exact comparison.
    EXPECT_EQ(frame["time"].get<double>(), 5.0 / 25.0);
    const Json& object = frame["objects"][0];
    EXPECT_EQ(object["name"], "probe");
    EXPECT_EQ(object["output"], "");
    ASSERT_EQ(object["programs"].size(), 1u);
    // The CgProgram is the first entry in the node list, hence 0. The CgScalar to CgMatrix nodes
    // after it only feed values and add no program of their own.
    EXPECT_EQ(object["programs"][0]["node"], 0);
    EXPECT_EQ(object["programs"][0]["profile"], "arbfp1");
    auto values = Values(object["programs"][0]);

    using Floats = std::vector<float>;
    // Compared bit for bit, so the scene uses numbers that survive the trip to float.
    // Surface_amount has keys (0, 1) and (10, 2), which at frame 5 give 1 + 5 / 10 = 1.5. A true
    // bool arrives as 1 and a string as 0. Matrices set by CgMatrix nodes come back in the scene's
    // layout, those bound by semantic come back transposed.
    static const struct {
        const char* name;
        Floats expected;
    } kExact[] = {
        {"nPoint", {1}},
        {"nDirectional", {1}},
        {"nSpot", {1}},  // hostType 7 is no light
        {"pointPosition", {1, 2, 3}},
        {"pointColor", {0.5f, 0.25f, 0.125f}},
        {"direction", {0, -1, 0}},
        {"spotPosition", {0, 5, 0}},
        {"spotDirection", {0, -1, 0}},
        {"spotTheta", {25}},
        {"now", {static_cast<float>(5.0 / 25.0)}},
        {"eye", {4, 1, 0}},
        {"nearFar", {0.5f, 50}},
        {"scalarValue", {0.25f}},
        {"integerValue", {-3}},
        {"vectorValue", {1, 2, 3, 4}},  // "Vector_Y": 2, a whole number, is the float 2
        {"typed", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"hostView", Floats(kView, kView + 16)},
        {"hostWorld", Floats(kWorld, kWorld + 16)},
        {"viewInverse", Transposed(kCamera)},
        {"world", Transposed(kWorld)},
        {"Surface_amount", {1.5f}},
        {"Surface_count", {7}},
        {"Surface_on", {1}},
        {"Surface_label", {0}},
        {"A_B_C", {2}},  // the later of two equal joined names
    };
    for (const auto& c : kExact) EXPECT_EQ(values[c.name], c.expected) << c.name;
    // The plug-in inverts the camera itself: equal to the exact inverse within rounding.
    ASSERT_EQ(values["view"].size(), 16u);
    // The dumped view has the translation (0, -1, -4) at elements 3, 7 and 11, so the hand-made
    // inverse is turned the same way before comparing.
    std::vector<float> view = Transposed(kView);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(values["view"][i], view[i], 1e-6) << i;

    // What fed each uniform, in the order the feeds set it within a frame.
    auto sources = Sources(object["programs"][0]);
    // Node numbers follow the scene's list, where the CgProgram is 0, the CgScalar 1 and the last
    // CgMatrix 6. A_B_C names both properties although just one value remains: each was set in
    // turn and the second, 2, replaced the first, 1.
    static const struct {
        const char* name;
        std::vector<std::string> expected;
    } kSources[] = {
        {"nPoint", {"semantic numPointLights"}},
        {"pointPosition", {"semantic pointLights[0].Position"}},
        {"spotTheta", {"semantic spotLights[0].Theta"}},
        {"eye", {"semantic eyePosition"}},
        {"now", {"semantic timeNow"}},
        {"viewInverse", {"semantic viewInverse"}},
        {"scalarValue", {"CgScalar 1"}},
        {"integerValue", {"CgInteger 2"}},
        {"vectorValue", {"CgVector 3"}},
        {"hostView", {"CgMatrix 4"}},
        {"hostWorld", {"CgMatrix 5"}},
        {"typed", {"CgMatrix 6"}},
        {"Surface_amount", {"property Surface.amount"}},
        {"Surface_label", {"property Surface.label"}},
        {"A_B_C", {"property A_B.C", "property A.B_C"}},
    };
    for (const auto& c : kSources) EXPECT_EQ(sources[c.name], c.expected) << c.name;

    // Frame 6: the host parameter A/B_C is gone, so A_B_C keeps only A_B/C's value.
    auto later = Values(dump["frames"][1]["objects"][0]["programs"][0]);
    EXPECT_EQ(later["A_B_C"], Floats{1});
    // Between the keys (0, 1) and (10, 2), frame 6 gives 1 + 6 / 10 = 1.6. The cast rounds the
    // double to the nearest float, as the dumped value has been.
    EXPECT_EQ(later["Surface_amount"], Floats{static_cast<float>(1.6)});
    EXPECT_EQ(later["now"], Floats{static_cast<float>(6.0 / 25.0)});
}

TEST_F(DumpTest, StructMembersAndArrayElementsByFullName) {
    Json program = R"(
struct Lamp { float3 color; float power[2]; };
uniform Lamp lamp;
uniform float4 weights[2];
float4 main() : COLOR { return float4(lamp.color * (lamp.power[0] + lamp.power[1]), 1) + weights[0] + weights[1]; }
)";
    // The node's Variable holds the index as part of the name, "weights[1]", so one array element
    // is fed by itself. The fourth number, 1e-40, lies below the smallest normal float (about
    // 1.18e-38) and tests the denormal range.
    Json dump =
        Run(R"({"format": 1, "image": {"width": 8, "height": 8}, "objects": [{"shader": {"nodes": [
        {"type": "CgProgram", "attributes": {"Enable_Cg_Program": 2, "Profile": 1, "Cg_Program": )" +
            program.dump() + R"(}},
        {"type": "CgVector", "attributes": {"Variable": "weights[1]", "Vector_X": 0.1, "Vector_Y": 0.2, "Vector_Z": 0.3, "Vector_W": 1e-40}}]}}]})");
    const Json& parameters = dump["frames"][0]["objects"][0]["programs"][0]["parameters"];
    std::vector<std::string> names;
    for (const Json& parameter : parameters) names.push_back(parameter["name"]);
    // Structs and arrays are flattened into leaves, in declaration order. The numeric indices used
    // below, 4 for weights[1], depend on this order.
    EXPECT_EQ(names, (std::vector<std::string>{"lamp.color", "lamp.power[0]", "lamp.power[1]",
                                               "weights[0]", "weights[1]"}));
    ASSERT_EQ(parameters.size(), 5u);
    EXPECT_EQ(parameters[0]["type"], "float3");
    EXPECT_EQ(parameters[0]["class"], "vector");
    EXPECT_EQ(parameters[1]["class"], "scalar");
    // Nine significant digits read back to the same bits, denormals included.
    const float expected[4] = {0.1f, 0.2f, 0.3f, 1e-40f};
    ASSERT_EQ(parameters[4]["value"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        float value = parameters[4]["value"][i].get<float>();
        // Comparing the bytes is stricter than ==, which takes 0 and -0 as equal, and it shows a
        // change in the last bit.
        EXPECT_EQ(std::memcmp(&value, &expected[i], sizeof value), 0) << i;
    }
}

// Only a program a node made current is its program: a node that only compiles
// (Enable 1), one switched off, and one whose text fails all leave another object's
// program current, which is not theirs.
TEST_F(DumpTest, NodesThatBindNothingRecordNoProgram) {
    // Builds a CgProgram node with a fixed profile, so that the cases differ only in the enable
    // value and the text.
    auto node = [](int enable, const char* text) {
        Json attributes = {{"Enable_Cg_Program", enable}, {"Profile", 1}, {"Cg_Program", text}};
        return Json{{"type", "CgProgram"}, {"attributes", attributes}};
    };
    const char* red = "float4 main() : COLOR { return float4(1, 0, 0, 1); }";
    const char* green = "float4 main(uniform float g) : COLOR { return float4(0, g, 0, 1); }";
    // The order of the objects matters. "binds" comes first and makes its program current, so when
    // "others" runs there is a foreign program that a careless dump could record as its own.
    Json scene = {
        {"format", 1},
        {"image", {{"width", 8}, {"height", 8}}},
        {"objects",
         {{{"name", "binds"}, {"shader", {{"nodes", {node(2, red)}}}}},
          {{"name", "others"},
           {"shader", {{"nodes", {node(1, green), node(0, green), node(2, "float4 main( {")}}}}}}}};
    Json dump = Run(scene.dump());
    const Json& objects = dump["frames"][0]["objects"];
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_EQ(objects[0]["programs"].size(), 1u);
    EXPECT_EQ(objects[0]["programs"][0]["node"], 0);
    EXPECT_EQ(objects[1]["programs"].size(), 0u) << objects[1]["programs"].dump();
}

// GL_PROJECTION is the scene's projection as given, or the perspective of fovY, the
// image's aspect (after --size) and the clipping planes.
TEST_F(DumpTest, ProjectionReachesOpenGl) {
    // The program reads a single row of the matrix, yet the checks below expect the dump to hold
    // all sixteen values.
    const char* program = "float4 main(uniform float4x4 p : PROJECTION) : COLOR { return p[0]; }";
    // The extra text lands after the closed camera object, at the top level of the scene, so it
    // must be empty or begin with a comma. The program text is pasted between quotes unescaped and
    // must therefore contain no quote, backslash or line break.
    auto scene = [&](const std::string& extra) {
        return R"({"format": 1, "image": {"width": 40, "height": 20}, "camera": {"fovY": 60, "near": 1, "far": 11})" +
               extra +
               R"(, "objects": [{"shader": {"nodes": [{"type": "CgProgram", "attributes": {"Enable_Cg_Program": 2, "Profile": 1, "Cg_Program": ")" +
               program + R"("}}]}}]})";
    };
    // Not a usable projection, just sixteen different numbers. Any reordering or recalculation on
    // the way to the shader would show up in the exact comparison.
    const float given[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17};
    Json dump = Run(scene(", \"projection\": " + MatrixText(given)));
    auto values = Values(dump["frames"][0]["objects"][0]["programs"][0]);
    EXPECT_EQ(values["p"], Transposed(given));

    // With no "projection" key, the viewer has to build the matrix from the camera's fovY, near
    // and far.
    dump = Run(scene(""));
    values = Values(dump["frames"][0]["objects"][0]["programs"][0]);
    // Half of fovY is 30 degrees, so f = 1 / tan(30 degrees), about 1.732. The image is 40 by 20,
    // an aspect of 2, which makes the x scale f / 2, about 0.866.
    const double f = 1.0 / std::tan(30.0 * M_PI / 180.0);
    // Written in OpenGL's column-major order. With near 1 and far 11 the depth terms are -(11 + 1)
    // / (11 - 1) = -12 / 10 and -2 * 11 * 1 / (11 - 1) = -22 / 10.
    const double expected[16] = {f / 2, 0, 0,          0,  0, f, 0,          0,
                                 0,     0, -12.0 / 10, -1, 0, 0, -22.0 / 10, 0};
    // The temporary vector narrows the doubles to float and lives until the end of this statement,
    // so its data pointer stays valid during the call.
    std::vector<float> shader = Transposed(std::vector<float>(expected, expected + 16).data());
    ASSERT_EQ(values["p"].size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(values["p"][i], shader[i], 1e-6) << i;
}

// The light tracker's block mixes switches with text pointers at offsets that are not
// 8-byte aligned, "Variable_Type" among them: every name must reach the node intact.
TEST_F(DumpTest, LightTrackerBlockCarriesEveryName) {
    const char* program = R"(
uniform float4 lType; uniform float4 lDiffuse; uniform float4 lSpecular; uniform float4 lAmbient;
uniform float4 lPosition; uniform float4 lDirection; uniform float4 lFalloff;
uniform float4 lAttenuation; uniform float4 lCone;
float4 main() : COLOR {
    return lType + lDiffuse + lSpecular + lAmbient + lPosition + lDirection + lFalloff + lAttenuation + lCone;
})";
    // LightID counts from 0, so 1 selects the second scene light, the spot. The white point light
    // before it is there to expose a tracker that reads the wrong one.
    Json attributes = {{"LightID", 1}};
    // Each row pairs the attribute that switches an item on with the attribute that holds the
    // uniform name for it.
    static const char* const kProperties[][2] = {
        {"LightType", "Variable_Type"},    {"Diffuse", "Variable_Diffuse"},
        {"Specular", "Variable_Specular"}, {"Ambient", "Variable_Ambient"},
        {"Position", "Variable_Position"}, {"Direction", "Variable_Direction"},
        {"Falloff", "Variable_Falloff"},   {"Attenuation", "Variable_Attenuation"},
        {"Cone", "Variable_Cone"}};
    static const char* const kUniforms[] = {"lType",    "lDiffuse",     "lSpecular",
                                            "lAmbient", "lPosition",    "lDirection",
                                            "lFalloff", "lAttenuation", "lCone"};
    // Row i of kProperties goes with name i of kUniforms, so both tables must keep the same order
    // and length. A new item also needs this 9 raised.
    for (int i = 0; i < 9; ++i) {
        attributes[kProperties[i][0]] = true;
        attributes[kProperties[i][1]] = kUniforms[i];
    }
    Json scene = {{"format", 1},
                  {"image", {{"width", 8}, {"height", 8}}},
                  {"camera", {{"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}}},
                  {"lights",
                   {{{"type", "point"}, {"color", {1, 1, 1}}},
                    {{"type", "spot"},
                     {"position", {1, 2, 3}},
                     {"direction", {0, 0, -1}},
                     {"cutoff", 40},
                     {"exponent", 3},
                     {"color", {0.5, 0.25, 1}},
                     {"specular", {0.1, 0.2, 0.3, 0.4}},
                     {"ambient", {0.05, 0.06, 0.07, 1}},
                     {"attenuation", {1, 0.5, 0.25}}}}},
                  {"objects",
                   {{{"shader",
                      {{"nodes",
                        {{{"type", "CgProgram"},
                          {"attributes",
                           {{"Enable_Cg_Program", 2}, {"Profile", 1}, {"Cg_Program", program}}}},
                         {{"type", "CgLightTracker"}, {"attributes", attributes}}}}}}}}}};
    Json dump = Run(scene.dump());
    auto values = Values(dump["frames"][0]["objects"][0]["programs"][0]);
    using Floats = std::vector<float>;
    // The camera is the identity, so eye coordinates are world coordinates.
    EXPECT_EQ(values["lType"], (Floats{2, 2, 2, 2}));
    // The scene gives three colour components, and the fourth arrives as 1.
    EXPECT_EQ(values["lDiffuse"], (Floats{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(values["lSpecular"], (Floats{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(values["lAmbient"], (Floats{0.05f, 0.06f, 0.07f, 1}));
    EXPECT_EQ(values["lPosition"], (Floats{1, 2, 3, 1}));
    EXPECT_EQ(values["lDirection"][2], -1.0f);
    EXPECT_EQ(values["lFalloff"][0], 3.0f);
    // The fourth component is compared with itself, which leaves it open: just the constant,
    // linear and quadratic factors are tested.
    EXPECT_EQ(values["lAttenuation"], (Floats{1, 0.5f, 0.25f, values["lAttenuation"][3]}));
    EXPECT_EQ(values["lCone"][0], 40.0f);
}

TEST_F(DumpTest, EditEventRecompilesAndItsOutputIsRecorded) {
    ViewerResult result = RunViewer(
        {"examples/recompile/scene.json", "--size", "16x16", "--dump", scratch_.File("dump.json")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    Json dump = ReadJsonFile(scratch_.File("dump.json"));
    ASSERT_EQ(dump["frames"].size(), 3u);
    // Takes the second program of the first object. The return type is deduced by value, so each
    // call hands back its own copy of the JSON.
    auto fragment = [&](int frame) { return dump["frames"][frame]["objects"][0]["programs"][1]; };
    EXPECT_EQ(fragment(0)["parameters"].size(), 0u) << "the first text has no uniform";
    ASSERT_EQ(fragment(1)["parameters"].size(), 1u) << "the edited text was compiled";
    EXPECT_EQ(fragment(1)["parameters"][0]["semantic"], "Sas.Time.Now");
    // The new uniform is not just listed but fed in the very frame of the edit, with that frame's
    // time.
    EXPECT_EQ(fragment(1)["parameters"][0]["value"][0].get<float>(), 0.25f);
    // The recompile in this frame prints nothing, unlike the one in frame 2.
    EXPECT_EQ(dump["frames"][1]["objects"][0]["output"], "");
    // Frame 2: change flag bit 3 forces a compile of the same text, with Debug on.
    std::string output = dump["frames"][2]["objects"][0]["output"];
    // rfind with position 0 can only match at the start, so this tests for a prefix. Text after
    // these two lines is allowed.
    EXPECT_EQ(output.rfind("Compiling Cg Program\nProgram is compiled\n", 0), 0u) << output;
    // The whole of standard output equals the text of frame 2, so the other frames printed nothing
    // there either.
    EXPECT_EQ(result.out, output) << "the plug-in's output also reaches standard output";
}

// The legacy example's lights as OpenGL holds them: the disabled light 0 is skipped, so
// rank 0 is the directional light and rank 1 the spot; positions and directions are in
// eye coordinates of the camera at (0, 3, 5) looking at the origin.
TEST_F(DumpTest, SceneLightsBecomeOpenGlLightsInEyeCoordinates) {
    ViewerResult result = RunViewer({"examples/legacy_lights/scene.json", "--size", "16x16",
                                     "--dump", scratch_.File("dump.json")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    Json dump = ReadJsonFile(scratch_.File("dump.json"));
    auto values = Values(dump["frames"][0]["objects"][0]["programs"][1]);
    // Distance from the camera to the origin, sqrt(3 * 3 + 5 * 5), used to bring the eye axes to
    // unit length.
    const double r = std::sqrt(34.0);
    // Eye axes: x = (1, 0, 0), y = (0, 5, -3) / r, z = (0, 3, 5) / r.
    auto eye = [&](double x, double y, double z) {
        // Dot products with the three eye axes, a rotation alone. Directions go in as they are,
        // but for a position the caller must first subtract the camera.
        return std::vector<double>{x, (5 * y - 3 * z) / r, (3 * y + 5 * z) / r};
    };
    static const struct {
        const char* name;
        std::vector<double> expected;
    } kCases[] = {
        {"kolighttype_0", {0, 0, 0, 0}},
        {"kolighttype_1", {2, 2, 2, 2}},
        {"kolightdiffuse_0", {0.35, 0.4, 0.55, 1}},
        {"kolightambient_0", {0.05, 0.05, 0.06, 1}},
        {"kolightspecular_0", {0.35, 0.4, 0.55, 1}},  // (colour, 1) unless given
        {"kolightambient_1", {0, 0, 0, 1}},
        {"kolightattenuation_0", {1, 0, 0}},
        {"kolightattenuation_1", {1, 0.02, 0}},
        {"kolightcone_1", {28}},
        {"kolightfalloff_1", {8}},
    };
    for (const auto& c : kCases) {
        // The uniform may hold more components than the table lists, for instance a float4 checked
        // against one cone angle. The extra ones are not compared, and the fatal check keeps the
        // indexing below in range.
        ASSERT_GE(values[c.name].size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(values[c.name][i], c.expected[i], 1e-6) << c.name << "[" << i << "]";
    }
    // Worked through: y = (5 * 1 - 3 * 0.5) / r, about 0.600, and z = (3 * 1 + 5 * 0.5) / r, about
    // 0.943.
    std::vector<double> direction = eye(0.4, 1, 0.5);  // towards the light, w = 0
    // Here y = (5 * 0 - 3 * -3) / r, about 1.543, and z = 5 * -3 / r, about -2.572. The negative z
    // puts the light in front of the camera, which looks down -z in eye space.
    std::vector<double> position = eye(2, 0, -3);      // (2, 3, 2) less the camera
    std::vector<double> spot = eye(-0.55, -0.8, -0.55);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(values["kolightdirection_0"][i], direction[i], 1e-5) << i;
        EXPECT_NEAR(values["kolightposition_1"][i], position[i], 1e-5) << i;
        EXPECT_NEAR(values["kolightdirection_1"][i], spot[i], 1e-5) << i;
    }
    // In OpenGL w tells the two kinds apart: 0 is a direction to a light infinitely far away, 1 a
    // position in space.
    EXPECT_EQ(values["kolightdirection_0"][3], 0.0f);
    EXPECT_EQ(values["kolightposition_1"][3], 1.0f);
}

// The light tracker example: each object's tracker feeds the second enabled light, the
// spot (the first scene light is off, the second is the directional fill), to the
// program's own uniform names. Camera at (0, 3.2, 5.5) looking at (0, -0.3, 0).
TEST_F(DumpTest, LightTrackerExampleFeedsTheSpotToTheAuthorsNames) {
    ViewerResult result = RunViewer({"examples/light_tracker/scene.json", "--size", "16x16",
                                     "--dump", scratch_.File("dump.json")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "") << "every name the trackers give exists";
    Json dump = ReadJsonFile(scratch_.File("dump.json"));
    // The camera sits 3.2 + 0.3 = 3.5 above its target and 5.5 away from it along z, which gives r
    // of about 6.519.
    const double r = std::sqrt(3.5 * 3.5 + 5.5 * 5.5);
    // Eye axes: x = (1, 0, 0), y = (0, 5.5, -3.5) / r, z = (0, 3.5, 5.5) / r.
    auto eye = [&](double x, double y, double z) {
        return std::vector<double>{x, (5.5 * y - 3.5 * z) / r, (3.5 * y + 5.5 * z) / r};
    };
    // The light at (1.2, 3.5, 1.5) less the camera at (0, 3.2, 5.5) is (1.2, 0.3, -4). Rotated, y
    // is about 2.401 and z about -3.214.
    std::vector<double> position = eye(1.2, 3.5 - 3.2, 1.5 - 5.5);
    std::vector<double> aim = eye(-0.3, -1, -0.4);  // as given, not normalised
    // The table takes in position and aim, so it has to come after them.
    static const struct {
        const char* name;
        std::vector<double> expected;
    } kCases[] = {
        {"lampKind", {2, 2, 2, 2}},
        {"lampColor", {1, 0.85, 0.6, 1}},
        {"lampHighlight", {0.9, 0.9, 0.8, 1}},
        {"lampAmbient", {0.04, 0.04, 0.06, 1}},
        {"lampPosition", {position[0], position[1], position[2], 1}},
        {"lampAim", {aim[0], aim[1], aim[2]}},
        {"lampSharpness", {6}},
        {"lampFade", {0.6, 0.08, 0}},
        {"lampHalfAngle", {32}},
    };
    const Json& objects = dump["frames"][0]["objects"];
    ASSERT_EQ(objects.size(), 3u);
    for (const Json& object : objects) {
        // Fatal because the second program is read next. The same table serves all three objects,
        // as their trackers follow the same light.
        ASSERT_EQ(object["programs"].size(), 2u) << object["name"];
        auto values = Values(object["programs"][1]);
        for (const auto& c : kCases) {
            ASSERT_GE(values[c.name].size(), c.expected.size()) << object["name"] << " " << c.name;
            for (size_t i = 0; i < c.expected.size(); ++i)
                EXPECT_NEAR(values[c.name][i], c.expected[i], 1e-5)
                    << object["name"] << " " << c.name << "[" << i << "]";
        }
    }
}

}  // namespace
}  // namespace cgnodes::test

namespace cgnodes::test {
namespace {

// The binding report example: every feed reaches its uniform, the dump says which fed
// each, and the three mistakes leave theirs at zero with nothing in their source.
TEST(DumpExample, BindingReportExampleFeedsEveryUniformButTheMisspeltOnes) {
    // A plain TEST has no fixture, so it makes its own scratch folder. The folder must outlive the
    // read of the dump.
    ScratchFolder scratch;
    ViewerResult result = RunViewer({"examples/binding_report/scene.json", "--size", "16x16",
                                     "--dump", scratch.File("dump.json")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    Json dump = ReadJsonFile(scratch.File("dump.json"));
    const Json& program = dump["frames"][0]["objects"][0]["programs"][0];
    auto values = Values(program);
    auto sources = Sources(program);
    using Floats = std::vector<float>;
    // The last three rows are the mistakes: zeros as the value and an empty source list. The
    // viewport row follows from the 16x16 size on the command line.
    static const struct {
        const char* name;
        Floats value;
        std::vector<std::string> source;
    } kCases[] = {
        {"lampPosition", {2, 2.5f, 3}, {"semantic pointLights[0].Position"}},
        {"kolightdiffuse_0", {0.9f, 0.85f, 0.7f, 1}, {"legacy light 0"}},
        {"koviewportsize", {0, 0, 16, 16}, {"viewport 0"}},
        {"Surface_gloss", {16}, {"property Surface.gloss"}},
        {"scale", {0.9f}, {"CgScalar 1"}},
        {"tint", {1, 0.9f, 0.8f, 1}, {"CgVector 2"}},
        {"lampColor", {0, 0, 0, 0}, {}},
        {"kolightspeculr_0", {0, 0, 0, 0}, {}},
        {"worldIT", Floats(16, 0.0f), {}},
    };
    for (const auto& c : kCases) {
        // This also guards the source check that follows. A uniform missing from the dump would
        // match an empty source list, but its empty value differs from the zeros expected here.
        EXPECT_EQ(values[c.name], c.value) << c.name;
        EXPECT_EQ(sources[c.name], c.source) << c.name;
    }
}

}  // namespace
}  // namespace cgnodes::test
