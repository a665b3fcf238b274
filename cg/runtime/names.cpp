// Profile, domain and type names: the strings shader tools pass on command lines and
// print. Tables only; no handle is involved, so nothing here raises an error.
#include "runtime/names.h"

#include <Cg/cg.h>

#include <array>
#include <cstring>
#include <string>

#include "runtime/api_guard.h"
#include "runtime/runtime.h"

namespace cgrt {
namespace {

// Translates profiles, domains and types between enum values and spellings by linear search of
// static tables, and computes numeric types from a shape and back. A numeric CGtype is a base plus
// an offset, 43 for 4 rows by 3 columns, and NumericType, DescribeLeafType and the generated names
// all rest on that arithmetic. The two type look-ups try the fixed rows first, then the generated
// names, which are built on first use and stay unchanged. What no table knows gets the function's
// unknown answer.
struct ProfileRow {
    CGprofile profile;
    const char* name;
    cgc::Stage stage;
};

// Searched by value and by name, so both must stay unique. cgGetProfileDomain reports any stage
// but Vertex as the fragment domain; a row of a third stage would need a change there.
static const ProfileRow kProfiles[] = {
    {CG_PROFILE_ARBVP1, "arbvp1", cgc::Stage::Vertex},
    {CG_PROFILE_ARBFP1, "arbfp1", cgc::Stage::Fragment},
    {CG_PROFILE_VP20, "vp20", cgc::Stage::Vertex},
    {CG_PROFILE_FP20, "fp20", cgc::Stage::Fragment},
    {CG_PROFILE_VP30, "vp30", cgc::Stage::Vertex},
    {CG_PROFILE_FP30, "fp30", cgc::Stage::Fragment},
    {CG_PROFILE_VP40, "vp40", cgc::Stage::Vertex},
    {CG_PROFILE_FP40, "fp40", cgc::Stage::Fragment},
    {CG_PROFILE_GLSLV, "glslv", cgc::Stage::Vertex},
    {CG_PROFILE_GLSLF, "glslf", cgc::Stage::Fragment},
    {CG_PROFILE_GP4VP, "gp4vp", cgc::Stage::Vertex},
    {CG_PROFILE_GP4FP, "gp4fp", cgc::Stage::Fragment},
};

struct DomainRow {
    CGdomain domain;
    const char* name;
};

// Has no row for "unknown", so cgGetDomain turns that text, which cgGetDomainString gives for
// other values, back into CG_UNKNOWN_DOMAIN.
static const DomainRow kDomains[] = {
    {CG_VERTEX_DOMAIN, "vertex"},
    {CG_FRAGMENT_DOMAIN, "fragment"},
    {CG_GEOMETRY_DOMAIN, "geometry"},
    {CG_TESSELLATION_CONTROL_DOMAIN, "tessellation_control"},
    {CG_TESSELLATION_EVALUATION_DOMAIN, "tessellation_evaluation"},
};

// The result points into the static table, so it stays valid and is not to be freed; null means
// the profile has no row.
const ProfileRow* FindProfile(CGprofile profile) {
    for (const ProfileRow& row : kProfiles) {
        if (row.profile == profile) return &row;
    }
    return nullptr;
}

struct TypeRow {
    CGtype type;
    const char* name;
};

// DescribeLeafType takes every row here except struct and array for a sampler. A new row of
// another kind must be excluded there too.
static const TypeRow kFixedTypes[] = {
    {CG_STRUCT, "struct"},
    {CG_ARRAY, "array"},
    {CG_SAMPLER, "sampler"},
    {CG_SAMPLER1D, "sampler1D"},
    {CG_SAMPLER2D, "sampler2D"},
    {CG_SAMPLER3D, "sampler3D"},
    {CG_SAMPLERRECT, "samplerRECT"},
    {CG_SAMPLERCUBE, "samplerCUBE"},
    {CG_SAMPLER1DARRAY, "sampler1DARRAY"},
    {CG_SAMPLER2DARRAY, "sampler2DARRAY"},
    {CG_ISAMPLER1D, "isampler1D"},
    {CG_ISAMPLER2D, "isampler2D"},
    {CG_ISAMPLER3D, "isampler3D"},
    {CG_ISAMPLERRECT, "isamplerRECT"},
    {CG_ISAMPLERCUBE, "isamplerCUBE"},
    {CG_ISAMPLER1DARRAY, "isampler1DARRAY"},
    {CG_ISAMPLER2DARRAY, "isampler2DARRAY"},
    {CG_USAMPLER1D, "usampler1D"},
    {CG_USAMPLER2D, "usampler2D"},
    {CG_USAMPLER3D, "usampler3D"},
    {CG_USAMPLERRECT, "usamplerRECT"},
    {CG_USAMPLERCUBE, "usamplerCUBE"},
    {CG_USAMPLER1DARRAY, "usampler1DARRAY"},
    {CG_USAMPLER2DARRAY, "usampler2DARRAY"},
};

// The base is kept as an int because shapes are added to it and subtracted from it.
struct NumericBase {
    int base;
    const char* name;
};

// Indexed by cgc::ScalarKind.
static const NumericBase kNumericBases[] = {
    {CG_FLOAT, "float"},
    {CG_HALF, "half"},
    {CG_FIXED, "fixed"},
    {CG_INT, "int"},
    {CG_BOOL, "bool"},
};

// Shapes as offsets from a base: 0 scalar, 1-4 vectors, 10 * rows + columns matrices.
constexpr int kShapeCount = 21;
// Follows the table: five bases of 21 shapes each make 105 names.
constexpr int kBaseCount = sizeof(kNumericBases) / sizeof(kNumericBases[0]);

// Turns a dense shape number, 0 to 20, into the sparse offset. 0 to 4 stand for themselves; from 5
// on, each four shapes are one row count. Shape 5 gives 11, shape 8 gives 14, shape 9 gives 21;
// shape 19 is 14 past 5, so 10 * (3 + 1) + 2 + 1 = 43.
int ShapeOffset(int shape) { return shape <= 4 ? shape : 10 * ((shape - 5) / 4 + 1) + (shape - 5) % 4 + 1; }

// Names of every numeric type, built once: "float", "float3", "half4x3", ...
struct NumericNames {
    // Grouped by base, then by shape: "half4x3" is base 1, shape 19, so it sits at 1 * 21 + 19 =
    // 40. cgGetType divides by 21 to undo this.
    std::array<std::string, kBaseCount * kShapeCount> names;
    NumericNames() {
        for (int b = 0; b < kBaseCount; ++b) {
            for (int shape = 0; shape < kShapeCount; ++shape) {
                int offset = ShapeOffset(shape);
                std::string name = kNumericBases[b].name;
                // Offset 0 adds no suffix, which keeps "float" and "float1" two names for two
                // types.
                if (offset >= 1 && offset <= 4) name += std::to_string(offset);
                if (offset > 4) name += std::to_string(offset / 10) + "x" + std::to_string(offset % 10);
                names[b * kShapeCount + shape] = name;
            }
        }
    }
};

// The local static is built at the first call, once even if threads race for it. Being const, its
// strings never move, so cgGetTypeString may hand out pointers into them.
const NumericNames& TheNumericNames() {
    static const NumericNames names;
    return names;
}

}  // namespace

// `stage` may be null when only the profile's presence matters; it is left untouched when the
// answer is false.
bool ProfileStage(CGprofile profile, cgc::Stage* stage) {
    const ProfileRow* row = FindProfile(profile);
    if (row == nullptr) return false;
    if (stage != nullptr) *stage = row->stage;
    return true;
}

CGtype NumericType(cgc::ScalarKind scalar, cgc::ParamClass paramClass, int rows, int columns) {
    // The scalar kind indexes the table directly, and Bool must be its last row. This catches a
    // count that has drifted, but not rows in the wrong order.
    static_assert(static_cast<int>(cgc::ScalarKind::Bool) + 1 == kBaseCount);
    int base = kNumericBases[static_cast<int>(scalar)].base;
    switch (paramClass) {
        case cgc::ParamClass::Scalar: return static_cast<CGtype>(base);
        // `rows` plays no part for a vector, and neither count is range-checked: the caller must
        // pass 1 to 4, or the sum names some other type.
        case cgc::ParamClass::Vector: return static_cast<CGtype>(base + columns);
        case cgc::ParamClass::Matrix: return static_cast<CGtype>(base + 10 * rows + columns);
        default: return CG_UNKNOWN_TYPE;
    }
}

bool DescribeLeafType(CGtype type, CGparameterclass* paramClass, int* rows, int* columns,
                      bool* integral) {
    *rows = 1;
    *columns = 1;
    *integral = false;
    // Every fixed type but a struct or an array is a sampler.
    for (const TypeRow& row : kFixedTypes) {
        // A struct or an array has a row in this table but is no leaf, so it must not be reported
        // as a sampler.
        if (row.type != type || type == CG_STRUCT || type == CG_ARRAY) continue;
        *paramClass = CG_PARAMETERCLASS_SAMPLER;
        return true;
    }
    int value = static_cast<int>(type);
    for (int b = 0; b < kBaseCount; ++b) {
        // The first base that lies less than 100 below the value decides, since every path after
        // the range check returns.
        int offset = value - kNumericBases[b].base;
        if (offset < 0 || offset >= 100) continue;
        *integral = kNumericBases[b].base == CG_INT || kNumericBases[b].base == CG_BOOL;
        if (offset == 0) {
            *paramClass = CG_PARAMETERCLASS_SCALAR;
            return true;
        }
        // A vector keeps the one row set at the top: offset 3 is 1 row by 3 columns.
        if (offset <= 4) {
            *paramClass = CG_PARAMETERCLASS_VECTOR;
            *columns = offset;
            return true;
        }
        *paramClass = CG_PARAMETERCLASS_MATRIX;
        *rows = offset / 10;
        *columns = offset % 10;
        // Offsets between the shapes are turned down here: 7 gives 0 rows, 20 gives 0 columns, 15
        // gives 5. The outputs have been written by then, so a caller may use them only after
        // true.
        return *rows >= 1 && *rows <= 4 && *columns >= 1 && *columns <= 4;
    }
    return false;
}

}  // namespace cgrt

extern "C" {

CG_API CGprofile cgGetProfile(const char* profileString) {
    return cgrt::Guarded(CG_PROFILE_UNKNOWN, [&]() -> CGprofile {
        if (profileString == nullptr) return CG_PROFILE_UNKNOWN;
        for (const cgrt::ProfileRow& row : cgrt::kProfiles) {
            // The match is exact and case-sensitive.
            if (std::strcmp(row.name, profileString) == 0) return row.profile;
        }
        return CG_PROFILE_UNKNOWN;
    });
}

CG_API const char* cgGetProfileString(CGprofile profile) {
    return cgrt::Guarded("", [&]() -> const char* {
        const cgrt::ProfileRow* row = cgrt::FindProfile(profile);
        return row != nullptr ? row->name : "";
    });
}

CG_API CGdomain cgGetProfileDomain(CGprofile profile) {
    return cgrt::Guarded(CG_UNKNOWN_DOMAIN, [&]() -> CGdomain {
        const cgrt::ProfileRow* row = cgrt::FindProfile(profile);
        if (row == nullptr) return CG_UNKNOWN_DOMAIN;
        // Two outcomes are enough because the table holds only vertex and fragment profiles.
        return row->stage == cgc::Stage::Vertex ? CG_VERTEX_DOMAIN : CG_FRAGMENT_DOMAIN;
    });
}

CG_API const char* cgGetDomainString(CGdomain domain) {
    return cgrt::Guarded("unknown", [&]() -> const char* {
        for (const cgrt::DomainRow& row : cgrt::kDomains) {
            if (row.domain == domain) return row.name;
        }
        return "unknown";
    });
}

CG_API CGdomain cgGetDomain(const char* domainString) {
    return cgrt::Guarded(CG_UNKNOWN_DOMAIN, [&]() -> CGdomain {
        if (domainString == nullptr) return CG_UNKNOWN_DOMAIN;
        for (const cgrt::DomainRow& row : cgrt::kDomains) {
            if (std::strcmp(row.name, domainString) == 0) return row.domain;
        }
        return CG_UNKNOWN_DOMAIN;
    });
}

CG_API const char* cgGetTypeString(CGtype type) {
    return cgrt::Guarded("unknown", [&]() -> const char* {
        for (const cgrt::TypeRow& row : cgrt::kFixedTypes) {
            if (row.type == type) return row.name;
        }
        const cgrt::NumericNames& numeric = cgrt::TheNumericNames();
        for (int b = 0; b < cgrt::kBaseCount; ++b) {
            // The offset may be negative or huge for a foreign value; it then equals no shape's
            // offset and the search moves to the next base.
            int offset = static_cast<int>(type) - cgrt::kNumericBases[b].base;
            for (int shape = 0; shape < cgrt::kShapeCount; ++shape) {
                if (cgrt::ShapeOffset(shape) == offset)
                    return numeric.names[b * cgrt::kShapeCount + shape].c_str();
            }
        }
        return "unknown";
    });
}

CG_API CGtype cgGetType(const char* typeString) {
    return cgrt::Guarded(CG_UNKNOWN_TYPE, [&]() -> CGtype {
        if (typeString == nullptr) return CG_UNKNOWN_TYPE;
        for (const cgrt::TypeRow& row : cgrt::kFixedTypes) {
            if (std::strcmp(row.name, typeString) == 0) return row.type;
        }
        const cgrt::NumericNames& numeric = cgrt::TheNumericNames();
        for (int i = 0; i < cgrt::kBaseCount * cgrt::kShapeCount; ++i) {
            // Index 40, "half4x3", gives base 40 / 21 = 1 and shape 40 % 21 = 19, hence CG_HALF +
            // 43.
            if (numeric.names[i] == typeString) {
                int base = cgrt::kNumericBases[i / cgrt::kShapeCount].base;
                return static_cast<CGtype>(base + cgrt::ShapeOffset(i % cgrt::kShapeCount));
            }
        }
        return CG_UNKNOWN_TYPE;
    });
}

}  // extern "C"
