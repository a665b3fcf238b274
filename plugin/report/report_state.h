// The binding report's own state, shared by its hooks: the open file, one record per
// program the report has seen, and where the current call stands in its object's chain.
// It lives from load to unload, beside the library's product state and apart from it:
// nothing the host, the runtime or the nodes read is kept here.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/cg_api.h"
#include "host/sdk_api.h"
#include "report/report_line.h"

namespace cgnodes::report {

// A warning about a uniform that nothing has fed yet. It is held back until the end of
// the chain in which the program was rebuilt, since a parameter node later in the chain
// may still feed the uniform, and dropped if one does.
struct PendingWarning {
    std::string uniform;
    std::string line;
};

struct ProgramRecord {
    int number = 0;
    std::string object;             // the host shader's name when the report met it
    std::set<std::string> written;  // the feeds and absent names already reported
    std::vector<PendingWarning> pending;
};

// Where one hook's call stands: its object and its place among the library's nodes in
// the object's chain (0 for the first).
struct CallPlace {
    std::string object;
    int node = 0;
};

// Places a call of `node` (its record, or its attribute block) for the host shader
// `shader`. A call that starts a new chain first writes the warnings the last one held
// back.
CallPlace Place(const ZRV::CRef& shader, const void* node);
// The host shader of a parameter node's call, from the execution state.
ZRV::CRef ShaderOf(IRTSExecutionState* state);

// The record of a program, made with the next number when the report has none yet.
ProgramRecord& RecordOf(CGprogram program, const std::string& object);
// A program node's program after a rebuild: a record of its own, replacing the one of
// the program the node held before, when that one is gone.
ProgramRecord& RecordOfRebuilt(const void* node, CGprogram program, const std::string& object);
// Drops a program node's record, before the node's program goes.
void ForgetNode(const void* node);

// The start of a line about a program: {"event", "object", "program"}.
JsonObject Line(const char* event, const ProgramRecord& record);
void Write(const JsonObject& line);
// True the first time `key` is met for the program.
bool FirstTime(ProgramRecord& record, const std::string& key);
// A feed that sets `uniform`: its line the first time, and no warning for it any more.
void Feed(ProgramRecord& record, const std::string& uniform, const JsonObject& source);
// Writes every held-back warning.
void WritePending();

// The runtime's error callback is off while the report queries the runtime, and
// whatever error those queries raise is dropped: the report never adds a printed line.
class QuietRuntime {
public:
    QuietRuntime();
    ~QuietRuntime();
    QuietRuntime(const QuietRuntime&) = delete;
    QuietRuntime& operator=(const QuietRuntime&) = delete;

private:
    CGerrorCallbackFunc saved_;
};

// A host name as UTF-8.
std::string Utf8(const wchar_t* text);

// The uniform leaves of a program in declaration order, structs and arrays expanded,
// named as the viewer's dump names them ("lamp.color", "weights[1]"): uniform_leaves.h.
struct Leaf {
    CGparameter parameter;
    CGparameter top;  // the top-level parameter the leaf belongs to
    std::string name;
};
std::vector<Leaf> UniformLeaves(CGprogram program);

}  // namespace cgnodes::report
