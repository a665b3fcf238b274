// What a run writes besides the picture on screen: each frame as a PNG, the uniform
// dump with what fed each uniform, and the report table of the last frame drawn. In a
// watched run each pass (the scene drawn again after a change) writes them afresh.
#pragma once

#include <string>

#include "dump.h"
#include "renderer.h"
#include "report_reader.h"

namespace viewer {

class FrameOutputs {
public:
    // `report` may be null (no dump, no table); `table` prints it at the end of a pass.
    FrameOutputs(std::string outputPattern, std::string dumpPath, ReportReader* report, bool table)
        : outputPattern_(std::move(outputPattern)),
          dumpPath_(std::move(dumpPath)),
          report_(report),
          table_(table) {}

    DrawOptions Options() const;
    // Opens the dump. False with `error` (naming the file) when it cannot be written.
    bool BeginPass(std::string* error);
    // The frame just drawn: its PNG read back from the current framebuffer, its dump.
    bool Frame(const Scene& scene, DrawnFrame* frame, std::string* error);
    // Closes the dump and prints the table.
    bool EndPass(std::string* error);

private:
    std::string outputPattern_;
    std::string dumpPath_;
    ReportReader* report_;
    bool table_;
    DumpWriter dump_;
    DrawnFrame last_;
};

}  // namespace viewer
