// Layout of the report table: columns as wide as their widest cell, a matrix's rows on
// lines of their own under the value column, warnings after the rows.
#include "report_table.h"

#include <algorithm>
#include <cstdio>

namespace viewer {
namespace {

using Json = nlohmann::json;

// A missing or non-integer member prints as "0", because IntOf gives 0 for it.
std::string NumberOf(const Json& object, const char* key) {
    return std::to_string(IntOf(object, key));
}

// Four significant digits: 0.333333 prints as 0.3333 and 1234567 as 1.235e+06.
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(value));
    return text;
}

// The value as lines: one for a scalar or vector, one per row for a matrix.
std::vector<std::string> ValueLines(const DumpParameter& parameter) {
    if (!parameter.hasValue) return {"-"};
    // One row takes all values unless the type gives a matrix width. With no values this is 0, but
    // the loop below then never runs and "-" is returned.
    size_t columns = parameter.value.size();
    if (parameter.parameterClass == "matrix") {
        // "floatRxC": the rows are the runtime's, C values each.
        size_t x = parameter.type.rfind('x');
        // Reads the one digit after the last x: float3x4 with 12 values gives three lines of four.
        // The lower bound of 1 keeps the loop's step from being zero.
        if (x != std::string::npos && x + 1 < parameter.type.size())
            columns = std::max<size_t>(1, static_cast<size_t>(parameter.type[x + 1] - '0'));
    }
    std::vector<std::string> lines;
    for (size_t start = 0; start < parameter.value.size(); start += columns) {
        std::string line;
        // The upper bound is cut to the number of values, so a last row that is short stays within
        // the list.
        for (size_t k = start; k < std::min(start + columns, parameter.value.size()); ++k)
            line += (k > start ? " " : "") + Number(parameter.value[k]);
        lines.push_back(line);
    }
    return lines.empty() ? std::vector<std::string>{"-"} : lines;
}

std::string FedBy(const DumpParameter& parameter, const Json& sources) {
    // A sampler reads whatever texture the host has bound on its unit; nothing sets it.
    if (parameter.textureUnit >= 0)
        return "the host's texture on unit " + std::to_string(parameter.textureUnit);
    // Reached just for parameters without a texture unit. An empty list means the report names no
    // feed for the uniform.
    if (!sources.is_array() || sources.empty()) return "nothing (its initialiser)";
    std::string text;
    for (const Json& source : sources)
        text += (text.empty() ? "" : ", then ") + DescribeSource(source);
    return text;
}

// Text wider than the column is returned whole, never cut.
std::string Pad(const std::string& text, size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

void FormatProgram(const DumpObject& object, const DumpProgram& program,
                   const ReportedProgram* reported, const ReportReader& report, std::string* out) {
    *out += object.name + ", node " + std::to_string(program.node) + ": " + program.profile;
    if (reported)
        *out += ", program " + std::to_string(reported->number) + ", source " + reported->source;
    *out += "\n";
    struct Row {
        std::string name, type, fedBy;
        std::vector<std::string> value;
    };
    std::vector<Row> rows;
    Row heading{"uniform", "type", "fed by", {"last value"}};
    // The widths start from the headings, so a column of short cells still has room for its title.
    size_t widths[3] = {heading.name.size(), heading.type.size(), heading.fedBy.size()};
    for (const DumpParameter& parameter : program.parameters) {
        // Without a report for the program the row is still made, with its type and value, and
        // only the feed is given as unknown.
        Row row{parameter.name, parameter.type,
                reported ? FedBy(parameter, report.Sources(*reported, parameter.name))
                         : "(not in the report)",
                ValueLines(parameter)};
        widths[0] = std::max(widths[0], row.name.size());
        widths[1] = std::max(widths[1], row.type.size());
        widths[2] = std::max(widths[2], row.fedBy.size());
        rows.push_back(std::move(row));
    }
    // The heading goes in after the rows are measured, and is left out when there are none, so
    // that the "(no uniforms)" line stands alone.
    if (!rows.empty()) rows.insert(rows.begin(), heading);
    if (rows.empty()) *out += "  (no uniforms)\n";
    // Matches the left margin and the padded columns of the row line below: with bare headings, 2
    // + 7 + 2 + 4 + 2 + 6 + 2 = 25 spaces, which puts further matrix rows right under the first
    // value.
    std::string indent(2 + widths[0] + 2 + widths[1] + 2 + widths[2] + 2, ' ');
    // Each row has at least one value line, as ValueLines returns "-" rather than an empty list,
    // so value[0] exists.
    for (const Row& row : rows) {
        *out += "  " + Pad(row.name, widths[0] + 2) + Pad(row.type, widths[1] + 2) +
                Pad(row.fedBy, widths[2] + 2) + row.value[0] + "\n";
        for (size_t k = 1; k < row.value.size(); ++k) *out += indent + row.value[k] + "\n";
    }
    if (!reported) return;
    for (const Json& warning : reported->warnings) {
        *out += "  warning: " + StringOf(warning, "message");
        std::string suggestion = StringOf(warning, "didYouMean");
        // The suggestion is added for other kinds of warning; one of kind "near miss" prints its
        // message alone.
        if (!suggestion.empty() && StringOf(warning, "kind") != "near miss")
            *out += "; did you mean " + suggestion + "?";
        *out += "\n";
    }
}

}  // namespace

// Feeds with fixed wording return early; the rest are taken as nodes and named by the feed itself,
// so an unfamiliar feed still gets a phrase. A CgMatrix on node 3 whose "from" is "view" reads
// "CgMatrix (node 3, view)".
std::string DescribeSource(const Json& source) {
    std::string feed = StringOf(source, "feed");
    if (feed == "semantic") {
        std::string text = "semantic " + StringOf(source, "key");
        // Here "light" is text and the number is in "index"; for legacy lights and CgLightTracker
        // below, "light" is itself the number.
        if (source.contains("light"))
            text += " (" + StringOf(source, "light") + " light " + NumberOf(source, "index") + ")";
        return text;
    }
    if (feed == "property")
        return "host parameter " + StringOf(source, "property") + "." +
               StringOf(source, "parameter");
    if (feed == "viewport") return "the viewport";
    if (feed == "legacy light")
        return "legacy light " + NumberOf(source, "light") + " " + StringOf(source, "property");
    std::string text = feed + " (node " + NumberOf(source, "node");
    if (feed == "CgLightTracker")
        text += ", light " + NumberOf(source, "light") + " " + StringOf(source, "property");
    if (feed == "CgMatrix" && source.contains("from")) text += ", " + StringOf(source, "from");
    return text + ")";
}

// Programs are matched to the report by handle, and one the report does not know is still printed.
// Objects whose chain left no program add nothing.
std::string FormatReportTable(const std::vector<DumpObject>& lastFrame,
                              const ReportReader& report) {
    std::string out;
    for (const DumpObject& object : lastFrame) {
        for (const DumpProgram& program : object.programs) {
            // The blank line goes before each program but the first, so the table neither starts
            // nor ends with one.
            if (!out.empty()) out += "\n";
            FormatProgram(object, program, report.Find(program.handle), report, &out);
        }
    }
    // Tested before the note on the missing report is added, which would make the text non-empty;
    // both lines can appear together.
    if (out.empty()) out = "no program was current in the last frame\n";
    if (!report.AnyLine()) out += "(the plug-in wrote no binding report)\n";
    return out;
}

}  // namespace viewer
