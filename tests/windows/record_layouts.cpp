// Compiles every packed record the plug-in shares with the host and its sibling modules
// under the Windows compiler, so that their static_asserts on size and offsets hold
// there as on Linux (long, wchar_t and packing rules differ between the two ABIs).
// It defines nothing; the host program links it only to have it built.
#include <zrv/host_records.h>

#include "cg_nodes.h"
#include "cgstate/cg_global_state.h"
#include "nodes/matrix_bind_request.h"
#include "registry/shader_registry.h"
#include "semantics/semantic_block.h"
