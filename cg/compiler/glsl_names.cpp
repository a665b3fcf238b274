// The GLSL reserved-word list and the renaming of an author's identifiers. The list is
// kept sorted (a test checks the order) and looked up by hash.
#include "glsl_names.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>

namespace cgc {
namespace {

// Keywords, reserved words, built-in types and built-in functions of GLSL 1.10-1.50, the
// compatibility profile and ARB_gpu_shader5 (which a program may enable), sorted (ASCII
// order).
// clang-format off
static const std::string_view kReserved[] = {
    "EmitVertex", "EndPrimitive", "abs", "acos", "acosh", "active", "all", "any", "asin", "asinh",
    "asm", "atan", "atanh", "attribute", "bitCount", "bitfieldExtract", "bitfieldInsert",
    "bitfieldReverse", "bool", "break", "buffer", "bvec2", "bvec3", "bvec4", "case", "cast", "ceil",
    "centroid", "clamp", "class", "coherent", "common", "const", "continue", "cos", "cosh", "cross",
    "dFdx", "dFdy", "default", "degrees", "determinant", "discard", "distance", "dmat2", "dmat3",
    "dmat4", "do", "dot", "double", "dvec2", "dvec3", "dvec4", "else", "enum", "equal", "exp",
    "exp2", "extern", "external", "faceforward", "false", "filter", "findLSB", "findMSB", "fixed",
    "flat", "float", "floatBitsToInt", "floatBitsToUint", "floor", "fma", "for", "fract", "frexp",
    "ftransform", "fvec2", "fvec3", "fvec4", "fwidth", "goto", "greaterThan", "greaterThanEqual",
    "half", "highp", "hvec2", "hvec3", "hvec4", "if", "iimage1D", "iimage2D", "iimage3D", "image1D",
    "image2D", "image3D", "imulExtended", "in", "inline", "inout", "input", "int", "intBitsToFloat",
    "interface", "interpolateAtCentroid", "interpolateAtOffset", "interpolateAtSample", "invariant",
    "inverse", "inversesqrt", "isampler1D", "isampler1DArray", "isampler2D", "isampler2DArray",
    "isampler2DMS", "isampler2DMSArray", "isampler2DRect", "isampler3D", "isamplerBuffer",
    "isamplerCube", "isinf", "isnan", "ivec2", "ivec3", "ivec4", "layout", "ldexp", "length",
    "lessThan", "lessThanEqual", "log", "log2", "long", "lowp", "main", "mat2", "mat2x2", "mat2x3",
    "mat2x4", "mat3", "mat3x2", "mat3x3", "mat3x4", "mat4", "mat4x2", "mat4x3", "mat4x4",
    "matrixCompMult", "max", "mediump", "min", "mix", "mod", "modf", "namespace", "noinline",
    "noise1", "noise2", "noise3", "noise4", "noperspective", "normalize", "not", "notEqual", "out",
    "outerProduct", "output", "packSnorm4x8", "packUnorm4x8", "packed", "partition", "patch", "pow",
    "precise", "precision", "public", "radians", "readonly", "reflect", "refract", "resource",
    "restrict", "return", "round", "roundEven", "sample", "sampler1D", "sampler1DArray",
    "sampler1DArrayShadow", "sampler1DShadow", "sampler2D", "sampler2DArray",
    "sampler2DArrayShadow", "sampler2DMS", "sampler2DMSArray", "sampler2DRect",
    "sampler2DRectShadow", "sampler2DShadow", "sampler3D", "sampler3DRect", "samplerBuffer",
    "samplerCube", "samplerCubeShadow", "shadow1D", "shadow1DLod", "shadow1DProj",
    "shadow1DProjLod", "shadow2D", "shadow2DLod", "shadow2DProj", "shadow2DProjLod", "shared",
    "short", "sign", "sin", "sinh", "sizeof", "smooth", "smoothstep", "sqrt", "static", "step",
    "struct", "subroutine", "superp", "switch", "tan", "tanh", "template", "texelFetch",
    "texelFetchOffset", "texture", "texture1D", "texture1DLod", "texture1DProj", "texture1DProjLod",
    "texture2D", "texture2DLod", "texture2DProj", "texture2DProjLod", "texture2DRect",
    "texture2DRectProj", "texture3D", "texture3DLod", "texture3DProj", "texture3DProjLod",
    "textureCube", "textureCubeLod", "textureGather", "textureGatherOffset", "textureGatherOffsets",
    "textureGrad", "textureGradOffset", "textureLod", "textureLodOffset", "textureOffset",
    "textureProj", "textureProjGrad", "textureProjGradOffset", "textureProjLod",
    "textureProjLodOffset", "textureProjOffset", "textureSize", "this", "transpose", "true",
    "trunc", "typedef", "uaddCarry", "uimage1D", "uimage2D", "uimage3D", "uint", "uintBitsToFloat",
    "umulExtended", "uniform", "union", "unpackSnorm4x8", "unpackUnorm4x8", "unsigned",
    "usampler1D", "usampler1DArray", "usampler2D", "usampler2DArray", "usampler2DMS",
    "usampler2DMSArray", "usampler2DRect", "usampler3D", "usamplerBuffer", "usamplerCube", "using",
    "usubBorrow", "uvec2", "uvec3", "uvec4", "varying", "vec2", "vec3", "vec4", "void", "volatile",
    "while", "writeonly",
};
// clang-format on

bool NeedsRenaming(std::string_view name) {
    // The empty check has to come first, because front() on an empty view is undefined. An empty
    // name then comes out of GlslIdentifier as "_u".
    if (name.empty()) return true;
    // Keeps unrenamed names apart from renamed ones, which start with "_u". If "_ufloat" stayed as
    // written, it would meet the spelling given to "float".
    if (name.front() == '_') return true;
    if (name.starts_with("gl_") || name.starts_with(kGeneratedPrefix)) return true;
    // GLSL reserves names with two underscores in a row anywhere in them, so "a__b" is renamed
    // although its start is harmless.
    if (name.find("__") != std::string_view::npos) return true;
    // Only the whole word counts, in its exact case: "float" is renamed, "Float" and "float1" are
    // not.
    return IsGlslReservedWord(name);
}

// The reserved words by hash, so that checking one of an author's names compares it with
// at most a few words of the list rather than searching it.
class ReservedSet {
public:
    ReservedSet() {
        // Free slots are what end the probe loops here and in Contains; in a full table, looking
        // up an absent name would never stop.
        static_assert(std::size(kReserved) < kSlots / 2, "the table stays at most half full");
        for (size_t i = 0; i < std::size(kReserved); ++i) {
            // The mask stands for a modulo, which holds only while kSlots is a power of two.
            size_t slot = Hash(kReserved[i]) & (kSlots - 1);
            while (slots_[slot] != 0) slot = (slot + 1) & (kSlots - 1);
            // The + 1 keeps the word at index 0 distinct from an empty slot. The assertion above
            // bounds the index, so it fits in 16 bits.
            slots_[slot] = static_cast<uint16_t>(i + 1);
        }
    }
    bool Contains(std::string_view name) const {
        // Probes in the same order as the constructor. Words are never removed, so the first empty
        // slot proves the name absent.
        for (size_t slot = Hash(name) & (kSlots - 1); slots_[slot] != 0; slot = (slot + 1) & (kSlots - 1)) {
            // Different words can share a run of slots, so the text itself decides, not the hash.
            if (kReserved[slots_[slot] - 1] == name) return true;
        }
        return false;
    }

private:
    static constexpr size_t kSlots = 1024;
    static size_t Hash(std::string_view text) {
        uint32_t hash = 2166136261u;  // FNV-1a
        // The cast keeps a byte above 127 from being sign-extended where char is signed; the
        // product wraps at 32 bits, which is well defined for unsigned values.
        for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        return hash;
    }
    // Must start zeroed, since the constructor reads slots before it has written them.
    uint16_t slots_[kSlots] = {};  // index into kReserved + 1; 0 for an empty slot
};

}  // namespace

bool IsGlslReservedWord(std::string_view name) {
    // Built on the first call and shared by later ones; C++ makes this initialisation happen once
    // even with several threads.
    static const ReservedSet reserved;
    return reserved.Contains(name);
}

bool IsGlslReservedListConsistent() {
    // greater_equal matches a neighbour pair that is out of order or equal, so one search finds
    // both faults. The lookup itself does not depend on the order.
    bool sorted = std::adjacent_find(std::begin(kReserved), std::end(kReserved),
                                     std::greater_equal<>()) == std::end(kReserved);
    return sorted && std::all_of(std::begin(kReserved), std::end(kReserved), IsGlslReservedWord);
}

// The result depends on the name alone, so a declaration and its uses get the same spelling
// without a table of renamed names.
std::string GlslIdentifier(std::string_view name) {
    if (!NeedsRenaming(name)) return std::string(name);
    std::string renamed = "_u";
    for (char c : name) {
        renamed += c;
        // The '0' separates neighbouring underscores and lets the name be read back: "gl_x"
        // becomes "_ugl_0x", and "a__b" becomes "_ua_0_0b".
        if (c == '_') renamed += '0';
    }
    return renamed;
}

}  // namespace cgc
