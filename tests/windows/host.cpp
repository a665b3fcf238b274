// A minimal Windows host: loads Cg_Nodes.dll with LoadLibrary, resolves every export a
// host or sibling module may call, runs the registration calls and checks the
// definitions table byte by byte, as the real host reads it. It draws nothing, so it
// needs no window or GL context; it runs under Wine. Exit 0 when every check holds.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int checks = 0;
int failures = 0;

void Check(bool holds, const std::string& what) {
    ++checks;
    if (holds) return;
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
}

// GCC's name for bool CgFX_InitUI2(IRTSExecutionState*, void*, void**, bool): void**
// is written PS1_, a pointer to the already-seen void* (Pv).
const char kInitUI2Name[] = "_Z12CgFX_InitUI2P18IRTSExecutionStatePvPS1_b";

// Every name the library exports, in the host's spelling (CgFX_InitUI2 decorated).
const char* const kExports[] = {
    "RTS_GetVersion", "RTS2_GetNumberOfShaders", "RTS2_GetShaderDefinition",
    "CgInteger_Execute", "CgScalar_Execute", "CgVector_Execute", "CgLightTracker_Execute",
    "CgMatrix_Execute", "CgProgram_Init", "CgProgram_Term", "CgProgram_Execute",
    "CgFX_Init", "CgFX_InitUI", kInitUI2Name,
    "CgFX_Execute", "CgFX_Term", "CgFX_GetRequirements", "CgFX_GetAttributeList",
    "Cg_Initialize", "Cg_Cleanup", "Cg_GetContext", "Cg_GetSemantics", "Cg_CheckError",
    "Cg_BindLight", "Cg_BindMatrix",
};

struct ExpectedDefinition {
    const char* shaderName;
    int32_t attributeCount;
    const char* lastAttribute;
    int32_t lastKind;
};

const ExpectedDefinition kDefinitions[] = {
    {"CgBoolean", 2, "Boolean", 0},
    {"CgInteger", 2, "Integer", 0},
    {"CgScalar", 2, "Scalar", 0},
    {"CgVector", 5, "Vector_W", 0},
    {"CgColor", 5, "Color.alpha", 0},
    {"CgLightTracker", 19, "Variable_Cone", 1},
    {"CgMatrix", 21, "mat33", 0},
    {"CgProgram", 4, "Cg_Program", 1},
    {"CgFX", 37, "Texture_15", 2},
};

template <typename T>
T ReadAt(const void* record, int offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof value);
    return value;
}

std::string Text(const char* text) { return text ? text : "(null)"; }

using IntCall = int32_t (*)();
using DefinitionCall = const void* (*)(int);
using EntryCall = bool (*)(void*, void*, void**);
using InitUI2Call = bool (*)(void*, void*, void**, bool);
using PointerCall = void* (*)();

// GetProcAddress gives a FARPROC; going through void (*)() is the cast that GCC accepts
// between unrelated function types.
template <typename Call>
Call Resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

void CheckDefinition(const void* definition, int index) {
    const ExpectedDefinition& expected = kDefinitions[index];
    const std::string name = expected.shaderName;
    const std::string where = "definition " + std::to_string(index) + " ";
    Check(Text(ReadAt<const char*>(definition, 16)) == name, where + "is " + name);
    Check(Text(ReadAt<const char*>(definition, 0)) == "Kestrelon." + name + ".1",
          where + "ProgID");
    Check(Text(ReadAt<const char*>(definition, 8)) == "Cg_Nodes.dll", where + "library");
    const int32_t count = ReadAt<int32_t>(definition, 24);
    Check(count == expected.attributeCount, where + "attribute count");
    const void* attributes = ReadAt<const void*>(definition, 28);
    if (attributes == nullptr || count != expected.attributeCount) return;
    const void* last = static_cast<const uint8_t*>(attributes) + 12 * (count - 1);
    Check(Text(ReadAt<const char*>(last, 0)) == expected.lastAttribute &&
              ReadAt<int32_t>(last, 8) == expected.lastKind,
          where + "last attribute " + expected.lastAttribute);
}

void CheckRegistration(HMODULE library) {
    auto version = Resolve<IntCall>(library, "RTS_GetVersion");
    auto count = Resolve<IntCall>(library, "RTS2_GetNumberOfShaders");
    auto lookup = Resolve<DefinitionCall>(library, "RTS2_GetShaderDefinition");
    if (!version || !count || !lookup) return;
    Check(version() == 300, "RTS_GetVersion() is 300");
    Check(count() == 9, "RTS2_GetNumberOfShaders() is 9");
    const auto* first = static_cast<const uint8_t*>(lookup(0));
    for (int index = 0; index < 9; ++index) {
        const void* definition = lookup(index);
        Check(definition == first + 36 * index && lookup(index) == definition,
              "definition " + std::to_string(index) + " at table start + 36 x index");
        if (definition) CheckDefinition(definition, index);
    }
}

void CheckEntryPoints(HMODULE library) {
    auto init = Resolve<EntryCall>(library, "CgFX_Init");
    auto initUI2 = Resolve<InitUI2Call>(library, kInitUI2Name);
    auto attributes = Resolve<PointerCall>(library, "CgFX_GetAttributeList");
    if (init) Check(init(nullptr, nullptr, nullptr), "CgFX_Init returns true");
    if (initUI2) Check(initUI2(nullptr, nullptr, nullptr, true), "CgFX_InitUI2 returns true");
    if (attributes) Check(attributes() == nullptr, "CgFX_GetAttributeList returns null");
}

// Init makes the node's record and its own Cg context in cg.dll; Term releases both and
// leaves no current program in the shared state. Neither reads the state or the block,
// and neither needs a GL context.
void CheckProgramLifecycle(HMODULE library) {
    auto init = Resolve<EntryCall>(library, "CgProgram_Init");
    auto term = Resolve<EntryCall>(library, "CgProgram_Term");
    auto shared = Resolve<PointerCall>(library, "Cg_GetContext");
    if (!init || !term || !shared) return;
    void* slot = nullptr;
    Check(init(nullptr, nullptr, &slot) && slot != nullptr, "CgProgram_Init fills the slot");
    Check(term(nullptr, nullptr, &slot), "CgProgram_Term returns true");
    const void* state = shared();
    Check(state != nullptr && ReadAt<const void*>(state, 0) == nullptr,
          "after Term, Cg_GetContext() has no current program");
}

// DllMain's attach step installs Cg_CheckError as the runtime's error callback: reading
// the callback back from cg.dll shows that the entry point ran, in the right DLL.
void CheckAttach(HMODULE library) {
    HMODULE runtime = GetModuleHandleA("cg.dll");
    Check(runtime != nullptr, "cg.dll is loaded with the plug-in");
    if (!runtime) return;
    auto getCallback = Resolve<PointerCall>(runtime, "cgGetErrorCallback");
    FARPROC reporter = GetProcAddress(library, "Cg_CheckError");
    Check(getCallback && reporter &&
              getCallback() == reinterpret_cast<void*>(reporter),
          "DllMain installed Cg_CheckError as the error callback");
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "Cg_Nodes.dll";
    HMODULE library = LoadLibraryA(path);
    if (!library) {
        std::printf("FAILED: LoadLibrary(%s), error %lu\n", path, GetLastError());
        return 1;
    }
    for (const char* name : kExports) {
        Check(GetProcAddress(library, name) != nullptr, std::string("export ") + name);
    }
    CheckRegistration(library);
    CheckEntryPoints(library);
    CheckAttach(library);
    CheckProgramLifecycle(library);
    Check(FreeLibrary(library) != 0, "FreeLibrary");
    std::printf("%d checks, %d failed\n", checks, failures);
    return failures == 0 ? 0 : 1;
}
