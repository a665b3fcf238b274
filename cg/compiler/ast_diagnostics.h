// Collects the diagnostics of one compile as records with a stable code, the file name
// resolved from the token's file index (the main file's too, so that a listing names
// the file it came from), and a cap: past kMaxErrors errors a note is added and
// `Stopped()` tells the passes to unwind. Rendering is in listing.cpp.
#pragma once

#include <string>
#include <vector>

#include "ast.h"
#include "compiler.h"
#include "diagnostic_codes.h"

namespace cgc {

class DiagnosticSink {
public:
    static constexpr int kMaxErrors = 100;

    DiagnosticSink(std::vector<Diagnostic>& out, const std::vector<std::string>& fileNames)
        : out_(out), fileNames_(fileNames) {}

    void Error(int code, SourcePos pos, std::string message) {
        if (stopped_) return;
        Add(Severity::Error, code, pos, std::move(message));
        if (++errorCount_ >= kMaxErrors) {
            Add(Severity::Note, kCodeTooManyErrors, pos,
                "too many errors (" + std::to_string(kMaxErrors) + "), stopping");
            stopped_ = true;
        }
    }
    void Warning(int code, SourcePos pos, std::string message) {
        if (!stopped_) Add(Severity::Warning, code, pos, std::move(message));
    }
    int ErrorCount() const { return errorCount_; }
    bool Stopped() const { return stopped_; }


private:
    void Add(Severity severity, int code, SourcePos pos, std::string message) {
        Diagnostic d;
        d.severity = severity;
        d.code = code;
        // The main text's name is "" when the program came as text.
        if (pos.file >= 0 && pos.file < static_cast<int>(fileNames_.size())) {
            d.file = fileNames_[pos.file];
        }
        d.line = pos.line;
        d.column = pos.column;
        d.message = std::move(message);
        out_.push_back(std::move(d));
    }

    std::vector<Diagnostic>& out_;
    const std::vector<std::string>& fileNames_;
    int errorCount_ = 0;
    bool stopped_ = false;
};

}  // namespace cgc
