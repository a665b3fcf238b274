// The table --report prints: for each object and each program its chain made current
// in the last frame, every uniform with its type, what fed it (from the plug-in's
// binding report) and its value in that frame, then the report's warnings.
#pragma once

#include <string>
#include <vector>

#include "dump.h"
#include "report_reader.h"

namespace viewer {

std::string FormatReportTable(const std::vector<DumpObject>& lastFrame, const ReportReader& report);

// One feed as a short phrase: "semantic WORLDVIEWPROJECTION", "legacy light 0 diffuse",
// "CgScalar (node 2)".
std::string DescribeSource(const nlohmann::json& source);

}  // namespace viewer
