// Combined programs: one CGprogram of several domains (a vertex and a fragment
// program), loaded and bound as one. Each domain is a copy of an input program, owned by
// the combined program, so the inputs may be destroyed. The combined program's own
// parameters are its domains' uniforms by name, each tied to the leaves of that name in
// every domain: a value set on any of them reaches all (see parameter_delivery.cpp).
// Samplers that are not shared get texture units no earlier domain uses, since the
// stages of one pipeline must not read one unit as two kinds of texture.
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "runtime/api_guard.h"
#include "runtime/registry.h"

namespace cgrt {
namespace {

constexpr int kMaxDomains = 5;

// The description and value of a parameter, without its place in a tree, its handle,
// its GL state or its connections.
Parameter Describe(const Parameter& original) {
    Parameter copy = original;
    copy.handle = nullptr;
    copy.program = nullptr;
    copy.glLocation = copy.glShape = -1;
    copy.glRoute = copy.glUploadRoute = 0;
    copy.glPending = false;
    copy.parent = copy.nextSibling = copy.firstChild = -1;
    copy.source = copy.tiedTo = nullptr;
    copy.followers.clear();
    copy.domainLeaves.clear();
    return copy;
}

// A domain's copy of `input`: its text, values and parameter tree.
std::unique_ptr<Program> CopyProgram(const Program& input) {
    auto copy = std::make_unique<Program>();
    copy->profile = input.profile;
    copy->source = input.source;
    copy->entry = input.entry;
    copy->glsl = input.glsl;
    copy->writesPointSize = input.writesPointSize;
    copy->args = input.args;
    for (const std::string& arg : copy->args) copy->argList.push_back(arg.c_str());
    copy->argList.push_back(nullptr);
    copy->fileName = input.fileName;
    copy->firstTopLevel = input.firstTopLevel;
    copy->parameters.reserve(input.parameters.size());
    for (const Parameter& parameter : input.parameters) {
        Parameter& copied = copy->parameters.emplace_back(Describe(parameter));
        copied.parent = parameter.parent;
        copied.nextSibling = parameter.nextSibling;
        copied.firstChild = parameter.firstChild;
    }
    BuildNameIndex(*copy);
    return copy;
}

// Appends a copy of `node` and its subtree (from `from`) to the combined program's
// tree below `parent`; returns its index.
int AppendCopy(Program& combined, const Program& from, int node, int parent) {
    int index = static_cast<int>(combined.parameters.size());
    const Parameter& original = from.parameters[node];
    combined.parameters.push_back(Describe(original));
    combined.parameters[index].parent = parent;
    int previous = -1;
    for (int child = original.firstChild; child >= 0; child = from.parameters[child].nextSibling) {
        int appended = AppendCopy(combined, from, child, index);
        if (previous < 0) combined.parameters[index].firstChild = appended;
        else combined.parameters[previous].nextSibling = appended;
        previous = appended;
    }
    return index;
}

// Whether two subtrees have one shape: classes, types, sizes and members.
bool SameShape(const Program& a, int i, const Program& b, int j) {
    const Parameter& x = a.parameters[i];
    const Parameter& y = b.parameters[j];
    if (x.paramClass != y.paramClass || x.type != y.type || x.childCount != y.childCount)
        return false;
    for (int p = x.firstChild, q = y.firstChild; p >= 0 && q >= 0;
         p = a.parameters[p].nextSibling, q = b.parameters[q].nextSibling) {
        if (!SameShape(a, p, b, q)) return false;
    }
    return true;
}

// Ties each leaf of the domain's subtree at `node` to the combined leaf at `mine`.
void Tie(Program& combined, int mine, Program& domain, int node) {
    Parameter& leaf = combined.parameters[mine];
    Parameter& other = domain.parameters[node];
    if (other.firstChild < 0) {
        leaf.domainLeaves.push_back(&other);
        other.tiedTo = &leaf;
        leaf.referenced = leaf.referenced || other.referenced;
        return;
    }
    for (int p = leaf.firstChild, q = other.firstChild; p >= 0 && q >= 0;
         p = combined.parameters[p].nextSibling, q = domain.parameters[q].nextSibling) {
        Tie(combined, p, domain, q);
    }
}

struct PendingTie {
    int mine;
    Program* domain;
    int node;
};

// The combined program's tree: each domain's uniforms, one per name. False, with the
// listing naming the uniform, when one name has two shapes.
bool MergeUniforms(Program& combined) {
    std::vector<PendingTie> ties;
    int previous = -1;
    for (std::unique_ptr<Program>& domain : combined.domains) {
        for (int node = domain->firstTopLevel; node >= 0;
             node = domain->parameters[node].nextSibling) {
            const Parameter& top = domain->parameters[node];
            if (top.variability != CG_UNIFORM) continue;
            int mine = combined.firstTopLevel;
            while (mine >= 0 && combined.parameters[mine].name != top.name)
                mine = combined.parameters[mine].nextSibling;
            if (mine < 0) {
                mine = AppendCopy(combined, *domain, node, -1);
                if (previous < 0) combined.firstTopLevel = mine;
                else combined.parameters[previous].nextSibling = mine;
                previous = mine;
            } else if (!SameShape(combined, mine, *domain, node)) {
                combined.context->listing = "(0) : error C9991: uniform '" + top.name +
                                            "' has another type in the " +
                                            cgGetDomainString(cgGetProfileDomain(domain->profile)) +
                                            " domain than in an earlier one\n";
                return false;
            }
            ties.push_back({mine, domain.get(), node});
        }
    }
    // Tied only now that the tree no longer grows, so that the pointers stay valid.
    for (const PendingTie& tie : ties) Tie(combined, tie.mine, *tie.domain, tie.node);
    return true;
}

// In every domain after the first, a sampler tied to an earlier domain's reads that
// one's unit, one whose author fixed the unit (TEXUNITn) keeps it, and every other one
// takes the lowest unit that neither an earlier domain nor those two kinds use.
void SeparateTextureUnits(Program& combined) {
    std::set<int> used;
    for (std::unique_ptr<Program>& domain : combined.domains) {
        bool first = domain == combined.domains.front();
        std::vector<Parameter*> free;
        std::set<int> taken = used;
        for (Parameter& leaf : domain->parameters) {
            if (leaf.paramClass != CG_PARAMETERCLASS_SAMPLER || leaf.textureUnit < 0) continue;
            const Parameter* earliest =
                leaf.tiedTo != nullptr ? leaf.tiedTo->domainLeaves.front() : &leaf;
            if (earliest != &leaf) leaf.textureUnit = earliest->textureUnit;
            if (first || earliest != &leaf || cgc::SemanticTextureUnit(leaf.semantic) >= 0) {
                taken.insert(leaf.textureUnit);
            } else {
                free.push_back(&leaf);
            }
        }
        int next = 0;
        for (Parameter* leaf : free) {
            while (taken.count(next) != 0) ++next;
            leaf->textureUnit = next;
            taken.insert(next);
        }
        used = std::move(taken);
    }
    for (Parameter& leaf : combined.parameters) {
        if (!leaf.domainLeaves.empty()) leaf.textureUnit = leaf.domainLeaves.front()->textureUnit;
    }
}

// The inputs, checked: live, compiled (a lazy or manual one is compiled now), of one
// context, none combined and no two of one domain. Null after raising.
Context* CheckInputs(int n, const CGprogram* list) {
    if (n <= 1 || n > kMaxDomains) {
        RaiseError(CG_INVALID_DIMENSION_ERROR);
        return nullptr;
    }
    if (list == nullptr) {
        RaiseError(CG_INVALID_PARAMETER_ERROR);
        return nullptr;
    }
    for (int i = 0; i < n; ++i) {
        Program* input = FindProgram(list[i]);
        if (input == nullptr) {
            RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
            return nullptr;
        }
        if (!CompileProgramRecord(*input)) return nullptr;
    }
    // Again after the compiles: an include callback may have destroyed programs.
    Context* context = nullptr;
    std::set<CGdomain> domains;
    for (int i = 0; i < n; ++i) {
        Program* input = FindProgram(list[i]);
        if (input == nullptr) {
            RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
            return nullptr;
        }
        bool sameContext = context == nullptr || context == input->context;
        context = input->context;
        if (input->IsCombined() || !sameContext ||
            !domains.insert(cgGetProfileDomain(input->profile)).second) {
            RaiseError(CG_INVALID_PARAMETER_ERROR);
            return nullptr;
        }
    }
    return context;
}

std::string Joined(const Program& combined, std::string Program::*text) {
    std::string joined;
    for (const std::unique_ptr<Program>& domain : combined.domains) joined += (*domain).*text;
    return joined;
}

CGprogram Combine(int n, const CGprogram* list) {
    Context* context = CheckInputs(n, list);
    if (context == nullptr) return nullptr;
    auto combined = std::make_unique<Program>();
    combined->context = context;
    for (int i = 0; i < n; ++i) {
        if (AdoptDomain(*combined, CopyProgram(*FindProgram(list[i]))) == nullptr) {
            DestroyProgramRecord(*combined);
            return nullptr;
        }
    }
    if (!MergeUniforms(*combined)) {
        DestroyProgramRecord(*combined);
        SetErrorReason(CG_COMPILER_ERROR, context->listing);
        RaiseError(CG_COMPILER_ERROR);
        return nullptr;
    }
    SeparateTextureUnits(*combined);
    combined->source = Joined(*combined, &Program::source);
    combined->glsl = Joined(*combined, &Program::glsl);
    combined->argList.push_back(nullptr);
    BuildNameIndex(*combined);
    RefreshRoutes(*combined);
    CGprogram handle = AdoptProgram(*context, std::move(combined));
    // Refused, the record is still ours: its domains' handles go with it.
    if (handle == nullptr) DestroyProgramRecord(*combined);
    return handle;
}

Program* ProgramOrRaise(CGprogram program) {
    Program* record = FindProgram(program);
    if (record == nullptr) RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
    return record;
}

// Domain `index` of a program: a combined program's, or an ordinary program itself at
// index 0; null after raising.
Program* DomainOrRaise(CGprogram program, int index) {
    Program* record = ProgramOrRaise(program);
    if (record == nullptr) return nullptr;
    int count = record->IsCombined() ? static_cast<int>(record->domains.size()) : 1;
    if (index < 0 || index >= count) {
        RaiseError(CG_INVALID_PARAMETER_ERROR);
        return nullptr;
    }
    return record->IsCombined() ? record->domains[static_cast<std::size_t>(index)].get() : record;
}

}  // namespace
}  // namespace cgrt

extern "C" {

CG_API CGprogram cgCombinePrograms(int n, const CGprogram* exeList) {
    return cgrt::Guarded(nullptr, [&]() -> CGprogram {
        return cgrt::Combine(n, exeList);
    });
}

CG_API CGprogram cgCombinePrograms2(const CGprogram exe1, const CGprogram exe2) {
    return cgrt::Guarded(nullptr, [&]() -> CGprogram {
        const CGprogram list[] = {exe1, exe2};
        return cgrt::Combine(2, list);
    });
}

CG_API CGprogram cgCombinePrograms3(const CGprogram exe1, const CGprogram exe2,
                                    const CGprogram exe3) {
    return cgrt::Guarded(nullptr, [&]() -> CGprogram {
        const CGprogram list[] = {exe1, exe2, exe3};
        return cgrt::Combine(3, list);
    });
}

CG_API int cgGetNumProgramDomains(CGprogram program) {
    return cgrt::Guarded(0, [&]() -> int {
        cgrt::Program* record = cgrt::ProgramOrRaise(program);
        if (record == nullptr) return 0;
        return record->IsCombined() ? static_cast<int>(record->domains.size()) : 1;
    });
}

CG_API CGprogram cgGetProgramDomainProgram(CGprogram program, int index) {
    return cgrt::Guarded(nullptr, [&]() -> CGprogram {
        cgrt::Program* domain = cgrt::DomainOrRaise(program, index);
        return domain != nullptr ? domain->handle : nullptr;
    });
}

CG_API CGprofile cgGetProgramDomainProfile(CGprogram program, int index) {
    return cgrt::Guarded(CG_PROFILE_UNKNOWN, [&]() -> CGprofile {
        cgrt::Program* domain = cgrt::DomainOrRaise(program, index);
        return domain != nullptr ? domain->profile : CG_PROFILE_UNKNOWN;
    });
}

CG_API CGdomain cgGetProgramDomain(CGprogram program) {
    return cgrt::Guarded(CG_UNKNOWN_DOMAIN, [&]() -> CGdomain {
        cgrt::Program* record = cgrt::ProgramOrRaise(program);
        return record != nullptr ? cgGetProfileDomain(record->profile) : CG_UNKNOWN_DOMAIN;
    });
}

}  // extern "C"
