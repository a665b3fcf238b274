// One GLSL function per list of array sizes for each function with unsized array
// parameters (see glsl_instances.h). Recursion is refused before code generation, so the
// copies that copies call run out.
#include "glsl_instances.h"

#include "glsl_names.h"
#include "glsl_statements.h"

namespace cgc {

// An array type with arraySize 0 is an unsized one; a single such parameter is enough.
bool HasUnsizedParameters(const FunctionDecl& function) {
    for (const VarDecl* parameter : function.params) {
        if (parameter->type.IsArray() && parameter->type.arraySize == 0) return true;
    }
    return false;
}

// The argument's own size wins. Failing that, only a bare name can be looked up, in the sizes
// EmitInstances sets for the current copy.
int InstanceSize(const GlslContext& context, const Expr& array) {
    if (array.type.IsArray() && array.type.arraySize > 0) return array.type.arraySize;
    if (array.kind != ExprKind::Name || array.variable == nullptr) return 0;
    auto found = context.instanceSizes.find(array.variable);
    return found != context.instanceSizes.end() ? found->second : 0;
}

std::string InstanceName(GlslContext& context, const Expr& call) {
    // The body names the definition's parameters, and EmitInstances keys the sizes by those.
    const FunctionDecl& function =
        call.function->definition != nullptr ? *call.function->definition : *call.function;
    std::vector<int> sizes;
    // The id and the sizes tell copies apart: id 7 with sizes 4 and 3 ends in "f7_4_3".
    std::string stem = std::string(kGeneratedPrefix) + "f" + std::to_string(function.id);
    for (size_t i = 0; i < function.params.size() && i < call.args.size(); ++i) {
        const Type& type = function.params[i]->type;
        if (!type.IsArray() || type.arraySize != 0) continue;
        int size = InstanceSize(context, *call.args[i]);
        if (size <= 0) {
            context.Error(call.args[i]->pos, kGlslUnsupportedType,
                          "the size of the array passed to '" + function.params[i]->name +
                              "' of '" + function.name + "' is not known when compiling");
        }
        // Pushed even after the error, so the list keeps one entry per unsized parameter visited.
        sizes.push_back(size);
        stem += "_" + std::to_string(size);
    }
    std::string name = GeneratedName(stem, GlslIdentifier(function.name));
    // Calls with equal sizes share a name, so only the first one queues the copy.
    if (context.instances.emplace(name, std::make_pair(&function, sizes)).second) {
        context.pendingInstances.push_back(name);
    }
    return name;
}

void EmitInstances(GlslContext& context, std::string& prototypes, std::string& functions) {
    // Writing a body can queue further copies through InstanceName, hence an index and a size read
    // anew each round.
    for (size_t next = 0; next < context.pendingInstances.size() && !context.failed; ++next) {
        // A copy of the string, since a push_back may move the vector's elements.
        std::string name = context.pendingInstances[next];
        const auto& [function, sizes] = context.instances.at(name);
        context.instanceSizes.clear();
        // Walks sizes in the parameter order InstanceName recorded them.
        size_t k = 0;
        for (const VarDecl* parameter : function->params) {
            if (parameter->type.IsArray() && parameter->type.arraySize == 0 && k < sizes.size()) {
                context.instanceSizes[parameter] = sizes[k++];
            }
        }
        // A copy is written before those it calls, so GLSL needs the prototypes.
        prototypes += EmitFunctionSignature(context, *function, &name) + ";\n";
        functions += EmitFunctionDefinition(context, *function, &name) + "\n";
    }
    context.instanceSizes.clear();
}

}  // namespace cgc
