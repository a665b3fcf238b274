// Contexts and the handle tables: creation, validation and destruction. Destroying a
// context destroys its programs and their parameters first, then its shared
// parameters, so no handle outlives its record; the OpenGL layer hears of each program
// before its records go.
#include "runtime/registry.h"

#include <algorithm>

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

bool AdoptParameters(Program& program) {
    Registry& registry = TheRegistry();
    for (Parameter& parameter : program.parameters) {
        std::uintptr_t value = registry.parameters.Insert(&parameter);
        if (value == 0) {
            RetireParameterHandles(program);
            RaiseError(CG_MEMORY_ALLOC_ERROR);
            return false;
        }
        parameter.handle = AsHandle<CGparameter>(value);
        parameter.program = &program;
    }
    return true;
}

namespace {

// Gives the program its handle and its parameters theirs; 0 after raising.
std::uintptr_t AdoptHandles(Context& context, Program& program) {
    Registry& registry = TheRegistry();
    std::uintptr_t value = registry.programs.Insert(&program);
    if (value == 0) {
        RaiseError(CG_MEMORY_ALLOC_ERROR);
        return 0;
    }
    program.handle = AsHandle<CGprogram>(value);
    program.context = &context;
    if (!AdoptParameters(program)) {
        registry.programs.Remove(value);
        program.handle = nullptr;
        return 0;
    }
    return value;
}

// The list that owns `program`: its context's programs or shared parameters, or its
// combined program's domains.
std::vector<std::unique_ptr<Program>>& OwnerList(Program& program) {
    if (program.combined != nullptr) return program.combined->domains;
    if (program.handle == nullptr) return program.context->sharedParameters;
    return program.context->programs;
}

}  // namespace

CGprogram AdoptProgram(Context& context, std::unique_ptr<Program>&& program) {
    std::uintptr_t value = AdoptHandles(context, *program);
    if (value == 0) return nullptr;
    program->bindWork |= context.manageTextures ? BindWork_ManageTextures : 0;
    context.programs.push_back(std::move(program));
    return AsHandle<CGprogram>(value);
}

CGprogram AdoptDomain(Program& combined, std::unique_ptr<Program>&& domain) {
    std::uintptr_t value = AdoptHandles(*combined.context, *domain);
    if (value == 0) return nullptr;
    domain->combined = &combined;
    domain->bindWork |= combined.context->manageTextures ? BindWork_ManageTextures : 0;
    combined.domains.push_back(std::move(domain));
    return AsHandle<CGprogram>(value);
}

CGparameter AdoptShared(Context& context, std::unique_ptr<Program> holder) {
    holder->context = &context;
    if (!AdoptParameters(*holder)) return nullptr;
    CGparameter handle = holder->parameters.front().handle;
    context.sharedParameters.push_back(std::move(holder));
    return handle;
}

void DestroyProgramRecord(Program& program) {
    while (!program.domains.empty()) DestroyProgramRecord(*program.domains.back());
    Registry& registry = TheRegistry();
    if (program.handle != nullptr && registry.hooks.programDestroyed != nullptr)
        registry.hooks.programDestroyed(program);
    for (Parameter& parameter : program.parameters) Disconnect(parameter);
    RetireParameterHandles(program);
    if (program.handle != nullptr) registry.programs.Remove(Value(program.handle));
    std::vector<std::unique_ptr<Program>>& owner = OwnerList(program);
    auto owned = std::find_if(owner.begin(), owner.end(),
                              [&](const std::unique_ptr<Program>& p) { return p.get() == &program; });
    if (owned != owner.end()) owner.erase(owned);
}

}  // namespace cgrt

extern "C" {

CG_API CGcontext cgCreateContext(void) {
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
}

CG_API void cgDestroyContext(CGcontext context) {
    cgrt::Context* record = cgrt::FindContext(context);
    if (record == nullptr) {
        cgrt::RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return;
    }
    // Programs first: their parameters leave the shared parameters they follow.
    while (!record->programs.empty()) cgrt::DestroyProgramRecord(*record->programs.back());
    while (!record->sharedParameters.empty())
        cgrt::DestroyProgramRecord(*record->sharedParameters.back());
    cgrt::TheRegistry().contexts.Remove(cgrt::Value(context));
    delete record;
}

CG_API CGbool cgIsContext(CGcontext context) {
    return cgrt::FindContext(context) != nullptr ? CG_TRUE : CG_FALSE;
}

CG_API const char* cgGetLastListing(CGcontext context) {
    cgrt::Context* record = cgrt::FindContext(context);
    if (record == nullptr) {
        cgrt::RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return nullptr;
    }
    return record->listing.c_str();
}

}  // extern "C"
