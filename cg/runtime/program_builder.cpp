// Turns a compile's result into a program record: the reflected parameter tree
// flattened in pre-order, each leaf starting at its initialiser's value, and the name
// name index (built by the look-up module). The compiler's values are clamped to what a
// record holds, so a malformed result can never make a leaf overflow its storage.
#include <algorithm>
#include <memory>

#include "compiler/types.h"
#include "runtime/names.h"
#include "runtime/registry.h"

namespace cgrt {
namespace {

// Counts whole subtrees: a struct with two scalar members counts 3. The total equals the number of
// records AppendLevel adds.
int CountNodes(const std::vector<cgc::ReflectedParameter>& nodes) {
    int count = 0;
    for (const cgc::ReflectedParameter& node : nodes) count += 1 + CountNodes(node.children);
    return count;
}

// There is no default label, so a compiler's switch warning can point out an enumerator that lacks
// a case. A value outside the enum falls through to CG_PARAMETERCLASS_UNKNOWN.
CGparameterclass ClassOf(cgc::ParamClass paramClass) {
    switch (paramClass) {
        case cgc::ParamClass::Scalar: return CG_PARAMETERCLASS_SCALAR;
        case cgc::ParamClass::Vector: return CG_PARAMETERCLASS_VECTOR;
        case cgc::ParamClass::Matrix: return CG_PARAMETERCLASS_MATRIX;
        case cgc::ParamClass::Struct: return CG_PARAMETERCLASS_STRUCT;
        case cgc::ParamClass::Array: return CG_PARAMETERCLASS_ARRAY;
        case cgc::ParamClass::Sampler: return CG_PARAMETERCLASS_SAMPLER;
    }
    return CG_PARAMETERCLASS_UNKNOWN;
}

// CG_SAMPLER1D ... CG_SAMPLER2DARRAY, then the same targets 10 and 20 further for the
// int and unsigned samplers, as the compiler orders its sampler kinds.
CGtype SamplerType(cgc::SamplerKind sampler) {
    if (sampler == cgc::SamplerKind::Generic) return CG_SAMPLER;
    int target = static_cast<int>(cgc::SamplerTarget(sampler)) - 1;
    int element = static_cast<int>(cgc::SamplerElementOf(sampler));
    return static_cast<CGtype>(CG_SAMPLER1D + target + 10 * element);
}
static_assert(CG_SAMPLER2DARRAY == CG_SAMPLER1D + cgc::kSamplerTargets - 1 &&
              CG_ISAMPLER1D == CG_SAMPLER1D + 10 && CG_USAMPLER2DARRAY == CG_SAMPLER2DARRAY + 20);

CGenum VariabilityOf(cgc::Variability variability) {
    switch (variability) {
        case cgc::Variability::Uniform: return CG_UNIFORM;
        case cgc::Variability::Varying: return CG_VARYING;
        case cgc::Variability::Constant: return CG_CONSTANT;
    }
    return CG_UNIFORM;
}

CGenum DirectionOf(cgc::Direction direction) {
    switch (direction) {
        case cgc::Direction::In: return CG_IN;
        case cgc::Direction::Out: return CG_OUT;
        case cgc::Direction::InOut: return CG_INOUT;
    }
    return CG_IN;
}

// Structs, arrays and samplers leave early with just their class and type set; rows, columns,
// `integral` and the value keep what a new record holds.
void FillShape(Parameter& parameter, const cgc::ReflectedParameter& reflected) {
    parameter.paramClass = ClassOf(reflected.paramClass);
    switch (reflected.paramClass) {
        case cgc::ParamClass::Struct: parameter.type = CG_STRUCT; return;
        case cgc::ParamClass::Array: parameter.type = CG_ARRAY; return;
        case cgc::ParamClass::Sampler: parameter.type = SamplerType(reflected.sampler); return;
        default: break;
    }
    // Limits a leaf to 4x4, at most 16 floats, whatever the compiler reported: 5 rows become 4 and
    // 0 become 1.
    parameter.rows = std::clamp(reflected.rows, 1, 4);
    parameter.columns = std::clamp(reflected.columns, 1, 4);
    // These two lines follow the clamps so that a vector has one row and a scalar one component,
    // even if the compiler filled in the unused dimension. The type and the value count below are
    // taken from the corrected shape.
    if (reflected.paramClass != cgc::ParamClass::Matrix) parameter.rows = 1;
    if (reflected.paramClass == cgc::ParamClass::Scalar) parameter.columns = 1;
    parameter.type =
        NumericType(reflected.scalar, reflected.paramClass, parameter.rows, parameter.columns);
    parameter.integral =
        reflected.scalar == cgc::ScalarKind::Int || reflected.scalar == cgc::ScalarKind::Bool;
    // Takes the smaller of the leaf's size and the default's: a float3 given five defaults copies
    // three, and one given two keeps its initial third component. The shape must be final before
    // this line.
    int count = std::min<int>(parameter.ValueCount(), static_cast<int>(reflected.defaultValue.size()));
    std::copy_n(reflected.defaultValue.begin(), count, parameter.value);
}

// What OpenGL knows a leaf by: a uniform's GLSL name, or the GLSL a varying of its
// semantic becomes in the program's stage.
std::string ResourceName(const Parameter& parameter, CGprofile profile) {
    if (parameter.variability != CG_VARYING) return parameter.glslName;
    cgc::Stage stage = cgc::Stage::Vertex;
    if (!ProfileStage(profile, &stage)) return "";
    int location = -1;
    return cgc::VaryingGlslName(stage, parameter.direction != CG_IN, parameter.semantic, &location);
}

void FillParameter(Parameter& parameter, const cgc::ReflectedParameter& reflected, int parent) {
    parameter.parent = parent;
    parameter.name = reflected.name;
    // A node without a full name is known by its plain name, so fullName is empty only if both
    // are.
    parameter.fullName = reflected.fullName.empty() ? reflected.name : reflected.fullName;
    // Must come after fullName is settled, because the hash covers that text.
    parameter.nameHash = HashName(parameter.fullName.data(), parameter.fullName.size());
    parameter.semantic = reflected.semantic;
    FillShape(parameter, reflected);
    // A negative size is stored as 0, so cgGetArraySize never returns less than zero.
    parameter.arraySize = std::max(0, reflected.arraySize);
    parameter.variability = VariabilityOf(reflected.variability);
    parameter.direction = DirectionOf(reflected.direction);
    parameter.referenced = reflected.referenced;
    parameter.glslName = reflected.glslName;
    parameter.textureUnit = reflected.textureUnit;
}

// Appends `nodes` and their subtrees in pre-order, linking siblings; returns the index
// of the first node appended, or -1 for none.
int AppendLevel(Program& program, const std::vector<cgc::ReflectedParameter>& nodes, int parent) {
    int first = -1;
    int previous = -1;
    for (const cgc::ReflectedParameter& node : nodes) {
        int index = static_cast<int>(program.parameters.size());
        program.parameters.emplace_back();
        // The record is reached by index each time rather than through a kept reference, because
        // the recursive call below appends to the same container and could move its records.
        FillParameter(program.parameters[index], node, parent);
        if (previous >= 0) program.parameters[previous].nextSibling = index;
        if (first < 0) first = index;
        previous = index;
        // Children are appended before the next sibling, which gives the pre-order. For a struct
        // with members a and b followed by c, the struct is 0, a is 1, b is 2 and c is 3; the
        // struct's firstChild is 1 and its nextSibling is 3.
        int firstChild = AppendLevel(program, node.children, index);
        program.parameters[index].firstChild = firstChild;
        program.parameters[index].childCount = static_cast<int>(node.children.size());
    }
    return first;
}

// The listing's first error line (warnings may come before it), or its first line.
std::string_view FirstError(std::string_view listing) {
    std::size_t error = listing.find(") : error ");
    if (error == std::string_view::npos) return listing;
    // Searches backwards from the error for the end of the line before it. With one warning line
    // whose newline is at 29, the result starts at 30; with no newline before the error it starts
    // at 0. The view points into `listing` and lives no longer than that text.
    std::size_t lineEnd = listing.rfind('\n', error);
    return listing.substr(lineEnd == std::string_view::npos ? 0 : lineEnd + 1);
}

}  // namespace

bool FillFromResult(Program& program, const cgc::CompileResult& result) {
    Context& context = *program.context;
    context.listing = cgc::RenderListing(result.diagnostics);
    if (!result.ok) {
        if (context.listing.empty()) context.listing = "(0) : error C0000: compilation failed\n";
        SetErrorReason(CG_COMPILER_ERROR, FirstError(context.listing));
        RaiseError(CG_COMPILER_ERROR);
        return false;
    }
    program.glsl = result.glsl;
    // The generated GLSL names no built-in but those it means: gl_PointSize is PSIZE.
    program.writesPointSize = program.glsl.find("gl_PointSize") != std::string::npos;
    program.parameters.clear();
    program.parameters.reserve(CountNodes(result.parameters));
    program.firstTopLevel = AppendLevel(program, result.parameters, -1);
    for (Parameter& parameter : program.parameters) {
        parameter.resourceName = ResourceName(parameter, program.profile);
    }
    BuildNameIndex(program);
    program.compiled = true;
    return true;
}

CGprogram CreateProgramFromResult(CGcontext context, CGprofile profile,
                                  const cgc::CompileResult& result, std::string_view source,
                                  std::string_view entry) {
    Context* record = FindContext(context);
    if (record == nullptr) {
        RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return nullptr;
    }
    auto program = std::make_unique<Program>();
    program->context = record;
    program->profile = profile;
    program->source.assign(source);
    program->entry.assign(entry);
    if (!FillFromResult(*program, result)) return nullptr;
    return AdoptProgram(*record, std::move(program));
}

}  // namespace cgrt
