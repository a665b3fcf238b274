// The report of what sets uniforms from frame to frame: the viewport and legacy light
// names a program node found, and the names each parameter node looked up. A feed is
// reported the first time in a program's life that it sets a uniform, and a name the
// program lacks once, with the closest name the program has.
#include <iterator>

#include "cgstate/cg_global_state.h"
#include "host/attribute_block.h"
#include "nodes/node_blocks.h"
#include "program/legacy_lights.h"
#include "report/binding_report.h"
#include "report/report_names.h"
#include "report/report_state.h"

namespace cgnodes {
namespace report {
namespace {

static const char* const kNodeNames[] = {"CgScalar", "CgInteger", "CgVector", "CgMatrix",
                                         "CgLightTracker"};
static_assert(sizeof kNodeNames / sizeof kNodeNames[0] == ReportedNode_Count);

// What the matrix node's "Matrix" codes name.
static const char* const kMatrixSources[] = {"modelview-projection", "modelview", "projection",
                                             "host view", "host world", "typed"};

// The current program, when there is one the runtime still knows.
CGprogram LiveProgram() {
    CGprogram program = CurrentProgram();
    return program && cgIsProgram(program) ? program : nullptr;
}

void ReportLegacyLights(ProgramRecord& record, const CgProgramInstance& instance, int node) {
    std::string absentKey = "absent legacy";
    bool reportAbsent = record.written.count(absentKey) == 0;
    JsonArray absent;
    if (instance.viewportSizeParameter)
        Feed(record, "koviewportsize", JsonObject().Text("feed", "viewport").Int("node", node));
    else
        absent.Text("koviewportsize");
    bool stopped = false;
    for (int light = 0; light < kLegacyLightCount; ++light) {
        const LegacyLightSlot& slot = instance.lightSlots[light];
        bool empty = true;
        for (int p = 0; p < kLegacyPropertyCount; ++p) empty = empty && !LegacyLightHandle(slot, p);
        // The binding stops at the first light with none of the names.
        stopped = stopped || empty;
        for (int p = 0; p < kLegacyPropertyCount; ++p) {
            const char* name = LegacyLightName(p, light);
            if (!LegacyLightHandle(slot, p)) {
                if (reportAbsent) absent.Text(name);
            } else if (!stopped) {
                Feed(record, name,
                     JsonObject().Text("feed", "legacy light").Int("node", node).Int("light", light)
                         .Text("property", LegacyPropertyName(p)));
            }
        }
    }
    if (reportAbsent && FirstTime(record, absentKey))
        Write(Line("absent", record).Text("feed", "legacy").Int("node", node).Raw("names", absent.Close()));
}

// The program's uniform names, top-level and leaves, for a suggestion.
std::vector<std::string> UniformNames(CGprogram program) {
    std::vector<std::string> names;
    for (const Leaf& leaf : UniformLeaves(program)) {
        const char* top = cgGetParameterName(leaf.top);
        if (top && (names.empty() || names.back() != top)) names.push_back(top);
        if (leaf.parameter != leaf.top) names.push_back(leaf.name);
    }
    return names;
}

// A node's look-up of `name`: a feed when the program has it, otherwise its absence
// (once) and a warning with the closest name the program has.
void LookUp(ProgramRecord& record, CGprogram program, const char* name, const JsonObject& source,
            const char* nodeName, int node) {
    if (cgGetNamedParameter(program, name)) {
        Feed(record, name, source);
        return;
    }
    if (!FirstTime(record, "absent\n" + source.Close())) return;
    Write(Line("absent", record).Text("feed", nodeName).Int("node", node).Text("name", name));
    JsonObject warning = Line("warning", record);
    warning.Raw("uniform", "null")
        .Text("kind", "absent name")
        .Text("message", std::string(nodeName) + " (node " + std::to_string(node) + ") sets \"" +
                             name + "\", which the program does not have");
    std::string suggestion = SuggestAmong(name, UniformNames(program));
    if (!suggestion.empty()) warning.Text("didYouMean", suggestion);
    Write(warning.Text("name", name));
}

JsonObject NodeSource(ReportedNode node, int place, const char* name) {
    JsonObject source;
    source.Text("feed", kNodeNames[node]).Int("node", place).Text("variable", name);
    return source;
}

void ReportMatrixNode(ProgramRecord& record, CGprogram program, const void* block, int node) {
    const char* name = ReadText(block, kVariableOffset);
    if (!name) return;
    int32_t code = ReadInt32(block, kMatrixOffset);
    JsonObject source = NodeSource(ReportedNode_Matrix, node, name);
    source.Int("matrix", code);
    if (code >= 0 && code < static_cast<int32_t>(std::size(kMatrixSources)))
        source.Text("from", kMatrixSources[code]);
    source.Bool("inverse", ReadInt32(block, kInverseOffset) != 0)
        .Bool("transpose", ReadInt32(block, kTransposeOffset) != 0);
    LookUp(record, program, name, source, kNodeNames[ReportedNode_Matrix], node);
}

void ReportLightTracker(ProgramRecord& record, CGprogram program, const void* block, int node) {
    int32_t light = ReadInt32(block, kLightIdOffset);
    for (const TrackerPair& pair : kTrackerPairs) {
        const char* name = ReadText(block, pair.nameOffset);
        if (ReadInt32(block, pair.switchOffset) == 0 || !name) continue;
        JsonObject source = NodeSource(ReportedNode_LightTracker, node, name);
        source.Int("light", light).Text("property", pair.property);
        LookUp(record, program, name, source, kNodeNames[ReportedNode_LightTracker], node);
    }
}

}  // namespace
}  // namespace report

void ReportProgramFrame(const ProgramCall& call) {
    using namespace report;
    CallPlace place = Place(call.shaderRef, call.instance);
    QuietRuntime quiet;
    // Without a current program the frame stopped before the viewport and the lights.
    CGprogram program = LiveProgram();
    if (!program) return;
    ReportLegacyLights(RecordOf(program, place.object), *call.instance, place.node);
}

void ReportParameterNode(ReportedNode node, IRTSExecutionState* state, const void* block) {
    using namespace report;
    if (!block || node < 0 || node >= ReportedNode_Count) return;
    CallPlace place = Place(ShaderOf(state), block);
    QuietRuntime quiet;
    CGprogram program = LiveProgram();
    if (!program) return;
    ProgramRecord& record = RecordOf(program, place.object);
    if (node == ReportedNode_Matrix) {
        ReportMatrixNode(record, program, block, place.node);
    } else if (node == ReportedNode_LightTracker) {
        ReportLightTracker(record, program, block, place.node);
    } else {
        const char* name = ReadText(block, kVariableOffset);
        if (name)
            LookUp(record, program, name, NodeSource(node, place.node, name), kNodeNames[node],
                   place.node);
    }
}

}  // namespace cgnodes
