// Collects the diagnostics of one compile as records with a stable code, the file name
// resolved from the token's file index (the main file's too, so that a listing names
// the file it came from), and a cap: past kMaxErrors errors a note is added and
// `Stopped()` tells the passes to unwind. Errors of a part of the program (a function
// body, a global's initialiser) may be held until the checker knows whether the entry
// reaches that part; they keep their place in the listing either way. Rendering is in
// listing.cpp.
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

    static constexpr size_t kMaxHeld = 1000;

    // A span of the listing whose errors are held: they count only once `Settle` says
    // the entry reaches the part that produced them.
    struct HeldPart {
        size_t first = 0, last = 0;
        int errors = 0;
    };

    void Error(int code, SourcePos pos, std::string message) {
        if (stopped_) return;
        // Held errors are bounded, so that hostile input stays bounded too: past the
        // bound they count at once.
        if (holding_ && held_ < kMaxHeld) {
            ++held_;
            ++part_.errors;
            Add(Severity::Error, code, pos, std::move(message));
            return;
        }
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

    // A reached part's errors count as errors now; an unreached part's become warnings
    // that say where they are (`where`: " (in 'f', which the entry does not call)").
    // Parts are settled in the order they were held.
    void Settle(const HeldPart& part, bool reached, const std::string& where) {
        if (part.errors == 0 || part.first >= out_.size()) return;  // cut off by the cap
        if (reached) {
            if (!stopped_) CountHeld(part);
            return;
        }
        // The held errors come first in the span: those past the bound already counted.
        int left = part.errors;
        for (size_t i = part.first; i < part.last && i < out_.size() && left > 0; ++i) {
            if (out_[i].severity != Severity::Error) continue;
            out_[i].severity = Severity::Warning;
            out_[i].message += where;
            --left;
        }
    }

    void BeginHeld() {
        holding_ = true;
        part_ = {out_.size(), out_.size(), 0};
    }
    HeldPart EndHeld() {
        holding_ = false;
        part_.last = out_.size();
        return part_;
    }

private:
    // Past the cap the listing ends at the error that reached it, as if the passes had
    // stopped there.
    void CountHeld(const HeldPart& part) {
        if (errorCount_ + part.errors < kMaxErrors) {
            errorCount_ += part.errors;
            return;
        }
        size_t end = part.first;
        for (int left = part.errors; end < out_.size() && errorCount_ < kMaxErrors && left > 0;) {
            if (out_[end++].severity != Severity::Error) continue;
            ++errorCount_;
            --left;
        }
        SourcePos pos{0, out_[end - 1].line, out_[end - 1].column};
        out_.resize(end);
        Add(Severity::Note, kCodeTooManyErrors, pos,
            "too many errors (" + std::to_string(kMaxErrors) + "), stopping");
        out_.back().file = out_[end - 1].file;
        stopped_ = true;
    }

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
    bool holding_ = false;
    size_t held_ = 0;
    HeldPart part_;
};

}  // namespace cgc
