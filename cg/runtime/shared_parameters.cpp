// Parameters an application makes in a context (cgCreateParameter), and connections:
// a source hands every value set on it to the parameters that follow it. A source is
// always a shared parameter; a follower is a shared or a program parameter, and has
// one source. Structs and arrays connect member by member. Each shared parameter
// lives in a holder program of its own with no handle, so that its records never move
// and navigation works as for a program's parameters.
#include <algorithm>
#include <memory>

#include "runtime/names.h"
#include "runtime/api_guard.h"
#include "runtime/registry.h"

namespace cgrt {
namespace {

// An array made by cgCreateParameterArray has at most this many elements.
constexpr int kMaxSharedArrayLength = 1 << 16;

Parameter* ParameterOrRaise(CGparameter param) {
    Parameter* record = FindParameter(param);
    if (record == nullptr) RaiseError(CG_INVALID_PARAM_HANDLE_ERROR);
    return record;
}

bool IsShared(const Parameter& parameter) { return parameter.program->handle == nullptr; }

// A leaf of `type` at `index` of the holder, a child of `parent`.
bool FillLeaf(Parameter& leaf, CGtype type, int parent, std::string name) {
    if (!DescribeLeafType(type, &leaf.paramClass, &leaf.rows, &leaf.columns, &leaf.integral))
        return false;
    leaf.type = type;
    leaf.parent = parent;
    leaf.referenced = true;
    leaf.name = std::move(name);
    leaf.fullName = leaf.name;
    leaf.nameHash = HashName(leaf.fullName.data(), leaf.fullName.size());
    if (leaf.paramClass == CG_PARAMETERCLASS_SAMPLER) leaf.rows = leaf.columns = 0;
    return true;
}

// A holder of one leaf (length 0) or of an array of `length` leaves; null for a type
// no leaf has.
std::unique_ptr<Program> MakeHolder(CGtype type, int length) {
    auto holder = std::make_unique<Program>();
    holder->firstTopLevel = 0;
    holder->parameters.resize(length == 0 ? 1 : 1 + static_cast<std::size_t>(length));
    if (length == 0) {
        if (!FillLeaf(holder->parameters[0], type, -1, "")) return nullptr;
        return holder;
    }
    Parameter& array = holder->parameters[0];
    array.paramClass = CG_PARAMETERCLASS_ARRAY;
    array.type = CG_ARRAY;
    array.arraySize = array.childCount = length;
    array.firstChild = 1;
    array.referenced = true;
    for (int i = 1; i <= length; ++i) {
        if (!FillLeaf(holder->parameters[i], type, 0, "[" + std::to_string(i - 1) + "]"))
            return nullptr;
        holder->parameters[i].nextSibling = i < length ? i + 1 : -1;
    }
    return holder;
}

CGparameter CreateShared(CGcontext context, CGtype type, int length) {
    Context* record = FindContext(context);
    if (record == nullptr) {
        RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return nullptr;
    }
    std::unique_ptr<Program> holder = MakeHolder(type, length);
    if (holder == nullptr) {
        RaiseError(CG_INVALID_VALUE_TYPE_ERROR);
        return nullptr;
    }
    return AdoptShared(*record, std::move(holder));
}

const Parameter& Child(const Parameter& parent, int index) {
    return parent.program->parameters[index];
}

// Why `from` cannot feed `to`, or CG_NO_ERROR: the classes, leaf types, array sizes
// and struct members must agree all the way down.
CGerror Mismatch(const Parameter& from, const Parameter& to) {
    if (from.paramClass != to.paramClass) {
        bool arrays =
            from.paramClass == CG_PARAMETERCLASS_ARRAY || to.paramClass == CG_PARAMETERCLASS_ARRAY;
        return arrays ? CG_ARRAY_TYPES_DO_NOT_MATCH_ERROR : CG_PARAMETERS_DO_NOT_MATCH_ERROR;
    }
    if (from.paramClass == CG_PARAMETERCLASS_ARRAY && from.childCount != to.childCount)
        return CG_ARRAY_DIMENSIONS_DO_NOT_MATCH_ERROR;
    if (from.childCount != to.childCount) return CG_PARAMETERS_DO_NOT_MATCH_ERROR;
    if (from.childCount == 0)
        return from.type == to.type ? CG_NO_ERROR : CG_PARAMETERS_DO_NOT_MATCH_ERROR;
    for (int f = from.firstChild, t = to.firstChild; f >= 0 && t >= 0;
         f = Child(from, f).nextSibling, t = Child(to, t).nextSibling) {
        CGerror error = Mismatch(Child(from, f), Child(to, t));
        if (error == CG_ARRAY_TYPES_DO_NOT_MATCH_ERROR || error == CG_PARAMETERS_DO_NOT_MATCH_ERROR)
            return from.paramClass == CG_PARAMETERCLASS_ARRAY ? CG_ARRAY_TYPES_DO_NOT_MATCH_ERROR
                                                              : error;
        if (error != CG_NO_ERROR) return error;
    }
    return CG_NO_ERROR;
}

// Whether `to`, or a member of it, is `from` or a member of it, or feeds `from` through
// a chain of sources: connecting them would make a value go round.
bool MakesCycle(const Parameter& from, const Parameter& to) {
    for (const Parameter* p = &from; p != nullptr; p = p->source) {
        for (const Parameter* q = p; q != nullptr;
             q = q->parent >= 0 ? &Child(*q, q->parent) : nullptr) {
            if (q == &to) return true;
        }
    }
    for (int f = from.firstChild, t = to.firstChild; f >= 0 && t >= 0;
         f = Child(from, f).nextSibling, t = Child(to, t).nextSibling) {
        if (MakesCycle(Child(from, f), Child(to, t))) return true;
    }
    return false;
}

void Unfollow(Parameter& follower) noexcept {
    Parameter* source = follower.source;
    if (source == nullptr) return;
    auto& list = source->followers;
    list.erase(std::remove(list.begin(), list.end(), &follower), list.end());
    RefreshRoute(*source);
    follower.source = nullptr;
}

// Ends the connection of `to` and of each of its members; values stay as they are.
void DisconnectTree(Parameter& to) {
    Unfollow(to);
    Program& program = *to.program;
    for (int t = to.firstChild; t >= 0; t = program.parameters[t].nextSibling)
        DisconnectTree(program.parameters[t]);
}

// Makes `to` and its members follow `from` and its members, and hands each leaf the
// source's value.
void ConnectTree(Parameter& from, Parameter& to) {
    DisconnectTree(to);
    to.source = &from;
    from.followers.push_back(&to);
    Program& fromProgram = *from.program;
    Program& toProgram = *to.program;
    for (int f = from.firstChild, t = to.firstChild; f >= 0 && t >= 0;
         f = fromProgram.parameters[f].nextSibling, t = toProgram.parameters[t].nextSibling) {
        ConnectTree(fromProgram.parameters[f], toProgram.parameters[t]);
    }
    if (from.firstChild >= 0) return;
    RefreshRoute(from);
    std::copy_n(from.value, kMaxLeafValues, to.value);
    to.texture = from.texture;
    DeliverSet(to);
}

}  // namespace

void Disconnect(Parameter& parameter) noexcept {
    Unfollow(parameter);
    for (Parameter* follower : parameter.followers) {
        follower->source = nullptr;
        RefreshRoute(*follower);
    }
    parameter.followers.clear();
}

}  // namespace cgrt

extern "C" {

CG_API CGparameter cgCreateParameter(CGcontext context, CGtype type) {
    return cgrt::Guarded(nullptr, [&]() -> CGparameter {
        return cgrt::CreateShared(context, type, 0);
    });
}

CG_API CGparameter cgCreateParameterArray(CGcontext context, CGtype type, int length) {
    return cgrt::Guarded(nullptr, [&]() -> CGparameter {
        if (length < 1 || length > cgrt::kMaxSharedArrayLength) {
            if (cgrt::FindContext(context) == nullptr) {
                cgrt::RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
                return nullptr;
            }
            cgrt::RaiseError(CG_INVALID_DIMENSION_ERROR);
            return nullptr;
        }
        return cgrt::CreateShared(context, type, length);
    });
}

CG_API void cgDestroyParameter(CGparameter param) {
    cgrt::Guarded([&] {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        if (record == nullptr) return;
        if (!cgrt::IsShared(*record) || record->parent >= 0) {
            cgrt::RaiseError(CG_PARAMETER_IS_NOT_SHARED_ERROR);
            return;
        }
        cgrt::DestroyProgramRecord(*record->program);
    });
}

CG_API void cgConnectParameter(CGparameter from, CGparameter to) {
    cgrt::Guarded([&] {
        cgrt::Parameter* source = cgrt::ParameterOrRaise(from);
        if (source == nullptr) return;
        cgrt::Parameter* follower = cgrt::ParameterOrRaise(to);
        if (follower == nullptr) return;
        if (!cgrt::IsShared(*source)) {
            cgrt::RaiseError(CG_PARAMETER_IS_NOT_SHARED_ERROR);
            return;
        }
        if (follower->variability == CG_VARYING) {
            cgrt::RaiseError(CG_NOT_UNIFORM_PARAMETER_ERROR);
            return;
        }
        CGerror mismatch = cgrt::Mismatch(*source, *follower);
        if (mismatch != CG_NO_ERROR) {
            cgrt::RaiseError(mismatch);
            return;
        }
        if (cgrt::MakesCycle(*source, *follower)) {
            cgrt::RaiseError(CG_BIND_CREATES_CYCLE_ERROR);
            return;
        }
        cgrt::ConnectTree(*source, *follower);
    });
}

CG_API void cgDisconnectParameter(CGparameter param) {
    cgrt::Guarded([&] {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        if (record != nullptr) cgrt::DisconnectTree(*record);
    });
}

CG_API CGparameter cgGetConnectedParameter(CGparameter param) {
    return cgrt::Guarded(nullptr, [&]() -> CGparameter {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        return record != nullptr && record->source != nullptr ? record->source->handle : nullptr;
    });
}

CG_API int cgGetNumConnectedToParameters(CGparameter param) {
    return cgrt::Guarded(0, [&]() -> int {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        return record != nullptr ? static_cast<int>(record->followers.size()) : 0;
    });
}

CG_API CGparameter cgGetConnectedToParameter(CGparameter param, int index) {
    return cgrt::Guarded(nullptr, [&]() -> CGparameter {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        if (record == nullptr) return nullptr;
        if (index < 0 || index >= static_cast<int>(record->followers.size())) {
            cgrt::RaiseError(CG_OUT_OF_ARRAY_BOUNDS_ERROR);
            return nullptr;
        }
        return record->followers[static_cast<std::size_t>(index)]->handle;
    });
}

CG_API CGcontext cgGetParameterContext(CGparameter param) {
    return cgrt::Guarded(nullptr, [&]() -> CGcontext {
        cgrt::Parameter* record = cgrt::ParameterOrRaise(param);
        return record != nullptr ? record->program->context->handle : nullptr;
    });
}

}  // extern "C"
