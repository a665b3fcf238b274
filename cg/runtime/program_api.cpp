// The program calls of the C API: creation by compiling source text (or a file) now or,
// as the context's compile mode says, later; destruction, validation and the queries.
// Every call validates its handle first and raises the matching error for a bad one;
// cgIsProgram and cgIsProgramCompiled answer false for any bad handle without an error.
#include <memory>
#include <string>

#include "runtime/api_guard.h"
#include "runtime/include_sources.h"
#include "runtime/registry.h"

namespace cgrt {
namespace {

// Larger program files are refused rather than read.
constexpr long kMaxProgramFileBytes = 64L << 20;

// The checks cgCreateProgram and cgCreateProgramFromFile share; false after raising.
bool CheckCreateArguments(CGcontext context, CGenum programType, CGprofile profile,
                          const char* text) {
    // The first failed check decides the error, so a call with both a bad context and a bad
    // profile reports the context. Both create calls dereference FindContext(context) right after
    // this returns true, which relies on this check.
    if (FindContext(context) == nullptr) {
        RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return false;
    }
    if (programType != CG_SOURCE) {
        RaiseError(CG_INVALID_ENUMERANT_ERROR);
        return false;
    }
    // With a null stage pointer the call only asks whether the profile has a stage. OptionsOf
    // ignores the result of the same look-up later, so an unknown profile has to be stopped here.
    if (!ProfileStage(profile, nullptr)) {
        RaiseError(CG_UNKNOWN_PROFILE_ERROR);
        return false;
    }
    // `text` is the source text for one caller and the file name for the other. A null entry or
    // argument list is not an error, since NewProgram gives both a default.
    if (text == nullptr) {
        RaiseError(CG_INVALID_POINTER_ERROR);
        return false;
    }
    return true;
}

// A program record before its compile, holding what a compile (now or later) needs.
std::unique_ptr<Program> NewProgram(Context& context, CGprofile profile, std::string source,
                                    const char* entry, const char** args, const char* fileName) {
    auto program = std::make_unique<Program>();
    program->context = &context;
    program->profile = profile;
    program->source = std::move(source);
    program->entry = entry != nullptr ? entry : "main";
    // All strings are copied before any pointer to them is taken. Growing `args` can move its
    // strings, and a short string kept inside its object would then leave an earlier c_str()
    // dangling, so the two loops must not be merged.
    for (; args != nullptr && *args != nullptr; ++args) program->args.emplace_back(*args);
    for (const std::string& arg : program->args) program->argList.push_back(arg.c_str());
    // The closing null lets a caller walk the list without a count: two arguments give three
    // entries, none gives just the null.
    program->argList.push_back(nullptr);
    program->fileName = fileName != nullptr ? fileName : "";
    program->compiled = false;
    return program;
}

// Both compile paths, at creation and later, build their options here from the record alone, so a
// delayed compile sees the same entry, arguments and file name as an immediate one.
cgc::CompileOptions OptionsOf(const Program& program, cgc::IncludeSource* includes) {
    cgc::CompileOptions options;
    ProfileStage(program.profile, &options.stage);
    options.entry = program.entry;
    options.args = program.args;
    options.fileName = program.fileName;
    options.profileName = cgGetProfileString(program.profile);
    options.includes = includes;
    return options;
}

// Makes the program, compiled unless the context compiles manually or lazily.
CGprogram Create(CGcontext context, std::unique_ptr<Program> program) {
    // In the other modes the record is adopted uncompiled, and errors in its source surface only
    // when a compile is run.
    if (program->context->autoCompile == CG_COMPILE_IMMEDIATE) {
        ContextIncludes includes(context);
        cgc::CompileResult result = cgc::Compile(program->source, OptionsOf(*program, &includes));
        // The include callback may have destroyed the context.
        program->context = FindContext(context);
        // The old context pointer may dangle by now, so it was looked up afresh from the handle.
        // FillFromResult writes the listing through it and must not run without a live context.
        if (program->context == nullptr) {
            RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
            return nullptr;
        }
        // On failure the unique_ptr frees the record and no handle is given out; the error and the
        // listing stay behind in the context.
        if (!FillFromResult(*program, result)) return nullptr;
    }
    // The context reference is taken before the move, because argument evaluation order is not
    // fixed and `program` could already be empty when read in the same call.
    Context& record = *program->context;
    return AdoptProgram(record, std::move(program));
}

// The pointer returned holds only while the program lives; after anything that may run the include
// callback, the handle has to be looked up again.
Program* ProgramOrRaise(CGprogram program) {
    Program* record = FindProgram(program);
    if (record == nullptr) RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
    return record;
}

Context* ContextOrRaise(CGcontext context) {
    Context* record = FindContext(context);
    if (record == nullptr) RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
    return record;
}

}  // namespace

bool CompileProgramRecord(Program& program) {
    // A compiled program is never compiled again, so repeated calls cost nothing and leave its
    // parameters and their set values alone.
    if (program.compiled) return true;
    // Copies, since the include callback may destroy the program while it compiles.
    CGprogram handle = program.handle;
    ContextIncludes includes(program.context->handle);
    std::string source = program.source;
    cgc::CompileResult result = cgc::Compile(source, OptionsOf(program, &includes));
    // `program` is a reference that may dangle after the compile, so the saved handle is checked
    // before any member is touched.
    if (FindProgram(handle) == nullptr) {
        RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return false;
    }
    if (!FillFromResult(program, result)) return false;
    // FillFromResult has already filled the parameters and set `compiled`. Undoing that here keeps
    // a half-adopted tree from being used and lets a later call compile afresh.
    if (!AdoptParameters(program)) {
        program.parameters.clear();
        program.firstTopLevel = -1;
        program.compiled = false;
        return false;
    }
    // Look-ups made before the compile found nothing; the memory must not keep that.
    program.memo.Clear();
    return true;
}

// Callers that need compiled results come through here. A failed lazy compile leaves `compiled`
// false, so the next use compiles and raises again.
bool CompiledForUse(Program& program) {
    if (program.compiled) return true;
    // The mode is read from the context at the time of use, not remembered from creation. Under
    // the manual and immediate modes an uncompiled program gives false without an error.
    if (program.context->autoCompile != CG_COMPILE_LAZY) return false;
    return CompileProgramRecord(program);
}

}  // namespace cgrt

extern "C" {

CG_API CGprogram cgCreateProgram(CGcontext context, CGenum programType, const char* program,
                                 CGprofile profile, const char* entry, const char** args) {
    return cgrt::Guarded(nullptr, [&]() -> CGprogram {
        if (!cgrt::CheckCreateArguments(context, programType, profile, program)) return nullptr;
        return cgrt::Create(context, cgrt::NewProgram(*cgrt::FindContext(context), profile, program,
                                                      entry, args, nullptr));
    });
}

CG_API CGprogram cgCreateProgramFromFile(CGcontext context, CGenum programType,
                                         const char* programFile, CGprofile profile,
                                         const char* entry, const char** args) {
    return cgrt::Guarded(nullptr, [&]() -> CGprogram {
        if (!cgrt::CheckCreateArguments(context, programType, profile, programFile)) return nullptr;
        std::string source;
        // The file is read in full now, even when the compile is delayed, so later changes to it
        // do not affect this program.
        if (!cgrt::ReadTextFile(programFile, cgrt::kMaxProgramFileBytes, source)) {
            cgrt::RaiseError(CG_FILE_READ_ERROR);
            return nullptr;
        }
        return cgrt::Create(context, cgrt::NewProgram(*cgrt::FindContext(context), profile,
                                                      std::move(source), entry, args, programFile));
    });
}

// A domain program lives and dies with its combined program.
CG_API void cgDestroyProgram(CGprogram program) {
    cgrt::Guarded([&] {
        cgrt::Program* record = cgrt::ProgramOrRaise(program);
        if (record == nullptr) return;
        // The handle is found, yet a program with `combined` set is refused with the same error as
        // a bad handle.
        if (record->combined != nullptr) {
            cgrt::RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
            return;
        }
        cgrt::DestroyProgramRecord(*record);
    });
}

CG_API CGbool cgIsProgram(CGprogram program) {
    return cgrt::Guarded(CG_FALSE, [&]() -> CGbool {
        return cgrt::FindProgram(program) != nullptr ? CG_TRUE : CG_FALSE;
    });
}

CG_API CGbool cgIsProgramCompiled(CGprogram program) {
    return cgrt::Guarded(CG_FALSE, [&]() -> CGbool {
        const cgrt::Program* record = cgrt::FindProgram(program);
        return record != nullptr && record->compiled ? CG_TRUE : CG_FALSE;
    });
}

// This compiles in any mode, and is how a program gets compiled under the manual one.
CG_API void cgCompileProgram(CGprogram program) {
    cgrt::Guarded([&] {
        cgrt::Program* record = cgrt::ProgramOrRaise(program);
        if (record != nullptr) cgrt::CompileProgramRecord(*record);
    });
}

CG_API const char* const* cgGetProgramOptions(CGprogram program) {
    return cgrt::Guarded(nullptr, [&]() -> const char* const* {
        cgrt::Program* record = cgrt::ProgramOrRaise(program);
        // Null can mean a bad handle, which raises, or a program created without arguments, which
        // does not.
        if (record == nullptr || record->args.empty()) return nullptr;
        // The array and its strings belong to the program record, so the caller must not free them
        // or use them once the program is destroyed.
        return record->argList.data();
    });
}

CG_API void cgSetAutoCompile(CGcontext context, CGenum autoCompileMode) {
    cgrt::Guarded([&] {
        cgrt::Context* record = cgrt::ContextOrRaise(context);
        if (record == nullptr) return;
        // A rejected mode leaves the current one in force.
        if (autoCompileMode != CG_COMPILE_MANUAL && autoCompileMode != CG_COMPILE_IMMEDIATE &&
            autoCompileMode != CG_COMPILE_LAZY) {
            cgrt::RaiseError(CG_INVALID_ENUMERANT_ERROR);
            return;
        }
        // Nothing is compiled here. A program created under the manual mode stays uncompiled after
        // a switch to lazy, until its first use compiles it.
        record->autoCompile = autoCompileMode;
    });
}

CG_API CGenum cgGetAutoCompile(CGcontext context) {
    return cgrt::Guarded(CG_UNKNOWN, [&]() -> CGenum {
        cgrt::Context* record = cgrt::ContextOrRaise(context);
        return record != nullptr ? record->autoCompile : CG_UNKNOWN;
    });
}

CG_API CGcontext cgGetProgramContext(CGprogram program) {
    return cgrt::Guarded(nullptr, [&]() -> CGcontext {
        cgrt::Program* record = cgrt::ProgramOrRaise(program);
        return record != nullptr ? record->context->handle : nullptr;
    });
}

CG_API CGprofile cgGetProgramProfile(CGprogram program) {
    return cgrt::Guarded(CG_PROFILE_UNKNOWN, [&]() -> CGprofile {
        cgrt::Program* record = cgrt::ProgramOrRaise(program);
        return record != nullptr ? record->profile : CG_PROFILE_UNKNOWN;
    });
}

CG_API const char* cgGetProgramString(CGprogram program, CGenum pname) {
    return cgrt::Guarded(nullptr, [&]() -> const char* {
        cgrt::Program* record = cgrt::ProgramOrRaise(program);
        if (record == nullptr) return nullptr;
        switch (pname) {
            // Source, entry and profile are there from creation and never trigger a compile. The
            // first two point into the record and last no longer than it does.
            case CG_PROGRAM_SOURCE: return record->source.c_str();
            case CG_PROGRAM_ENTRY: return record->entry.c_str();
            case CG_PROGRAM_PROFILE: return cgGetProfileString(record->profile);
            case CG_COMPILED_PROGRAM:
                // A lazy compile happens here; a failed one, or one the include callback
                // ended by destroying the context, leaves no text.
                if (!cgrt::CompiledForUse(*record))
                    return cgrt::FindProgram(program) ? "" : nullptr;
                return record->glsl.c_str();
            default: break;
        }
        cgrt::RaiseError(CG_INVALID_ENUMERANT_ERROR);
        return nullptr;
    });
}

}  // extern "C"
