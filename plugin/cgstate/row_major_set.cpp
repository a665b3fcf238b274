// legacySemantics and RowMajorSet: the legacy switch, read from the environment once
// while the library loads, and the set of matrix parameters that legacy mode uploads
// row-major. Both are set up before the attach step runs (see load_sequence.cpp for
// the order). The set is never touched while the switch is off, so it stays empty.
// One flag beside them records whether the set still exists: it must outlive the set,
// for a node ended after the library's static objects are gone.
#include "cgstate/row_major_set.h"

#include <cstdlib>
#include <set>

#include "cgstate/load_sequence.h"

namespace cgnodes {
namespace {

// Defined, even with an empty value, means legacy mode; read once, at load, never
// again. A class only so that its set-up can take a load priority.
struct LegacySwitch {
    LegacySwitch() : on(std::getenv("ZRV_50_SEMANTICS") != nullptr) {}
    const bool on;
};

__attribute__((init_priority(kLoadPriorityLegacySwitch))) const LegacySwitch legacySemantics;

// Whether the set below exists: a host may end its nodes from its own exit handlers,
// after the library's static objects are gone, and a node's Term then finds nothing
// to take out. Trivially destructible, so it can still be read then.
bool rowMajorSetAlive = false;

// Ordered by handle value. Program nodes insert and remove their own handles when
// they rebuild their bindings; the semantic upload asks for membership. Destroyed at
// unload with the library's other static objects.
struct RowMajorStore {
    RowMajorStore() { rowMajorSetAlive = true; }
    ~RowMajorStore() { rowMajorSetAlive = false; }
    std::set<CGparameter> handles;
};
__attribute__((init_priority(kLoadPriorityRowMajorSet))) RowMajorStore RowMajorSet;

bool InUse() {
    return legacySemantics.on && rowMajorSetAlive;
}

}  // namespace

bool LegacySemantics() {
    return legacySemantics.on;
}

void RowMajorInsert(CGparameter parameter) {
    if (InUse()) RowMajorSet.handles.insert(parameter);
}

void RowMajorRemove(CGparameter parameter) {
    if (InUse()) RowMajorSet.handles.erase(parameter);
}

void RowMajorClear() {
    if (InUse()) RowMajorSet.handles.clear();
}

bool RowMajorContains(CGparameter parameter) {
    return InUse() && RowMajorSet.handles.count(parameter) != 0;
}

int RowMajorSize() {
    return InUse() ? static_cast<int>(RowMajorSet.handles.size()) : 0;
}

}  // namespace cgnodes
