// Rebuilding a bound program's bindings: property links first (looked up in the
// program just made current), then this node's row-major entries, then one semantic
// binding per recognised top-level parameter, keyed by semantic or else by name.
#include "program/program_rebuild.h"

#include <strings.h>

#include <cstdlib>

#include "cgstate/cg_global_state.h"
#include "cgstate/row_major_set.h"
#include "program/property_links.h"
#include "report/binding_report.h"
#include "semantics/semantic_resolver.h"

namespace cgnodes {
namespace {

// Keys whose matrices legacy mode uploads row-major, compared without regard to case.
static const char* const kRowMajorKeys[] = {"koview", "koviewi", "view", "viewi", "koeyepos"};

bool IsRowMajorKey(const char* key) {
    for (const char* candidate : kRowMajorKeys)
        if (strcasecmp(key, candidate) == 0) return true;
    return false;
}

// The set is shared by every program node: take out only what this node put in for
// its earlier program, so other nodes' matrices keep their row-major upload.
void RemoveOwnRowMajorHandles(CgProgramInstance* instance) {
    for (int32_t i = 0; i < instance->rowMajorHandleCount; ++i)
        RowMajorRemove(instance->rowMajorHandles[i]);
    std::free(instance->rowMajorHandles);
    instance->rowMajorHandles = nullptr;
    instance->rowMajorHandleCount = 0;
}

// A handle enters the set only once it is recorded, so the node can always take back
// exactly what it inserted.
void InsertOwnRowMajorHandle(CgProgramInstance* instance, CGparameter parameter) {
    size_t count = static_cast<size_t>(instance->rowMajorHandleCount);
    auto* grown = static_cast<CGparameter*>(
        std::realloc(instance->rowMajorHandles, (count + 1) * sizeof(CGparameter)));
    if (!grown) return;
    grown[count] = parameter;
    instance->rowMajorHandles = grown;
    instance->rowMajorHandleCount += 1;
    RowMajorInsert(parameter);
}

const char* ParameterKey(CGparameter parameter) {
    const char* semantic = cgGetParameterSemantic(parameter);
    if (semantic && semantic[0] != '\0') return semantic;
    return cgGetParameterName(parameter);
}

void BindParameters(CgProgramInstance* instance) {
    bool legacy = LegacySemantics();
    SemanticBlock* block = Cg_GetSemantics();
    for (CGparameter parameter = cgGetFirstParameter(instance->program, CG_PROGRAM); parameter;
         parameter = cgGetNextParameter(parameter)) {
        const char* key = ParameterKey(parameter);
        if (!key) continue;
        if (legacy && IsRowMajorKey(key)) InsertOwnRowMajorHandle(instance, parameter);
        ResolveSemantic(block, &instance->bindings, key, parameter);
    }
}

}  // namespace

void RebuildProgramBindings(ProgramCall* call) {
    CgProgramInstance* instance = call->instance;
    RebuildPropertyLinks(instance, call->shaderRef);
    RemoveOwnRowMajorHandles(instance);
    ResetBindings(&instance->bindings);
    BindParameters(instance);
    instance->bindingsProgram = instance->program;
    if (ReportActive()) ReportRebuild(*call);
}

void DropProgramBindings(CgProgramInstance* instance) {
    ResetBindings(&instance->bindings);
    ClearPropertyLinks(instance);
    RemoveOwnRowMajorHandles(instance);
    instance->bindingsProgram = nullptr;
}

}  // namespace cgnodes
