// The walk over a program's leaves (scalars, vectors, matrices and samplers, structs and
// arrays walked through) and the resources of a leaf: a uniform of the generated GLSL,
// the texture unit of a sampler, the semantic's resource of a varying, with the names
// applications print (cgGetResourceString) and what OpenGL knows the leaf by.
#include <cctype>
#include <cstring>
#include <string>

#include "runtime/api_guard.h"
#include "runtime/registry.h"

namespace cgrt {
namespace {

// Resources of one family: `count` of them from `base`, named NAME0, NAME1, ...;
// a family of one has no index in its name unless `indexed`.
struct ResourceFamily {
    const char* name;
    CGresource base;
    // At most 16: cgGetResourceString keeps its names in rows of 16 strings, so a larger family
    // needs wider rows there.
    int count;
    // Affects printing only. ResourceOfName reads a missing number as 0, so "WPOS" and "WPOS0"
    // both give CG_WPOS.
    bool indexed;
};

// A row's position is also its row in cgGetResourceString's names, and FamilyOf takes the first
// range that holds a value, so ranges must not overlap.
static const ResourceFamily kFamilies[] = {
    {"TEXUNIT", CG_TEXUNIT0, 16, true},
    {"ATTR", CG_ATTR0, 16, true},
    {"TEXCOORD", CG_TEXCOORD0, 16, true},
    {"COLOR", CG_COLOR0, 8, true},
    {"CLP", CG_CLP0, 6, true},
    {"BCOL", CG_BCOL0, 2, true},
    {"POSITION", CG_POSITION0, 1, true},
    {"NORMAL", CG_NORMAL0, 1, true},
    {"PSIZE", CG_PSIZE0, 1, true},
    {"FOGCOORD", CG_FOGCOORD, 1, false},
    {"DEPTH", CG_DEPTH0, 1, true},
    {"WPOS", CG_WPOS, 1, false},
    {"FACE", CG_FACE, 1, false},
    {"TANGENT", CG_TANGENT0, 1, true},
    {"BINORMAL", CG_BINORMAL0, 1, true},
    {"BLENDWEIGHT", CG_BLENDWEIGHT0, 1, true},
    {"BLENDINDICES", CG_BLENDINDICES0, 1, true},
    {"GLSL_UNIFORM", CG_GLSL_UNIFORM, 1, false},
};

// Semantics spelt otherwise than their resource's family.
struct SemanticAlias {
    // In upper case and without trailing digits, as SemanticResource and ResourceOfName have
    // changed the semantic that far before comparing.
    const char* semantic;
    // Must be spelt as in kFamilies; an alias to a name not there resolves to CG_UNDEFINED.
    const char* family;
    int index;  // -1: the semantic's own index
};

// DIFFUSE and SPECULAR have fixed indices that override a written one: "DIFFUSE1" is still COLOR0.
// The rest keep theirs, so "TEX2" is TEXCOORD2.
static const SemanticAlias kAliases[] = {
    {"HPOS", "POSITION", -1},  {"SV_POSITION", "POSITION", -1}, {"VPOS", "WPOS", -1},
    {"DIFFUSE", "COLOR", 0},   {"SPECULAR", "COLOR", 1},        {"COL", "COLOR", -1},
    {"SV_TARGET", "COLOR", -1}, {"TEX", "TEXCOORD", -1},        {"FOG", "FOGCOORD", -1},
    {"FOGC", "FOGCOORD", -1},  {"PSIZ", "PSIZE", -1},           {"SV_DEPTH", "DEPTH", -1},
    {"VFACE", "FACE", -1},     {"SV_ISFRONTFACE", "FACE", -1},
};

// Null for a value in no family; callers turn that into CG_UNDEFINED, 0 or "UNDEFINED".
const ResourceFamily* FamilyOf(CGresource resource) {
    for (const ResourceFamily& family : kFamilies) {
        if (resource >= family.base && resource < family.base + family.count) return &family;
    }
    return nullptr;
}

// Case matters here: SemanticResource folds its text first, while cgGetResource passes the
// application's spelling through.
const ResourceFamily* FamilyNamed(const std::string& name) {
    for (const ResourceFamily& family : kFamilies) {
        if (name == family.name) return &family;
    }
    return nullptr;
}

// The resource of `name` followed by an index ("TEXCOORD3", "COLOR", "PSIZE0").
CGresource ResourceOfName(const std::string& name, const SemanticAlias* aliases,
                          std::size_t aliasCount) {
    // Scans back over trailing digits: "TEXCOORD3" splits into "TEXCOORD" and "3". A name of
    // digits alone leaves an empty family, which matches no row.
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    std::string family = name.substr(0, digits);
    std::string number = name.substr(digits);
    // Three digits at most reach std::stoi, so it cannot overflow and throw. A longer number
    // becomes 1000, beyond every family's count, and so ends as CG_UNDEFINED.
    int index =
        number.empty() || number.size() > 3 ? (number.empty() ? 0 : 1000) : std::stoi(number);
    // The first match ends the search, so an alias cannot lead to another alias. With a count of 0
    // the null `aliases` is never read.
    for (std::size_t i = 0; i < aliasCount; ++i) {
        if (family != aliases[i].semantic) continue;
        family = aliases[i].family;
        if (aliases[i].index >= 0) index = aliases[i].index;
        break;
    }
    const ResourceFamily* found = FamilyNamed(family);
    // The index is never negative, so the upper bound is enough: CLP has a count of 6, so "CLP5"
    // resolves and "CLP6" does not.
    if (found == nullptr || index >= found->count) return CG_UNDEFINED;
    return static_cast<CGresource>(found->base + index);
}

// Semantics match in any case. The cast to unsigned char is needed because std::toupper is
// undefined for negative values other than EOF.
CGresource SemanticResource(const std::string& semantic) {
    std::string upper;
    for (char c : semantic) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ResourceOfName(upper, kAliases, sizeof kAliases / sizeof kAliases[0]);
}

bool IsLeaf(const Parameter& parameter) {
    return parameter.IsNumericLeaf() || parameter.paramClass == CG_PARAMETERCLASS_SAMPLER;
}

// The first leaf at or after `index` in the program's pre-order, or null.
CGparameter LeafFrom(const Program& program, std::size_t index) {
    for (; index < program.parameters.size(); ++index) {
        // A struct or array is only stepped over; its members come later in the same vector, so
        // the scan still reaches them.
        if (IsLeaf(program.parameters[index])) return program.parameters[index].handle;
    }
    return nullptr;
}

// The leaf behind `param`, or null after raising: a bad handle, or not a leaf.
const Parameter* LeafOrRaise(CGparameter param) {
    const Parameter* record = FindParameter(param);
    if (record == nullptr) {
        RaiseError(CG_INVALID_PARAM_HANDLE_ERROR);
        return nullptr;
    }
    if (!IsLeaf(*record)) {
        RaiseError(CG_INVALID_PARAMETER_ERROR);
        return nullptr;
    }
    return record;
}

// The order of tests matters: a varying is resolved by its semantic before its class is looked at,
// and only a uniform sampler reports a texture unit.
CGresource ResourceOf(const Parameter& leaf) {
    if (leaf.program->handle == nullptr) return CG_UNDEFINED;  // shared: in no program
    if (leaf.variability == CG_VARYING) return SemanticResource(leaf.semantic);
    if (leaf.paramClass == CG_PARAMETERCLASS_SAMPLER) {
        // Must agree with the TEXUNIT row's count; a unit outside 0 to 15 gives CG_UNDEFINED
        // rather than a value past the family.
        bool known = leaf.textureUnit >= 0 && leaf.textureUnit < 16;
        return known ? static_cast<CGresource>(CG_TEXUNIT0 + leaf.textureUnit) : CG_UNDEFINED;
    }
    return leaf.glslName.empty() ? CG_UNDEFINED : CG_GLSL_UNIFORM;
}

}  // namespace
}  // namespace cgrt

extern "C" {

CG_API CGparameter cgGetFirstLeafParameter(CGprogram program, CGenum nameSpace) {
    return cgrt::Guarded(nullptr, [&]() -> CGparameter {
        cgrt::Program* record = cgrt::ProgramToWalk(program, nameSpace);
        return record != nullptr ? cgrt::LeafFrom(*record, 0) : nullptr;
    });
}

// Keeps no cursor: the position comes from the record's address within the program's vector.
// `current` need not be a leaf; from a struct at index 4 the scan starts at 5, its first member.
CG_API CGparameter cgGetNextLeafParameter(CGparameter current) {
    return cgrt::Guarded(nullptr, [&]() -> CGparameter {
        const cgrt::Parameter* record = cgrt::FindParameter(current);
        if (record == nullptr) {
            cgrt::RaiseError(CG_INVALID_PARAM_HANDLE_ERROR);
            return nullptr;
        }
        const cgrt::Program& program = *record->program;
        return cgrt::LeafFrom(program,
                              static_cast<std::size_t>(record - program.parameters.data()) + 1);
    });
}

// CG_UNDEFINED comes with an error for a bad handle or a non-leaf, but without one for a leaf that
// has no resource.
CG_API CGresource cgGetParameterResource(CGparameter param) {
    return cgrt::Guarded(CG_UNDEFINED, [&]() -> CGresource {
        const cgrt::Parameter* leaf = cgrt::LeafOrRaise(param);
        return leaf != nullptr ? cgrt::ResourceOf(*leaf) : CG_UNDEFINED;
    });
}

CG_API CGresource cgGetParameterBaseResource(CGparameter param) {
    return cgrt::Guarded(CG_UNDEFINED, [&]() -> CGresource {
        const cgrt::Parameter* leaf = cgrt::LeafOrRaise(param);
        if (leaf == nullptr) return CG_UNDEFINED;
        const cgrt::ResourceFamily* family = cgrt::FamilyOf(cgrt::ResourceOf(*leaf));
        return family != nullptr ? family->base : CG_UNDEFINED;
    });
}

// 0 is ambiguous: it is the index of TEXCOORD0 and also the answer for a leaf without a resource.
CG_API unsigned long cgGetParameterResourceIndex(CGparameter param) {
    return cgrt::Guarded(0, [&]() -> unsigned long {
        const cgrt::Parameter* leaf = cgrt::LeafOrRaise(param);
        if (leaf == nullptr) return 0;
        CGresource resource = cgrt::ResourceOf(*leaf);
        const cgrt::ResourceFamily* family = cgrt::FamilyOf(resource);
        return family != nullptr ? static_cast<unsigned long>(resource - family->base) : 0;
    });
}

// The pointer is into the parameter record's own string, so it is good only while that record
// lives and its name is unchanged.
CG_API const char* cgGetParameterResourceName(CGparameter param) {
    return cgrt::Guarded(nullptr, [&]() -> const char* {
        const cgrt::Parameter* leaf = cgrt::LeafOrRaise(param);
        return leaf != nullptr ? leaf->resourceName.c_str() : nullptr;
    });
}

CG_API const char* cgGetResourceString(CGresource resource) {
    return cgrt::Guarded(nullptr, [&]() -> const char* {
        const cgrt::ResourceFamily* family = cgrt::FamilyOf(resource);
        if (family == nullptr) return "UNDEFINED";
        // Fixed texts for every resource, made once: "TEXCOORD3", "POSITION0", "WPOS".
        constexpr std::size_t kCount = sizeof cgrt::kFamilies / sizeof cgrt::kFamilies[0];
        struct Names {
            std::string text[kCount][16];
            Names() {
                for (std::size_t f = 0; f < kCount; ++f) {
                    const cgrt::ResourceFamily& row = cgrt::kFamilies[f];
                    for (int i = 0; i < row.count; ++i)
                        text[f][i] = row.name + (row.indexed ? std::to_string(i) : std::string());
                }
            }
        };
        // Built on the first call that gets here and never changed afterwards, so the returned
        // pointers stay valid until the process exits.
        static const Names names;
        // CG_TEXCOORD3, for example, is row 2, column 3.
        return names.text[family - cgrt::kFamilies][resource - family->base].c_str();
    });
}

// Resource names only, without the semantic aliases: "COLOR" gives CG_COLOR0, but "HPOS" gives
// CG_UNDEFINED. Neither null nor an unknown name raises an error.
CG_API CGresource cgGetResource(const char* resourceString) {
    return cgrt::Guarded(CG_UNDEFINED, [&]() -> CGresource {
        if (resourceString == nullptr) return CG_UNDEFINED;
        return cgrt::ResourceOfName(resourceString, nullptr, 0);
    });
}

}  // extern "C"
