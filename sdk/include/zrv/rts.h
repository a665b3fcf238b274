// The host's realtime-shader execution state, handed to every node entry point.
// Only the first virtual operation is part of the contract: it returns the draw
// record of the current draw, the same record throughout one call.
#pragma once

#include <zrv/host_records.h>

class IRTSExecutionState {
public:
    virtual const HostDrawContext* GetDrawContext() = 0;
    // The host's further operations; never called by the plug-in.
    virtual void* GetHostReserved(int what) = 0;

protected:
    ~IRTSExecutionState() = default;
};
