// cgnodes-cgc: compiles one Cg file for a profile and prints the listing and the
// reflected parameters; always generates the GLSL, writes it with -o, and with -ast
// prints the checked functions. Exit codes: 0 compiled, 1 compile errors (running out
// of memory among them), 2 bad arguments, 3 unreadable input or unwritable output file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli_help.h"
#include "compiler/ast_dump.h"
#include "compiler/ast_frontend.h"
#include "compiler/glsl_emitter.h"
#include "compiler/reflect.h"

namespace {

// Pairs a name accepted after -profile with the shader stage it compiles for. ParseArguments
// searches the rows by exact, case-sensitive comparison, so a name without a row is refused as
// unknown.
struct ProfileRow {
    const char* name;
    cgc::Stage stage;
};
// A row here is what makes a profile valid. The profile lists in kOptions and PrintUsage are
// separate text, so a new row needs both of them edited as well.
const ProfileRow kProfiles[] = {
    {"arbvp1", cgc::Stage::Vertex},   {"vp20", cgc::Stage::Vertex},
    {"vp30", cgc::Stage::Vertex},     {"vp40", cgc::Stage::Vertex},
    {"glslv", cgc::Stage::Vertex},    {"arbfp1", cgc::Stage::Fragment},
    {"fp20", cgc::Stage::Fragment},   {"fp30", cgc::Stage::Fragment},
    {"fp40", cgc::Stage::Fragment},   {"glslf", cgc::Stage::Fragment},
    {"gp4vp", cgc::Stage::Vertex},    {"gp4fp", cgc::Stage::Fragment},
};

// An empty file or profile means that it was not given, and ParseArguments insists on both. An
// empty output means that no GLSL file is written.
struct Arguments {
    std::string file;
    std::string profile;
    std::string output;
    bool dumpAst = false;
    // Filled in stages: the entry name and the -I and -D arguments while the command line is read,
    // the stage and profile name from the matching kProfiles row, and the file name in CompileMain
    // just before the front end runs.
    cgc::CompileOptions options;
};

const cgnodes::OptionHelp kOptions[] = {
    {"-profile", "P",
     "compile for P: arbvp1 vp20 vp30 vp40 glslv gp4vp (vertex), arbfp1 fp20 fp30 fp40 glslf gp4fp (fragment)",
     "cgnodes-cgc shader.cg -profile arbvp1"},
    {"-entry", "NAME", "compile the function NAME instead of main",
     "cgnodes-cgc shader.cg -profile arbfp1 -entry shade"},
    {"-I", "DIR", "look for #include files in DIR as well (also written -IDIR)",
     "cgnodes-cgc shader.cg -profile arbvp1 -I include"},
    {"-D", "NAME[=VALUE]", "define a macro before the file is read (also written -DNAME)",
     "cgnodes-cgc shader.cg -profile arbvp1 -D LIGHTS=3"},
    {"-o", "FILE", "write the generated GLSL to FILE",
     "cgnodes-cgc shader.cg -profile arbfp1 -o shader.glsl"},
    {"-ast", nullptr, "print the checked functions after the parameters",
     "cgnodes-cgc shader.cg -profile arbvp1 -ast"},
    {"--help", nullptr, "print this help and exit", "cgnodes-cgc --help"},
    {"--version", nullptr, "print the version and exit", "cgnodes-cgc --version"},
};

std::string HelpText() {
    return cgnodes::RenderHelp(
        "cgnodes-cgc FILE -profile P [options]",
        "Compiles the Cg file FILE for profile P with the plug-in's own Cg compiler and prints\n"
        "the listing (diagnostics as \"(LINE) : error CNNNN: ...\") and the parameters it found\n"
        "(name, semantic, type, class, variability, direction). Exit code 0: compiled; 1: compile\n"
        "errors; 2: bad arguments; 3: a file that cannot be read or written.",
        kOptions);
}

void PrintUsage(std::FILE* out) {
    std::fprintf(
        out,
        "usage: cgnodes-cgc FILE -profile P [-entry NAME] [-I DIR] [-D NAME[=VALUE]] "
        "[-o FILE] [-ast]\n       cgnodes-cgc --version | --help\n"
        "profiles: arbvp1 vp20 vp30 vp40 glslv gp4vp (vertex), arbfp1 fp20 fp30 fp40 glslf gp4fp "
        "(fragment)\n");
}

// Moves i onto the value, so that the caller's loop steps past it: with "-entry shade" at
// positions 3 and 4, i goes from 3 to 4 and the loop resumes at 5. The next argument is taken
// whatever it looks like, even when it starts with a dash.
bool TakeValue(int argc, char** argv, int& i, std::string& value) {
    if (i + 1 >= argc) {
        std::fprintf(stderr, "cgnodes-cgc: %s needs a value\n", argv[i]);
        return false;
    }
    value = argv[++i];
    return true;
}

// Returns false on a bad argument (after a message).
bool ParseArguments(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        if (arg == "-profile") {
            if (!TakeValue(argc, argv, i, args.profile)) return false;
        } else if (arg == "-entry") {
            if (!TakeValue(argc, argv, i, args.options.entry)) return false;
        } else if (arg == "-o") {
            if (!TakeValue(argc, argv, i, args.output)) return false;
        } else if (arg == "-ast") {
            args.dumpAst = true;
        } else if (arg == "-I" || arg == "-D") {
            if (!TakeValue(argc, argv, i, value)) return false;
            // Joins the two-word form into the one-word form, so "-D LIGHTS=3" and "-DLIGHTS=3"
            // both reach the compiler as the single argument "-DLIGHTS=3".
            args.options.args.push_back(arg + value);
        } else if (arg.rfind("-I", 0) == 0 || arg.rfind("-D", 0) == 0) {
            // A bare "-I" or "-D" was taken by the branch above, so here some text follows the
            // letter.
            args.options.args.push_back(arg);
        } else if (!arg.empty() && arg[0] == '-') {
            // Must come after the known options. --help and --version also end here when other
            // arguments accompany them, because CompileMain recognises them only when they stand
            // alone.
            std::fprintf(stderr, "cgnodes-cgc: unknown option '%s'\n", arg.c_str());
            return false;
        } else if (args.file.empty()) {
            args.file = arg;
        } else {
            std::fprintf(stderr, "cgnodes-cgc: more than one input file ('%s')\n", arg.c_str());
            return false;
        }
    }
    // Tested after the loop, so the file and the options may come in any order.
    if (args.file.empty() || args.profile.empty()) {
        PrintUsage(stderr);
        return false;
    }
    // The profile is looked up only once all arguments are read, so when -profile is repeated the
    // last one counts.
    for (const ProfileRow& row : kProfiles) {
        if (args.profile == row.name) {
            args.options.stage = row.stage;
            args.options.profileName = row.name;
            return true;
        }
    }
    std::fprintf(stderr, "cgnodes-cgc: unknown profile '%s'\n", args.profile.c_str());
    return false;
}

// Returns false when the file cannot be opened. Binary mode keeps the bytes as they are on disk,
// and an empty file gives an empty text and true.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Runs one compile and picks the exit code. Each early return has already had its message printed,
// here or in ParseArguments.
int CompileMain(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("cgnodes-cgc %s\n", CGNODES_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    Arguments args;
    if (!ParseArguments(argc, argv, args)) return 2;
    std::string source;
    if (!ReadFile(args.file, source)) {
        std::fprintf(stderr, "cgnodes-cgc: %s: cannot read the file\n", args.file.c_str());
        return 3;
    }
    args.options.fileName = args.file;
    cgc::FrontEndResult front = cgc::RunFrontEnd(source, args.options);
    std::string glsl;
    // Kept apart from front.ok, which stays true when only the GLSL generation fails. In that case
    // the parameters and the -ast output are still printed, but the exit code is 1.
    bool ok = front.ok;
    // The GLSL is generated even without -o: the generator's errors (a varying semantic
    // the stage lacks, recursion, ...) fail the compile in the runtime too.
    if (ok) ok = cgc::EmitGlsl(*front.program, args.options, front.parameters, glsl, front.diagnostics);
    // Printed only after EmitGlsl, which is handed the same diagnostics; an earlier listing would
    // lack the generator's errors.
    std::fputs(cgc::RenderListing(front.diagnostics).c_str(), stdout);
    if (front.ok) std::fputs(cgc::RenderReflectionTable(front.parameters).c_str(), stdout);
    // The program is dereferenced only when the front end succeeded, here as in the EmitGlsl call.
    if (front.ok && args.dumpAst) std::fputs(cgc::DumpProgram(*front.program).c_str(), stdout);
    // Reached whether or not the compile succeeded, so an unwritable file gives 3 even where
    // compile errors alone would give 1.
    if (!args.output.empty()) {
        std::ofstream out(args.output, std::ios::binary);
        out << glsl;
        // A stream that failed to open stays failed through the insertion, so this one test covers
        // the opening too.
        if (!out) {
            std::fprintf(stderr, "cgnodes-cgc: %s: cannot write the file\n", args.output.c_str());
            return 3;
        }
    }
    return ok ? 0 : 1;
}

}  // namespace

// A compile that runs out of memory fails as in the runtime, with the same listing line.
int main(int argc, char** argv) {
    // Covers the whole run, including argument parsing and the rendering of the output, since all
    // of it allocates.
    try {
        return CompileMain(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("(0) : error C1402: out of memory while compiling\n", stdout);
    } catch (const std::length_error&) {
        // Standard strings and vectors throw length_error when asked to grow past their maximum
        // size, which is treated here as running out of memory.
        std::fputs("(0) : error C1402: out of memory while compiling\n", stdout);
    }
    return 1;
}
