// Reflection rendered as text for cgnodes-cgc and the golden tests: one stable line per
// parameter, children after their parent.
#include <cstdio>

#include "reflect.h"
#include "types.h"

namespace cgc {

// Writes a reflected parameter tree as lines of text. RenderReflectionTable starts RenderOne on
// each top-level parameter, and RenderOne appends a line and then recurses into the children, all
// into one shared string. The word functions turn enum values into fixed words, and
// ReflectedTypeName builds the type column, recursing through array elements.
static const char* ClassWord(ParamClass c) {
    switch (c) {
        case ParamClass::Scalar: return "scalar";
        case ParamClass::Vector: return "vector";
        case ParamClass::Matrix: return "matrix";
        case ParamClass::Struct: return "struct";
        case ParamClass::Array: return "array";
        case ParamClass::Sampler: return "sampler";
    }
    return "?";
}

static const char* VariabilityWord(Variability v) {
    switch (v) {
        case Variability::Uniform: return "uniform";
        case Variability::Varying: return "varying";
        case Variability::Constant: return "constant";
    }
    return "?";
}

static const char* DirectionWord(Direction d) {
    switch (d) {
        case Direction::In: return "in";
        case Direction::Out: return "out";
        case Direction::InOut: return "inout";
    }
    return "?";
}

// Structs and arrays fall to the error type, so ReflectedTypeName must deal with them before
// calling this. A vector's size is held in `columns`.
static Type LeafType(const ReflectedParameter& p) {
    switch (p.paramClass) {
        case ParamClass::Scalar: return MakeScalarType(p.scalar);
        case ParamClass::Vector: return MakeVectorType(p.scalar, p.columns);
        case ParamClass::Matrix: return MakeMatrixType(p.scalar, p.rows, p.columns);
        case ParamClass::Sampler: return MakeSamplerType(p.sampler);
        default: return MakeErrorType();
    }
}

std::string ReflectedTypeName(const ReflectedParameter& p) {
    if (p.paramClass == ParamClass::Struct) return p.structName;
    if (p.paramClass == ParamClass::Array) {
        std::string element = p.children.empty() ? "?" : ReflectedTypeName(p.children[0]);
        // Dimensions outermost first, as declared: float4 a[2][3] is "float4[2][3]".
        size_t inner = element.find('[');
        bool nested = !p.children.empty() && p.children[0].paramClass == ParamClass::Array;
        // The inner name already carries its own dimensions, so the outer one goes before the
        // first bracket: for a[2][3] the child yields "float4[3]", and inserting "[2]" at position
        // 6 gives "float4[2][3]".
        element.insert(nested && inner != std::string::npos ? inner : element.size(),
                       "[" + std::to_string(p.arraySize) + "]");
        return element;
    }
    return TypeName(LeafType(p));
}

static void RenderOne(const ReflectedParameter& p, std::string& out) {
    out += p.fullName + " " + (p.semantic.empty() ? "-" : p.semantic) + " " + ReflectedTypeName(p) +
           " " + ClassWord(p.paramClass) + " " + VariabilityWord(p.variability) + " " +
           DirectionWord(p.direction) + " " + (p.referenced ? "referenced" : "unreferenced");
    // One non-zero component is enough to print them all: (0, 1, 0) appears as " = 0 1 0".
    bool nonZero = false;
    for (float v : p.defaultValue) nonZero = nonZero || v != 0.0f;
    if (nonZero && p.variability == Variability::Uniform) {
        out += " =";
        for (float v : p.defaultValue) {
            char text[32];
            // %g keeps six significant digits, so a third prints as 0.333333 and the text does not
            // reproduce each float exactly.
            std::snprintf(text, sizeof text, " %g", static_cast<double>(v));
            out += text;
        }
    }
    out += "\n";
    for (const ReflectedParameter& child : p.children) RenderOne(child, out);
}

std::string RenderReflectionTable(const std::vector<ReflectedParameter>& parameters) {
    std::string out;
    for (const ReflectedParameter& p : parameters) RenderOne(p, out);
    return out;
}

}  // namespace cgc
