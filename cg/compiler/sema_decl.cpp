// Checking declarations: globals (uniform or not, initialisers), functions with their
// overloads and prototypes, the entry function, and what the entry reaches (functions,
// and the globals and parameters those functions name). Recursion is refused, as the
// target profiles have no call stack.
#include "sema.h"

#include <algorithm>

#include "parser.h"
#include "reflect.h"
#include "sema_internal.h"
#include "sema_limits.h"
#include "sema_value_depth.h"

namespace cgc {

bool CheckProgram(Program& program, const std::string& entryName, DiagnosticSink& sink) {
    Checker checker(program, sink);
    return checker.Run(entryName);
}

bool Checker::Run(const std::string& entryName) {
    int errorsBefore = sink_.ErrorCount();
    bool entrySeen = false;
    OpenScope();
    for (const TopLevel& top : program_.declarations) {
        if (sink_.Stopped()) break;
        if (top.kind == TopLevelKind::Variable) CheckGlobal(top.variable);
        if (top.kind == TopLevelKind::Function) {
            DeclareFunction(top.function);
            // The first definition of the entry's name is the entry: its errors count.
            bool entry = !entrySeen && top.function->body && top.function->name == entryName;
            entrySeen = entrySeen || entry;
            CheckFunctionBody(top.function, !entry);
        }
    }
    LinkPrototypes();
    if (!entryName.empty() && !sink_.Stopped()) FindEntry(entryName);
    if (program_.entry) MarkReachable();
    SettleHeldParts(entryName.empty());
    if (program_.entry) CheckParameterCount();
    // Measured only on a program without errors: every call is resolved, none recurses.
    if (program_.entry && sink_.ErrorCount() == errorsBefore) {
        if (CheckDriverLimits(program_, {callees_, initializerCallees_}, sink_)) {
            CheckValueDepth(program_, sink_);
        }
    }
    return sink_.ErrorCount() == errorsBefore;
}

void Checker::KeepHeld(const FunctionDecl* function, const VarDecl* global) {
    DiagnosticSink::HeldPart part = sink_.EndHeld();
    if (part.errors > 0) heldParts_.push_back({function, global, part});
}

// Shared files hold wrappers for other programs and other profiles: what the entry never
// reaches may name what this program lacks, and is only warned about. With no entry
// asked for (checks of lone declarations), everything counts.
void Checker::SettleHeldParts(bool everything) {
    for (const HeldPart& held : heldParts_) {
        if (held.function) {
            const FunctionDecl* function = held.function;
            while (!function->body && function->definition) function = function->definition;
            sink_.Settle(held.part, everything || function->reachable,
                         function->overriddenBy
                             ? " (in the body of '" + function->name + "' that the one for " +
                                   program_.profileName + " replaces)"
                             : " (in '" + function->name + "', which the entry does not call)");
        } else {
            sink_.Settle(held.part, everything || held.global->referenced,
                         " (in the initializer of '" + held.global->name +
                             "', which the entry does not use)");
        }
    }
    heldParts_.clear();
}

// The key views the declaration's own name, which lives as long as the program.
void Checker::Declare(VarDecl* decl) {
    const size_t depth = scopes_.size() - 1;
    ScopedDecl& visible = visible_[decl->name];
    if (visible.decl != nullptr && visible.depth == depth) {
        Error(kCodeRedefinition, decl->pos,
              "redefinition of '" + decl->name + "' (first declared at line " +
                  std::to_string(visible.decl->pos.line) + ")");
        return;
    }
    scopes_.back().push_back({decl->name, visible});
    visible = {decl, depth};
}

void Checker::CloseScope() {
    std::vector<Hidden>& hidden = scopes_.back();
    for (size_t i = hidden.size(); i > 0; --i) visible_[hidden[i - 1].name] = hidden[i - 1].previous;
    scopes_.pop_back();
}

VarDecl* Checker::Lookup(const std::string& name) const {
    auto found = visible_.find(name);
    return found == visible_.end() ? nullptr : found->second.decl;
}

// Globals that are neither static nor const are uniforms, samplers included, as in Cg.
// A sampler global given another sampler (`sampler2D s = decal;`) names that one; it is
// no parameter of its own.
void Checker::CheckGlobal(VarDecl* decl) {
    decl->isUniform = decl->writtenUniform || (!decl->isStatic && !decl->isConst);
    if (!decl->writtenUniform && decl->init != nullptr && !HoldsValue(decl->type)) {
        decl->isUniform = false;
    }
    if (decl->type.IsVoid()) {
        Error(kCodeBadInitializer, decl->pos, "variable '" + decl->name + "' has type void");
        decl->type = MakeErrorType();
    }
    // A uniform's initialiser is only its starting value: main never runs it.
    currentGlobal_ = decl->isUniform ? nullptr : decl;
    if (decl->init) {
        sink_.BeginHeld();
        decl->init = CheckInitializer(decl->init, decl->type);
        KeepHeld(nullptr, decl);
    }
    SizeFromInitializer(decl);
    NoteConstantValue(decl);
    currentGlobal_ = nullptr;
    CollectInitializerUses(decl);
    Declare(decl);
}

void Checker::CheckVariableInit(VarDecl* decl) {
    if (decl->init) decl->init = CheckInitializer(decl->init, decl->type);
    SizeFromInitializer(decl);
    NoteConstantValue(decl);
}

// A const's value is found as it is declared, so that finding a later one's reads it
// rather than recursing through a long chain of earlier constants.
void Checker::NoteConstantValue(VarDecl* decl) {
    if (!decl->isConst || decl->isUniform || decl->storage == StorageKind::Parameter ||
        decl->init == nullptr || !decl->init->isConstant) {
        return;
    }
    if (decl->constantState == 0) {
        decl->constantState = EvaluateConstant(decl->init, decl->constantValue) ? 1 : -1;
    }
}

// `float w[] = { ... }` and `float w[] = float[](...)` take their size from the checked
// initialiser; without one an array needs a size.
void Checker::SizeFromInitializer(VarDecl* decl) {
    if (!decl->type.IsArray() || decl->type.arraySize != 0) return;
    const Type& init = decl->init ? decl->init->type : decl->type;
    if (init.IsArray() && init.arraySize > kMaxArraySize) {
        Error(kCodeBadArraySize, decl->pos,
              "array '" + decl->name + "' has more than " + std::to_string(kMaxArraySize) +
                  " initializers");
        decl->type = MakeErrorType();
        return;
    }
    if (init.IsArray() && init.arraySize > 0 && SameType(*init.element, *decl->type.element)) {
        decl->type.arraySize = init.arraySize;
        return;
    }
    if (!init.IsError()) {
        Error(kCodeBadArraySize, decl->pos,
              "array '" + decl->name + "' needs a size or an initializer list");
    }
    decl->type = MakeErrorType();
}

bool Checker::SameSignature(const FunctionDecl* a, const FunctionDecl* b) const {
    if (a->params.size() != b->params.size()) return false;
    for (size_t i = 0; i < a->params.size(); ++i) {
        if (!SameType(a->params[i]->type, b->params[i]->type)) return false;
    }
    return true;
}

void Checker::DeclareFunction(FunctionDecl* function) {
    auto& overloads = functions_[function->name];
    for (FunctionDecl*& existing : overloads) {
        if (!SameSignature(existing, function)) continue;
        // A body for the compile's profile and the unqualified fallback: the better fit is
        // used, wherever it stands, and calls already checked are moved to it at the end.
        if (existing->body && function->body && existing->profileRank != function->profileRank) {
            bool later = function->profileRank > existing->profileRank;
            (later ? existing : function)->overriddenBy = later ? function : existing;
            if (later) existing = function;
            return;
        }
        if (existing->body && function->body) {
            Error(kCodeRedefinition, function->pos,
                  "redefinition of function '" + function->name + "' (first defined at line " +
                      std::to_string(existing->pos.line) + ")");
            return;
        }
        if (!SameType(existing->returnType, function->returnType)) {
            Error(kCodeRedefinition, function->pos,
                  "'" + function->name + "' redeclared with a different return type");
        }
        if (function->body) {
            existing->definition = function;
            existing = function;  // later calls resolve straight to the definition
        } else if (existing->body) {
            function->definition = existing;
        } else {
            function->definition = existing;
        }
        return;
    }
    // Every call scans the overloads of its name: a bound keeps hostile input linear.
    if (overloads.size() >= kMaxOverloads) {
        Error(kCodeTooManyOverloads, function->pos,
              "more than " + std::to_string(kMaxOverloads) + " overloads of '" + function->name + "'");
        return;
    }
    overloads.push_back(function);
}

// The parameters' declarations are checked at once; the default values and the body
// are held (`hold`) until the entry's reach is known.
void Checker::CheckFunctionBody(FunctionDecl* function, bool hold) {
    OpenScope();
    // Overload candidates mark out parameters in a 32-bit mask.
    for (size_t i = 32; i < function->params.size(); ++i) {
        if (function->params[i]->direction != ParamDirection::In) {
            Error(kCodeOutArgument, function->params[i]->pos,
                  "out parameter '" + function->params[i]->name + "' comes after the 32nd parameter");
            break;
        }
    }
    for (VarDecl* param : function->params) {
        if (param->type.IsVoid()) {
            Error(kCodeBadInitializer, param->pos, "parameter '" + param->name + "' has type void");
            param->type = MakeErrorType();
        }
    }
    if (hold) sink_.BeginHeld();
    for (const auto& [pos, word] : function->unsupportedTypes) {
        Error(kCodeSyntaxError, pos, UnsupportedTypeMessage(word));
    }
    for (VarDecl* param : function->params) {
        if (param->init) param->init = CheckInitializer(param->init, param->type);
        Declare(param);
    }
    if (function->body) {
        current_ = function;
        callees_[function];
        CheckStmt(function->body);
        current_ = nullptr;
        CollectUses(function);
        if (!function->returnType.IsVoid() && !function->returnType.IsError() &&
            !AlwaysReturns(function->body)) {
            Warning(kCodeMissingReturn, function->pos,
                    "function '" + function->name + "' may end without returning a value");
        }
    }
    CloseScope();
    if (hold) KeepHeld(function, nullptr);
}

// True when every path through `stmt` ends in return or discard. Loops may run no
// times, so they never count.
bool Checker::AlwaysReturns(const Stmt* stmt) const {
    if (!stmt) return false;
    switch (stmt->kind) {
        case StmtKind::Return:
        case StmtKind::Discard: return true;
        case StmtKind::Block:
            for (const Stmt* child : stmt->statements) {
                if (AlwaysReturns(child)) return true;
            }
            return false;
        case StmtKind::If: return AlwaysReturns(stmt->thenBranch) && AlwaysReturns(stmt->elseBranch);
        default: return false;
    }
}

// The body a call of `function` runs: past prototypes to their definition, and past a
// body that another overrides (see DeclareFunction).
static FunctionDecl* CalledBody(FunctionDecl* function) {
    while (function) {
        if (function->overriddenBy) {
            function = function->overriddenBy;
        } else if (!function->body && function->definition) {
            function = function->definition;
        } else {
            break;
        }
    }
    return function;
}

// Calls checked before the definition (or the overriding body) was seen point at the
// prototype; point them at the body, so the generator only ever sees functions with bodies.
void Checker::LinkPrototypes() {
    for (Expr* call : userCalls_) call->function = CalledBody(call->function);
    auto link = [](std::vector<FunctionDecl*>& callees) {
        for (FunctionDecl*& callee : callees) callee = CalledBody(callee);
    };
    for (auto& [caller, callees] : callees_) link(callees);
    for (auto& [global, callees] : initializerCallees_) link(callees);
}

// Scalars, vectors, matrices and samplers a value of `type` holds, saturating at `cap`.
static int64_t LeafCount(const Type& type, int64_t cap) {
    if (type.IsArray()) {
        int64_t element = LeafCount(*type.element, cap);
        return element * type.arraySize > cap ? cap + 1 : element * type.arraySize;
    }
    if (!type.IsStruct()) return 1;
    int64_t total = 0;
    for (const StructField& field : type.structDecl->fields) {
        total += LeafCount(field.type, cap);
        if (total > cap) return cap + 1;
    }
    return total;
}

// Every parameter is reflected element by element, so a few lines declaring arrays of
// structs of arrays must not expand into billions of them.
void Checker::CheckParameterCount() {
    int64_t total = 0;
    auto add = [&](const VarDecl* decl) {
        total += LeafCount(decl->type, kMaxParameterLeaves);
        if (total > kMaxParameterLeaves) {
            Error(kCodeTooManyParameters, decl->pos,
                  "the program's parameters hold more than " + std::to_string(kMaxParameterLeaves) +
                      " values (at '" + decl->name + "')");
            return false;
        }
        return true;
    };
    for (const VarDecl* global : program_.globals) {
        if (global->isUniform && !add(global)) return;
    }
    for (const VarDecl* param : program_.entry->params) {
        if (!add(param)) return;
    }
}

// Why a function set aside by the parser is not in this compile: "defined only for
// profile ps_3_0", "a geometry program (TRIANGLE), ...".
std::string Checker::SetAsideReason(const SetAsideFunction& other) const {
    bool stage = other.kind == ProgramKind::Vertex || other.kind == ProgramKind::Fragment;
    if (other.isProfile && stage) {
        std::string reason = "defined only for profile " + other.word;
        if (!program_.profileName.empty()) reason += ", not " + program_.profileName;
        return reason;
    }
    std::string reason = std::string("a ") + ProgramKindName(other.kind) + " program (" +
                         (other.isProfile ? "profile " : "") + other.word;
    reason += other.isProfile ? ")" : std::string("), which needs a profile such as ") +
                                          ProgramKindProfile(other.kind);
    return reason + "; this compiler compiles vertex and fragment programs only";
}

// The host names the entry (the plug-in always `main`), so a file written for another
// entry name is common: the message names the functions the program does define.
void Checker::ReportMissingEntry(const std::string& entryName, bool declared) {
    for (const SetAsideFunction& other : program_.setAside) {
        if (other.name != entryName) continue;
        return Error(kCodeEntryNeedsProfile, other.pos,
                     "entry function '" + entryName + "' is " + SetAsideReason(other));
    }
    if (declared) {
        const FunctionDecl* prototype = functions_.find(entryName)->second.front();
        Error(kCodeEntryNotFound, prototype->pos,
              "entry function '" + entryName + "' is declared but never defined");
        return;
    }
    constexpr size_t kMaxNamed = 6;
    std::vector<std::string> names;
    bool more = false;
    for (const FunctionDecl* function : program_.functions) {
        if (!function->body ||
            std::find(names.begin(), names.end(), function->name) != names.end()) {
            continue;
        }
        if (names.size() == kMaxNamed) {
            more = true;
            break;
        }
        names.push_back(function->name);
    }
    std::string message = "entry function '" + entryName + "' not found";
    for (size_t i = 0; i < names.size(); ++i) {
        message += (i == 0 ? " (the program defines " : ", ") + names[i];
    }
    if (!names.empty()) message += more ? ", ...)" : ")";
    Error(kCodeEntryNotFound, {0, 0, 0}, message);
}

void Checker::FindEntry(const std::string& entryName) {
    auto found = functions_.find(entryName);
    FunctionDecl* entry = nullptr;
    if (found != functions_.end()) {
        for (FunctionDecl* candidate : found->second) {
            if (candidate->body) {
                entry = candidate;
                break;
            }
        }
    }
    if (!entry) return ReportMissingEntry(entryName, found != functions_.end());
    entry->isEntry = true;
    program_.entry = entry;
    for (const VarDecl* param : entry->params) {
        if (!param->isAttribArray) continue;
        Error(kCodeEntryNeedsProfile, param->pos,
              "entry function '" + entryName + "' takes the AttribArray '" + param->name +
                  "', so it is a geometry or tessellation program; this compiler compiles "
                  "vertex and fragment programs only");
        break;
    }
    // Samplers are uniform whether or not the author wrote the word, and so is a struct
    // whose members are all samplers or written `uniform`: nothing of it varies. A struct
    // with both kinds stays varying, its uniform members reflected as uniforms.
    for (VarDecl* param : entry->params) {
        bool nothingVaries = !HoldsVarying(param->type) &&
                             (param->direction == ParamDirection::In || !HoldsValue(param->type));
        if (param->writtenUniform || nothingVaries) param->isUniform = true;
    }
}

// Depth-first over the call graph with an explicit stack, so a long chain of calls in
// hostile input cannot exhaust the native one. Returns true after reporting a chain
// deeper than the generator (which walks calls recursively) is asked to follow.
bool Checker::ReportRecursion(FunctionDecl* entry, std::vector<FunctionDecl*>& path,
                              std::set<FunctionDecl*>& done) {
    std::vector<size_t> nextCallee;
    std::set<FunctionDecl*> onPath;
    auto enter = [&](FunctionDecl* function) {
        done.insert(function);
        function->reachable = true;
        for (const auto& [used, part] : uses_[function]) MarkUsed(used, part);
        path.push_back(function);
        onPath.insert(function);
        nextCallee.push_back(0);
    };
    enter(entry);
    while (!path.empty()) {
        FunctionDecl* function = path.back();
        const std::vector<FunctionDecl*>& callees = callees_[function];
        if (nextCallee.back() == callees.size()) {
            onPath.erase(function);
            path.pop_back();
            nextCallee.pop_back();
            continue;
        }
        FunctionDecl* callee = callees[nextCallee.back()++];
        if (!callee) continue;
        // A cycle is reported once and the walk goes on without its closing call, so that
        // everything the entry reaches is still marked.
        if (onPath.count(callee)) {
            if (!recursionReported_) {
                Error(kCodeRecursion, callee->pos,
                      "recursive call to '" + callee->name + "' (functions may not call themselves)");
            }
            recursionReported_ = true;
            continue;
        }
        if (done.count(callee)) continue;
        if (path.size() >= kMaxCallDepth) {
            Error(kCodeRecursion, callee->pos,
                  "calls nested more than " + std::to_string(kMaxCallDepth) + " deep (at '" +
                      callee->name + "')");
            return true;
        }
        enter(callee);
    }
    return false;
}

void Checker::ReportStageOnlyUses() {
    if (stageOnly_.empty()) return;
    ProgramKind kind = program_.stage == Stage::Vertex ? ProgramKind::Vertex : ProgramKind::Fragment;
    for (const FunctionDecl* function : program_.functions) {
        auto uses = stageOnly_.find(function);
        if (!function->reachable || uses == stageOnly_.end()) continue;
        for (const StageOnlyUse& use : uses->second) {
            if (use.kind == kind) continue;
            Error(kCodeStageMismatch, use.pos,
                  use.what + " is only available in " + ProgramKindName(use.kind) + " programs");
        }
    }
}

void Checker::MarkReachable() {
    std::vector<FunctionDecl*> path;
    std::set<FunctionDecl*> done;
    bool stopped = ReportRecursion(program_.entry, path, done);
    while (!stopped && !pendingInitializerCallees_.empty()) {
        FunctionDecl* function = pendingInitializerCallees_.back();
        pendingInitializerCallees_.pop_back();
        if (function && !done.count(function)) stopped = ReportRecursion(function, path, done);
    }
    ReportStageOnlyUses();
    for (FunctionDecl* function : program_.functions) {
        if (function->body && function->reachable) {
            for (FunctionDecl* callee : callees_[function]) {
                if (callee && !callee->body) {
                    Error(kCodeFunctionNotDefined, function->pos,
                          "function '" + callee->name + "' is declared but never defined");
                }
            }
        }
    }
}

}  // namespace cgc
