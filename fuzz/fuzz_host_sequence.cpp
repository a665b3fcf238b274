// libFuzzer target: bytes decoded into a sequence of host calls on a real headless GL
// context: program nodes made, run and ended in any order, parameter nodes, the
// utility exports with arbitrary requests and handles, host lights, change flags,
// fixed-function light state and edits of the host shader's parameters. The plug-in's
// objects are linked in (instrumented), so coverage reaches them. Every call must
// return true and leave no sanitizer report; node records are ended after each input.
#include <GL/gl.h>
#include <zrv/scene_model.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cg_nodes.h"
#include "cgstate/cg_global_state.h"
#include "headless_gl.h"
#include "nodes/matrix_bind_request.h"
#include "nodes/node_entry_points.h"
#include "program/program_node.h"
#include "registry/shader_registry.h"
#include "test_host.h"

namespace {

using cgnodes::test::AttributeBlock;
using cgnodes::test::HostShaderDefinition;
using cgnodes::test::HostState;

// Programs that reach the frame's binders: semantics, SAS light arrays, legacy light
// names, the viewport uniform, a property link, and values for the parameter nodes.
const char* const kSources[] = {
    "uniform float4x4 mvp : WORLDVIEWPROJECTION;\n"
    "uniform float4x4 wit : WorldInverseTranspose;\n"
    "uniform float4 eye : Sas.Camera.Position;\n"
    "uniform float3 pl[3] : Sas.PointLight.Position;\n"
    "uniform float t : TIME;\n"
    "uniform float4 koviewportsize;\n"
    "uniform float4 kolightdiffuse_0, kolightposition_1, kolightcone_6;\n"
    "uniform float Surface_gloss;\n"
    "void main(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)\n"
    "{ o = mul(mvp, p) + mul(wit, p) + eye + koviewportsize;\n"
    "  c = kolightdiffuse_0 + kolightposition_1 + kolightcone_6 + t + Surface_gloss\n"
    "      + float4(pl[0] + pl[2], 1); }\n",
    "uniform float scale; uniform int count; uniform float4 tint; uniform float4x4 m;\n"
    "uniform float3x2 small; uniform float4 lc, lp, ld;\n"
    "float4 main(float4 c : COLOR0) : COLOR\n"
    "{ return c * scale * count + tint + m[1] + float4(small[0], small[2]) + lc + lp + ld; }\n",
    "void main( {",
    "",
};
constexpr int kSourceCount = sizeof kSources / sizeof kSources[0];

const char* const kNames[] = {"scale",   "count", "tint", "m",   "small",
                              "lc",      "lp",    "ld",   "mvp", "kolightdiffuse_0",
                              "missing", ""};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];
constexpr int kSlotCount = 3;

// Reads the input front to back; past the end every read is zero.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    int32_t Int() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
        return static_cast<int32_t>(value);
    }
    // Small signed codes most of the time, any 32-bit value now and then.
    int32_t Code() {
        uint8_t b = Byte();
        return b == 0xff ? Int() : static_cast<int32_t>(b % 24) - 4;
    }
    float Float() {
        uint8_t b = Byte();
        if (b < 0xf0) return static_cast<float>(b) / 16.0f - 4.0f;
        uint32_t bits = static_cast<uint32_t>(Int());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;  // NaN, infinities and denormals included
    }
    std::string Text() {
        size_t length = Byte();
        if (length == 0xff) length = static_cast<size_t>(Int()) % 70000;
        std::string text;
        while (text.size() < length && !Done()) text.push_back(static_cast<char>(Byte()));
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

struct Session {
    HostState state;
    void* slots[kSlotCount] = {};
    bool live[kSlotCount] = {};
    ZRV::CRef shader;
    ZRV::CRef gloss;
    std::string texts[4];
};

AttributeBlock Block(const char* shaderName) {
    for (int32_t i = 0; i < RTS2_GetNumberOfShaders(); ++i) {
        auto* definition =
            reinterpret_cast<const HostShaderDefinition*>(RTS2_GetShaderDefinition(i));
        const char* name;
        std::memcpy(&name,
                    reinterpret_cast<const uint8_t*>(definition) +
                        offsetof(HostShaderDefinition, shaderName),
                    sizeof name);
        if (std::strcmp(name, shaderName) == 0) return AttributeBlock(definition);
    }
    std::abort();
}

// A uniform name: one the programs declare, or any text (null now and then).
const char* Name(Reader& in, std::string& owned) {
    uint8_t pick = in.Byte();
    if (pick == 0xfe) return nullptr;
    if (pick == 0xff) return (owned = in.Text()).c_str();
    return kNames[pick % kNameCount];
}

// A parameter handle: a live one of the current program, null, or any value.
CGparameter Handle(Reader& in) {
    uint8_t pick = in.Byte();
    if (pick < 0xf0) {
        CgGlobalState* global = Cg_GetContext();
        return global->program ? cgGetNamedParameter(global->program, kNames[pick % kNameCount])
                               : nullptr;
    }
    if (pick == 0xf0) return nullptr;
    return reinterpret_cast<CGparameter>(
        static_cast<uintptr_t>(static_cast<uint32_t>(in.Int())) << 3 | (pick & 7));
}

void RunProgram(Session& s, Reader& in) {
    int k = in.Byte() % kSlotCount;
    AttributeBlock block = Block("CgProgram");
    block.SetInt("Enable_Cg_Program", in.Code());
    block.SetInt("Debug", in.Byte() & 1);
    block.SetInt("Profile", in.Code());
    uint8_t pick = in.Byte();
    if (pick == 0xfe) {
        block.SetText("Cg_Program", nullptr);
    } else if (pick == 0xff) {
        block.SetText("Cg_Program", (s.texts[0] = in.Text()).c_str());
    } else {
        block.SetText("Cg_Program", kSources[pick % kSourceCount]);
    }
    s.state.SetChangeFlags(in.Byte());
    void* unused = nullptr;
    // A node that was never initialised runs with an empty user-data slot.
    CgProgram_Execute(&s.state, block.Data(), nullptr, nullptr, nullptr,
                      s.live[k] ? &s.slots[k] : &unused);
}

void RunValueNode(Session& s, Reader& in) {
    static const char* const kNodes[] = {"CgScalar", "CgInteger", "CgVector"};
    int which = in.Byte() % 3;
    AttributeBlock block = Block(kNodes[which]);
    std::string owned;
    block.SetText("Variable", Name(in, owned));
    for (const char* field : {"Scalar", "Vector_X", "Vector_Y", "Vector_Z", "Vector_W"})
        if (block.Has(field)) block.SetFloat(field, in.Float());
    if (block.Has("Integer")) block.SetInt("Integer", in.Code());
    void* unused = nullptr;
    auto entry = which == 0 ? CgScalar_Execute : which == 1 ? CgInteger_Execute : CgVector_Execute;
    entry(&s.state, block.Data(), nullptr, nullptr, nullptr, &unused);
}

void RunMatrixNode(Session& s, Reader& in) {
    AttributeBlock block = Block("CgMatrix");
    std::string owned;
    block.SetText("Variable", Name(in, owned));
    block.SetInt("Matrix", in.Code());
    block.SetInt("CGType", in.Code());
    block.SetInt("Transpose", in.Byte() & 1);
    block.SetInt("Inverse", in.Byte() & 1);
    char field[] = "mat00";
    for (int i = 0; i < 16; ++i) {
        field[3] = static_cast<char>('0' + i / 4);
        field[4] = static_cast<char>('0' + i % 4);
        block.SetFloat(field, in.Float());
    }
    void* unused = nullptr;
    CgMatrix_Execute(&s.state, block.Data(), nullptr, nullptr, nullptr, &unused);
}

void RunLightTracker(Session& s, Reader& in) {
    AttributeBlock block = Block("CgLightTracker");
    block.SetInt("LightID", in.Code());
    block.SetInt("LightType", in.Code());
    std::string owned[9];
    int n = 0;
    block.SetText("Variable_Type", Name(in, owned[n++]));
    for (const char* pair : {"Diffuse", "Specular", "Ambient", "Position", "Direction", "Falloff",
                             "Attenuation", "Cone"}) {
        block.SetInt(pair, in.Byte() & 1);
        block.SetText((std::string("Variable_") + pair).c_str(), Name(in, owned[n++]));
    }
    void* unused = nullptr;
    CgLightTracker_Execute(&s.state, block.Data(), nullptr, nullptr, nullptr, &unused);
}

void BindRequests(Reader& in) {
    if (in.Byte() & 1) {
        LightBindRequest request{};
        request.index = in.Code();
        request.bindType = in.Byte() & 1;
        request.typeParameter = Handle(in);
        request.bindDiffuse = in.Byte() & 1;
        request.diffuseParameter = Handle(in);
        request.bindPosition = in.Byte() & 1;
        request.positionParameter = Handle(in);
        request.bindCone = in.Byte() & 1;
        request.coneParameter = Handle(in);
        Cg_BindLight(&request);
    } else {
        float matrix[16];
        for (float& value : matrix) value = in.Float();
        MatrixBindRequest request{Handle(in),    in.Code(),     in.Code(),
                                  in.Byte() & 1, in.Byte() & 1, matrix};
        Cg_BindMatrix(&request);
    }
}

// Host lights of random kinds (up to 600, so that one kind can pass 256), and the
// fixed-function lights the legacy binder reads.
void ChangeLights(Session& s, Reader& in) {
    size_t count = in.Byte();
    if (count > 200) count = (count - 200) * 10;
    std::vector<HostLight> lights;
    for (size_t i = 0; i < count; ++i) {
        float color[3] = {1, 0.5f, 0.25f};
        float position[3] = {static_cast<float>(i), 1, 2};
        float direction[3] = {0, -1, 0};
        lights.push_back(
            cgnodes::test::MakeHostLight(in.Code() % 5, color, position, direction, in.Float()));
    }
    s.state.SetLights(lights);
    uint8_t enabled = in.Byte();
    for (int i = 0; i < 8; ++i) {
        if (enabled & (1 << i))
            glEnable(GL_LIGHT0 + i);
        else
            glDisable(GL_LIGHT0 + i);
    }
    float spot = in.Float();
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, spot >= 0 && spot <= 90 ? spot : 180.0f);
}

// Wide text from pairs of bytes; a length byte of 0xff makes it 1,000 to 3,000 long.
std::wstring WideText(Reader& in) {
    size_t length = in.Byte();
    if (length == 0xff) length = 1000 + in.Byte() * 8;
    std::wstring text;
    while (text.size() < length && !in.Done()) {
        wchar_t c = static_cast<wchar_t>(in.Byte() << 8 | in.Byte());
        text.push_back(c == 0 ? L'x' : c);
    }
    return text;
}

void EditHost(Session& s, Reader& in) {
    switch (in.Byte() % 7) {
        case 0:
            zrvhost::Delete(s.gloss);
            break;
        case 1: {
            ZRV::CRef property =
                zrvhost::FindChild(s.shader, zrvhost::ObjectKind::Property, L"Surface");
            if (!property.IsValid()) property = zrvhost::AddProperty(s.shader, L"Surface");
            s.gloss = zrvhost::AddParameter(property, L"gloss", ZRV::CValue::siFloat, in.Float());
            break;
        }
        case 6: {
            // A property and parameter of any wide names, long ones and surrogates too.
            ZRV::CRef property = zrvhost::AddProperty(s.shader, WideText(in).c_str());
            zrvhost::AddParameter(property, WideText(in).c_str(),
                                  static_cast<ZRV::CValue::DataType>(in.Byte() % 12), in.Float());
            break;
        }
        case 2: {
            zrvhost::Key keys[2] = {{0, in.Float()}, {static_cast<double>(in.Float()), in.Float()}};
            zrvhost::SetParameterKeys(s.gloss, keys, 2);
            break;
        }
        case 3:
            s.state.SetTime(in.Float());
            break;
        case 4: {
            float m[16];
            for (float& value : m) value = in.Float();
            if (in.Byte() & 1)
                s.state.SetWorldMatrix(m);
            else
                s.state.SetCameraMatrix(m);
            s.state.SetClipping(in.Float(), in.Float());
            break;
        }
        case 5:
            s.state.SetNoDrawContext(in.Byte() & 1);
            break;
    }
}

void Step(Session& s, Reader& in) {
    switch (in.Byte() % 10) {
        case 0: {
            int k = in.Byte() % kSlotCount;
            if (!s.live[k]) s.live[k] = CgProgram_Init(&s.state, nullptr, &s.slots[k]);
            break;
        }
        case 1: {
            int k = in.Byte() % kSlotCount;
            // Term of a node never initialised runs on an empty slot.
            CgProgram_Term(&s.state, nullptr, &s.slots[k]);
            s.live[k] = false;
            s.slots[k] = nullptr;
            break;
        }
        case 2:
        case 3:
            RunProgram(s, in);
            break;
        case 4:
            RunValueNode(s, in);
            break;
        case 5:
            RunMatrixNode(s, in);
            break;
        case 6:
            RunLightTracker(s, in);
            break;
        case 7:
            BindRequests(in);
            break;
        case 8:
            ChangeLights(s, in);
            break;
        case 9:
            if (in.Byte() & 1)
                Cg_Initialize();
            else
                EditHost(s, in);
            break;
    }
}

cgnodes::HeadlessGL* TheGL() {
    static cgnodes::HeadlessGL* gl = [] {
        // The host runs in a UTF-8 locale, where wide names convert to several bytes.
        std::setlocale(LC_ALL, "C.UTF-8");
        auto* made = new cgnodes::HeadlessGL;
        std::string error;
        if (!made->Create(64, 64, &error)) {
            std::fprintf(stderr, "fuzz_host_sequence: no GL context: %s\n", error.c_str());
            std::abort();
        }
        return made;
    }();
    return gl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TheGL();
    // Printed diagnostics would only slow the run; the fuzzer's own output is stderr.
    static FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    zrvhost::Reset();
    Session s;
    s.shader = zrvhost::CreateShader(L"CgShader");
    s.state.SetShader(s.shader);
    Reader in(data, size);
    for (int steps = 0; steps < 64 && !in.Done(); ++steps) Step(s, in);
    for (int k = 0; k < kSlotCount; ++k) {
        if (s.live[k]) CgProgram_Term(&s.state, nullptr, &s.slots[k]);
    }
    // GL errors here are the driver's answers to the fuzzer's own light calls.
    while (glGetError() != GL_NO_ERROR) {
    }
    return 0;
}
