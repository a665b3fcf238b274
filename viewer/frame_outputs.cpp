// A frame's outputs: the dump's sources come from the report lines the plug-in wrote
// up to the end of the frame; the PNG is read back from whichever framebuffer the frame
// was drawn into, the headless one or the window's.
#include "frame_outputs.h"

#include <cstdio>

#include "arguments.h"
#include "gl_frame.h"
#include "png_io.h"
#include "report_table.h"

namespace viewer {

DrawOptions FrameOutputs::Options() const {
    DrawOptions options;
    options.readPrograms = !dumpPath_.empty() || table_;
    options.captureOutput = !dumpPath_.empty();
    return options;
}

bool FrameOutputs::BeginPass(std::string* error) {
    last_ = DrawnFrame{};
    return dumpPath_.empty() || dump_.Open(dumpPath_, error);
}

bool FrameOutputs::Frame(const Scene& scene, DrawnFrame* frame, std::string* error) {
    if (report_) report_->Poll();
    if (report_ && !dumpPath_.empty()) {
        for (DumpObject& object : frame->objects) {
            for (DumpProgram& program : object.programs) {
                const ReportedProgram* reported = report_->Find(program.handle);
                for (DumpParameter& parameter : program.parameters)
                    parameter.source = reported ? report_->Sources(*reported, parameter.name).dump()
                                                : "[]";
            }
        }
    }
    if (dump_.IsOpen()) {
        dump_.BeginFrame(frame->number, frame->time);
        for (const DumpObject& object : frame->objects) dump_.WriteObject(object);
        dump_.EndFrame();
    }
    if (table_) last_ = *frame;
    // What the plug-in printed for the frame is out before the next one starts.
    std::fflush(stdout);
    if (outputPattern_.empty()) return true;
    std::string name = FormatOutputName(outputPattern_, frame->number);
    return WritePng(name, scene.width, scene.height, ReadPicture(scene.width, scene.height).data(),
                    error);
}

bool FrameOutputs::EndPass(std::string* error) {
    bool ok = dump_.Close(error);
    if (table_ && report_) {
        report_->Poll();
        std::fflush(stdout);
        std::fputs(FormatReportTable(last_.objects, *report_).c_str(), stdout);
        std::fflush(stdout);
    }
    return ok;
}

}  // namespace viewer
