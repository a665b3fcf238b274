// cgnodes-inspect: loads a realtime-shader plug-in the way the host does and prints its
// registration: the version, every node type with its ProgID, library, node name and
// attribute list with codes, and the entry points and utility exports it provides.
// It calls only the registration exports; no node entry point is ever run.
#include <dlfcn.h>
#include <unistd.h>
#include <zrv/registration_records.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "cli_help.h"
#include "plugin_path.h"

namespace {

// Exit codes for failures; 0 means that the registration was printed. kExitLoad also serves when
// the tool itself runs out of memory.
constexpr int kExitUsage = 1;
constexpr int kExitLoad = 2;
constexpr int kExitExports = 3;

// Bounds on what the tool prints, so a broken plug-in cannot make it run away.
constexpr int32_t kMaxNodes = 1024;
// Limits the rows printed, not the number reported: a count of 5000 is shown as 5000 and followed
// by 4096 rows.
constexpr int32_t kMaxAttributes = 4096;

// The three calls that Inspect makes into the plug-in. ResolveRegistration fills them, and they
// are valid only until the library is closed.
struct Registration {
    RTS_GetVersionFunction getVersion = nullptr;
    RTS2_GetNumberOfShadersFunction getCount = nullptr;
    RTS2_GetShaderDefinitionFunction getDefinition = nullptr;
};

// Operations a node may export as <node>_<operation>.
const char* const kOperations[] = {"Init", "InitUI",          "Execute",
                                   "Term", "GetRequirements", "GetAttributeList"};

// A name absent from the plug-in is marked as missing in the output but does not change the exit
// code.
const char* const kUtilityExports[] = {"Cg_Initialize",   "Cg_Cleanup",    "Cg_GetContext",
                                       "Cg_GetSemantics", "Cg_CheckError", "Cg_BindLight",
                                       "Cg_BindMatrix"};

// Passing a null pointer to printf for %s is undefined, so text read from a plug-in record goes
// through here first.
const char* TextOrNull(const char* text) {
    return text ? text : "(null)";
}

// Treats each function pointer as a void* slot, so that one loop can fill three different types.
// This relies on function and data pointers having the same representation, as POSIX systems with
// dlsym provide. On false, at least one slot is null and the caller must not use the set.
bool ResolveRegistration(void* library, const char* path, Registration* out) {
    struct Row {
        const char* name;
        void** slot;
    } rows[] = {
        {"RTS_GetVersion", reinterpret_cast<void**>(&out->getVersion)},
        {"RTS2_GetNumberOfShaders", reinterpret_cast<void**>(&out->getCount)},
        {"RTS2_GetShaderDefinition", reinterpret_cast<void**>(&out->getDefinition)},
    };
    // A flag rather than an early return, so that one run names every missing export.
    bool complete = true;
    for (const Row& row : rows) {
        *row.slot = dlsym(library, row.name);
        if (!*row.slot) {
            std::fprintf(stderr, "cgnodes-inspect: %s: missing export %s\n", path, row.name);
            complete = false;
        }
    }
    return complete;
}

// Fields are fetched by offset with ReadRecordField instead of through a struct pointer, because
// the records are packed and a pointer in them may lie at an unaligned offset.
void PrintAttributes(const void* definition) {
    auto count = ReadRecordField<int32_t>(definition, offsetof(HostShaderDefinition, attributeCount));
    auto list =
        ReadRecordField<const unsigned char*>(definition, offsetof(HostShaderDefinition, attributes));
    // Shows the plug-in's own count before any limit applies. With a null list, or a count of zero
    // or less, this heading is all that is printed.
    std::printf("    attributes (%d):\n", count);
    if (!list || count <= 0) return;
    if (count > kMaxAttributes) count = kMaxAttributes;
    for (int32_t i = 0; i < count; ++i) {
        // Steps through the packed array by the record size. The count was checked to be positive,
        // so the cast to size_t cannot wrap.
        const unsigned char* attribute = list + sizeof(HostShaderAttribute) * static_cast<size_t>(i);
        std::printf("      %-22s %d\n",
                    TextOrNull(ReadRecordField<const char*>(
                        attribute, offsetof(HostShaderAttribute, name))),
                    ReadRecordField<int32_t>(attribute, offsetof(HostShaderAttribute, kind)));
    }
}

// The decorated name of <node>_InitUI2(IRTSExecutionState*, void*, void**, bool).
std::string DecoratedInitUI2(const std::string& node) {
    // The mangled name carries the length of the function name: CgFX_InitUI2 has 12 characters,
    // which gives _Z12CgFX_InitUI2P18IRTSExecutionStatePvPS1_b. The length must therefore include
    // the "_InitUI2" suffix.
    std::string name = node + "_InitUI2";
    return "_Z" + std::to_string(name.size()) + name + "P18IRTSExecutionStatePvPS1_b";
}

// Builds the candidate names from the node name in the definition and uses dlsym purely as a test
// of existence; the addresses found are never called.
void PrintEntryPoints(void* library, const char* node) {
    std::string found;
    for (const char* operation : kOperations) {
        std::string name = std::string(node) + "_" + operation;
        if (dlsym(library, name.c_str())) found += " " + name;
    }
    // InitUI2 is looked up under its C++ name but listed in the plain form, like the others.
    if (dlsym(library, DecoratedInitUI2(node).c_str()))
        found += " " + std::string(node) + "_InitUI2";
    // Each name in the list brings its own leading space, as does " none", so the format has no
    // space after the colon.
    std::printf("    entry points:%s\n", found.empty() ? " none" : found.c_str());
}

void PrintNode(void* library, int index, const void* definition) {
    // An empty slot still prints its index, and the nodes after it are listed as usual.
    if (!definition) {
        std::printf("  [%d] (no definition)\n", index);
        return;
    }
    auto field = [definition](size_t offset) {
        return ReadRecordField<const char*>(definition, offset);
    };
    const char* node = field(offsetof(HostShaderDefinition, shaderName));
    std::printf("  [%d] %s\n", index, TextOrNull(node));
    std::printf("    ProgID:  %s\n", TextOrNull(field(offsetof(HostShaderDefinition, progId))));
    std::printf("    library: %s\n",
                TextOrNull(field(offsetof(HostShaderDefinition, libraryName))));
    PrintAttributes(definition);
    // Without a node name there is nothing to build export names from, and constructing a
    // std::string from null is undefined.
    if (node) PrintEntryPoints(library, node);
}

void PrintUtilityExports(void* library) {
    std::printf("utility exports:");
    for (const char* name : kUtilityExports) {
        std::printf(" %s%s", name, dlsym(library, name) ? "" : " (missing)");
    }
    std::printf("\n");
}

// Opens the plug-in, resolves its registration calls, prints everything and closes it. The
// definitions and their strings are read in place from the plug-in, so all printing must come
// before dlclose.
int Inspect(const char* path) {
    // RTLD_NOW makes unresolved functions fail here, with a message, rather than at a later call.
    // RTLD_LOCAL keeps the plug-in's symbols out of the global scope, while dlsym on this handle
    // still finds them.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Read dlerror before any other dl call, since a later one may replace or clear its
        // message.
        std::fprintf(stderr, "cgnodes-inspect: %s\n", dlerror());
        if (cgnodes::IsWindowsBinary(path)) {
            std::fprintf(stderr,
                         "cgnodes-inspect: %s is a Windows DLL; this tool loads Linux builds "
                         "(x86_64-w64-mingw32-objdump -p lists a DLL's exports)\n",
                         path);
        }
        return kExitLoad;
    }
    Registration registration;
    if (!ResolveRegistration(library, path, &registration)) {
        dlclose(library);
        return kExitExports;
    }
    int32_t count = registration.getCount();
    std::printf("plug-in: %s\nversion: %d\nnode types: %d\n", path, registration.getVersion(),
                count);
    // Applied after the reported count is printed, so the heading shows the plug-in's own number.
    // A negative count simply lists no nodes.
    if (count > kMaxNodes) count = kMaxNodes;
    for (int32_t i = 0; i < count; ++i) PrintNode(library, i, registration.getDefinition(i));
    PrintUtilityExports(library);
    dlclose(library);
    return 0;
}

const cgnodes::OptionHelp kOptions[] = {
    {"--help", nullptr, "print this help and exit", "cgnodes-inspect --help"},
    {"--version", nullptr, "print the version and exit", "cgnodes-inspect --version"},
};

// Help that was asked for goes to stdout; after a bad argument the same text goes to stderr, which
// keeps it out of piped output.
void PrintUsage(FILE* out) {
    std::fputs(cgnodes::RenderHelp(
                   "cgnodes-inspect [PLUGIN]",
                   "Loads PLUGIN (default: Cg_Nodes.so beside this program, or installed in\n"
                   "../lib/cgnodes/) as the host does and prints its registration: the version,\n"
                   "every node type with its ProgID, library and attributes, and the entry points\n"
                   "and utility exports it has. No node is run.\n"
                   "  e.g. cgnodes-inspect build/default/bin/Cg_Nodes.so",
                   kOptions)
                   .c_str(),
               out);
}

int InspectMain(int argc, char** argv) {
    if (argc > 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("cgnodes-inspect %s\n", CGNODES_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    // Comes after the two known options, so any other argument with a leading dash is refused
    // instead of being opened as a plug-in. A file with such a name can be given as ./-name.
    if (argc == 2 && argv[1][0] == '-') {
        std::fprintf(stderr, "cgnodes-inspect: unknown option %s\n", argv[1]);
        PrintUsage(stderr);
        return kExitUsage;
    }
    std::string path = argc == 2 ? argv[1] : cgnodes::DefaultPluginPath();
    return Inspect(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return InspectMain(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("cgnodes-inspect: out of memory\n", stderr);
    }
    return kExitLoad;
}
