// Hostile input of every kind the plug-in meets from a scene author, a host or a
// sibling module, in one table: each row names the input and the behaviour decided for
// it, runs it through the loaded plug-in on a real GL context, and reports what a user
// would see (entry points' results, printed text, the current program) together with
// the row's own check of what must stay untouched.
#include <GL/gl.h>
#include <zrv/scene_model.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plugin_fixture.h"

namespace cgnodes::test {
namespace {

using Values = std::vector<float>;

// Every uniform feeds an output, so the Cg compiler cannot drop one as unused and each keeps a
// parameter to preset and read back. It is a vertex program, which fits the default profile code 0
// of CompileOnly. Surface_gloss is neither preset nor checked by the helpers below.
const char* const kProbeSource =
    "uniform float scale;\n"
    "uniform float4 tint;\n"
    "uniform float4x4 m;\n"
    "uniform float4 lc;\n"
    "uniform float Surface_gloss;\n"
    "void main(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)\n"
    "{ o = mul(m, p) * scale; c = tint + lc + Surface_gloss; }\n";

// The presets contain no zero, so a uniform overwritten with zeros differs from its preset in
// every component. They are small whole numbers, exact as floats, so the checks can compare with
// == and need no tolerance.
const Values kPresetScale = {5};
const Values kPresetTint = {1, 2, 3, 4};
// Sixteen different values, so a transposed or partly written matrix also counts as changed.
const Values kPresetMatrix = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The request record sibling modules hand to Cg_BindMatrix (32 bytes).
struct MatrixBindRequestView {
    CGparameter parameter;
    // Source 5 is the matrix typed into the node; the table treats -1, 6 and 99 as out of range.
    int32_t source;
    int32_t shape;
    int32_t transpose;
    int32_t inverse;
    // Not owned by the request. It may be null: with source 5 the uniform then gets zeros, as a
    // row below checks.
    const float* matrix;
};
// With 8-byte pointers this is 8 + 4 * 4 + 8 = 32 bytes without padding. Reordering or resizing a
// field would make the plug-in read the wrong bytes, since only this view describes the record
// here.
static_assert(sizeof(MatrixBindRequestView) == 32);

// Offsets in the SemanticBlock that sibling modules read.
constexpr int kNumPointLightsOffset = 1332;
// The last of 256 records that lie 28 bytes apart, and the position 12 bytes into it: 10704 + 7140
// + 12 = 17856.
constexpr int kLastPointLightPositionOffset = 10704 + 255 * 28 + 12;

// The text is compared exactly with what was printed, so the line end belongs to it. Rows that
// expect two errors join two of these lines in the order they are printed.
std::string ErrorLine(CGerror error) {
    return std::string(cgGetErrorString(error)) + "\n";
}

// What a row leaves behind. `check` is empty when the row's own check holds, else it
// says what went wrong.
struct Outcome {
    // Finish fills these members by position, so their order must match the braces there.
    bool allReturnedTrue = true;
    bool programCurrent = false;
    std::string check;
};

struct HostileInput {
    const char* input;
    const char* behaviour;  // the decided behaviour, as a user sees it
    // Called once per row, inside the output capture. It reads host_ when it runs and not when the
    // table is built, which matters because the fixture is set up anew between rows.
    std::function<Outcome()> run;
    bool programCurrent;  // a program is current afterwards
    // An empty string is a demand too: the row then fails if anything at all is printed.
    std::string printed;  // exactly what reaches standard output
};

// The host's state with one change to its scene record: a light count the host's
// lights do not back (the record is copied, never written through).
class NegativeLightCountState : public IRTSExecutionState {
public:
    // The inner state is borrowed and must outlive this object. It must also have a draw record,
    // because GetDrawContext dereferences it unchecked, so this cannot be combined with
    // SetNoDrawContext(true).
    explicit NegativeLightCountState(HostState* inner) : inner_(inner) {}
    // Both records are copied afresh on each call and the copied draw record is pointed at the
    // copied scene. The returned pointer leads into this object, so it is good only while the
    // object lives, and the next call overwrites what it shows.
    const HostDrawContext* GetDrawContext() override {
        draw_ = *inner_->GetDrawContext();
        scene_ = *draw_.scene;
        scene_.lightCount = -3;
        draw_.scene = &scene_;
        return &draw_;
    }
    void* GetHostReserved(int) override { return nullptr; }

private:
    HostState* inner_;
    HostDrawContext draw_{};
    HostSceneInfo scene_{};
};

// The helpers share one pattern: prepare a node or the host, run an entry point, then return an
// Outcome through Finish. Expected failures are reported in the Outcome and not asserted inside
// the helper, so the table loop can name the row that broke.
class BadInputTest : public PluginTest {
protected:
    // Undoes what a row may have changed in the scene model and the host state. It runs between
    // rows as well as at the end of the test. host_ is used before the base teardown, so the order
    // holds even if that one releases it.
    void TearDown() override {
        zrvhost::Reset();
        host_->state.SetNoDrawContext(false);
        PluginTest::TearDown();
    }

    // A node whose probe program is current, with known values in its uniforms.
    CGprogram ProbeCurrent(const char* source = kProbeSource) {
        // A failed compile gives null, which ProbeUntouched turns into a message, so callers may
        // pass the result on unchecked.
        CGprogram program = CompileCurrent(NewProgramNode(), source);
        if (!program) return nullptr;
        Preset(program, "scale", kPresetScale);
        Preset(program, "tint", kPresetTint);
        Preset(program, "m", kPresetMatrix);
        Preset(program, "lc", kPresetTint);
        return program;
    }
    // Empty when the probe's uniforms still hold their preset values.
    std::string ProbeUntouched(CGprogram program) {
        // Names the first uniform that differs. Zeros, a neighbour's value or a partial write all
        // count as a change.
        if (!program) return "no probe program";
        if (GLUniform(program, "scale", 1) != kPresetScale) return "scale changed";
        if (GLUniform(program, "tint", 4) != kPresetTint) return "tint changed";
        if (GLUniform(program, "m", 16) != kPresetMatrix) return "m changed";
        if (GLUniform(program, "lc", 4) != kPresetTint) return "lc changed";
        return "";
    }
    // Looks up the current program at the moment of the call, so it must come after the node has
    // run. An empty check means that the row has nothing to complain about.
    Outcome Finish(bool allTrue, std::string check = "") {
        return Outcome{allTrue, CurrentProgram() != nullptr, std::move(check)};
    }

    // One program node Execute with Enable 2 on `source`, on a fresh node.
    Outcome CompileOnly(const char* source, int32_t profile = 0) {
        // Runs the entry point directly and not through CompileCurrent, because many rows expect
        // no program. The entry point must return true even when the compile is refused; the
        // failure shows only in the printed text and in the missing current program.
        void** slot = NewProgramNode();
        AttributeBlock block = ProgramBlock(2, 0, profile, source);
        bool ok = host_->Execute(host_->programExecute, block, slot);
        return Finish(ok);
    }
    // A parameter node of `type` naming `name`, run after the probe became current.
    Outcome NamedNode(const char* type, ExecuteFunction entry, const char* name) {
        CGprogram program = ProbeCurrent();
        AttributeBlock block = host_->MakeBlock(type);
        block.SetText("Variable", name);
        // The Has tests let one helper serve four node types, each with its own value attribute.
        // The value 9 differs from the 5 in scale and the 1 that starts tint, so a write to the
        // wrong uniform would show.
        if (block.Has("Scalar")) block.SetFloat("Scalar", 9);
        if (block.Has("Integer")) block.SetInt("Integer", 9);
        if (block.Has("Vector_X")) block.SetFloat("Vector_X", 9);
        // Source 5 with shape 15 is a pair the matrix node accepts, so the name is the only thing
        // wrong with the input.
        if (block.Has("Matrix")) block.SetInt("Matrix", 5);
        if (block.Has("CGType")) block.SetInt("CGType", 15);
        bool ok = host_->Execute(entry, block);
        return Finish(ok, ProbeUntouched(program));
    }
    // A light tracker with every switch set and every name `name`, at rank 0.
    Outcome Tracker(const char* name) {
        CGprogram program = ProbeCurrent();
        AttributeBlock block = host_->MakeBlock("CgLightTracker");
        for (const char* pair : {"Type", "Diffuse", "Specular", "Ambient", "Position", "Direction",
                                 "Falloff", "Attenuation", "Cone"}) {
            // The switch for the light type is called LightType while its name attribute is
            // Variable_Type. The other pairs use one word for both, such as Diffuse and
            // Variable_Diffuse. With every switch on, only the name can be the reason a pair is
            // skipped.
            block.SetInt(std::strcmp(pair, "Type") == 0 ? "LightType" : pair, 1);
            block.SetText((std::string("Variable_") + pair).c_str(), name);
        }
        bool ok = host_->Execute(host_->lightTrackerExecute, block);
        return Finish(ok, ProbeUntouched(program));
    }
    // A light tracker feeding the diffuse colour of the light at `rank` to "lc", with
    // two lights enabled.
    Outcome TrackerRank(int32_t rank) {
        // With two lights on, a rank that was clamped would find a light. OpenGL's default diffuse
        // colours are 1,1,1,1 for light 0 and 0,0,0,1 for the others, so four zeros can come from
        // neither. They cannot be the preset 1,2,3,4 left in place either.
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        CGprogram program = ProbeCurrent();
        AttributeBlock block = host_->MakeBlock("CgLightTracker");
        block.SetInt("LightID", rank);
        block.SetInt("Diffuse", 1);
        block.SetText("Variable_Diffuse", "lc");
        bool ok = host_->Execute(host_->lightTrackerExecute, block);
        return Finish(ok, GLUniform(program, "lc", 4) == Values{0, 0, 0, 0} ? "" : "lc not zero");
    }
    // The used-flags and bindings a program of one uniform with `semantic` gets.
    Outcome Semantic(const std::string& semantic) {
        // The uniform is returned as the colour, so it stays in the compiled program and its
        // semantic is really looked at. Profile code 1 is a fragment profile, as the COLOR output
        // needs.
        std::string source =
            "uniform float4 u : " + semantic + ";\nfloat4 main() : COLOR { return u; }\n";
        void** slot = NewProgramNode();
        CGprogram program = CompileCurrent(slot, source.c_str(), 1);
        if (!program) return Finish(true, "the program did not compile");
        int used = 0;
        // Adding up the flags catches one that was raised without a binding. Looking at
        // bindingCount alone would miss it.
        for (uint8_t flag : Instance(slot)->used) used += flag;
        if (Instance(slot)->bindingCount != 0 || used != 0) return Finish(true, "bound something");
        return Finish(true);
    }
    // The semantic block's light counts after a frame with `lights`.
    Outcome HostLights(const std::vector<HostLight>& lights, IRTSExecutionState* state,
                       float expectedPointCount) {
        // The lights must be in the host state before the Execute below, which reads them through
        // the state it is given.
        host_->state.SetLights(lights);
        std::string source =
            "uniform float3 p : Sas.PointLight[255].Position;\n"
            "uniform float n : Sas.NumPointLights;\n"
            "float4 main() : COLOR { return float4(p, n); }\n";
        void** slot = NewProgramNode();
        AttributeBlock block = ProgramBlock(2, 0, 1, source.c_str());
        // The entry point is called directly because the state may be a wrapper around the host's
        // own, and host_->Execute takes no state argument.
        bool ok = host_->programExecute(state, block.Data(), nullptr, nullptr, nullptr, slot);
        const char* semantics = static_cast<const char*>(host_->getSemantics());
        float count, lastX;
        // The count is stored as a float. Copying the bytes avoids reading the block through a
        // pointer of another type.
        std::memcpy(&count, semantics + kNumPointLightsOffset, sizeof count);
        std::memcpy(&lastX, semantics + kLastPointLightPositionOffset, sizeof lastX);
        if (count != expectedPointCount) {
            return Finish(ok, "point light count " + std::to_string(count));
        }
        // The 256th record holds the 256th host light, not a later one.
        if (count == 256 && lastX != 255)
            return Finish(ok, "record 255 holds light " + std::to_string(lastX));
        return Finish(ok);
    }
    // A host shader property "Surface" with one parameter `parameter` (value 0.75) and
    // a program whose one uniform is `uniform` (preset to 0.25). Whether a link is made
    // shows in the uniform's value; a name cut or skipped to fit would link wrongly. The
    // compile rebuilds the links; the second run uploads them.
    Outcome PropertyName(const std::wstring& parameter, const std::string& uniform, bool linked) {
        // The row with an unconvertible name uses a lone surrogate after "gloss" and names the
        // uniform Surface_gloss, which is what would remain if that character were dropped. The
        // link count and the value would both reveal such a link.
        ZRV::CRef shader = zrvhost::CreateShader(L"CgShader");
        ZRV::CRef owner = zrvhost::AddProperty(shader, L"Surface");
        zrvhost::AddParameter(owner, parameter.c_str(), ZRV::CValue::siFloat, 0.75);
        host_->state.SetShader(shader);
        std::string source = "uniform float " + uniform +
                             ";\nfloat4 main() : COLOR { return float4(" + uniform + "); }\n";
        void** slot = NewProgramNode();
        CGprogram program = CompileCurrent(slot, source.c_str(), 1);
        if (!program) return Finish(true, "the program did not compile");
        // Preset after the compile and before the second run, so a value of 0.75 afterwards comes
        // from the upload and 0.25 means nothing was written. Both are exact as floats.
        Preset(program, uniform.c_str(), {0.25f});
        AttributeBlock block = ProgramBlock(2, 0, 1, source.c_str());
        RunProgram(slot, block);
        if (Instance(slot)->propertyLinkCount != (linked ? 1 : 0))
            return Finish(true, "link count");
        // The runtime's copy: the GL name of a uniform this long is the generator's own.
        float value = 0;
        cgGetParameterValuefr(cgGetNamedParameter(program, uniform.c_str()), 1, &value);
        if (value != (linked ? 0.75f : 0.25f)) return Finish(true, "the uniform's value");
        return Finish(true);
    }
};

// Appends whole pieces, so the result can be longer than asked: the 34-byte comment line brings
// 10485760 up to 10485770 bytes. Ending on a full line matters there, since a cut one would
// swallow the first line of the probe source. An empty piece would never end.
std::string Repeated(const char* piece, size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
}

HostLight PointLight(int i) {
    // The index goes into x so that a stored record tells which host light it came from.
    const float color[3] = {1, 1, 1}, position[3] = {static_cast<float>(i), 0, 0},
                direction[3] = {0, 0, -1};
    return MakeHostLight(0, color, position, direction, 0.5f);  // type 0: a point light
}

TEST_F(BadInputTest, EveryHostileInputHasItsDecidedBehaviour) {
    const std::string megabyteName = "u" + Repeated("x", 1 << 20);
    const std::string megabyteSemantic = "S" + Repeated("A", 1 << 20);
    // Three hundred digits overflow every built-in integer type. The row with 4294967297 covers a
    // quieter case: it is 2^32 + 1, which would become the valid index 1 if cut to 32 bits.
    const std::string longDigits = "Sas.PointLight[" + Repeated("1", 300) + "].Position";
    const std::string tenMegabyteSource =
        Repeated("// a comment line of the author's\n", 10 << 20) + kProbeSource;
    const std::string megabyteSource = std::string("uniform float ") + megabyteName +
                                       ";\nfloat4 main() : COLOR { return float4(" + megabyteName +
                                       "); }\n";
    // A failed compile, its first error in the text, then the refused bind of the null
    // program.
    const std::string failed =
        "Cg compile failed: (0) : error C1217: entry function 'main' not found (the context's "
        "listing has every message)\n" +
        ErrorLine(CG_INVALID_PROGRAM_HANDLE_ERROR);
    // A value node hands the runtime the null handle of a name it did not find.
    const std::string refused = ErrorLine(CG_INVALID_PARAM_HANDLE_ERROR);
    const std::string notUsed =
        "parameter " + megabyteName + " is not used in the current CG program\n";
    std::vector<HostLight> thousandLights;
    for (int i = 0; i < 1000; ++i) thousandLights.push_back(PointLight(i));

    // The closures capture by reference and hand out pointers into the strings above. That holds
    // because they run inside this function, while those strings are alive.
    const HostileInput cases[] = {
        {"null Cg_Program", "nothing compiles, no program, nothing printed",
         [&] { return CompileOnly(nullptr); }, false, ""},
        {"empty Cg_Program", "a failed compile: the runtime's errors are printed",
         [&] { return CompileOnly(""); }, false, failed},
        {"null Variable of CgScalar", "skipped silently",
         [&] { return NamedNode("CgScalar", host_->scalarExecute, nullptr); }, true, ""},
        {"empty Variable of CgScalar", "not found: the runtime refuses the null handle",
         [&] { return NamedNode("CgScalar", host_->scalarExecute, ""); }, true, refused},
        {"null Variable of CgInteger", "skipped silently",
         [&] { return NamedNode("CgInteger", host_->integerExecute, nullptr); }, true, ""},
        {"empty Variable of CgInteger", "not found: the runtime refuses the null handle",
         [&] { return NamedNode("CgInteger", host_->integerExecute, ""); }, true, refused},
        {"null Variable of CgVector", "skipped silently",
         [&] { return NamedNode("CgVector", host_->vectorExecute, nullptr); }, true, ""},
        {"empty Variable of CgVector", "not found: the runtime refuses the null handle",
         [&] { return NamedNode("CgVector", host_->vectorExecute, ""); }, true, refused},
        {"null Variable of CgMatrix", "skipped silently",
         [&] { return NamedNode("CgMatrix", host_->matrixExecute, nullptr); }, true, ""},
        {"empty Variable of CgMatrix", "the missing uniform is reported",
         [&] { return NamedNode("CgMatrix", host_->matrixExecute, ""); }, true,
         "parameter  is not used in the current CG program\n"},
        {"null names in every pair of CgLightTracker", "every pair skipped",
         [&] { return Tracker(nullptr); }, true, ""},
        {"empty names in every pair of CgLightTracker", "every pair skipped",
         [&] { return Tracker(""); }, true, ""},
        {"a 1 MB uniform name in a value node", "not found: the runtime refuses the null handle",
         [&] { return NamedNode("CgScalar", host_->scalarExecute, megabyteName.c_str()); }, true,
         refused},
        {"a 1 MB uniform name in the matrix node", "reported with the whole name",
         [&] { return NamedNode("CgMatrix", host_->matrixExecute, megabyteName.c_str()); }, true,
         notUsed},
        {"a 1 MB uniform name declared in the program", "compiles and becomes current",
         [&] { return CompileOnly(megabyteSource.c_str(), 1); }, true, ""},
        {"a 1 MB semantic", "not recognised: binds nothing",
         [&] { return Semantic(megabyteSemantic); }, true, ""},
        {"a light index of 300 digits", "refused: binds nothing",
         [&] { return Semantic(longDigits); }, true, ""},
        {"a light index of 256", "past the array: binds nothing",
         [&] { return Semantic("Sas.PointLight[256].Position"); }, true, ""},
        {"a light index of 4294967297", "past the array: binds nothing",
         [&] { return Semantic("Sas.SpotLight[4294967297].Phi"); }, true, ""},
        {"1,000 host point lights", "the first 256 are kept and counted",
         [&] { return HostLights(thousandLights, &host_->state, 256); }, true, ""},
        {"a negative host light count", "read as no lights",
         [&] {
             // The wrapper lives just for this call. One real light is set behind it, so a count
             // of 0 shows that the -3 was honoured and not that the host had no lights.
             NegativeLightCountState negative(&host_->state);
             return HostLights({PointLight(0)}, &negative, 0);
         },
         true, ""},
        {"a light tracker rank of -1", "no light found: colours get zeros",
         [&] { return TrackerRank(-1); }, true, ""},
        {"a light tracker rank of 1,000", "no light found: colours get zeros",
         [&] { return TrackerRank(1000); }, true, ""},
        {"Profile code -1", "the runtime refuses the profile; no program",
         [&] { return CompileOnly(kProbeSource, -1); }, false,
         ErrorLine(CG_UNKNOWN_PROFILE_ERROR) + ErrorLine(CG_INVALID_PROGRAM_HANDLE_ERROR)},
        {"Profile code 99", "the runtime refuses the profile; no program",
         [&] { return CompileOnly(kProbeSource, 99); }, false,
         ErrorLine(CG_UNKNOWN_PROFILE_ERROR) + ErrorLine(CG_INVALID_PROGRAM_HANDLE_ERROR)},
        {"matrix source -1, 6 and 99, shape -1 and 16", "the uniform is left unchanged",
         [&] {
             CGprogram program = ProbeCurrent();
             bool ok = true;
             // Each pair has a source of -1, 6 or 99, or a shape of -1, 16 or 1000. All six aim at
             // m, so one check at the end covers them. The first is spelled std::pair so that the
             // bare braces after it can take its type.
             for (auto [source, shape] :
                  {std::pair{-1, 15}, {6, 15}, {99, 0}, {5, -1}, {5, 16}, {3, 1000}}) {
                 AttributeBlock block = host_->MakeBlock("CgMatrix");
                 block.SetText("Variable", "m");
                 block.SetInt("Matrix", source);
                 block.SetInt("CGType", shape);
                 // Gathered with &= so that one false result is not lost behind a later true one.
                 ok &= host_->Execute(host_->matrixExecute, block);
             }
             return Finish(ok, ProbeUntouched(program));
         },
         true, ""},
        {"a joined property name of exactly 2047 characters", "linked: it fits with its end",
         [&] {
             // "Surface_" is 8 characters, so 8 + 2039 = 2047, and the terminator fills the 2048th
             // place.
             return PropertyName(std::wstring(2039, L'g'), "Surface_" + std::string(2039, 'g'),
                                 true);
         },
         true, ""},
        {"a joined property name of 3008 characters", "not linked, not linked cut short",
         [&] {
             // The uniform carries the first 2047 characters of the 3008-character joined name. A
             // name cut to fit the buffer would match it and upload 0.75.
             return PropertyName(std::wstring(3000, L'g'), "Surface_" + std::string(2039, 'g'),
                                 false);
         },
         true, ""},
        {"a property name the locale cannot convert", "not linked, not linked cut short",
         [&] { return PropertyName(L"gloss\xD800", "Surface_gloss", false); }, true, ""},
        {"a Cg source of 10 MB", "compiles like any other",
         [&] { return CompileOnly(tenMegabyteSource.c_str()); }, true, ""},
        {"Execute before Init (empty user-data slot)", "does nothing",
         [&] {
             // The slot starts empty and must stay so: Execute may not create the record that Init
             // is responsible for.
             void* slot = nullptr;
             AttributeBlock block = ProgramBlock(2, 0, 0, kProbeSource);
             bool ok = host_->Execute(host_->programExecute, block, &slot);
             return Finish(ok, slot == nullptr ? "" : "the slot was filled");
         },
         false, ""},
        {"Term twice", "the second Term finds an empty slot and does nothing",
         [&] {
             void* slot = nullptr;
             bool ok = host_->programInit(&host_->state, nullptr, &slot);
             // The first Term must also clear the slot, for the second has only the null there to
             // tell it that the record is gone.
             ok &= host_->programTerm(&host_->state, nullptr, &slot);
             ok &= host_->programTerm(&host_->state, nullptr, &slot);
             return Finish(ok, slot == nullptr ? "" : "the slot still holds the record");
         },
         false, ""},
        {"a null execution state where none is read", "every such call works without it",
         [&] {
             void* slot = nullptr;
             // The value and tracker nodes get a slot because the signature asks for one; nothing
             // here looks at it afterwards.
             void* unused = nullptr;
             bool ok = host_->programInit(nullptr, nullptr, &slot);
             ok &= host_->programTerm(nullptr, nullptr, &slot);
             CGprogram program = ProbeCurrent();
             for (auto [type, entry] : {std::pair{"CgScalar", host_->scalarExecute},
                                        {"CgInteger", host_->integerExecute},
                                        {"CgVector", host_->vectorExecute},
                                        {"CgMatrix", host_->matrixExecute},
                                        {"CgLightTracker", host_->lightTrackerExecute}}) {
                 AttributeBlock block = host_->MakeBlock(type);
                 ok &= entry(nullptr, block.Data(), nullptr, nullptr, nullptr, &unused);
             }
             return Finish(ok, ProbeUntouched(program));
         },
         true, ""},
        {"null requests to Cg_BindLight and Cg_BindMatrix", "nothing happens",
         [&] {
             // A program is made current first, so that a stray write would have uniforms to land
             // in.
             CGprogram program = ProbeCurrent();
             host_->bindLight(nullptr);
             host_->bindMatrix(nullptr);
             return Finish(true, ProbeUntouched(program));
         },
         true, ""},
        {"Cg_BindMatrix of a typed-in matrix with no matrix", "the uniform gets zeros",
         [&] {
             CGprogram program = ProbeCurrent();
             // Everything but the matrix pointer is valid, so the zeros can only come from the
             // null. The preset has no zero in it, which proves that the uniform was really
             // written.
             MatrixBindRequestView request{cgGetNamedParameter(program, "m"), 5, 15, 0, 0, nullptr};
             host_->bindMatrix(&request);
             return Finish(true,
                           GLUniform(program, "m", 16) == Values(16, 0.0f) ? "" : "m not zero");
         },
         true, ""},
        {"no draw record from the host", "the frame runs on an empty scene",
         [&] {
             // The flag stays set after the row returns and is cleared by TearDown, so the next
             // row has a draw record again.
             host_->state.SetNoDrawContext(true);
             return CompileOnly(kProbeSource);
         },
         true, ""},
    };

    for (const HostileInput& c : cases) {
        Outcome outcome;
        // The outcome is assigned while output is being captured, so the checks below must stay
        // after this line.
        std::string printed = Printed([&] { outcome = c.run(); });
        EXPECT_TRUE(outcome.allReturnedTrue) << c.input;
        EXPECT_EQ(outcome.check, "") << c.input << ": " << c.behaviour;
        EXPECT_EQ(outcome.programCurrent, c.programCurrent) << c.input << ": " << c.behaviour;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would dump both strings, and some are over
        // a megabyte long. The message shows at most the first 200 characters.
        EXPECT_TRUE(printed == c.printed)
            << c.input << ": " << c.behaviour << "; printed "
            << (printed.size() > 200 ? printed.substr(0, 200) + "..." : printed);
        // Asked before the teardown, while the row's GL state is still there, so an error is
        // charged to the row that caused it.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.input;
        // Each row gets a fresh fixture, so no program, light or shader carries over. The calls
        // stay balanced: the framework's own SetUp serves the first row, and its TearDown matches
        // the SetUp that follows the last one.
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace cgnodes::test
