// The compiler's include store of a context: texts by name that #include finds before
// the file system, and the callback asked for a name the store lacks. Names match as
// the directive spells them, byte for byte; a file set by name is read at that call.
#include "runtime/include_sources.h"

#include <cstdio>
#include <filesystem>

#include "runtime/api_guard.h"
#include "runtime/registry.h"

namespace cgrt {
namespace {

// Larger include files are refused rather than read, as program files are.
constexpr long kMaxIncludeFileBytes = 64L << 20;

Context* ContextOrRaise(CGcontext context) {
    Context* record = FindContext(context);
    if (record == nullptr) RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
    return record;
}

bool Lookup(CGcontext context, const std::string& name, std::string* text) {
    const Context* record = FindContext(context);
    if (record == nullptr) return false;
    auto found = record->includes.find(name);
    if (found == record->includes.end()) return false;
    *text = found->second;
    return true;
}

}  // namespace

bool ContextIncludes::Find(const std::string& name, std::string* text) {
    if (Lookup(context_, name, text)) return true;
    const Context* record = FindContext(context_);
    if (record == nullptr || record->includeCallback == nullptr) return false;
    record->includeCallback(context_, name.c_str());
    return Lookup(context_, name, text);
}

bool ReadTextFile(const char* path, long maxBytes, std::string& text) {
    // Only a regular file: fopen would wait on a FIFO, and a device has no end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= maxBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        text.resize(static_cast<std::size_t>(size));
        ok = std::fread(text.data(), 1, text.size(), file) == text.size();
    }
    std::fclose(file);
    return ok;
}

}  // namespace cgrt

extern "C" {

CG_API void cgSetCompilerIncludeString(CGcontext context, const char* name, const char* source) {
    cgrt::Guarded([&] {
        cgrt::Context* record = cgrt::ContextOrRaise(context);
        if (record == nullptr) return;
        if (name == nullptr) {
            record->includes.clear();
        } else if (source == nullptr) {
            record->includes.erase(name);
        } else {
            record->includes[name] = source;
        }
    });
}

CG_API void cgSetCompilerIncludeFile(CGcontext context, const char* name, const char* filename) {
    cgrt::Guarded([&] {
        cgrt::Context* record = cgrt::ContextOrRaise(context);
        if (record == nullptr) return;
        if (name == nullptr || filename == nullptr) {
            cgSetCompilerIncludeString(context, name, nullptr);
            return;
        }
        std::string text;
        if (!cgrt::ReadTextFile(filename, cgrt::kMaxIncludeFileBytes, text)) {
            cgrt::RaiseError(CG_FILE_READ_ERROR);
            return;
        }
        record->includes[name] = std::move(text);
    });
}

CG_API void cgSetCompilerIncludeCallback(CGcontext context, CGIncludeCallbackFunc func) {
    cgrt::Guarded([&] {
        cgrt::Context* record = cgrt::ContextOrRaise(context);
        if (record != nullptr) record->includeCallback = func;
    });
}

CG_API CGIncludeCallbackFunc cgGetCompilerIncludeCallback(CGcontext context) {
    return cgrt::Guarded(nullptr, [&]() -> CGIncludeCallbackFunc {
        cgrt::Context* record = cgrt::ContextOrRaise(context);
        return record != nullptr ? record->includeCallback : nullptr;
    });
}

}  // extern "C"
