// RowMajorSet: the process-wide set of matrix parameters that legacy mode uploads
// row-major, and the legacy switch read once at load from "ZRV_50_SEMANTICS".
// With the switch off every insert is ignored, so the set stays empty.
#pragma once

#include "host/cg_api.h"

namespace cgnodes {

bool LegacySemantics();

void RowMajorInsert(CGparameter parameter);
// Removes one handle (a program node removes the handles it inserted itself before it
// inserts those of its new program; other nodes' entries stay).
void RowMajorRemove(CGparameter parameter);
void RowMajorClear();
bool RowMajorContains(CGparameter parameter);
int RowMajorSize();

}  // namespace cgnodes
