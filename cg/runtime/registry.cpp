// Contexts and the handle tables: creation, validation and destruction. Destroying a
// context destroys its programs and their parameters first, then its shared
// parameters, so no handle outlives its record; the OpenGL layer hears of each program
// before its records go.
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

namespace {

// Gives the parameters of `program` handles, once room for them is reserved; false,
// with none given, when every value of the table is spent.
bool GiveParameterHandles(Program& program) {
    Registry& registry = TheRegistry();
    bool given = true;
    for (Parameter& parameter : program.parameters) {
        std::uintptr_t value = given ? registry.parameters.Insert(&parameter) : 0;
        given = value != 0;
        parameter.handle = AsHandle<CGparameter>(value);
        parameter.program = &program;
    }
    if (!given) RetireParameterHandles(program);
    return given;
}

// Hands `program` to `owner` and gives it (when `named`) and its parameters handles.
// Whatever allocates comes first, so that running out of memory leaves nothing behind;
// from the first handle on, nothing allocates. Null, the program left with the caller
// and CG_MEMORY_ALLOC_ERROR raised, when every value of a table is spent.
Program* Adopt(std::vector<std::unique_ptr<Program>>& owner, Context& context,
               std::unique_ptr<Program>& program, bool named) {
    Registry& registry = TheRegistry();
    registry.programs.Reserve(1);
    registry.parameters.Reserve(program->parameters.size());
    owner.push_back(std::move(program));
    Program& record = *owner.back();
    record.context = &context;
    std::uintptr_t value = named ? registry.programs.Insert(&record) : 0;
    record.handle = AsHandle<CGprogram>(value);
    if ((named && value == 0) || !GiveParameterHandles(record)) {
        registry.programs.Remove(value);
        record.handle = nullptr;
        program = std::move(owner.back());
        owner.pop_back();
        RaiseError(CG_MEMORY_ALLOC_ERROR);
        return nullptr;
    }
    record.bindWork |= context.manageTextures ? BindWork_ManageTextures : 0;
    return &record;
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
    Program* record = Adopt(context.programs, context, program, true);
    return record != nullptr ? record->handle : nullptr;
}

CGprogram AdoptDomain(Program& combined, std::unique_ptr<Program>&& domain) {
    domain->combined = &combined;
    Program* record = Adopt(combined.domains, *combined.context, domain, true);
    return record != nullptr ? record->handle : nullptr;
}

CGparameter AdoptShared(Context& context, std::unique_ptr<Program> holder) {
    Program* record = Adopt(context.sharedParameters, context, holder, false);
    return record != nullptr ? record->parameters.front().handle : nullptr;
}

bool AdoptParameters(Program& program) {
    TheRegistry().parameters.Reserve(program.parameters.size());
    if (GiveParameterHandles(program)) return true;
    RaiseError(CG_MEMORY_ALLOC_ERROR);
    return false;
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
        // Programs first: their parameters leave the shared parameters they follow.
        while (!record->programs.empty()) cgrt::DestroyProgramRecord(*record->programs.back());
        while (!record->sharedParameters.empty())
            cgrt::DestroyProgramRecord(*record->sharedParameters.back());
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
