// The checker's state shared by its files: declarations (sema_decl.cpp), statements
// (sema_stmt.cpp) and expressions (sema_expr.cpp, sema_call.cpp). Not part of the
// compiler's interface.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ast.h"
#include "ast_diagnostics.h"
#include "diagnostic_codes.h"
#include "sema_convert.h"

namespace cgc {

// A float converted to int as constants are: toward zero, saturated at the int range,
// NaN as 0 (sema_fold.cpp).
int32_t FloatToInt(double value);

class Checker {
public:
    Checker(Program& program, DiagnosticSink& sink) : program_(program), sink_(sink) {}

    bool Run(const std::string& entryName);

    // Expressions (sema_expr.cpp)
    Expr* CheckExpr(Expr* expr);
    // Converts a checked expression to `to` as an assignment does: a Cast node when the
    // types differ, a truncation warning, an error when no implicit conversion exists.
    Expr* Convert(Expr* expr, const Type& to, const char* context);
    // Checks an initialiser (an expression or a { } list) against the declared type.
    Expr* CheckInitializer(Expr* init, const Type& type);

private:
    // Declarations (sema_decl.cpp)
    void CheckGlobal(VarDecl* decl);
    void DeclareFunction(FunctionDecl* function);
    void CheckFunctionBody(FunctionDecl* function, bool hold);
    bool AlwaysReturns(const Stmt* stmt) const;
    void Declare(VarDecl* decl);
    void CheckVariableInit(VarDecl* decl);
    void SizeFromInitializer(VarDecl* decl);
    VarDecl* Lookup(const std::string& name) const;
    std::vector<std::string_view> VisibleNames() const;
    void FindEntry(const std::string& entryName);
    void ReportMissingEntry(const std::string& entryName, bool declared);
    std::string SetAsideReason(const SetAsideFunction& other) const;
    void CheckParameterCount();
    static constexpr int64_t kMaxParameterLeaves = 65536;
    static constexpr size_t kMaxCallDepth = 256;
    static constexpr size_t kMaxOverloads = 256;
    void MarkReachable();
    // The diagnostics of each function body and global initialiser, held until the
    // entry's reach is known.
    struct HeldPart {
        const FunctionDecl* function;
        const VarDecl* global;
        DiagnosticSink::HeldPart part;
    };
    std::vector<HeldPart> heldParts_;
    void KeepHeld(const FunctionDecl* function, const VarDecl* global);
    void SettleHeldParts(bool everything);
    bool ReportRecursion(FunctionDecl* function, std::vector<FunctionDecl*>& path,
                         std::set<FunctionDecl*>& done);
    bool recursionReported_ = false;
    void LinkPrototypes();
    bool SameSignature(const FunctionDecl* a, const FunctionDecl* b) const;

    // Which variables and parts of them a function names (sema_uses.cpp)
    // Sorted and without repeats once collected.
    using UseSet = std::vector<std::pair<VarDecl*, std::string>>;
    void CollectUses(const FunctionDecl* function);
    void CollectInitializerUses(VarDecl* global);
    void CollectUsesInto(const Stmt* body, const Expr* expr, UseSet& uses);
    void MarkUsed(VarDecl* decl, const std::string& path);
    struct UseWalk {
        std::vector<const Stmt*> statements;
        std::vector<const Expr*> exprs, indexes, chain;
    } useWalk_;

    // Statements (sema_stmt.cpp)
    void CheckStmt(Stmt* stmt);
    void CheckLocalDecls(Stmt* stmt);
    void CheckReturn(Stmt* stmt);
    Expr* CheckCondition(Expr* condition, const char* what);

    // Expressions
    Expr* CheckName(Expr* expr);
    Expr* CheckMember(Expr* expr);
    Expr* CheckArrayLength(Expr* expr);
    Expr* CheckSwizzle(Expr* expr, const std::string& text);
    Expr* CheckMatrixSwizzle(Expr* expr, const std::string& text);
    Expr* CheckIndex(Expr* expr);
    Expr* CheckConstruct(Expr* expr);
    Expr* CheckCast(Expr* expr);
    Expr* CheckUnary(Expr* expr);
    Expr* CheckBinary(Expr* expr);
    Expr* CheckAssign(Expr* expr);
    Expr* CheckTernary(Expr* expr);
    // Initialisers and aggregate constructors (sema_init.cpp)
    Expr* CheckInitList(Expr* list, const Type& type);
    Expr* FinishNumericList(Expr* list, const Type& type);
    Expr* CheckAggregateList(Expr* list, const Type& type);
    Expr* ElideBraces(Expr* list, const Type& type);
    Expr* TakePart(const std::vector<Expr*>& items, size_t& next, const Type& type,
                   const Expr* whole);
    Expr* CheckAggregateConstruct(Expr* expr);
    Expr* CastToStruct(Expr* expr);
    Expr* CastThroughParts(Expr* expr);
    Expr* FillWithScalar(Expr* scalar, const Type& type, const SourcePos& pos);
    int64_t filledParts_ = 0;  // members and elements the program's `(S)x` casts filled
    Type BinaryResultType(Expr* expr, Type& operandType);
    Expr* MakeCast(Expr* expr, const Type& to, bool implicit);
    // A node the checker adds to the tree (a conversion, a list it fills in, a read of a
    // part): made in the program's arena, outside the parser's count of nodes.
    Expr* NewExpr(ExprKind kind, const SourcePos& pos, const Type& type) {
        Expr* expr = program_.arena.New<Expr>();
        expr->kind = kind;
        expr->pos = pos;
        expr->type = type;
        return expr;
    }
    // An int constant expression replaced by its value (sema_fold.cpp).
    Expr* FoldIntConstant(Expr* expr) {
        return expr->isConstant && expr->type.scalar == ScalarKind::Int ? FoldInt(expr) : expr;
    }
    Expr* FoldInt(Expr* expr);
    void NoteConstantValue(VarDecl* decl);
    Expr* Fail(Expr* expr);
    bool RequireLValue(Expr* expr, const char* what);

    // Calls (sema_call.cpp)
    Expr* CheckCall(Expr* expr);
    Expr* CheckGeometryOutput(Expr* expr);
    void MakeCallKey(const std::string& name, std::string& key) const;
    const IntrinsicFamily* FindLibraryFamily(const std::string& name) const;
    static std::string FetchAdvice(const IntrinsicOverload& overload);
    void WarnGlslSpelling(const Expr* expr, const std::string& advice);
    std::set<std::string> warnedSpellings_;  // GLSL names and swizzle sets already warned of
    void ReportFailedChoice(Expr* expr, const OverloadChoice& choice, const IntrinsicFamily* intrinsics);
    void CollectCandidates(const std::string& name, std::vector<OverloadCandidate>& out,
                           std::vector<std::vector<Type>>& storage);
    Expr* ApplyChoice(Expr* expr, const OverloadCandidate& chosen);
    void RefineSamplers(Expr* expr, const Type* params, int paramCount);
    void ReportUnknownFunction(Expr* expr);
    std::string UnknownFunctionHint(const Expr* expr) const;
    std::vector<std::string_view> KnownFunctionNames() const;
    void ReportNoMatch(Expr* expr, const std::vector<OverloadCandidate>& candidates,
                       const std::vector<Type>& args, const std::vector<bool>& lvalues);
    std::string ListCandidates(const std::vector<OverloadCandidate>& candidates,
                               const std::string& name, const std::vector<Type>& args) const;
    void ReportAmbiguity(Expr* expr, const std::vector<OverloadCandidate>& candidates,
                         const std::vector<int>& tied);

    void Error(int code, SourcePos pos, const std::string& message) {
        sink_.Error(code, pos, message);
    }
    void Warning(int code, SourcePos pos, const std::string& message) {
        sink_.Warning(code, pos, message);
    }

    Program& program_;
    DiagnosticSink& sink_;
    // The variables in scope: for every name, the innermost declaration and the depth of
    // the scope that holds it ([0] is the global scope; a null declaration once no scope
    // holds the name). Each open scope records what its declarations hid, so that
    // closing it brings those back.
    struct ScopedDecl {
        VarDecl* decl = nullptr;
        size_t depth = 0;
    };
    struct Hidden {
        std::string_view name;
        ScopedDecl previous;
    };
    std::unordered_map<std::string_view, ScopedDecl> visible_;
    std::vector<std::vector<Hidden>> scopes_;
    void OpenScope() { scopes_.emplace_back(); }
    void CloseScope();
    std::map<std::string, std::vector<FunctionDecl*>> functions_;
    FunctionDecl* current_ = nullptr;
    int loopDepth_ = 0;
    // Per function: the functions it calls and the globals and parameters it names.
    std::map<const FunctionDecl*, std::vector<FunctionDecl*>> callees_;
    std::map<const FunctionDecl*, UseSet> uses_;
    std::map<const VarDecl*, UseSet> initializerUses_;
    // The global whose initialiser is being checked, and per global the functions its
    // initialiser calls: main runs them before the entry, so reading the global reaches
    // them. MarkUsed queues those of each global it marks for MarkReachable.
    VarDecl* currentGlobal_ = nullptr;
    std::map<const VarDecl*, std::vector<FunctionDecl*>> initializerCallees_;
    std::vector<FunctionDecl*> pendingInitializerCallees_;
    std::vector<Expr*> userCalls_;  // re-pointed from prototypes to definitions at the end
    // Reused by every call check.
    std::vector<OverloadCandidate> candidateBuffer_;
    std::vector<std::vector<Type>> candidateTypes_;
    std::vector<Type> argTypeBuffer_;
    std::vector<bool> lvalueBuffer_;
    std::string callKeyBuffer_;
    struct ResolvedCall {
        FunctionDecl* function;
        const IntrinsicOverload* intrinsic;
    };
    std::map<std::string, ResolvedCall> resolvedCalls_;  // see CheckCall
    Expr* ApplyCachedChoice(Expr* expr, const ResolvedCall& resolved);
    // Per function: uses of what only some programs have (discard and derivatives of
    // fragment programs, emitVertex of geometry programs), reported only when an entry
    // of another kind reaches them, since shared files hold every kind.
    struct StageOnlyUse {
        SourcePos pos;
        std::string what;
        ProgramKind kind;
    };
    std::map<const FunctionDecl*, std::vector<StageOnlyUse>> stageOnly_;
    void ReportStageOnlyUses();
};

}  // namespace cgc
