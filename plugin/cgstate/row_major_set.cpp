// legacySemantics and RowMajorSet: the legacy switch, read from the environment once
// while the library loads, and the set of matrix parameters that legacy mode uploads
// row-major. Both are set up before the attach step runs (see load_sequence.cpp for
// the order). The set is never touched while the switch is off, so it stays empty.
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

// Ordered by handle value. Program nodes insert and remove their own handles when
// they rebuild their bindings; the semantic upload asks for membership. Destroyed at
// unload with the library's other static objects.
__attribute__((init_priority(kLoadPriorityRowMajorSet))) std::set<CGparameter> RowMajorSet;

}  // namespace

bool LegacySemantics() {
    return legacySemantics.on;
}

void RowMajorInsert(CGparameter parameter) {
    if (legacySemantics.on) RowMajorSet.insert(parameter);
}

void RowMajorRemove(CGparameter parameter) {
    if (legacySemantics.on) RowMajorSet.erase(parameter);
}

void RowMajorClear() {
    if (legacySemantics.on) RowMajorSet.clear();
}

bool RowMajorContains(CGparameter parameter) {
    return RowMajorSet.count(parameter) != 0;
}

int RowMajorSize() {
    return static_cast<int>(RowMajorSet.size());
}

}  // namespace cgnodes
