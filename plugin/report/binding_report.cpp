// The binding report's switch and state: CGNODES_BINDING_REPORT is read once while the
// library loads; a file that cannot be opened gives one message on standard error and
// no report. Lines are appended whole and flushed one by one, so a report stays
// readable while the host runs, and after a crash. Also here: where a call stands in
// its object's chain, the program records, and the walk over a program's leaves.
#include "report/binding_report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include <uniform_leaves.h>

#include "cgstate/load_sequence.h"
#include "report/report_state.h"

namespace cgnodes {

bool reportActive = false;

namespace report {
namespace {

// Everything the report keeps. Made and destroyed with the library's static objects;
// `reportActive` is cleared first at unload, so a node ended after that reports nothing.
struct ReportStore {
    ReportStore();
    ~ReportStore();

    std::FILE* file = nullptr;
    int programCount = 0;
    std::map<CGprogram, ProgramRecord> programs;
    std::map<const void*, CGprogram> nodePrograms;  // a program node's last program
    // The chain of the last call: its host shader, that shader's name, the last node
    // and the nodes met in the chain so far.
    uint64_t shader = 0;
    std::string object;
    const void* lastNode = nullptr;
    int index = 0;
    std::vector<const void*> seen;
};

int ProcessId() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// Nothing here may end the host's loading or unloading: what throws (memory running
// out) only leaves the report off.
ReportStore::ReportStore() {
    const char* path = std::getenv("CGNODES_BINDING_REPORT");
    if (!path || !*path) return;
    file = std::fopen(path, "ab");
    if (!file) {
        std::fprintf(stderr, "Cg_Nodes: binding report: cannot open \"%s\" (%s); no report is written\n",
                     path, std::strerror(errno));
        return;
    }
    reportActive = true;
    try {
        Write(JsonObject("start").Int("process", ProcessId()));
    } catch (...) {
        reportActive = false;
    }
}

ReportStore::~ReportStore() {
    if (!file) return;
    reportActive = false;
    try {
        WritePending();
    } catch (...) {
    }
    std::fclose(file);
    file = nullptr;
}

__attribute__((init_priority(kLoadPriorityReport))) ReportStore store;

}  // namespace

// Wide text is UTF-32 here and UTF-16 on Windows. What is not a character becomes U+FFFD.
std::string Utf8(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; p && *p; ++p) {
        uint32_t c = static_cast<uint32_t>(*p);
        if (sizeof(wchar_t) == 2 && c >= 0xd800 && c < 0xdc00 && p[1] >= 0xdc00 && p[1] < 0xe000) {
            c = 0x10000 + ((c - 0xd800) << 10) + (static_cast<uint32_t>(p[1]) - 0xdc00);
            ++p;
        } else if ((c >= 0xd800 && c < 0xe000) || c > 0x10ffff) {
            c = 0xfffd;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

namespace {

std::string ShaderName(const ZRV::CRef& shader) {
    ZRV::CString name = ZRV::Shader(shader).GetName();
    return Utf8(name.GetWideString());
}

}  // namespace

CallPlace Place(const ZRV::CRef& shader, const void* node) {
    ReportStore& s = store;
    bool sameShader = shader.GetHandle() == s.shader && !s.seen.empty();
    if (sameShader && node == s.lastNode) return CallPlace{s.object, s.index};
    bool metBefore = false;
    for (const void* seen : s.seen) metBefore = metBefore || seen == node;
    if (!sameShader || metBefore) {
        // A new chain: whatever the last one left unfed stays so.
        WritePending();
        if (!sameShader) {
            s.shader = shader.GetHandle();
            s.object = ShaderName(shader);
        }
        s.seen.clear();
        s.index = 0;
    } else {
        s.index += 1;
    }
    s.seen.push_back(node);
    s.lastNode = node;
    return CallPlace{s.object, s.index};
}

ZRV::CRef ShaderOf(IRTSExecutionState* state) {
    const HostDrawContext* drawContext = state ? state->GetDrawContext() : nullptr;
    const ZRV::CRef* shader = drawContext ? drawContext->shaderRef : nullptr;
    return shader ? *shader : ZRV::CRef();
}

ProgramRecord& RecordOf(CGprogram program, const std::string& object) {
    ProgramRecord& record = store.programs[program];
    if (record.number == 0) {
        record.number = ++store.programCount;
        record.object = object;
    }
    return record;
}

ProgramRecord& RecordOfRebuilt(const void* node, CGprogram program, const std::string& object) {
    auto earlier = store.nodePrograms.find(node);
    if (earlier != store.nodePrograms.end() && earlier->second != program &&
        !cgIsProgram(earlier->second))
        store.programs.erase(earlier->second);
    store.nodePrograms[node] = program;
    return RecordOf(program, object);
}

void ForgetNode(const void* node) {
    auto earlier = store.nodePrograms.find(node);
    if (earlier != store.nodePrograms.end()) {
        store.programs.erase(earlier->second);
        store.nodePrograms.erase(earlier);
    }
    if (store.lastNode == node) store.lastNode = nullptr;
    for (const void*& seen : store.seen)
        if (seen == node) seen = nullptr;
}

JsonObject Line(const char* event, const ProgramRecord& record) {
    JsonObject line(event);
    line.Text("object", record.object).Int("program", record.number);
    return line;
}

void Write(const JsonObject& line) {
    if (!store.file) return;
    std::string text = line.Close() + "\n";
    // A failed write (a full disk) loses the line, never the frame.
    std::fwrite(text.data(), 1, text.size(), store.file);
    std::fflush(store.file);
}

bool FirstTime(ProgramRecord& record, const std::string& key) {
    return record.written.insert(key).second;
}

void Feed(ProgramRecord& record, const std::string& uniform, const JsonObject& source) {
    std::vector<PendingWarning>& pending = record.pending;
    for (size_t i = pending.size(); i-- > 0;)
        if (pending[i].uniform == uniform) pending.erase(pending.begin() + static_cast<long>(i));
    std::string json = source.Close();
    if (!FirstTime(record, "feed\n" + uniform + "\n" + json)) return;
    Write(Line("feed", record).Text("uniform", uniform).Raw("source", json));
}

void WritePending() {
    for (auto& [program, record] : store.programs) {
        for (const PendingWarning& warning : record.pending) {
            std::string text = warning.line + "\n";
            if (store.file) std::fwrite(text.data(), 1, text.size(), store.file);
        }
        record.pending.clear();
    }
    if (store.file) std::fflush(store.file);
}

QuietRuntime::QuietRuntime() : saved_(cgGetErrorCallback()) {
    cgSetErrorCallback(nullptr);
}

QuietRuntime::~QuietRuntime() {
    cgGetError();
    cgSetErrorCallback(saved_);
}

std::vector<Leaf> UniformLeaves(CGprogram program) {
    std::vector<Leaf> leaves;
    ForEachUniformLeaf(program, [&](CGparameter leaf, CGparameter top, const std::string& name) {
        leaves.push_back(Leaf{leaf, top, name});
    });
    return leaves;
}

}  // namespace report

void ReportProgramTerm(const CgProgramInstance* instance) {
    report::WritePending();
    report::ForgetNode(instance);
}

}  // namespace cgnodes
