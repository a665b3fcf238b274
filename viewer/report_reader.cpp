// Reading the binding report. The file is opened afresh at each poll and read from the
// last whole line on, so the plug-in's appends and the viewer's reads never share a
// stream.
#include "report_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace viewer {
namespace {

using Json = nlohmann::json;

// Where a feed stands in a frame: the program node's phases in their order, then the
// parameter nodes after it.
int Rank(const Json& source) {
    // The parameter nodes start at 4, after the four fixed phases: one on node 2 ranks 6, and a
    // feed with no node number ranks 4.
    std::string feed = StringOf(source, "feed");
    if (feed == "semantic") return 0;
    if (feed == "viewport") return 1;
    if (feed == "legacy light") return 2;
    if (feed == "property") return 3;
    return 4 + IntOf(source, "node");
}

// Gives the key used in handles_, so it has to match the report's own spelling of a handle:
// lower-case hexadecimal without leading zeros, such as 0x1a.
std::string HandleText(CGprogram handle) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
    return text;
}

}  // namespace

void ReportReader::Open(const std::string& path, long offset) {
    path_ = path;
    offset_ = offset;
}

void ReportReader::Poll() {
    std::FILE* file = path_.empty() ? nullptr : std::fopen(path_.c_str(), "rb");
    // A file that is not there yet is no error; the next poll tries again.
    if (!file) return;
    if (std::fseek(file, offset_, SEEK_SET) == 0) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            partial_.append(buffer, n);
            // Counts every byte read, including those of an unfinished line, which waits in
            // partial_ and is not read from the file again.
            offset_ += static_cast<long>(n);
        }
    }
    std::fclose(file);
    size_t start = 0;
    // If partial_ holds "A", a newline and "B", A is taken and B stays; when a later poll appends
    // "C" and a newline, the line becomes "BC".
    for (size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
        // With exceptions off, text that is not JSON gives a discarded value, which is not an
        // object and so is passed over.
        Json line = Json::parse(partial_.begin() + static_cast<long>(start),
                                partial_.begin() + static_cast<long>(end), nullptr, false);
        if (line.is_object()) Take(line);
    }
    partial_.erase(0, start);
}

// Adds an entry without type or semantic when the name is new, so a feed reported before its
// uniform is listed is kept. The pointer holds until the uniforms list next changes; Take uses it
// at once.
ReportedUniform* ReportReader::UniformOf(ReportedProgram* program, const std::string& name) {
    for (ReportedUniform& uniform : program->uniforms)
        if (uniform.name == name) return &uniform;
    program->uniforms.push_back(ReportedUniform{name, "", "", {}, {}});
    return &program->uniforms.back();
}

void ReportReader::Take(const Json& line) {
    std::string event = StringOf(line, "event");
    int number = IntOf(line, "program");
    // A missing program number reads as 0, so such a line is dropped here and does not count for
    // AnyLine.
    if (number <= 0) return;
    ++lines_;
    ReportedProgram& program = programs_[number];
    program.number = number;
    if (event == "rebuild") {
        program.object = StringOf(line, "object");
        program.node = IntOf(line, "node");
        program.profile = StringOf(line, "profile");
        program.source = StringOf(line, "source");
        // If a handle is used again for another program, the newer number replaces the older one,
        // and Find then gives the newer program.
        handles_[StringOf(line, "handle")] = number;
        std::vector<ReportedUniform> uniforms;
        auto list = line.find("uniforms");
        // A rebuild line without a list of uniforms leaves the earlier list as it was.
        if (list == line.end() || !list->is_array()) return;
        for (const Json& entry : *list) {
            if (!entry.is_object()) continue;
            ReportedUniform uniform{StringOf(entry, "name"), StringOf(entry, "type"),
                                    StringOf(entry, "semantic"), {}, {}};
            // The feeds found since the earlier rebuild of the same program still hold.
            for (const ReportedUniform& earlier : program.uniforms)
                if (earlier.name == uniform.name) uniform.feeds = earlier.feeds;
            auto bindings = entry.find("bindings");
            if (bindings != entry.end() && bindings->is_array())
                uniform.bindings.assign(bindings->begin(), bindings->end());
            uniforms.push_back(std::move(uniform));
        }
        // The new list is swapped in once complete, since the loop copies feeds from the old one.
        // A uniform the rebuild no longer lists goes, along with its feeds; bindings come from
        // this rebuild alone.
        program.uniforms = std::move(uniforms);
    } else if (event == "feed") {
        auto source = line.find("source");
        if (source != line.end() && source->is_object())
            UniformOf(&program, StringOf(line, "uniform"))->feeds.push_back(*source);
    } else if (event == "warning") {
        program.warnings.push_back(line);
    } else if (event == "absent" && line.contains("name")) {
        program.absent.push_back(StringOf(line, "name"));
    }
}

const ReportedProgram* ReportReader::Find(CGprogram handle) const {
    auto number = handles_.find(HandleText(handle));
    if (number == handles_.end()) return nullptr;
    auto program = programs_.find(number->second);
    return program == programs_.end() ? nullptr : &program->second;
}

Json ReportReader::Sources(const ReportedProgram& program, const std::string& uniform) const {
    std::vector<Json> all;
    for (const ReportedUniform& candidate : program.uniforms) {
        if (candidate.name != uniform) continue;
        all = candidate.bindings;
        all.insert(all.end(), candidate.feeds.begin(), candidate.feeds.end());
    }
    // The sort is stable, so feeds of equal rank keep the order they were reported in. A CgScalar
    // on node 2, a semantic and a property, ranked 6, 0 and 3, come out as semantic, property,
    // CgScalar.
    std::stable_sort(all.begin(), all.end(),
                     [](const Json& a, const Json& b) { return Rank(a) < Rank(b); });
    return Json(all);
}

}  // namespace viewer

namespace viewer {

ReportFile::~ReportFile() {
    // A file named by the user is left in place; just the one made in Prepare is removed.
    if (scratch_) std::remove(path_.c_str());
}

bool ReportFile::Prepare(std::string* error) {
    const char* own = std::getenv("CGNODES_BINDING_REPORT");
    if (own && *own) {
        path_ = own;
        struct stat info;
        // Starting at the present size skips what earlier runs wrote; a file that does not exist
        // yet is read from 0.
        offset_ = stat(own, &info) == 0 ? static_cast<long>(info.st_size) : 0;
        return true;
    }
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/cgnodes-report-XXXXXX";
    // mkstemp writes the chosen name over the six X characters, so it needs a writable,
    // null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = "cannot make a file for the binding report (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    // The reader opens the file by name, so the descriptor is not needed; the empty file stays and
    // keeps the name taken.
    close(fd);
    path_ = name.data();
    scratch_ = true;
    // The last argument makes this replace a variable that is set but empty, a case that also
    // reaches this point.
    setenv("CGNODES_BINDING_REPORT", path_.c_str(), 1);
    return true;
}

}  // namespace viewer
