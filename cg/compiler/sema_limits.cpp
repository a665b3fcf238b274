// The driver's limits (sema_limits.h), measured on the checked program: one walk of each
// reachable function, each measured once and added in at every call, as the driver's
// inlining copies it. Loops are counted where they have a counter: a scalar variable
// set to a constant just before the loop (or in a for's first clause), compared with a
// constant in the condition, and stepped by a constant once per iteration.
#include "sema_limits.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ast_visit.h"
#include "diagnostic_codes.h"
#include "reflect.h"

namespace cgc {
namespace {

// Sizes saturate here, far past every limit, so that no sum or product overflows.
constexpr uint64_t kSaturated = uint64_t{1} << 40;

// Both operands are already capped at 2^40, so the plain sum stays below 2^42 and cannot wrap
// before min cuts it back.
uint64_t Add(uint64_t a, uint64_t b) { return std::min(a + b, kSaturated); }
// The division finds out whether the product would pass the cap before it is formed: for 2^30
// times 2^20, the cap over b is 2^20, a is larger, and 2^40 comes back without computing 2^50.
// Testing b first keeps a zero factor from dividing by zero and yields 0.
uint64_t Multiply(uint64_t a, uint64_t b) {
    return b != 0 && a > kSaturated / b ? kSaturated : std::min(a * b, kSaturated);
}

// What a piece of the program hands the driver.
struct Size {
    uint64_t statements = 0;
    uint64_t arrayValues = 0;
    // Starts at 1, not 0, because OfLoop multiplies a loop's count by its body's value; a body
    // without counted loops must leave that count unchanged.
    uint64_t iterations = 1;  // the most iterated nest of counted loops, multiplied out
    int loopDepth = 0;
};

// Statements and array values add up because inlined pieces stand side by side in one program.
// Iterations and depth take the larger side because loops that follow one another do not multiply:
// siblings of 100 and 200 iterations merge to 200.
void Merge(Size& into, const Size& part) {
    into.statements = Add(into.statements, part.statements);
    into.arrayValues = Add(into.arrayValues, part.arrayValues);
    into.iterations = std::max(into.iterations, part.iterations);
    into.loopDepth = std::max(into.loopDepth, part.loopDepth);
}

// Counts scalars by recursing down to numeric leaves, so an array of 10 elements with 4 components
// each is 40 values. A leaf that is not numeric counts as 1. Products and sums saturate, so a huge
// nested array still compares correctly with the limit.
uint64_t Values(const Type& type) {
    if (type.IsArray()) return Multiply(static_cast<uint64_t>(type.arraySize), Values(*type.element));
    if (type.IsStruct()) {
        uint64_t total = 0;
        for (const StructField& field : type.structDecl->fields) total = Add(total, Values(field.type));
        return total;
    }
    return type.IsNumeric() ? static_cast<uint64_t>(type.ComponentCount()) : 1;
}

// The values of the arrays a variable of `type` holds (0 for a type without arrays).
uint64_t ArrayValues(const Type& type) {
    // Once inside an array everything counts, including the plain fields of struct elements.
    // Outside one, a struct gives only its array fields: one float beside an array of 8 floats
    // makes 8, not 9.
    if (type.IsArray()) return Values(type);
    if (!type.IsStruct()) return 0;
    uint64_t total = 0;
    for (const StructField& field : type.structDecl->fields) total = Add(total, ArrayValues(field.type));
    return total;
}

// Conversions that were not written in the source would otherwise hide the counter's name from the
// pattern matching below. An explicit cast is kept and stops the match, and null passes through.
const Expr* WithoutImplicitCasts(const Expr* expr) {
    while (expr != nullptr && expr->kind == ExprKind::Cast && expr->implicit) expr = expr->operand;
    return expr;
}

// Succeeds only for a constant of exactly one component and leaves `value` untouched otherwise.
// NaN is refused because comparisons with it are false, which would mislead the tests in
// Iterations.
bool ConstantValue(const Expr* expr, double& value) {
    std::vector<double> values;
    if (expr == nullptr || !expr->isConstant || !EvaluateConstant(expr, values) ||
        values.size() != 1 || std::isnan(values[0])) {
        return false;
    }
    value = values[0];
    return true;
}

bool NamesCounter(const Expr* expr, const VarDecl* counter) {
    expr = WithoutImplicitCasts(expr);
    // Compares declarations, not spellings, so a different variable of the same name in another
    // scope is not taken for the counter.
    return expr != nullptr && expr->kind == ExprKind::Name && expr->variable == counter;
}

// A loop's counter as its condition shows it: `v < 10`, `8 >= v`, `v != n` for a const n.
struct Counter {
    const VarDecl* variable = nullptr;
    BinaryOp op = BinaryOp::Less;  // with the counter on the left
    double limit = 0, start = 0, step = 0;
};

bool FindCondition(const Expr* condition, Counter& counter) {
    if (condition == nullptr || condition->kind != ExprKind::Binary) return false;
    BinaryOp op = condition->binaryOp;
    // The range test relies on the comparison operators being adjacent in BinaryOp, from Less to
    // NotEqual. Equal lies inside that range and is excluded separately, so a loop on `v == c` is
    // not counted.
    if (op < BinaryOp::Less || op > BinaryOp::NotEqual || op == BinaryOp::Equal) return false;
    // Only a scalar that can change qualifies, and not a bool. Without the const test, `n > v`
    // with a constant n could pick n as the counter.
    auto variableOf = [](const Expr* side) -> const VarDecl* {
        side = WithoutImplicitCasts(side);
        if (side == nullptr || side->kind != ExprKind::Name || side->variable == nullptr) return nullptr;
        const VarDecl* variable = side->variable;
        bool scalar = variable->type.IsScalar() && variable->type.scalar != ScalarKind::Bool;
        return scalar && !variable->isConst ? variable : nullptr;
    };
    if (const VarDecl* left = variableOf(condition->left);
        left != nullptr && ConstantValue(condition->right, counter.limit)) {
        counter.variable = left;
        counter.op = op;
        return true;
    }
    // The left side did not qualify, so the mirrored form is tried: constant on the left, counter
    // on the right.
    const VarDecl* right = variableOf(condition->right);
    if (right == nullptr || !ConstantValue(condition->left, counter.limit)) return false;
    // `limit OP v` as `v OP' limit`, in the order of the comparisons from Less on.
    static const BinaryOp kFlipped[] = {BinaryOp::Greater, BinaryOp::Less, BinaryOp::GreaterEqual,
                                        BinaryOp::LessEqual, BinaryOp::Equal, BinaryOp::NotEqual};
    // Catches a comparison added to or removed from the enum, but not a reordering; the table must
    // be kept in step with the enum by hand. `8 >= v` looks up GreaterEqual and becomes `v <= 8`,
    // with 8 as the limit.
    static_assert(static_cast<int>(BinaryOp::NotEqual) - static_cast<int>(BinaryOp::Less) + 1 ==
                  std::size(kFlipped));
    counter.variable = right;
    counter.op = kFlipped[static_cast<int>(op) - static_cast<int>(BinaryOp::Less)];
    return true;
}

// `v = constant` or the declaration `T v = constant`.
bool FindStart(const Stmt* stmt, Counter& counter) {
    if (stmt == nullptr) return false;
    if (stmt->kind == StmtKind::Decl) {
        // One declaration statement may hold several variables, so the counter is searched for
        // among them. If it has no initialiser, ConstantValue gets null and the loop counts as
        // having no known start.
        for (const VarDecl* decl : stmt->decls) {
            if (decl == counter.variable) return ConstantValue(decl->init, counter.start);
        }
        return false;
    }
    const Expr* expr = stmt->kind == StmtKind::Expr ? stmt->expr : nullptr;
    // BinaryOp::None marks a plain assignment. A compound one such as `v += 3` depends on the
    // earlier value and so gives no start.
    return expr != nullptr && expr->kind == ExprKind::Assign && expr->binaryOp == BinaryOp::None &&
           NamesCounter(expr->left, counter.variable) && ConstantValue(expr->right, counter.start);
}

// `v++`, `--v`, `v += c`, `v -= c`, `v = v + c`, `v = c + v`, `v = v - c`.
bool StepOf(const Expr* expr, const VarDecl* counter, double& step) {
    if (expr == nullptr) return false;
    // Relies on the increment and decrement operators coming last in UnaryOp, from PreIncrement
    // on; an operator added after them would be taken here for a decrement.
    if (expr->kind == ExprKind::Unary && expr->unaryOp >= UnaryOp::PreIncrement &&
        NamesCounter(expr->operand, counter)) {
        bool up = expr->unaryOp == UnaryOp::PreIncrement || expr->unaryOp == UnaryOp::PostIncrement;
        step = up ? 1 : -1;
        return true;
    }
    if (expr->kind != ExprKind::Assign || !NamesCounter(expr->left, counter)) return false;
    double amount = 0;
    if (expr->binaryOp == BinaryOp::Add || expr->binaryOp == BinaryOp::Subtract) {
        if (!ConstantValue(expr->right, amount)) return false;
        step = expr->binaryOp == BinaryOp::Add ? amount : -amount;
        return true;
    }
    const Expr* value = WithoutImplicitCasts(expr->right);
    if (expr->binaryOp != BinaryOp::None || value == nullptr || value->kind != ExprKind::Binary) {
        return false;
    }
    // The counter may stand on the right only for addition: `c - v` flips the value on each pass
    // and has no constant step.
    if (value->binaryOp == BinaryOp::Add && NamesCounter(value->right, counter) &&
        ConstantValue(value->left, amount)) {
        step = amount;
        return true;
    }
    if ((value->binaryOp != BinaryOp::Add && value->binaryOp != BinaryOp::Subtract) ||
        !NamesCounter(value->left, counter) || !ConstantValue(value->right, amount)) {
        return false;
    }
    step = value->binaryOp == BinaryOp::Add ? amount : -amount;
    return true;
}

// The step of a for's third clause, or else the one statement of the body that steps.
bool FindStep(const Stmt* loop, Counter& counter) {
    // With a third clause present the body is not searched, so an extra change of the counter
    // there does not affect the count.
    if (loop->step != nullptr) return StepOf(loop->step, counter.variable, counter.step);
    const Stmt* body = loop->body;
    if (body == nullptr) return false;
    int found = 0;
    auto look = [&](const Stmt* stmt) {
        double step = 0;
        if (stmt->kind == StmtKind::Expr && StepOf(stmt->expr, counter.variable, step)) {
            counter.step = step;
            ++found;
        }
    };
    // Looks only at the body's own top-level statements. A step inside an if or an inner loop is
    // not found, since it need not run exactly once per iteration.
    if (body->kind == StmtKind::Block) {
        for (const Stmt* stmt : body->statements) look(stmt);
    } else {
        look(body);
    }
    // Exactly one step is required. With two, counter.step would hold just the last of them, and
    // the count would be wrong.
    return found == 1;
}

// Iterations of a counted loop; none when counting never ends it.
std::optional<uint64_t> Iterations(Counter c) {
    // Downward loops are mirrored by negating all three numbers, so the rest handles only Less and
    // LessEqual. `v = 10; v > 0; v -= 3` becomes start -10, limit 0, step 3: the span 3.33 rounds
    // up to 4, for the values 10, 7, 4 and 1.
    if (c.op == BinaryOp::Greater || c.op == BinaryOp::GreaterEqual) {
        c = {c.variable, c.op == BinaryOp::Greater ? BinaryOp::Less : BinaryOp::LessEqual,
             -c.limit, -c.start, -c.step};
    }
    double n = 0;
    // A `!=` loop ends only if the counter lands exactly on the limit. From 0 by 3, a limit of 9
    // gives 3 iterations, while 10 gives 3.33 and so no count. A negative quotient means stepping
    // away from the limit.
    if (c.op == BinaryOp::NotEqual) {
        if (c.step == 0) return std::nullopt;
        n = (c.limit - c.start) / c.step;
        if (n < 0 || n != std::floor(n)) return std::nullopt;
    } else if (c.op == BinaryOp::Less ? c.start >= c.limit : c.start > c.limit) {
        return 0;
    } else if (c.step <= 0) {
        return std::nullopt;
    } else {
        double span = (c.limit - c.start) / c.step;
        // Less excludes the limit and LessEqual includes it. From 0 by 3, `v < 9` gives 3
        // iterations and `v <= 9` gives 4; a limit of 10 gives 4 either way.
        n = c.op == BinaryOp::Less ? std::ceil(span) : std::floor(span) + 1;
    }
    // The comparison comes before the cast because converting a double too large for uint64_t is
    // undefined.
    return n >= static_cast<double>(kSaturated) ? kSaturated : static_cast<uint64_t>(n);
}

std::string Number(double value) {
    // Whole numbers print without decimals. The bound keeps the cast within int64_t and sends
    // infinities to the branch below.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<int64_t>(value));
    }
    return std::to_string(value);
}

// Holds the state of a single Run: the cache of measured functions, the stack of pending
// expressions and the flags that limit each kind of message to one. The program, call graph and
// sink are references and must outlive it.
class Limits {
public:
    Limits(const Program& program, const CallGraph& calls, DiagnosticSink& sink)
        : program_(program), calls_(calls), sink_(sink) {}

    bool Run() {
        // The globals main sets up before the entry runs: the static and constant arrays
        // it reads, and the calls of their initialisers.
        Size total;
        for (const VarDecl* global : program_.globals) {
            // Uniforms are not the program's own arrays, and a global nobody references costs
            // nothing, so neither is measured.
            if (!global->referenced || global->isUniform) continue;
            Size before = total;
            total.arrayValues = Add(total.arrayValues, ArrayValues(global->type));
            walkCalls_ = Calls(calls_.initializers, global);
            AddCalls(global->init, total);
            CheckSequence(before, total, global->pos);
        }
        Size before = total;
        // The entry is added on top of the globals, so arrays can pass the limit here when neither
        // part does alone: 3000 values in globals and 2000 in the entry make 5000, reported at the
        // entry.
        Merge(total, OfFunction(program_.entry));
        CheckSequence(before, total, program_.entry->pos);
        return !failed_;
    }

private:
    void Error(int code, SourcePos pos, const std::string& message) {
        sink_.Error(code, pos, message);
        failed_ = true;
    }

    Size OfFunction(const FunctionDecl* function) {
        if (function == nullptr) return {};
        // A prototype and its definition must share one cache key, or the function would be
        // measured twice.
        if (function->definition != nullptr) function = function->definition;
        // The zero entry goes in before the body is walked, so a call that leads back to this
        // function finds it and returns instead of recursing without end.
        auto [at, fresh] = sizes_.try_emplace(function);
        if (!fresh || function->body == nullptr) return at->second;  // measured, or in progress
        Size size;
        bool walkedCalls = walkCalls_;
        // This runs in the middle of walking a caller's expression, so the caller's flag is saved
        // here and put back after the body; otherwise the caller's remaining calls could be
        // skipped.
        walkCalls_ = Calls(calls_.functions, function);
        if (!function->isEntry) {
            for (const VarDecl* param : function->params) {
                size.arrayValues = Add(size.arrayValues, ArrayValues(param->type));
            }
        }
        Merge(size, OfStatements(function->body->statements));
        walkCalls_ = walkedCalls;
        sizes_[function] = size;
        return size;
    }

    // A sequence, checked where its running size first passes a limit.
    Size OfStatements(const std::vector<Stmt*>& statements) {
        Size size;
        const Stmt* previous = nullptr;
        for (const Stmt* stmt : statements) {
            Size before = size;
            // The preceding statement is passed along because a while or do-while loop looks there
            // for its counter's start.
            Merge(size, OfStatement(stmt, previous));
            CheckSequence(before, size, stmt->pos);
            previous = stmt;
        }
        return size;
    }

    void CheckSequence(const Size& before, const Size& after, SourcePos pos) {
        // Fires only on the step that crosses the limit. Callees and inner blocks are measured
        // first, so the innermost crossing is reported and the flag silences the outer ones.
        if (after.statements > kMaxInlinedStatements && before.statements <= kMaxInlinedStatements &&
            !reportedStatements_) {
            reportedStatements_ = true;
            Error(kCodeProgramTooLarge, pos,
                  "the program passes " + std::to_string(kMaxInlinedStatements) +
                      " statements here, counting each call as the statements of the function "
                      "it calls (the driver inlines every call)");
        }
        if (after.arrayValues > kMaxArrayValues && before.arrayValues <= kMaxArrayValues &&
            !reportedArrays_) {
            reportedArrays_ = true;
            Error(kCodeProgramTooLarge, pos,
                  "the program's own arrays pass " + std::to_string(kMaxArrayValues) +
                      " values here (local, static and constant arrays, once per call of a "
                      "function that has one); keep large tables in uniforms");
        }
    }

    Size OfStatement(const Stmt* stmt, const Stmt* previous) {
        Size size;
        if (stmt == nullptr) return size;
        switch (stmt->kind) {
            case StmtKind::Block: return OfStatements(stmt->statements);
            case StmtKind::Empty: return size;
            case StmtKind::Decl:
                for (const VarDecl* decl : stmt->decls) {
                    size.statements = Add(size.statements, 1);
                    size.arrayValues = Add(size.arrayValues, ArrayValues(decl->type));
                    AddCalls(decl->init, size);
                }
                return size;
            case StmtKind::If:
                size.statements = 1;
                AddCalls(stmt->condition, size);
                // Both branches count, since both are part of the program. Passing null for the
                // previous statement means that a while loop standing directly as a branch has no
                // known start.
                Merge(size, OfStatement(stmt->thenBranch, nullptr));
                Merge(size, OfStatement(stmt->elseBranch, nullptr));
                return size;
            case StmtKind::For:
            case StmtKind::While:
            case StmtKind::DoWhile: return OfLoop(stmt, previous);
            default:
                size.statements = 1;
                AddCalls(stmt->expr, size);
                return size;
        }
    }

    Size OfLoop(const Stmt* loop, const Stmt* previous) {
        Size size;
        size.statements = 1;
        Merge(size, OfStatement(loop->init, nullptr));
        AddCalls(loop->condition, size);
        AddCalls(loop->step, size);
        // The body's size is kept apart from the merged one because the depth and iteration checks
        // need to know whether the body alone was already past the limit.
        Size body = OfStatement(loop->body, nullptr);
        Merge(size, body);
        size.loopDepth = std::max(size.loopDepth, body.loopDepth + 1);
        if (size.loopDepth > kMaxLoopNesting && body.loopDepth <= kMaxLoopNesting &&
            !reportedDepth_) {
            reportedDepth_ = true;
            Error(kCodeNestingTooDeep, loop->pos,
                  "loops nested more than " + std::to_string(kMaxLoopNesting) +
                      " deep (counting the loops of called functions)");
        }
        uint64_t count = CountLoop(loop, loop->kind == StmtKind::For ? loop->init : previous);
        // Nested counts multiply: 300 around 300 is 90000, past 65536, and is reported at the
        // outer loop because the body's 300 was still within the limit.
        size.iterations = std::max(size.iterations, Multiply(count, body.iterations));
        if (size.iterations > kMaxLoopIterations && body.iterations <= kMaxLoopIterations &&
            !reportedIterations_) {
            reportedIterations_ = true;
            Error(kCodeLoopIterations, loop->pos,
                  "the loops here run more than " + std::to_string(kMaxLoopIterations) +
                      " iterations (the counts of nested loops multiplied), more than a driver "
                      "should unroll");
        }
        return size;
    }

    // The loop's iterations when it has a counter, else 1 (the driver cannot unroll it).
    [[gnu::noinline]] uint64_t CountLoop(const Stmt* loop, const Stmt* start) {
        Counter counter;
        // The order matters: FindCondition sets counter.variable, which the other two match
        // against.
        if (!FindCondition(loop->condition, counter) || !FindStart(start, counter) ||
            !FindStep(loop, counter)) {
            return 1;
        }
        // A span of exactly 2147483647 passes, as from 0 to the largest int; starting at -1 makes
        // it one more and is an error. Only int counters are tested.
        if (counter.variable->type.scalar == ScalarKind::Int &&
            std::fabs(counter.limit - counter.start) > 2147483647.0) {
            Error(kCodeLoopCounterRange, loop->pos,
                  "the counter '" + counter.variable->name + "' of this loop runs from " +
                      Number(counter.start) + " towards " + Number(counter.limit) +
                      ", farther than an int reaches");
            return 1;
        }
        std::optional<uint64_t> count = Iterations(counter);
        if (!count) return 1;
        // A do-while body runs once before its condition is first tested, so a count of 0 becomes
        // 1.
        return loop->kind == StmtKind::DoWhile ? std::max<uint64_t>(*count, 1) : *count;
    }

    template <typename Key>
    static bool Calls(const std::map<const Key*, std::vector<FunctionDecl*>>& graph, const Key* key) {
        auto found = graph.find(key);
        return found != graph.end() && !found->second.empty();
    }

    // The calls in an expression, each adding the function it inlines.
    void AddCalls(const Expr* root, Size& size) {
        if (root == nullptr || !walkCalls_) return;
        // Measuring a callee re-enters this method on the same stack. Each activation drains only
        // down to its own base, which leaves the caller's pending expressions in place.
        size_t base = pending_.size();
        pending_.push_back(root);
        while (pending_.size() > base) {
            const Expr* expr = pending_.back();
            pending_.pop_back();
            ForEachChild(*expr, [&](const Expr* child) { pending_.push_back(child); });
            // Merged at every call, also when the size comes from the cache: a function of 10
            // statements called twice adds 20.
            if (expr->kind == ExprKind::Call) Merge(size, OfFunction(expr->function));
        }
    }

    const Program& program_;
    const CallGraph& calls_;
    DiagnosticSink& sink_;
    bool walkCalls_ = false;  // the function being measured calls others
    std::map<const FunctionDecl*, Size> sizes_;  // measured functions (zero while in progress)
    std::vector<const Expr*> pending_;
    bool failed_ = false;
    bool reportedStatements_ = false;
    bool reportedArrays_ = false;
    bool reportedDepth_ = false;
    bool reportedIterations_ = false;
};

}  // namespace

bool CheckDriverLimits(const Program& program, const CallGraph& calls, DiagnosticSink& sink) {
    // Without an entry nothing is reachable, so there is nothing to measure and no limit is
    // passed.
    if (program.entry == nullptr) return true;
    return Limits(program, calls, sink).Run();
}

}  // namespace cgc
