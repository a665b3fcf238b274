// Following sampler variables through the program when compiling (see glsl_samplers.h).
// The state is, for every sampler a variable holds (a variable, or a member or element
// of one, by its path), the sampler it names, "nothing yet", or "not known when
// compiling" with the line that made it so. Branches are followed apart and met again;
// a variable assigned inside a loop is not known inside it before the assignment, nor
// after the loop, since the loop may run any number of times.
#include "glsl_samplers.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "ast_visit.h"
#include "glsl_arrays.h"
#include "glsl_names.h"
#include "glsl_types.h"
#include "reflect.h"

namespace cgc {
namespace {

// A variable holding more samplers than this is refused rather than followed sampler by
// sampler (`sampler2D big[60000]`).
constexpr size_t kMaxSamplerLeaves = 256;

// One step below a variable: a struct member (its index) or an array element. An element
// whose index is known only at run time has neither.
struct Step {
    int field = -1;
    int64_t element = -1;
};

struct Chain {
    const VarDecl* root = nullptr;
    std::vector<Step> steps;
    bool computed = false;  // an index known only at run time
};

bool ConstantIndex(const Expr* index, int64_t& value) {
    std::vector<double> values;
    if (!EvaluateConstant(index, values) || values.size() != 1) return false;
    value = static_cast<int64_t>(values[0]);
    return true;
}

// The variable, members and elements `expr` names, or false when it names none.
bool ChainOf(const Expr* expr, Chain& chain) {
    std::vector<Step> reversed;
    while (expr != nullptr) {
        switch (expr->kind) {
            case ExprKind::Name:
                chain.root = expr->variable;
                chain.steps.assign(reversed.rbegin(), reversed.rend());
                return chain.root != nullptr;
            case ExprKind::Member:
                reversed.push_back({expr->fieldIndex, -1});
                expr = expr->base;
                break;
            case ExprKind::Index: {
                if (expr->indexKind != IndexKind::Array) return false;
                Step step;
                if (!ConstantIndex(expr->index, step.element)) chain.computed = true;
                reversed.push_back(step);
                expr = expr->base;
                break;
            }
            case ExprKind::Cast:  // a generic `sampler` taking the kind of its use
                if (!HoldsSampler(expr->type)) return false;
                expr = expr->operand;
                break;
            default:
                return false;
        }
    }
    return false;
}

// The Cg and GLSL paths of `steps` below a value of `type`; false when they leave it. An
// array of arrays is one flat GLSL array: its indices make one flat index.
bool PathsOf(const Type& type, const std::vector<Step>& steps, std::string& cgPath,
             std::string& glslPath) {
    const Type* current = &type;
    int64_t flat = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.field >= 0) {
            if (!current->IsStruct() ||
                step.field >= static_cast<int>(current->structDecl->fields.size())) {
                return false;
            }
            const StructField& field = current->structDecl->fields[step.field];
            cgPath += "." + field.name;
            glslPath += "." + GlslIdentifier(field.name);
            current = &field.type;
        } else {
            if (!current->IsArray() || step.element < 0 || step.element >= current->arraySize) {
                return false;
            }
            cgPath += "[" + std::to_string(step.element) + "]";
            current = current->element;
            flat += step.element * FlatCount(*current);
            bool more = i + 1 < steps.size() && steps[i + 1].field < 0 && current->IsArray();
            if (more) continue;
            if (current->IsArray()) return false;  // part of a flat array
            glslPath += "[" + std::to_string(flat) + "]";
            flat = 0;
        }
    }
    return true;
}

// The steps to every sampler inside `type`; false past kMaxSamplerLeaves.
bool SamplerLeaves(const Type& type, std::vector<Step>& prefix,
                   std::vector<std::vector<Step>>& leaves) {
    if (!HoldsSampler(type)) return true;
    if (type.IsSampler()) {
        leaves.push_back(prefix);
        return leaves.size() <= kMaxSamplerLeaves;
    }
    if (type.IsArray()) {
        for (int64_t i = 0; i < type.arraySize; ++i) {
            prefix.push_back({-1, i});
            bool fits = SamplerLeaves(*type.element, prefix, leaves);
            prefix.pop_back();
            if (!fits) return false;
        }
        return true;
    }
    const auto& fields = type.structDecl->fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        prefix.push_back({static_cast<int>(i), -1});
        bool fits = SamplerLeaves(fields[i].type, prefix, leaves);
        prefix.pop_back();
        if (!fits) return false;
    }
    return true;
}

enum class Held : uint8_t { Sampler, Nothing, Unknown, Failed };

// What one sampler place holds. `why` and `where` say what made it unknown.
struct Binding {
    Held held = Held::Nothing;
    SamplerRoot root;
    SourcePos where;
    const char* why = "";
    std::string placePath;  // the GLSL path of the place below its variable, once set
};

Binding Unknown(const SourcePos& where, const char* why) {
    Binding binding;
    binding.held = Held::Unknown;
    binding.where = where;
    binding.why = why;
    return binding;
}

Binding Failed() {
    Binding binding;
    binding.held = Held::Failed;
    return binding;
}

bool SameBinding(const Binding& a, const Binding& b) {
    if (a.held != b.held) return false;
    return a.held != Held::Sampler ||
           (a.root.variable == b.root.variable && a.root.path == b.root.path);
}

constexpr const char* kAssignedInBranch = "it is assigned under a condition";
constexpr const char* kAssignedInLoop = "it is assigned in a loop";
constexpr const char* kChosenAtRunTime = "a condition computed at run time chooses it";
constexpr const char* kComputedIndex = "an index computed at run time chooses it";
constexpr const char* kFromCall = "it comes from a function's result";

bool IsEntryParameter(const GlslContext& context, const VarDecl& variable) {
    const FunctionDecl* entry = context.program.entry;
    if (variable.storage != StorageKind::Parameter || entry == nullptr) return false;
    return std::find(entry->params.begin(), entry->params.end(), &variable) != entry->params.end();
}

class SamplerFlow {
public:
    explicit SamplerFlow(GlslContext& context) : context_(context) {}

    void Globals() {
        inGlobals_ = true;
        for (const VarDecl* global : context_.program.globals) {
            if (global->isUniform || !HoldsSampler(global->type)) continue;
            Walk(global->init);
            Declare(*global);
        }
        globals_ = std::move(state_.bindings);
        inGlobals_ = false;
    }

    void Function(const FunctionDecl& function) {
        state_ = State{};
        reported_.clear();
        assigns_ = false;
        VisitStmt(function.body, [this](const Expr& expr) {
            if (expr.kind == ExprKind::Assign && HoldsSampler(expr.left->type)) assigns_ = true;
        });
        CheckSignature(function);
        Walk(function.body);
    }

private:
    using Key = std::pair<const VarDecl*, std::string>;
    struct State {
        std::map<Key, Binding> bindings;
        bool dead = false;  // after return, discard, break or continue
    };

    void Error(const SourcePos& pos, const std::string& message) {
        context_.Error(pos, kGlslSamplerUnknown, message);
    }

    void CheckSignature(const FunctionDecl& function) {
        for (const VarDecl* parameter : function.params) {
            if (parameter->direction == ParamDirection::In || !HoldsSampler(parameter->type)) {
                continue;
            }
            Error(parameter->pos, "parameter '" + parameter->name +
                                      "' holds a sampler and is not an `in` parameter; GLSL "
                                      "passes samplers into functions only");
        }
        if (!function.isEntry && IsOnlySamplers(function.returnType)) {
            Error(function.pos, "function '" + function.name +
                                    "' returns a sampler; GLSL functions cannot: pass the "
                                    "sampler to where it is read instead");
        }
    }

    // --- statements --------------------------------------------------------------------

    void Walk(const Stmt* stmt) {
        if (stmt == nullptr) return;
        switch (stmt->kind) {
            case StmtKind::Block:
                for (const Stmt* inner : stmt->statements) Walk(inner);
                return;
            case StmtKind::Expr:
                Walk(stmt->expr);
                return;
            case StmtKind::Decl:
                for (const VarDecl* decl : stmt->decls) {
                    Walk(decl->init);
                    Declare(*decl);
                }
                return;
            case StmtKind::If:
                return WalkIf(*stmt);
            case StmtKind::For:
            case StmtKind::While:
            case StmtKind::DoWhile:
                return WalkLoop(*stmt);
            case StmtKind::Return:
                Walk(stmt->expr);
                state_.dead = true;
                return;
            case StmtKind::Discard:
            case StmtKind::Break:
            case StmtKind::Continue:
                state_.dead = true;
                return;
            default:
                return;
        }
    }

    [[gnu::noinline]] void WalkIf(const Stmt& stmt) {
        Walk(stmt.condition);
        WalkBranches(stmt.condition, stmt.thenBranch, stmt.elseBranch);
    }

    // The two ways of an `if` or a `?:`. A constant condition takes one; the other is
    // still generated, so it is followed for its reads, and then dropped. Otherwise both
    // are followed from the same state and meet after.
    template <typename Node>
    void WalkBranches(const Expr* condition, const Node* whenTrue, const Node* whenFalse) {
        int64_t value = 0;
        State before = state_;
        if (ConstantIndex(condition, value)) {
            Walk(value != 0 ? whenFalse : whenTrue);
            state_ = std::move(before);
            Walk(value != 0 ? whenTrue : whenFalse);
            return;
        }
        Walk(whenTrue);
        State taken = std::move(state_);
        state_ = std::move(before);
        Walk(whenFalse);
        Meet(taken, kAssignedInBranch);
    }

    [[gnu::noinline]] void WalkLoop(const Stmt& stmt) {
        if (stmt.kind == StmtKind::For) Walk(stmt.init);
        bool dead = state_.dead;
        std::vector<std::pair<const VarDecl*, SourcePos>> assigned = AssignedIn(stmt);
        ForgetAssigned(assigned);
        if (stmt.kind != StmtKind::DoWhile) Walk(stmt.condition);
        Walk(stmt.body);
        if (stmt.kind == StmtKind::DoWhile) Walk(stmt.condition);
        Walk(stmt.step);
        ForgetAssigned(assigned);
        state_.dead = dead;
    }

    // The variables a loop assigns samplers to, with the first assignment's place.
    std::vector<std::pair<const VarDecl*, SourcePos>> AssignedIn(const Stmt& loop) {
        std::vector<std::pair<const VarDecl*, SourcePos>> assigned;
        if (!assigns_) return assigned;
        auto note = [&](const Expr& expr) {
            Chain chain;
            if (expr.kind != ExprKind::Assign || !HoldsSampler(expr.left->type) ||
                !ChainOf(expr.left, chain)) {
                return;
            }
            for (const auto& [variable, pos] : assigned) {
                if (variable == chain.root) return;
            }
            assigned.push_back({chain.root, expr.pos});
        };
        VisitExpr(loop.condition, note);
        VisitExpr(loop.step, note);
        VisitStmt(loop.body, note);
        return assigned;
    }

    void ForgetAssigned(const std::vector<std::pair<const VarDecl*, SourcePos>>& assigned) {
        for (const auto& [variable, pos] : assigned) {
            std::vector<Step> prefix;
            std::vector<std::vector<Step>> leaves;
            if (!SamplerLeaves(variable->type, prefix, leaves)) continue;
            for (const std::vector<Step>& leaf : leaves) {
                Set(variable, leaf, Unknown(pos, kAssignedInLoop));
            }
        }
    }

    // `other` (the state at the end of another way through) joins the current one.
    void Meet(State& other, const char* why) {
        if (other.dead) return;
        if (state_.dead) {
            state_ = std::move(other);
            return;
        }
        std::set<Key> keys;
        for (const auto& [key, binding] : state_.bindings) keys.insert(key);
        for (const auto& [key, binding] : other.bindings) keys.insert(key);
        for (const Key& key : keys) {
            auto mine = state_.bindings.find(key);
            auto theirs = other.bindings.find(key);
            const std::string& placePath =
                (mine != state_.bindings.end() ? mine->second : theirs->second).placePath;
            Binding a = mine != state_.bindings.end() ? mine->second : Unset(key, placePath);
            Binding b = theirs != other.bindings.end() ? theirs->second : Unset(key, placePath);
            if (SameBinding(a, b)) continue;
            bool failed = a.held == Held::Failed || b.held == Held::Failed;
            // The later of the two assignments is the one under the condition.
            bool later = std::tie(b.where.file, b.where.line, b.where.column) >
                         std::tie(a.where.file, a.where.line, a.where.column);
            SourcePos where = later ? b.where : a.where;
            Binding met = failed ? Failed() : Unknown(where, why);
            met.placePath = placePath;
            state_.bindings[key] = std::move(met);
        }
    }

    // --- expressions -------------------------------------------------------------------

    void Walk(const Expr* expr) {
        if (expr == nullptr) return;
        switch (expr->kind) {
            case ExprKind::Assign:
                return WalkAssign(*expr);
            case ExprKind::Ternary:
                return WalkTernary(*expr);
            case ExprKind::Call:
                return WalkCall(*expr);
            case ExprKind::Binary:
                if (expr->binaryOp == BinaryOp::LogicalAnd ||
                    expr->binaryOp == BinaryOp::LogicalOr) {
                    return WalkShortCircuit(*expr);
                }
                break;
            default:
                break;
        }
        if (IsOnlySamplers(expr->type) && expr->kind != ExprKind::Comma) {
            WalkIndices(expr);
            Read(*expr);
            return;
        }
        ForEachChild(*expr, [&](const Expr* child) { Walk(child); });
    }

    // The index expressions of a chain of members and elements, in order.
    void WalkIndices(const Expr* expr) {
        std::vector<const Expr*> indices;
        while (expr != nullptr) {
            if (expr->kind == ExprKind::Index) {
                indices.push_back(expr->index);
            } else if (expr->kind != ExprKind::Member && expr->kind != ExprKind::Cast &&
                       expr->kind != ExprKind::Swizzle) {
                if (expr->kind != ExprKind::Name) Walk(expr);
                break;
            }
            expr = expr->kind == ExprKind::Cast ? expr->operand : expr->base;
        }
        for (size_t i = indices.size(); i > 0; --i) Walk(indices[i - 1]);
    }

    [[gnu::noinline]] void WalkAssign(const Expr& expr) {
        Walk(expr.right);
        WalkIndices(expr.left);
        if (!HoldsSampler(expr.left->type)) return;
        Chain target;
        if (!ChainOf(expr.left, target)) return;
        Bind(target, expr.left->type, *expr.right, expr.pos);
        if (IsOnlySamplers(expr.type)) Read(expr);
    }

    [[gnu::noinline]] void WalkTernary(const Expr& expr) {
        Walk(expr.condition);
        WalkBranches(expr.condition, expr.left, expr.right);
        if (IsOnlySamplers(expr.type)) Read(expr);
    }

    [[gnu::noinline]] void WalkShortCircuit(const Expr& expr) {
        Walk(expr.left);
        State before = state_;
        Walk(expr.right);
        Meet(before, kAssignedInBranch);
    }

    // A struct that holds samplers reaches another function in its uniform form, which
    // only a uniform (or the caller's own parameter) has: the values a variable holds
    // cannot travel with the samplers it names.
    [[gnu::noinline]] void WalkCall(const Expr& call) {
        for (size_t i = 0; i < call.args.size(); ++i) {
            const Expr& arg = *call.args[i];
            Walk(&arg);
            if (call.function == nullptr || i >= call.function->params.size()) continue;
            const VarDecl& parameter = *call.function->params[i];
            if (!HoldsSampler(parameter.type) || IsOnlySamplers(parameter.type)) continue;
            Chain chain;
            if (ChainOf(&arg, chain) && !chain.computed && HasUniformForm(context_, *chain.root) &&
                !Rebound(chain.root)) {
                continue;
            }
            Error(arg.pos, "'" + parameter.name + "' of '" + call.function->name +
                               "' holds a sampler, so GLSL takes only a uniform for it; pass "
                               "the members it needs as parameters of their own instead");
        }
    }

    // --- places --------------------------------------------------------------------------

    void Declare(const VarDecl& variable) {
        if (!HoldsSampler(variable.type)) return;
        Chain chain;
        chain.root = &variable;
        if (variable.init != nullptr) {
            Bind(chain, variable.type, *variable.init, variable.pos);
            return;
        }
        std::vector<Step> prefix;
        std::vector<std::vector<Step>> leaves;
        if (!SamplerLeaves(variable.type, prefix, leaves)) return TooMany(variable);
        for (const std::vector<Step>& leaf : leaves) Set(&variable, leaf, Binding{});
    }

    void TooMany(const VarDecl& variable) {
        Error(variable.pos, "'" + variable.name + "' holds more than " +
                                std::to_string(kMaxSamplerLeaves) + " samplers");
    }

    // Gives each sampler place of `target` (of `type`) what `source` holds there.
    void Bind(const Chain& target, const Type& type, const Expr& source, const SourcePos& pos) {
        if (target.computed) {
            Error(pos, "the sampler element '" + target.root->name +
                           "[...]' is chosen by an index computed at run time; GLSL needs "
                           "each sampler known when compiling");
            return;
        }
        if (target.root->storage == StorageKind::Global && !inGlobals_) {
            Error(pos, "'" + target.root->name +
                           "' is a global: a sampler it holds is given in its declaration, "
                           "not by an assignment");
            return;
        }
        std::vector<Step> prefix;
        std::vector<std::vector<Step>> leaves;
        if (!SamplerLeaves(type, prefix, leaves)) return TooMany(*target.root);
        for (const std::vector<Step>& leaf : leaves) {
            Binding binding = Resolve(&source, leaf);
            if (binding.held == Held::Sampler) binding.where = pos;
            std::vector<Step> steps = target.steps;
            steps.insert(steps.end(), leaf.begin(), leaf.end());
            Set(target.root, steps, binding);
        }
    }

    void Set(const VarDecl* root, const std::vector<Step>& steps, Binding binding) {
        std::string cgPath, glslPath;
        if (!PathsOf(root->type, steps, cgPath, glslPath)) return;
        binding.placePath = std::move(glslPath);
        state_.bindings[{root, cgPath}] = std::move(binding);
    }

    // What `source` holds at `leaf` below it.
    Binding Resolve(const Expr* source, const std::vector<Step>& leaf) {
        while (source->kind == ExprKind::Comma ||
               (source->kind == ExprKind::Cast && HoldsSampler(source->operand->type))) {
            source = source->kind == ExprKind::Comma ? source->right : source->operand;
        }
        Chain chain;
        if (ChainOf(source, chain)) {
            if (chain.computed) return Unknown(source->pos, kComputedIndex);
            chain.steps.insert(chain.steps.end(), leaf.begin(), leaf.end());
            return Lookup(chain.root, chain.steps);
        }
        switch (source->kind) {
            case ExprKind::InitList:
            case ExprKind::Construct: {
                if (leaf.empty()) break;
                int64_t part = leaf[0].field >= 0 ? leaf[0].field : leaf[0].element;
                if (part < 0 || part >= static_cast<int64_t>(source->args.size())) break;
                return Resolve(source->args[part], {leaf.begin() + 1, leaf.end()});
            }
            case ExprKind::Ternary: {
                int64_t value = 0;
                if (!ConstantIndex(source->condition, value)) {
                    return Unknown(source->pos, kChosenAtRunTime);
                }
                return Resolve(value != 0 ? source->left : source->right, leaf);
            }
            case ExprKind::Assign:
                return Resolve(source->left, leaf);
            case ExprKind::Call:
                return Unknown(source->pos, kFromCall);
            case ExprKind::Error:
                return Failed();
            default:
                break;
        }
        return Unknown(source->pos, kChosenAtRunTime);
    }

    Binding Lookup(const VarDecl* root, const std::vector<Step>& steps) {
        std::string cgPath, glslPath;
        if (!PathsOf(root->type, steps, cgPath, glslPath)) return Failed();
        auto found = state_.bindings.find({root, cgPath});
        if (found != state_.bindings.end()) return found->second;
        return Unset({root, cgPath}, glslPath);
    }

    // What a place holds before this function assigns to it: parameters and uniforms
    // name themselves; a non-uniform global what its initialiser gave it; a local nothing.
    Binding Unset(const Key& key, const std::string& placePath) const {
        const VarDecl* variable = key.first;
        if (variable->storage == StorageKind::Global && !variable->isUniform) {
            auto global = globals_.find(key);
            return global != globals_.end() ? global->second : Binding{};
        }
        if (!NamesItself(*variable)) return {};
        Binding binding;
        binding.held = Held::Sampler;
        binding.root = {variable, placePath};
        binding.placePath = placePath;
        return binding;
    }

    static bool NamesItself(const VarDecl& variable) {
        return variable.storage == StorageKind::Parameter ||
               (variable.storage == StorageKind::Global && variable.isUniform);
    }

    // True when something was assigned to a sampler place of `variable` in this function.
    bool Rebound(const VarDecl* variable) const {
        auto next = state_.bindings.lower_bound({variable, std::string()});
        return next != state_.bindings.end() && next->first.first == variable;
    }

    void Read(const Expr& expr) {
        Chain chain;
        bool isChain = ChainOf(&expr, chain);
        bool names = isChain && NamesItself(*chain.root) && !Rebound(chain.root);
        // A uniform or parameter not reassigned is read as itself, whatever the index.
        if (names && (chain.computed || !expr.type.IsSampler())) return;
        if (!expr.type.IsSampler()) {
            Error(expr.pos,
                  "an array of samplers is passed on only as the uniform or "
                  "parameter itself; pass its elements one by one");
            return;
        }
        Binding binding = Resolve(&expr, {});
        if (binding.held == Held::Sampler) {
            context_.samplerReads[&expr] = binding.root;
            return;
        }
        if (binding.held == Held::Failed) return;
        // Once per variable (and once for the samplers of expressions, nested `?:`s),
        // so that a read in every line of a loop does not repeat it.
        const VarDecl* root = isChain ? chain.root : nullptr;
        if (!reported_.insert(root).second) return;
        std::string name = root != nullptr ? "the sampler '" + root->name + "'" : "this sampler";
        if (binding.held == Held::Nothing) {
            Error(expr.pos, name +
                                " is read before it is given one (assign it a uniform "
                                "sampler first)");
            return;
        }
        std::string where =
            binding.where.line > 0 ? " (line " + std::to_string(binding.where.line) + ")" : "";
        Error(expr.pos, "which texture " + name +
                            " names is not known when compiling: " + binding.why + where +
                            ". GLSL names every sampler it reads; give the variable its "
                            "sampler outside the condition, or look the texture up in each "
                            "branch");
    }

    GlslContext& context_;
    State state_;
    std::map<Key, Binding> globals_;  // the non-uniform globals, from their initialisers
    std::set<const VarDecl*> reported_;
    bool inGlobals_ = false;
    bool assigns_ = false;  // the function assigns to something holding a sampler
};

// `root` as GLSL: the uniform part of a varying entry parameter, the GLSL uniform of a
// uniform (which may have a generated name), or the parameter.
std::string RootText(GlslContext& context, const SamplerRoot& root) {
    const VarDecl& variable = *root.variable;
    if (context.uniformParts.count(&variable) != 0) {
        context.usedUniformParts.insert(&variable);
        return context.UniformPartName(variable) + root.path;
    }
    if (variable.storage != StorageKind::Local) context.usedVariables.insert(&variable);
    if (variable.isUniform) return context.UniformName(variable) + root.path;
    return context.VariableName(variable) + root.path;
}

std::string EmitSamplerChain(GlslContext& context, const Expr& expr) {
    switch (expr.kind) {
        case ExprKind::Name:
            if (expr.variable != nullptr && expr.variable->storage != StorageKind::Local &&
                (expr.variable->storage != StorageKind::Global || expr.variable->isUniform)) {
                return RootText(context, {expr.variable, ""});
            }
            break;
        case ExprKind::Member:
            if (expr.base->type.IsStruct() && expr.fieldIndex >= 0 &&
                expr.fieldIndex < static_cast<int>(expr.base->type.structDecl->fields.size())) {
                return EmitSamplerChain(context, *expr.base) + "." +
                       GlslIdentifier(expr.base->type.structDecl->fields[expr.fieldIndex].name);
            }
            break;
        case ExprKind::Index: {
            if (expr.indexKind != IndexKind::Array) break;
            if (IsFlatAccess(expr)) return EmitFlatIndex(context, expr).text;
            // GLSL 1.30 and later index an array of samplers by a constant only, or by
            // any uniform value with ARB_gpu_shader5; a constant is written as its value.
            int64_t value = 0;
            if (ConstantIndex(expr.index, value)) {
                return EmitSamplerChain(context, *expr.base) + "[" + std::to_string(value) + "]";
            }
            context.indexesSamplersAtRunTime = true;
            GlslCode index = EmitExpression(context, *expr.index);
            if (!expr.index->type.IsScalar() || expr.index->type.scalar != ScalarKind::Int) {
                index = {"int(" + index.text + ")", kPrecPrimary};
            }
            return EmitSamplerChain(context, *expr.base) + "[" + index.text + "]";
        }
        case ExprKind::Cast:
            return EmitSamplerChain(context, *expr.operand);
        default:
            break;
    }
    // Reported by the pass already when it could not resolve the read.
    if (!context.failed) {
        context.Error(expr.pos, kGlslSamplerUnknown, "a sampler GLSL cannot name here");
    }
    return "0";
}

}  // namespace

void ResolveSamplers(GlslContext& context, const std::vector<const FunctionDecl*>& functions) {
    SamplerFlow flow(context);
    flow.Globals();
    for (const FunctionDecl* function : functions) flow.Function(*function);
}

bool IsOnlySamplers(const Type& type) {
    return HoldsSampler(type) && !HoldsValue(type);
}

GlslCode EmitSamplerExpression(GlslContext& context, const Expr& expr) {
    auto found = context.samplerReads.find(&expr);
    std::string text = found != context.samplerReads.end() ? RootText(context, found->second)
                                                           : EmitSamplerChain(context, expr);
    return {text, kPrecPostfix};
}

bool OnlyBindsSamplers(const Expr& expr) {
    return expr.kind == ExprKind::Assign && IsOnlySamplers(expr.left->type);
}

bool HasUniformForm(const GlslContext& context, const VarDecl& variable) {
    if (variable.isUniform) return context.writtenUniforms.count(&variable) == 0;
    return variable.storage == StorageKind::Parameter && !IsEntryParameter(context, variable);
}

std::string EmitValueOperand(GlslContext& context, const Expr& expr, int minPrecedence) {
    Chain chain;
    if (!HoldsSampler(expr.type) || !HoldsValue(expr.type) || !ChainOf(&expr, chain) ||
        !HasUniformForm(context, *chain.root)) {
        return EmitOperand(context, expr, minPrecedence);
    }
    std::string source = EmitOperand(context, expr, kPrecPostfix);
    if (chain.computed) {
        context.Error(expr.pos, kGlslUnsupportedExpression,
                      "a uniform struct holding samplers, copied from an element chosen at run "
                      "time; copy it from a constant element");
    }
    return ValueFormOf(context, expr.type, source, expr.pos);
}

}  // namespace cgc
