// Contexts and the handle tables: creation, validation and destruction. Destroying a
// context destroys its programs and their parameters first, so no handle outlives its
// record; the OpenGL layer hears of each program before its records go.
#include "runtime/registry.h"

#include <algorithm>

#include "runtime/api_guard.h"

namespace cgrt {
namespace {

std::uintptr_t Value(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

template <typename Handle>
Handle AsHandle(std::uintptr_t value) {
    return reinterpret_cast<Handle>(value);
}

void RetireParameterHandles(Program& program) {
    Registry& registry = TheRegistry();
    for (Parameter& parameter : program.parameters) {
        registry.parameters.Remove(Value(parameter.handle));
        parameter.handle = nullptr;
    }
}

}  // namespace

namespace detail {
// Written by context and program creation and destruction, and by InstallGLHooks when
// the OpenGL layer loads. No static initialiser of this library uses it.
ImmortalRegistry theRegistry;
}  // namespace detail

LiveCounts CountLive() {
    const Registry& registry = TheRegistry();
    return LiveCounts{registry.contexts.LiveCount(), registry.programs.LiveCount(),
                      registry.parameters.LiveCount()};
}

void InstallGLHooks(const GLHooks& hooks) { TheRegistry().hooks = hooks; }

// A listing stops growing at this size, so a program that fails to load on every call
// cannot eat memory.
constexpr std::size_t kMaxListingBytes = 1 << 20;

void AppendListing(Context& context, std::string_view text) {
    if (context.listing.size() + text.size() <= kMaxListingBytes) context.listing.append(text);
}

CGprogram AdoptProgram(Context& context, std::unique_ptr<Program> program) {
    Registry& registry = TheRegistry();
    // Whatever allocates comes first, so that running out of memory leaves nothing
    // behind; from the first handle on, nothing allocates.
    registry.programs.Reserve(1);
    registry.parameters.Reserve(program->parameters.size());
    context.programs.push_back(std::move(program));
    Program& record = *context.programs.back();
    std::uintptr_t value = registry.programs.Insert(&record);
    bool given = value != 0;
    record.handle = AsHandle<CGprogram>(value);
    record.context = &context;
    for (Parameter& parameter : record.parameters) {
        std::uintptr_t parameterValue = given ? registry.parameters.Insert(&parameter) : 0;
        given = parameterValue != 0;
        parameter.handle = AsHandle<CGparameter>(parameterValue);
        parameter.program = &record;
    }
    if (!given) {  // every value of a table is spent
        RetireParameterHandles(record);
        registry.programs.Remove(value);
        context.programs.pop_back();
        RaiseError(CG_MEMORY_ALLOC_ERROR);
        return nullptr;
    }
    return record.handle;
}

void DestroyProgramRecord(Program& program) {
    Registry& registry = TheRegistry();
    if (registry.hooks.programDestroyed != nullptr) registry.hooks.programDestroyed(program);
    RetireParameterHandles(program);
    registry.programs.Remove(Value(program.handle));
    Context& context = *program.context;
    auto owned = std::find_if(context.programs.begin(), context.programs.end(),
                              [&](const std::unique_ptr<Program>& p) { return p.get() == &program; });
    if (owned != context.programs.end()) context.programs.erase(owned);
}

}  // namespace cgrt

extern "C" {

CG_API CGcontext cgCreateContext(void) {
    return cgrt::Guarded(nullptr, [&]() -> CGcontext {
        cgrt::Registry& registry = cgrt::TheRegistry();
        auto context = std::make_unique<cgrt::Context>();
        std::uintptr_t value = registry.contexts.Insert(context.get());
        if (value == 0) {
            cgrt::RaiseError(CG_MEMORY_ALLOC_ERROR);
            return nullptr;
        }
        context->handle = cgrt::AsHandle<CGcontext>(value);
        context.release();  // owned through the table until cgDestroyContext
        return cgrt::AsHandle<CGcontext>(value);
    });
}

CG_API void cgDestroyContext(CGcontext context) {
    cgrt::Guarded([&] {
        cgrt::Context* record = cgrt::FindContext(context);
        if (record == nullptr) {
            cgrt::RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
            return;
        }
        while (!record->programs.empty()) cgrt::DestroyProgramRecord(*record->programs.back());
        cgrt::TheRegistry().contexts.Remove(cgrt::Value(context));
        delete record;
    });
}

CG_API CGbool cgIsContext(CGcontext context) {
    return cgrt::Guarded(CG_FALSE, [&]() -> CGbool {
        return cgrt::FindContext(context) != nullptr ? CG_TRUE : CG_FALSE;
    });
}

CG_API const char* cgGetLastListing(CGcontext context) {
    return cgrt::Guarded(nullptr, [&]() -> const char* {
        cgrt::Context* record = cgrt::FindContext(context);
        if (record == nullptr) {
            cgrt::RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
            return nullptr;
        }
        return record->listing.c_str();
    });
}

}  // extern "C"
