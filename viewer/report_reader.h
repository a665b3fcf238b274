// The binding report as the viewer reads it: the JSON Lines the plug-in appends while
// the scene plays, read as the file grows (a line is taken once it is whole), into what
// feeds each uniform of each program, in the order the feeds set it in a frame, and the
// warnings about the program. Lines that are not the report's are skipped.
#pragma once

#include <Cg/cg.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace viewer {

// A text or whole-number member of a report line; "" or 0 when it is missing or of
// another kind.
inline std::string StringOf(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

inline int IntOf(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_number_integer() ? found->get<int>() : 0;
}

struct ReportedUniform {
    std::string name;
    std::string type;
    std::string semantic;
    std::vector<nlohmann::json> bindings;  // what the last rebuild bound it to
    std::vector<nlohmann::json> feeds;     // what set it since, first time each
};

struct ReportedProgram {
    int number = 0;
    std::string object;
    int node = 0;
    std::string profile;
    std::string source;  // the hash of the program's text
    std::vector<ReportedUniform> uniforms;
    std::vector<nlohmann::json> warnings;
    std::vector<std::string> absent;  // names the program's nodes asked for in vain
};

class ReportReader {
public:
    // Reads `path` from byte `offset` on (the file may not exist yet).
    void Open(const std::string& path, long offset);
    // Takes the lines written since the last call.
    void Poll();
    bool AnyLine() const { return lines_ > 0; }
    const ReportedProgram* Find(CGprogram handle) const;
    // Every feed of a uniform, rebuild bindings and later feeds together, in the order
    // they set it within a frame: semantic, viewport, legacy light, host parameter, then
    // the parameter nodes in chain order. The last one is what the value shows.
    nlohmann::json Sources(const ReportedProgram& program, const std::string& uniform) const;

private:
    void Take(const nlohmann::json& line);
    ReportedUniform* UniformOf(ReportedProgram* program, const std::string& name);

    std::string path_;
    long offset_ = 0;
    std::string partial_;
    long lines_ = 0;
    std::map<int, ReportedProgram> programs_;
    std::map<std::string, int> handles_;  // "0x..." to program number
};

}  // namespace viewer

namespace viewer {

// The file the plug-in's binding report goes to for this run: the user's own
// CGNODES_BINDING_REPORT when it is set (read from its end as it stood, since the
// plug-in appends), otherwise a scratch file, removed with this object. Set up before
// the plug-in is loaded, since the plug-in reads the variable once, as it loads.
class ReportFile {
public:
    ReportFile() = default;
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    bool Prepare(std::string* error);
    const std::string& Path() const { return path_; }
    long Offset() const { return offset_; }

private:
    std::string path_;
    long offset_ = 0;
    bool scratch_ = false;
};

}  // namespace viewer
