// The program calls of the C API: creation by compiling source text (or a file),
// destruction, validation and the queries. Every call validates its handle first and
// raises the matching error for a bad one; cgIsProgram and cgIsProgramCompiled answer
// false for any bad handle without an error.
#include <cstdio>
#include <filesystem>
#include <string>

#include "runtime/api_guard.h"
#include "runtime/registry.h"

namespace cgrt {
namespace {

// Larger program files are refused rather than read.
constexpr long kMaxProgramFileBytes = 64L << 20;

// The checks cgCreateProgram and cgCreateProgramFromFile share; false after raising.
bool CheckCreateArguments(CGcontext context, CGenum programType, CGprofile profile,
                          const char* text, cgc::Stage* stage) {
    if (FindContext(context) == nullptr) {
        RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return false;
    }
    if (programType != CG_SOURCE) {
        RaiseError(CG_INVALID_ENUMERANT_ERROR);
        return false;
    }
    if (!ProfileStage(profile, stage)) {
        RaiseError(CG_UNKNOWN_PROFILE_ERROR);
        return false;
    }
    if (text == nullptr) {
        RaiseError(CG_INVALID_POINTER_ERROR);
        return false;
    }
    return true;
}

cgc::CompileOptions MakeOptions(cgc::Stage stage, CGprofile profile, const char* entry,
                                const char** args) {
    cgc::CompileOptions options;
    options.stage = stage;
    options.entry = entry != nullptr ? entry : "main";
    for (; args != nullptr && *args != nullptr; ++args) options.args.emplace_back(*args);
    options.profileName = cgGetProfileString(profile);
    return options;
}

CGprogram CompileAndCreate(CGcontext context, CGprofile profile, const std::string& source,
                           const cgc::CompileOptions& options) {
    cgc::CompileResult result = cgc::Compile(source, options);
    return CreateProgramFromResult(context, profile, result, source, options.entry);
}

bool ReadFile(const char* path, std::string& text) {
    // Only a regular file: fopen would wait on a FIFO, and a device has no end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= kMaxProgramFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        text.resize(static_cast<std::size_t>(size));
        ok = std::fread(text.data(), 1, text.size(), file) == text.size();
    }
    std::fclose(file);
    return ok;
}

Program* ProgramOrRaise(CGprogram program) {
    Program* record = FindProgram(program);
    if (record == nullptr) RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
    return record;
}

}  // namespace
}  // namespace cgrt

extern "C" {

CG_API CGprogram cgCreateProgram(CGcontext context, CGenum programType, const char* program,
                                 CGprofile profile, const char* entry, const char** args) {
    return cgrt::Guarded(nullptr, [&]() -> CGprogram {
        cgc::Stage stage = cgc::Stage::Vertex;
        if (!cgrt::CheckCreateArguments(context, programType, profile, program, &stage))
            return nullptr;
        cgc::CompileOptions options = cgrt::MakeOptions(stage, profile, entry, args);
        return cgrt::CompileAndCreate(context, profile, program, options);
    });
}

CG_API CGprogram cgCreateProgramFromFile(CGcontext context, CGenum programType,
                                         const char* programFile, CGprofile profile,
                                         const char* entry, const char** args) {
    return cgrt::Guarded(nullptr, [&]() -> CGprogram {
        cgc::Stage stage = cgc::Stage::Vertex;
        if (!cgrt::CheckCreateArguments(context, programType, profile, programFile, &stage)) {
            return nullptr;
        }
        std::string source;
        if (!cgrt::ReadFile(programFile, source)) {
            cgrt::RaiseError(CG_FILE_READ_ERROR);
            return nullptr;
        }
        cgc::CompileOptions options = cgrt::MakeOptions(stage, profile, entry, args);
        options.fileName = programFile;
        return cgrt::CompileAndCreate(context, profile, source, options);
    });
}

CG_API void cgDestroyProgram(CGprogram program) {
    cgrt::Guarded([&] {
        cgrt::Program* record = cgrt::ProgramOrRaise(program);
        if (record != nullptr) cgrt::DestroyProgramRecord(*record);
    });
}

CG_API CGbool cgIsProgram(CGprogram program) {
    return cgrt::Guarded(CG_FALSE, [&]() -> CGbool {
        return cgrt::FindProgram(program) != nullptr ? CG_TRUE : CG_FALSE;
    });
}

// A program exists only once its compile succeeded, so every live program is compiled.
CG_API CGbool cgIsProgramCompiled(CGprogram program) {
    return cgrt::Guarded(CG_FALSE, [&]() -> CGbool { return cgIsProgram(program); });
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
            case CG_PROGRAM_SOURCE:
                return record->source.c_str();
            case CG_PROGRAM_ENTRY:
                return record->entry.c_str();
            case CG_PROGRAM_PROFILE:
                return cgGetProfileString(record->profile);
            case CG_COMPILED_PROGRAM:
                return record->glsl.c_str();
            default:
                break;
        }
        cgrt::RaiseError(CG_INVALID_ENUMERANT_ERROR);
        return nullptr;
    });
}

}  // extern "C"
