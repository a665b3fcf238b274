// Checking expressions: names, members and swizzles, indexing, constructors, casts,
// operators, assignment and ?:. Every implicit conversion becomes a Cast node here
// (Convert), so the generator never decides one. Calls: sema_call.cpp; initialiser lists
// and the constructors of structs and arrays: sema_init.cpp.
#include <bit>

#include "name_suggestion.h"
#include "opengl_state.h"
#include "reflect.h"
#include "sema_internal.h"

namespace cgc {

// Types an expression tree in place: CheckExpr switches on the node's kind, and the handler checks
// the children first, then sets the node's type, assignable flag and constant flag from theirs. A
// handler may return another node than it was given (a cast around it, for instance), so a parent
// stores the result back into its child pointer. After reporting an error a handler returns
// through Fail, which gives the node the error type; parents that meet this type fail without a
// message, so one mistake does not set off a chain of reports. Convert and MakeCast read the
// operand's type, so they run after the operand is checked.
Expr* Checker::Fail(Expr* expr) {
    expr->type = MakeErrorType();
    expr->isLValue = false;
    return expr;
}

// Scalar literals are retyped in place rather than wrapped, so `float x = 1;` carries a
// float constant; other conversions get a Cast node.
Expr* Checker::MakeCast(Expr* expr, const Type& to, bool implicit) {
    bool literal = expr->kind == ExprKind::IntLiteral || expr->kind == ExprKind::FloatLiteral;
    // Bool is left out of the in-place path, so a literal turned into a bool gets a Cast node.
    // Retyping changes the node the caller already holds, so a `const Type&` into that node sees
    // the new type afterwards.
    if (literal && expr->type.IsScalar() && to.IsScalar() && to.scalar != ScalarKind::Bool) {
        // Kind and payload field must change together: an IntLiteral keeps its number in intValue,
        // a FloatLiteral in floatValue. When neither branch applies, the stored number stays as it
        // is and just the type is replaced.
        if (expr->kind == ExprKind::IntLiteral && IsFloatingScalar(to.scalar)) {
            expr->kind = ExprKind::FloatLiteral;
            expr->floatValue = static_cast<double>(expr->intValue);
        } else if (expr->kind == ExprKind::FloatLiteral && to.scalar == ScalarKind::Int) {
            expr->kind = ExprKind::IntLiteral;
            expr->intValue = FloatToInt(expr->floatValue);
        }
        expr->type = to;
        return expr;
    }
    // A literal going to a vector or matrix of another scalar kind takes two steps: int 2 to
    // float3 first becomes the float literal 2.0, then the Cast below widens it. The inner call
    // has a scalar target that is not bool, so it returns from the in-place path and recurses no
    // further.
    if (literal && expr->type.IsScalar() && to.IsNumeric() && to.scalar != ScalarKind::Bool &&
        expr->type.scalar != to.scalar) {
        expr = MakeCast(expr, MakeScalarType(to.scalar), implicit);  // 2 -> 2.0, then widen
    }
    Expr* cast = NewExpr(ExprKind::Cast, expr->pos, to);
    cast->constructType = to;
    cast->implicit = implicit;
    cast->operand = expr;
    cast->isConstant = expr->isConstant;
    // ClassifyShapeChange is asked just for numeric pairs; casts that involve a struct, array or
    // sampler record no shape change.
    cast->shapeChange = expr->type.IsNumeric() && to.IsNumeric()
                            ? ClassifyShapeChange(expr->type, to)
                            : ShapeChange::None;
    return FoldIntConstant(cast);
}

[[gnu::noinline]] Expr* Checker::Convert(Expr* expr, const Type& to, const char* context) {
    const Type& from = expr->type;
    // An error type on either side was reported where it arose, so the expression passes through
    // without a second message. Equal types need no node at all.
    if (from.IsError() || to.IsError() || SameType(from, to)) return expr;
    bool numeric = from.IsNumeric() && to.IsNumeric();
    // Such a pair is accepted without a Cast node, so the expression keeps its own type and a
    // caller cannot assume that the result's type equals `to`.
    if (!numeric && CostOfConversion(from, to).rank >= 0) return expr;  // samplers, T a[]
    if (!IsImplicitlyConvertible(from, to)) {
        Error(kCodeCannotConvert, expr->pos,
              "cannot convert from '" + TypeName(from) + "' to '" + TypeName(to) + "' in " + context);
        return Fail(expr);
    }
    // The shape is classified before MakeCast because that call may retype a literal in place, and
    // `from` refers to the type inside that same node. The warnings here concern implicit
    // conversions; explicit casts and constructors call MakeCast directly or build their own node,
    // and so skip them.
    ShapeChange change = ClassifyShapeChange(from, to);
    if (change == ShapeChange::Truncate) {
        Warning(kCodeImplicitTruncation, expr->pos,
                std::string("implicit truncation from '") + TypeName(from) + "' to '" +
                    TypeName(to) + "' in " + context);
    } else if (change == ShapeChange::Reshape) {
        Warning(kCodeImplicitReshape, expr->pos,
                std::string("implicit conversion from '") + TypeName(from) + "' to '" +
                    TypeName(to) + "' in " + context +
                    ", component by component (write a cast to say so)");
    }
    return MakeCast(expr, to, true);
}

Expr* Checker::CheckExpr(Expr* expr) {
    // Once the sink has stopped, the subtree is marked as failed without being walked, which also
    // ends the recursion early for the parents.
    if (sink_.Stopped()) return Fail(expr);
    switch (expr->kind) {
        case ExprKind::IntLiteral:
        case ExprKind::FloatLiteral:
            expr->isConstant = true;
            return expr;
        case ExprKind::BoolLiteral:
            expr->type = MakeScalarType(ScalarKind::Bool);
            expr->isConstant = true;
            return expr;
        case ExprKind::Name: return CheckName(expr);
        case ExprKind::Member: return CheckMember(expr);
        case ExprKind::Index: return CheckIndex(expr);
        case ExprKind::Call: return CheckCall(expr);
        case ExprKind::Construct: return CheckConstruct(expr);
        case ExprKind::Cast: return CheckCast(expr);
        case ExprKind::Unary: return CheckUnary(expr);
        case ExprKind::Binary: return CheckBinary(expr);
        case ExprKind::Assign: return CheckAssign(expr);
        case ExprKind::Ternary: return CheckTernary(expr);
        case ExprKind::Comma:
            // Both sides are checked so that errors in the discarded left side are still reported;
            // the value and its type come from the right side.
            expr->left = CheckExpr(expr->left);
            expr->right = CheckExpr(expr->right);
            expr->type = expr->right->type;
            return expr;
        case ExprKind::InitList:
            Error(kCodeBadInitializer, expr->pos, "an initializer list '{...}' is only allowed in a declaration");
            return Fail(expr);
        // CheckSwizzle and CheckMatrixSwizzle turn a Member node into a Swizzle, so a tree visited
        // twice arrives here with that kind and must be left as it is.
        case ExprKind::Swizzle:
        case ExprKind::Intrinsic:
            return expr;  // already checked (shared default arguments)
        case ExprKind::Error: return Fail(expr);
    }
    // Each case above returns, so control gets here just for a kind that the switch does not list.
    return Fail(expr);
}

// Collects the candidates for the spelling hint in CheckName. Entries whose declaration is null
// name nothing at this point and are skipped. The views do not own their characters, so the list
// has to be used before the visible names change.
std::vector<std::string_view> Checker::VisibleNames() const {
    std::vector<std::string_view> names;
    for (const auto& [name, scoped] : visible_) {
        if (scoped.decl) names.push_back(name);
    }
    return names;
}

Expr* Checker::CheckName(Expr* expr) {
    VarDecl* decl = Lookup(expr->name);
    // The ARB profiles' OpenGL state, unless the program has a `glstate` of its own.
    if (!decl && expr->name == "glstate") decl = OpenGlStateVariable(program_);
    if (!decl) {
        // Decides the wording only: a name that belongs to a function or an intrinsic exists but
        // has no value, so a spelling hint would mislead there.
        bool isFunction = functions_.count(expr->name) || FindIntrinsicOverloads(expr->name);
        Error(kCodeUndeclaredName, expr->pos,
              isFunction ? "function '" + expr->name + "' used as a value"
                         : "undeclared identifier '" + expr->name + "'" +
                               DidYouMean(expr->name, VisibleNames()));
        return Fail(expr);
    }
    expr->variable = decl;
    expr->type = decl->type;
    // Const and constant are separate properties. `const float k = 2.0;` is neither assignable nor
    // unknown, so it counts as a constant; `const float k = x;` with a non-constant x is also not
    // assignable, but its value is not known here. The test of decl->init guards against a const
    // declaration without an initializer.
    expr->isLValue = !decl->isConst;
    expr->isConstant = decl->isConst && decl->init && decl->init->isConstant;
    return expr;
}

Expr* Checker::CheckMember(Expr* expr) {
    expr->base = CheckExpr(expr->base);
    const Type& base = expr->base->type;
    if (base.IsError()) return Fail(expr);
    // The order of the cases matters: struct fields are matched by name before a name is read as a
    // swizzle, so a field called `x` or `rgb` is an ordinary member.
    if (base.IsStruct()) {
        const auto& fields = base.structDecl->fields;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name != expr->name) continue;
            expr->fieldIndex = static_cast<int>(i);
            expr->type = fields[i].type;
            // A field can be assigned exactly when the struct value it is taken from can;
            // CheckIndex passes the flag on in the same way for elements.
            expr->isLValue = expr->base->isLValue;
            return expr;
        }
        std::vector<std::string_view> members;
        for (const StructField& field : fields) members.push_back(field.name);
        Error(kCodeNoSuchMember, expr->pos,
              "struct '" + base.structDecl->name + "' has no member '" + expr->name + "'" +
                  DidYouMean(expr->name, members));
        return Fail(expr);
    }
    if (base.IsMatrix() && !expr->name.empty() && expr->name[0] == '_') {
        return CheckMatrixSwizzle(expr, expr->name);
    }
    if (base.IsArray() && expr->name == "length") return CheckArrayLength(expr);
    // Scalars take swizzles too, so `f.xxx` spreads a float into a float3. What falls past this
    // line, such as a sampler, an array member other than `length` or a matrix member without a
    // leading underscore, is an error.
    if (base.IsScalar() || base.IsVector()) return CheckSwizzle(expr, expr->name);
    Error(kCodeNoSuchMember, expr->pos,
          "'." + expr->name + "' applied to a value of type '" + TypeName(base) + "'");
    return Fail(expr);
}

// `a.length` is the array's size, a constant. An unsized parameter (`float a[]`) has
// the size of each call's array: the generator writes it in the function's copy for that
// size, and the expression stays `.length`, an int that is no constant here. An
// AttribArray's is not known.
Expr* Checker::CheckArrayLength(Expr* expr) {
    int size = expr->base->type.arraySize;
    const Expr& base = *expr->base;
    // The node stays a Member with its base attached, because the size is not settled yet. The
    // base has to be the parameter's name itself; an unsized array reached in another way goes on
    // to the error below.
    if (size == 0 && base.kind == ExprKind::Name && base.variable != nullptr &&
        base.variable->storage == StorageKind::Parameter && !base.variable->isAttribArray) {
        expr->type = MakeScalarType(ScalarKind::Int);
        expr->isConstant = false;
        expr->isLValue = false;
        return expr;
    }
    if (size == 0) {
        Error(kCodeNoSuchMember, expr->pos, "the length of the unsized array '" +
                                                TypeName(expr->base->type) + "' is not known");
        return Fail(expr);
    }
    // The node becomes a literal: for `float a[4]`, `a.length` is the int 4. The base is dropped
    // since the value no longer depends on it, and a second visit by CheckExpr takes the literal
    // path.
    expr->kind = ExprKind::IntLiteral;
    expr->intValue = size;
    expr->base = nullptr;
    expr->type = MakeScalarType(ScalarKind::Int);
    expr->isConstant = true;
    expr->isLValue = false;
    return expr;
}

// The swizzle sets: Cg's xyzw and rgba, and GLSL's stpq, which shipped Cg files use.
static const char* const kSwizzleSets[] = {"xyzw", "rgba", "stpq"};
// Position of "stpq" in kSwizzleSets; CheckSwizzle compares the set it found with this, so the two
// must change together.
constexpr int kGlslSwizzleSet = 2;

// Returns the component 0 to 3, -1 for a letter in no set, or -2 for a letter from another set
// than the one in use. `set` goes in as -1 for the first letter and is fixed by it: in "gx", 'g'
// sets it to 1 and returns 1, then 'x' belongs to set 0 and gives -2, leaving `set` unchanged. No
// letter occurs in two sets, so the first match is the right one.
static int SwizzleIndex(char c, int& set) {
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < 4; ++i) {
            if (kSwizzleSets[s][i] != c) continue;
            if (set >= 0 && set != s) return -2;
            set = s;
            return i;
        }
    }
    return -1;
}

// A single component yields a plain scalar, not a vector of length one: `v.x` on a float4 is a
// float.
static Type SwizzleResult(ScalarKind scalar, int count) {
    return count == 1 ? MakeScalarType(scalar) : MakeVectorType(scalar, count);
}

Expr* Checker::CheckSwizzle(Expr* expr, const std::string& text) {
    const Type& base = expr->base->type;
    // A scalar counts as one component wide, so `.x` and `.xxxx` are valid on it while `.y` fails
    // the range test below.
    int size = base.IsScalar() ? 1 : base.columns;
    int set = -1;
    if (text.empty() || text.size() > 4) {
        Error(kCodeBadSwizzle, expr->pos, "invalid swizzle '." + text + "'");
        return Fail(expr);
    }
    uint32_t seen = 0;  // bit per component named
    for (size_t i = 0; i < text.size(); ++i) {
        int first = set;
        int index = SwizzleIndex(text[i], set);
        if (index == -2) {
            // A fresh lookup with no set chosen yet finds the set this letter belongs to, so the
            // message can name both sets.
            int other = -1;
            SwizzleIndex(text[i], other);
            Error(kCodeBadSwizzle, expr->pos,
                  "swizzle '." + text + "' mixes " + kSwizzleSets[first] + " and " +
                      kSwizzleSets[other]);
            return Fail(expr);
        }
        // Catches unknown letters (-1) as well as components the value lacks: `.z` on a float2
        // gives index 2, which is not below size 2.
        if (index < 0 || index >= size) {
            Error(kCodeBadSwizzle, expr->pos,
                  "invalid swizzle '." + text + "' on '" + TypeName(base) + "'");
            return Fail(expr);
        }
        expr->components[i] = static_cast<uint8_t>(index);
        seen |= 1u << index;
    }
    // The set test comes first, so the key is recorded only when a GLSL swizzle is seen; insert
    // reports true the first time, which limits the warning to one per checker. The components are
    // already filled in, so "stp" can be spelled back as "xyz".
    if (set == kGlslSwizzleSet && warnedSpellings_.insert(".stpq").second) {
        std::string cg;
        for (size_t i = 0; i < text.size(); ++i) cg += "xyzw"[expr->components[i]];
        Warning(kCodeGlslSpelling, expr->pos,
                "'." + text + "' is GLSL's swizzle set; Cg spells it '." + cg + "'");
    }
    expr->kind = ExprKind::Swizzle;
    expr->count = static_cast<uint8_t>(text.size());
    expr->type = SwizzleResult(base.scalar, expr->count);
    // Writing needs distinct components: `.xy` sets bits 0 and 1, two bits for two letters, while
    // `.xx` sets one bit for two letters and is readable but not assignable. RequireLValue relies
    // on this to explain the failure.
    expr->isLValue = expr->base->isLValue && static_cast<size_t>(std::popcount(seen)) == text.size();
    expr->isConstant = expr->base->isConstant;
    return expr;
}

// `_m00` is 0-based (row, column), `_11` is 1-based; up to four cells, one style.
Expr* Checker::CheckMatrixSwizzle(Expr* expr, const std::string& text) {
    const Type& base = expr->base->type;
    size_t i = 0;
    int count = 0;
    uint32_t seen = 0;  // bit per cell (row * 4 + column) named
    while (i < text.size()) {
        // A cell is `_mRC` (four characters) or `_RC` (three). For `_m12` the digits start at
        // offset 2 and give row 1, column 2; for `_23` they start at offset 1 and, less one each,
        // give the same cell.
        bool zeroBased = i + 1 < text.size() && text[i + 1] == 'm';
        size_t digits = i + (zeroBased ? 2 : 1);
        // The length test keeps both digit reads inside the text, and the count test stops a fifth
        // cell before it is written to cellRow and cellColumn.
        if (text[i] != '_' || digits + 2 > text.size() || count == 4) {
            count = -1;
            break;
        }
        int row = text[digits] - (zeroBased ? '0' : '1');
        int column = text[digits + 1] - (zeroBased ? '0' : '1');
        // Characters that are not digits need no test of their own: subtracting '0' or '1' puts
        // them below zero or beyond the matrix's size, so they fail here.
        if (row < 0 || row >= base.rows || column < 0 || column >= base.columns) {
            count = -1;
            break;
        }
        expr->cellRow[count] = static_cast<uint8_t>(row);
        expr->cellColumn[count] = static_cast<uint8_t>(column);
        seen |= 1u << (row * 4 + column);
        ++count;
        i = digits + 2;
    }
    // Success needs at least one cell and the whole text consumed; the -1 set by the breaks above
    // lands here too.
    if (count <= 0 || i != text.size()) {
        Error(kCodeBadSwizzle, expr->pos,
              "invalid matrix swizzle '." + text + "' on '" + TypeName(base) + "'");
        return Fail(expr);
    }
    expr->kind = ExprKind::Swizzle;
    expr->matrixSwizzle = true;
    expr->count = static_cast<uint8_t>(count);
    expr->type = SwizzleResult(base.scalar, count);
    // As for vectors, naming a cell twice leaves fewer bits than cells, so `_m00_m00` can be read
    // but not assigned.
    expr->isLValue = expr->base->isLValue && std::popcount(seen) == count;
    return expr;
}

Expr* Checker::CheckIndex(Expr* expr) {
    expr->base = CheckExpr(expr->base);
    expr->index = CheckExpr(expr->index);
    const Type& base = expr->base->type;
    const Type& index = expr->index->type;
    if (base.IsError() || index.IsError()) return Fail(expr);
    // Judged by component count rather than by IsScalar, so any numeric type with a single
    // component may serve as an index. A non-integer one is converted to int just below.
    if (!index.IsNumeric() || index.ComponentCount() != 1) {
        Error(kCodeBadIndex, expr->index->pos, "an index must be a scalar, not '" + TypeName(index) + "'");
        return Fail(expr);
    }
    expr->index = Convert(expr->index, MakeScalarType(ScalarKind::Int), "an index");
    int limit = 0;
    if (base.IsArray()) {
        expr->indexKind = IndexKind::Array;
        expr->type = *base.element;
        limit = base.arraySize;
    } else if (base.IsVector()) {
        expr->indexKind = IndexKind::VectorComponent;
        expr->type = MakeScalarType(base.scalar);
        limit = base.columns;
    } else if (base.IsMatrix()) {
        // Indexing a matrix picks a row: on a float3x4, `m[1]` is a float4 and the valid indices
        // are 0 to 2. A second index then picks a component of that row.
        expr->indexKind = IndexKind::MatrixRow;
        expr->type = MakeVectorType(base.scalar, base.columns);
        limit = base.rows;
    } else {
        Error(kCodeBadIndex, expr->pos, "cannot index a value of type '" + TypeName(base) + "'");
        return Fail(expr);
    }
    std::vector<double> value;
    // Only an index known at compile time is checked, and only against a known size: limit stays 0
    // for an unsized array. On a float4 the limit is 4, so index 3 passes and 4 or -1 is reported.
    // The index was converted to int beforehand, so the value tested is the one that would be
    // used.
    if (limit > 0 && expr->index->isConstant && EvaluateConstant(expr->index, value) &&
        value.size() == 1 && (value[0] < 0 || value[0] >= limit)) {
        Error(kCodeBadIndex, expr->index->pos,
              "index " + std::to_string(static_cast<int64_t>(value[0])) + " is out of range for '" +
                  TypeName(base) + "'");
        return Fail(expr);
    }
    expr->isLValue = expr->base->isLValue;
    return expr;
}

// floatN(...) and floatRxC(...): the arguments' components fill the value in order (a
// matrix row by row); one scalar fills every component; one larger vector or matrix is
// cut down, as an explicit cast.
Expr* Checker::CheckConstruct(Expr* expr) {
    const Type& type = expr->constructType;
    if (type.IsArray() || type.IsStruct()) return CheckAggregateConstruct(expr);
    int total = 0;
    bool failed = false;
    // The loop runs on after a bad argument, so one pass reports the errors of all arguments; the
    // component total is used only if none failed.
    for (Expr*& arg : expr->args) {
        arg = CheckExpr(arg);
        if (arg->type.IsError()) failed = true;
        else if (!arg->type.IsNumeric()) {
            Error(kCodeBadConstructor, arg->pos,
                  "cannot use a value of type '" + TypeName(arg->type) + "' in a constructor");
            failed = true;
        } else {
            total += arg->type.ComponentCount();
        }
    }
    if (failed) return Fail(expr);
    if (!type.IsNumeric()) {
        Error(kCodeBadConstructor, expr->pos, "cannot construct a value of type '" + TypeName(type) + "'");
        return Fail(expr);
    }
    int needed = type.ComponentCount();
    // With a single argument of the wrong size the constructor acts as a cast, and the Construct
    // node is replaced by the result: `float3(1)` has total 1 and fills three components,
    // `float3(v4)` has total 4 and keeps three. `float4(v3)` is neither and goes on to the error.
    if (expr->args.size() == 1 && total != needed) {
        Expr* arg = expr->args[0];
        ShapeChange change = ClassifyShapeChange(arg->type, type);
        if (total == 1 || change == ShapeChange::Truncate) return MakeCast(arg, type, false);
    }
    if (total != needed) {
        Error(kCodeBadConstructor, expr->pos,
              "constructor '" + TypeName(type) + "' takes " + std::to_string(needed) +
                  " components, got " + std::to_string(total));
        return Fail(expr);
    }
    // Arguments change scalar kind but keep their shape: in `float3(i, v2)` an int `i` becomes a
    // float and the float2 is left alone. Their counts already add up, 1 + 2 = 3, so no argument
    // needs widening or cutting.
    for (Expr*& arg : expr->args) {
        if (arg->type.scalar != type.scalar) arg = MakeCast(arg, WithScalar(arg->type, type.scalar), false);
    }
    expr->type = type;
    bool constant = true;
    for (Expr* arg : expr->args) constant = constant && arg->isConstant;
    expr->isConstant = constant;
    return expr;
}

Expr* Checker::CheckCast(Expr* expr) {
    expr->operand = CheckExpr(expr->operand);
    const Type& from = expr->operand->type;
    const Type& to = expr->constructType;
    if (from.IsError()) return Fail(expr);
    // Handled ahead of the general test, so a single number cast to a struct, as in `(S)0`, goes
    // to CastToStruct whatever IsExplicitlyConvertible says of the pair.
    if (to.IsStruct() && from.IsNumeric() && from.ComponentCount() == 1) return CastToStruct(expr);
    bool aggregate = from.IsStruct() || from.IsArray() || to.IsStruct();
    // For aggregates without a direct conversion, a cast part by part is tried. A null result
    // means that this did not apply, and control goes on to the error report.
    if (aggregate && !IsExplicitlyConvertible(from, to)) {
        if (Expr* cast = CastThroughParts(expr)) return cast;
    }
    if (!IsExplicitlyConvertible(from, to)) {
        Error(kCodeBadCast, expr->pos,
              "cannot cast from '" + TypeName(from) + "' to '" + TypeName(to) + "'");
        return Fail(expr);
    }
    expr->type = to;
    expr->implicit = false;
    // The shape change is recorded for the generator but not warned about, since the cast was
    // written out.
    expr->shapeChange = from.IsNumeric() ? ClassifyShapeChange(from, to) : ShapeChange::None;
    expr->isConstant = expr->operand->isConstant;
    return FoldIntConstant(expr);
}

// Names the reason: a constant, a swizzle repeating a component, or a plain value.
bool Checker::RequireLValue(Expr* expr, const char* what) {
    // An operand with the error type counts as acceptable, so that its first report stays the only
    // one.
    if (expr->type.IsError() || expr->isLValue) return true;
    const Expr* root = expr;
    // Walks out through members, indices and swizzles to the variable at the root: for `k[1].x`
    // the root is `k`, and if `k` is const the message can name it.
    while (root->base && (root->kind == ExprKind::Member || root->kind == ExprKind::Index ||
                          root->kind == ExprKind::Swizzle)) {
        root = root->base;
    }
    std::string message = std::string("the operand of ") + what + " is not assignable";
    if (root->kind == ExprKind::Name && root->variable && root->variable->isConst) {
        // The const reason takes precedence, so `k.xx` on a const `k` reports the const. Otherwise
        // a swizzle whose base is assignable can only have lost the flag by repeating a component.
        message = "cannot change '" + root->variable->name + "' in " + what + ": it is const";
    } else if (expr->kind == ExprKind::Swizzle && expr->base->isLValue) {
        message = std::string("cannot use a swizzle that repeats a component in ") + what;
    }
    Error(kCodeNotAssignable, expr->pos, message);
    return false;
}

Expr* Checker::CheckUnary(Expr* expr) {
    expr->operand = CheckExpr(expr->operand);
    const Type& type = expr->operand->type;
    if (type.IsError()) return Fail(expr);
    if (!type.IsNumeric()) {
        Error(kCodeBadOperands, expr->pos, "unary operator on a value of type '" + TypeName(type) + "'");
        return Fail(expr);
    }
    switch (expr->unaryOp) {
        case UnaryOp::LogicalNot:
            expr->operand = Convert(expr->operand, WithScalar(type, ScalarKind::Bool), "'!'");
            expr->type = WithScalar(type, ScalarKind::Bool);
            break;
        case UnaryOp::BitNot:
            if (type.scalar != ScalarKind::Int && type.scalar != ScalarKind::Bool) {
                Error(kCodeBadOperands, expr->pos, "operator '~' needs an integer, not '" + TypeName(type) + "'");
                return Fail(expr);
            }
            // A bool is complemented as the int it stands for, as in C (GLSL has no `~`
            // on bools).
            expr->type = WithScalar(type, ScalarKind::Int);
            if (type.scalar == ScalarKind::Bool) expr->operand = MakeCast(expr->operand, expr->type, true);
            break;
        case UnaryOp::PreIncrement:
        case UnaryOp::PreDecrement:
        case UnaryOp::PostIncrement:
        case UnaryOp::PostDecrement:
            if (type.scalar == ScalarKind::Bool) {
                Error(kCodeBadOperands, expr->pos, "'++' and '--' need a number, not '" + TypeName(type) + "'");
                return Fail(expr);
            }
            // The operand is written as well as read, so it must be assignable and is not
            // converted: a cast around it would leave nothing to write to.
            if (!RequireLValue(expr->operand, "'++' or '--'")) return Fail(expr);
            expr->type = type;
            break;
        default:
            // The remaining operators do arithmetic, so a bool operand is promoted to int and the
            // result is an int as well: `-b` with a true `b` is -1.
            expr->type = type.scalar == ScalarKind::Bool ? WithScalar(type, ScalarKind::Int) : type;
            if (type.scalar == ScalarKind::Bool) expr->operand = MakeCast(expr->operand, expr->type, true);
            break;
    }
    // Relies on the order of UnaryOp: the increments and decrements must come after the operators
    // without side effects. An expression that changes its operand must not be treated as a
    // constant.
    expr->isConstant = expr->operand->isConstant && expr->unaryOp < UnaryOp::PreIncrement;
    return FoldIntConstant(expr);
}

static const char* BinaryOpSpelling(BinaryOp op) {
    static const char* const kSpellings[] = {"+", "-", "*", "/", "%", "<", ">", "<=", ">=", "==",
                                             "!=", "&&", "||", "&", "|", "^", "<<", ">>", "="};
    // The table is indexed by the enumerator's value, so its order must follow BinaryOp. The
    // assertion catches a wrong number of entries, not a wrong order. The last entry, "=", belongs
    // to None, which marks a plain assignment.
    static_assert(std::size(kSpellings) == static_cast<size_t>(BinaryOp::None) + 1);
    return kSpellings[static_cast<size_t>(op)];
}

// These range tests depend on the enumerators' order: a new operator placed between Less and
// NotEqual, or between BitAnd and ShiftRight, is classified along with them.
static bool IsComparison(BinaryOp op) { return op >= BinaryOp::Less && op <= BinaryOp::NotEqual; }
static bool IsLogical(BinaryOp op) { return op == BinaryOp::LogicalAnd || op == BinaryOp::LogicalOr; }
static bool IsBitwise(BinaryOp op) { return op >= BinaryOp::BitAnd && op <= BinaryOp::ShiftRight; }

// The operand type both sides convert to, and the result type; error type after a report.
[[gnu::noinline]] Type Checker::BinaryResultType(Expr* expr, Type& operandType) {
    const Type& a = expr->left->type;
    const Type& b = expr->right->type;
    BinaryOp op = expr->binaryOp;
    // The rest adjusts the scalar kind and keeps the shape. If the common type is bool3, then `+`
    // works on int3 and gives int3, `<` compares int3 and gives bool3, `==` compares bool3
    // directly, and `&` stays bool3.
    operandType = CommonOperandType(a, b);
    if (operandType.IsError()) {
        std::string hint = (op == BinaryOp::Multiply && (a.IsMatrix() || b.IsMatrix()))
                               ? " (use mul() for matrix products)" : "";
        Error(kCodeBadOperands, expr->pos,
              std::string("operator '") + BinaryOpSpelling(op) + "' cannot combine '" +
                  TypeName(a) + "' and '" + TypeName(b) + "'" + hint);
        return MakeErrorType();
    }
    // Logical operators work on bools whatever the operands were, so both sides are converted and
    // the result has the same type as the operands.
    if (IsLogical(op)) {
        operandType = WithScalar(operandType, ScalarKind::Bool);
        return operandType;
    }
    // Bools order and shift as the ints 0 and 1.
    bool ordersOrShifts = (IsComparison(op) && op != BinaryOp::Equal && op != BinaryOp::NotEqual) ||
                          op == BinaryOp::ShiftLeft || op == BinaryOp::ShiftRight;
    if (ordersOrShifts && operandType.scalar == ScalarKind::Bool) {
        operandType = WithScalar(operandType, ScalarKind::Int);
    }
    // A comparison has one answer per component: float3 operands give a bool3. This is where the
    // result type and the operand type part ways.
    if (IsComparison(op)) return WithScalar(operandType, ScalarKind::Bool);
    if (IsBitwise(op)) {
        if (operandType.scalar != ScalarKind::Int && operandType.scalar != ScalarKind::Bool) {
            Error(kCodeBadOperands, expr->pos,
                  std::string("operator '") + BinaryOpSpelling(op) + "' needs integers, not '" +
                      TypeName(operandType) + "'");
            return MakeErrorType();
        }
        return operandType;
    }
    if (operandType.scalar == ScalarKind::Bool) operandType = WithScalar(operandType, ScalarKind::Int);
    return operandType;
}

[[gnu::noinline]] static std::string OperandsMessage(const Expr* expr) {
    return std::string("operator '") + BinaryOpSpelling(expr->binaryOp) + "' cannot combine '" +
           TypeName(expr->left->type) + "' and '" + TypeName(expr->right->type) + "'";
}

// Kept small: long chains of operators recurse through here once per operator, so the
// diagnostics are built out of line.
Expr* Checker::CheckBinary(Expr* expr) {
    expr->left = CheckExpr(expr->left);
    expr->right = CheckExpr(expr->right);
    if (expr->left->type.IsError() || expr->right->type.IsError()) return Fail(expr);
    if (!expr->left->type.IsNumeric() || !expr->right->type.IsNumeric()) {
        Error(kCodeBadOperands, expr->pos, OperandsMessage(expr));
        return Fail(expr);
    }
    Type operandType;
    Type result = BinaryResultType(expr, operandType);
    // BinaryResultType has already reported the reason.
    if (result.IsError()) return Fail(expr);
    const char* context = "an expression";
    // operandType is a copy, not a reference into a child, so retyping a literal on the left in
    // place cannot alter what the right side is converted to.
    expr->left = Convert(expr->left, operandType, context);
    expr->right = Convert(expr->right, operandType, context);
    expr->type = result;
    expr->isConstant = expr->left->isConstant && expr->right->isConstant;
    return FoldIntConstant(expr);
}

Expr* Checker::CheckAssign(Expr* expr) {
    expr->left = CheckExpr(expr->left);
    expr->right = CheckExpr(expr->right);
    const Type& target = expr->left->type;
    if (target.IsError() || expr->right->type.IsError()) return Fail(expr);
    if (!RequireLValue(expr->left, "an assignment")) return Fail(expr);
    if (expr->binaryOp != BinaryOp::None) {
        Type operandType;
        // The test order matters: BinaryResultType is called for numeric operands only and reports
        // its own errors, so the inner condition adds a message just for the case that it never
        // saw.
        if (!target.IsNumeric() || !expr->right->type.IsNumeric() ||
            BinaryResultType(expr, operandType).IsError()) {
            if (!target.IsNumeric() || !expr->right->type.IsNumeric()) {
                Error(kCodeBadOperands, expr->pos,
                      "compound assignment on '" + TypeName(target) + "'");
            }
            return Fail(expr);
        }
        // `i *= 0.5` on an int is `i = i * 0.5`: computed in float, converted back once.
        // The right side keeps the operation's scalar kind for the generator to see.
        expr->right = Convert(expr->right, WithScalar(target, operandType.scalar), "assignment");
        expr->type = target;
        return expr;
    }
    expr->right = Convert(expr->right, target, "assignment");
    expr->type = target;
    return expr;
}

Expr* Checker::CheckTernary(Expr* expr) {
    expr->condition = CheckExpr(expr->condition);
    expr->left = CheckExpr(expr->left);
    expr->right = CheckExpr(expr->right);
    const Type& c = expr->condition->type;
    const Type& a = expr->left->type;
    const Type& b = expr->right->type;
    if (c.IsError() || a.IsError() || b.IsError()) return Fail(expr);
    // A matrix condition is refused here, so below this point the condition is a scalar or a
    // vector.
    if (!c.IsNumeric() || c.IsMatrix()) {
        Error(kCodeBadCondition, expr->condition->pos,
              "condition of '?:' must be a scalar or vector, not '" + TypeName(c) + "'");
        return Fail(expr);
    }
    // This wraps the condition in a new node if a conversion is needed; `c` still refers to the
    // type of the node as it was checked, whose shape is the same.
    expr->condition = Convert(expr->condition, WithScalar(c, ScalarKind::Bool), "'?:'");
    if (a.IsNumeric() && b.IsNumeric()) {
        Type common = CommonOperandType(a, b);
        if (common.IsError()) {
            Error(kCodeBadOperands, expr->pos,
                  "'?:' branches of types '" + TypeName(a) + "' and '" + TypeName(b) + "' do not mix");
            return Fail(expr);
        }
        // A bool vector picks per component: scalar branches are as wide as the condition
        // ("(v > 0.5) ? 1.0 : 0.0" is a float3 for a float3 v); otherwise the wider of
        // condition and branches is cut to the other, as operands of an operator are.
        if (c.IsVector() && c.columns > 1) {
            if (common.IsMatrix()) {
                Error(kCodeBadOperands, expr->pos,
                      "a '" + TypeName(c) + "' condition cannot pick between matrices");
                return Fail(expr);
            }
            // With a bool2 condition and float4 branches, the common type becomes float2 and the
            // branches are cut; with a bool4 condition and float2 branches, the condition is cut
            // to bool2 instead. The component count is tested first so that scalar branches take
            // the widening path.
            if (common.ComponentCount() == 1 || common.columns > c.columns) {
                common = MakeVectorType(common.scalar, c.columns);
            } else if (common.columns < c.columns) {
                expr->condition = Convert(expr->condition,
                                          MakeVectorType(ScalarKind::Bool, common.columns), "'?:'");
            }
        }
        // Conversion waits until the common type is final, so a branch is converted once and any
        // truncation warning names the type really used.
        expr->left = Convert(expr->left, common, "'?:'");
        expr->right = Convert(expr->right, common, "'?:'");
        expr->type = common;
    } else if (SameType(a, b)) {
        // Branches that are not both numeric, such as two values of one struct type, must match
        // exactly, and no conversion is tried.
        expr->type = a;
    } else {
        Error(kCodeBadOperands, expr->pos,
              "'?:' branches of types '" + TypeName(a) + "' and '" + TypeName(b) + "' do not mix");
        return Fail(expr);
    }
    // All three parts must be constant, even though only one branch supplies a given value.
    expr->isConstant = expr->condition->isConstant && expr->left->isConstant && expr->right->isConstant;
    return FoldIntConstant(expr);
}

}  // namespace cgc
