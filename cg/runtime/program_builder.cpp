// Turns a compile's result into a program record: the reflected parameter tree
// flattened in pre-order, each leaf starting at its initialiser's value, and the name
// index that cgGetNamedParameter probes. The compiler's values are clamped to what a
// record holds, so a malformed result can never make a leaf overflow its storage.
#include <algorithm>
#include <cstring>
#include <memory>

#include "runtime/names.h"
#include "runtime/registry.h"

namespace cgrt {
namespace {

int CountNodes(const std::vector<cgc::ReflectedParameter>& nodes) {
    int count = 0;
    for (const cgc::ReflectedParameter& node : nodes) count += 1 + CountNodes(node.children);
    return count;
}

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

CGtype SamplerType(cgc::SamplerKind sampler) {
    switch (sampler) {
        case cgc::SamplerKind::Generic: return CG_SAMPLER;
        case cgc::SamplerKind::Tex1D: return CG_SAMPLER1D;
        case cgc::SamplerKind::Tex2D: return CG_SAMPLER2D;
        case cgc::SamplerKind::Tex3D: return CG_SAMPLER3D;
        case cgc::SamplerKind::TexRect: return CG_SAMPLERRECT;
        case cgc::SamplerKind::TexCube: return CG_SAMPLERCUBE;
    }
    return CG_SAMPLER;
}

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

void FillShape(Parameter& parameter, const cgc::ReflectedParameter& reflected) {
    parameter.paramClass = ClassOf(reflected.paramClass);
    switch (reflected.paramClass) {
        case cgc::ParamClass::Struct: parameter.type = CG_STRUCT; return;
        case cgc::ParamClass::Array: parameter.type = CG_ARRAY; return;
        case cgc::ParamClass::Sampler: parameter.type = SamplerType(reflected.sampler); return;
        default: break;
    }
    parameter.rows = std::clamp(reflected.rows, 1, 4);
    parameter.columns = std::clamp(reflected.columns, 1, 4);
    if (reflected.paramClass != cgc::ParamClass::Matrix) parameter.rows = 1;
    if (reflected.paramClass == cgc::ParamClass::Scalar) parameter.columns = 1;
    parameter.type =
        NumericType(reflected.scalar, reflected.paramClass, parameter.rows, parameter.columns);
    parameter.integral =
        reflected.scalar == cgc::ScalarKind::Int || reflected.scalar == cgc::ScalarKind::Bool;
    int count = std::min<int>(parameter.ValueCount(), static_cast<int>(reflected.defaultValue.size()));
    std::copy_n(reflected.defaultValue.begin(), count, parameter.value);
}

void FillParameter(Parameter& parameter, const cgc::ReflectedParameter& reflected, int parent) {
    parameter.parent = parent;
    parameter.name = reflected.name;
    parameter.fullName = reflected.fullName.empty() ? reflected.name : reflected.fullName;
    parameter.nameHash = HashName(parameter.fullName.data(), parameter.fullName.size());
    parameter.semantic = reflected.semantic;
    FillShape(parameter, reflected);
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
        FillParameter(program.parameters[index], node, parent);
        if (previous >= 0) program.parameters[previous].nextSibling = index;
        if (first < 0) first = index;
        previous = index;
        int firstChild = AppendLevel(program, node.children, index);
        program.parameters[index].firstChild = firstChild;
        program.parameters[index].childCount = static_cast<int>(node.children.size());
    }
    return first;
}

void BuildNameIndex(Program& program) {
    std::size_t size = 8;
    while (size < 4 * program.parameters.size()) size *= 2;
    program.names.slots.assign(size, NameSlot{});
    program.names.mask = size - 1;
    for (std::size_t i = 0; i < program.parameters.size(); ++i) {
        const Parameter& parameter = program.parameters[i];
        std::uint64_t slot = parameter.nameHash & program.names.mask;
        bool duplicate = false;
        while (program.names.slots[slot].index >= 0 && !duplicate) {
            duplicate = program.parameters[program.names.slots[slot].index].fullName == parameter.fullName;
            slot = (slot + 1) & program.names.mask;
        }
        if (!duplicate) program.names.slots[slot] = {parameter.nameHash, static_cast<std::int32_t>(i)};
    }
}

}  // namespace

CGprogram CreateProgramFromResult(CGcontext context, CGprofile profile,
                                  const cgc::CompileResult& result, std::string_view source,
                                  std::string_view entry) {
    Context* record = FindContext(context);
    if (record == nullptr) {
        RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return nullptr;
    }
    record->listing = cgc::RenderListing(result.diagnostics);
    if (!result.ok) {
        if (record->listing.empty()) record->listing = "(0) : error C0000: compilation failed\n";
        RaiseError(CG_COMPILER_ERROR);
        return nullptr;
    }
    auto program = std::make_unique<Program>();
    program->profile = profile;
    program->source.assign(source);
    program->entry.assign(entry);
    program->glsl = result.glsl;
    program->parameters.reserve(CountNodes(result.parameters));
    program->firstTopLevel = AppendLevel(*program, result.parameters, -1);
    BuildNameIndex(*program);
    return AdoptProgram(*record, std::move(program));
}

namespace {

std::size_t MemoHome(const char* name) {
    std::uint64_t address = reinterpret_cast<std::uintptr_t>(name);
    return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 56) &
           (NameMemo::kSize - 1);
}

// The remembered entry for this text at this address, or null.
const NameMemoEntry* Recall(const NameMemo& memo, const char* name) {
    std::size_t home = MemoHome(name);
    for (std::size_t k = 0; k < NameMemo::kProbes; ++k) {
        std::size_t slot = (home + k) & (NameMemo::kSize - 1);
        const char* address = memo.addresses[slot];
        if (address == nullptr) return nullptr;
        if (address != name) continue;
        // strncmp stops at the caller's terminator: nothing past the text is read.
        const NameMemoEntry& entry = memo.entries[slot];
        return std::strncmp(name, entry.text, sizeof entry.text) == 0 ? &entry : nullptr;
    }
    return nullptr;
}

// Takes the address's own slot, else a free one, else the home slot.
void Remember(NameMemo& memo, const char* name, std::size_t length, std::int32_t index) {
    if (length >= sizeof memo.entries[0].text) return;
    std::size_t home = MemoHome(name);
    std::size_t chosen = home;
    for (std::size_t k = 0; k < NameMemo::kProbes; ++k) {
        std::size_t slot = (home + k) & (NameMemo::kSize - 1);
        if (memo.addresses[slot] == name || memo.addresses[slot] == nullptr) {
            chosen = slot;
            break;
        }
    }
    memo.addresses[chosen] = name;
    memo.entries[chosen].index = index;
    std::memcpy(memo.entries[chosen].text, name, length + 1);
}

const Parameter* FindInIndex(const Program& program, const char* name, std::size_t length) {
    std::uint64_t hash = HashName(name, length);
    const NameSlot* slots = program.names.slots.data();
    for (std::uint64_t slot = hash & program.names.mask;; slot = (slot + 1) & program.names.mask) {
        if (slots[slot].index < 0) return nullptr;
        if (slots[slot].hash != hash) continue;
        const Parameter& parameter = program.parameters[slots[slot].index];
        if (parameter.fullName.size() == length &&
            std::memcmp(parameter.fullName.data(), name, length) == 0) {
            return &parameter;
        }
    }
}

// Out of line, so that a remembered look-up pays for no more than its comparison.
[[gnu::noinline]] const Parameter* LookUpAndRemember(const Program& program, const char* name) {
    std::size_t length = std::strlen(name);
    const Parameter* found = FindInIndex(program, name, length);
    std::int32_t index = found ? static_cast<std::int32_t>(found - program.parameters.data()) : -1;
    Remember(program.memo, name, length, index);
    return found;
}

}  // namespace

const Parameter* FindNamedParameter(const Program& program, const char* name) {
    if (const NameMemoEntry* known = Recall(program.memo, name))
        return known->index >= 0 ? &program.parameters[known->index] : nullptr;
    return LookUpAndRemember(program, name);
}

}  // namespace cgrt
