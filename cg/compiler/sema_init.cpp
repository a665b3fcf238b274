// Checking initialisers and the constructors that share their rules: `{ ... }` lists for
// arrays, structs, vectors and matrices (with C's brace elision), struct constructors
// `S(a, b)`, array constructors `float[](...)` and `float2[4](...)`, and a scalar cast to
// a struct, `(S)0`. Every checked list is an InitList node whose args match the parts of
// its type one for one, so the generator and the evaluator of starting values never
// elide braces themselves.
#include <algorithm>

#include "sema_internal.h"

namespace cgc {

namespace {

// The number of elements or members an aggregate's list fills (0 for an unsized array).
size_t PartCount(const Type& type) {
    return type.IsStruct() ? type.structDecl->fields.size() : static_cast<size_t>(type.arraySize);
}

const Type& PartType(const Type& type, size_t i) {
    return type.IsStruct() ? type.structDecl->fields[i].type : *type.element;
}

// A `{ ... }` list as written, not checked yet (the checker types every expression it
// checks). A constructor `S(a, b)` or a cast `(S)0` checks into an InitList too, but that
// one is a value of its type, which fills one part and is no list of initialisers.
bool IsBraceList(const Expr* expr) {
    return expr->kind == ExprKind::InitList && expr->type.IsError();
}

// A value that naming twice reads twice without effects: what a cast to a struct copies
// into every member.
bool IsPlainValue(const Expr* expr) {
    if (expr->isConstant) return true;
    switch (expr->kind) {
        case ExprKind::Name:
            return true;
        case ExprKind::Member:
        case ExprKind::Swizzle:
            return IsPlainValue(expr->base);
        case ExprKind::Index:
            return expr->index->isConstant && IsPlainValue(expr->base);
        case ExprKind::Cast:
            return IsPlainValue(expr->operand);
        default:
            return false;
    }
}

// Structs and arrays nest at most 32 levels, but their sizes multiply: a cast fills at
// most this many members and elements, and all the casts of a program together 16
// times as many, so that `(S)0` of a huge struct, or many of them, stay small.
constexpr int64_t kMaxFilledParts = 4096;
constexpr int64_t kMaxFilledPartsInAll = 16 * kMaxFilledParts;

int64_t FilledParts(const Type& type) {
    if (type.IsArray())
        return type.arraySize * std::min(FilledParts(*type.element), kMaxFilledParts + 1);
    if (!type.IsStruct()) return 1;
    int64_t total = 0;
    for (const StructField& field : type.structDecl->fields) {
        total += FilledParts(field.type);
        if (total > kMaxFilledParts) break;
    }
    return total;
}

}  // namespace

Expr* Checker::CheckInitializer(Expr* init, const Type& type) {
    if (init->kind == ExprKind::InitList) return CheckInitList(init, type);
    init = CheckExpr(init);
    return Convert(init, type, "initialization");
}

Expr* Checker::CheckInitList(Expr* list, const Type& type) {
    list->type = type;
    list->isConstant = true;
    if (type.IsArray() || type.IsStruct()) return CheckAggregateList(list, type);
    if (!type.IsNumeric()) {
        if (!type.IsError()) {
            Error(kCodeBadInitializer, list->pos,
                  "cannot initialize '" + TypeName(type) + "' with a list");
        }
        return Fail(list);
    }
    // Nested lists are the rows of a matrix.
    for (Expr*& arg : list->args) {
        if (IsBraceList(arg) && type.IsMatrix()) {
            arg = CheckInitList(arg, MakeVectorType(type.scalar, type.columns));
        } else {
            arg = CheckExpr(arg);
        }
        if (arg->type.IsError()) return Fail(list);
    }
    return FinishNumericList(list, type);
}

// A vector's or matrix's list of checked values: their components fill it in order.
Expr* Checker::FinishNumericList(Expr* list, const Type& type) {
    list->type = type;
    list->isConstant = true;
    int total = 0;
    for (Expr*& arg : list->args) {
        if (!arg->type.IsNumeric()) {
            Error(kCodeBadInitializer, arg->pos,
                  "cannot use '" + TypeName(arg->type) + "' in an initializer");
            return Fail(list);
        }
        total += arg->type.ComponentCount();
        if (arg->type.scalar != type.scalar)
            arg = MakeCast(arg, WithScalar(arg->type, type.scalar), true);
        list->isConstant = list->isConstant && arg->isConstant;
    }
    if (total != type.ComponentCount()) {
        Error(kCodeBadInitializer, list->pos,
              "'" + TypeName(type) + "' takes " + std::to_string(type.ComponentCount()) +
                  " initializer components, got " + std::to_string(total));
        return Fail(list);
    }
    return list;
}

// One initialiser per element or member gives each its own, converted as an assignment
// converts; any other count fills the parts in order from the initialisers, as C's brace
// elision does. An unsized array takes one element per initialiser when each initialiser
// is a list or holds a whole element, and otherwise as many as elision fills.
Expr* Checker::CheckAggregateList(Expr* list, const Type& type) {
    for (Expr*& arg : list->args) {
        if (IsBraceList(arg)) continue;
        arg = CheckExpr(arg);
        if (arg->type.IsError()) return Fail(list);
    }
    bool unsized = type.IsArray() && type.arraySize == 0;
    bool onePerPart = list->args.size() == PartCount(type);
    if (unsized) {
        const Type& element = *type.element;
        onePerPart = !list->args.empty();
        for (const Expr* arg : list->args) {
            bool whole = IsBraceList(arg) || SameType(arg->type, element) ||
                         (element.IsNumeric() && arg->type.IsNumeric() &&
                          arg->type.ComponentCount() >= element.ComponentCount());
            onePerPart = onePerPart && whole;
        }
    }
    bool scalarParts = PartCount(type) > 0;
    for (size_t i = 0; i < PartCount(type); ++i) {
        scalarParts = scalarParts && PartType(type, i).ComponentCount() == 1;
    }
    if (!onePerPart && scalarParts) {  // nothing to elide: the count is simply wrong
        Error(kCodeBadInitializer, list->pos,
              "'" + TypeName(type) + "' takes " + std::to_string(PartCount(type)) +
                  " initializers, got " + std::to_string(list->args.size()));
        return Fail(list);
    }
    if (!onePerPart) return ElideBraces(list, type);
    if (unsized) list->type.arraySize = static_cast<int32_t>(list->args.size());
    for (size_t i = 0; i < list->args.size(); ++i) {
        Expr*& arg = list->args[i];
        const Type& part = PartType(type, i);
        arg = IsBraceList(arg) ? CheckInitList(arg, part) : Convert(arg, part, "initialization");
        if (arg->type.IsError()) return Fail(list);
        list->isConstant = list->isConstant && arg->isConstant;
    }
    return list;
}

// `float2 s[2] = {1, 2, 3, 4}`: the list's own values (checked, or nested lists) are
// dealt out to the parts; the list then holds one initialiser per part.
Expr* Checker::ElideBraces(Expr* list, const Type& type) {
    std::vector<Expr*> items = std::move(list->args);
    list->args.clear();
    size_t next = 0;
    size_t count = PartCount(type);
    for (size_t i = 0; count == 0 ? next < items.size() : i < count; ++i) {
        size_t first = next;
        Expr* part = TakePart(items, next, PartType(type, i), list);
        if (part == nullptr) return Fail(list);
        if (next == first) {  // an empty struct takes nothing: stop rather than loop
            Error(kCodeBadInitializer, list->pos,
                  "cannot fill '" + TypeName(type) + "' from a list");
            return Fail(list);
        }
        list->args.push_back(part);
        list->isConstant = list->isConstant && part->isConstant;
    }
    if (next < items.size()) {
        Error(kCodeBadInitializer, items[next]->pos,
              "too many initializers for '" + TypeName(type) + "'");
        return Fail(list);
    }
    if (count == 0) list->type.arraySize = static_cast<int32_t>(list->args.size());
    return list;
}

// The initialiser of one part of type `type`, taken from items[next...]: a nested list or
// a whole value of the part's type takes one item, a smaller value starts a run of items
// whose components (or, for an aggregate part, whose parts) fill it. Null after a report.
Expr* Checker::TakePart(const std::vector<Expr*>& items, size_t& next, const Type& type,
                        const Expr* whole) {
    if (next >= items.size()) {
        Error(kCodeBadInitializer, whole->pos,
              "too few initializers for '" + TypeName(whole->type) + "'");
        return nullptr;
    }
    Expr* item = items[next];
    if (IsBraceList(item)) {
        ++next;
        Expr* checked = CheckInitList(item, type);
        return checked->type.IsError() ? nullptr : checked;
    }
    if (type.IsArray() || type.IsStruct()) {
        if (SameType(item->type, type)) {
            ++next;
            return item;
        }
        Expr* sub = NewExpr(ExprKind::InitList, item->pos, type);
        sub->isConstant = true;
        for (size_t i = 0; i < PartCount(type); ++i) {
            Expr* part = TakePart(items, next, PartType(type, i), whole);
            if (part == nullptr) return nullptr;
            sub->args.push_back(part);
            sub->isConstant = sub->isConstant && part->isConstant;
        }
        return sub;
    }
    int needed = type.ComponentCount();
    if (!type.IsNumeric() || !item->type.IsNumeric() || item->type.ComponentCount() >= needed) {
        ++next;
        Expr* converted = Convert(item, type, "initialization");
        return converted->type.IsError() ? nullptr : converted;
    }
    Expr* sub = NewExpr(ExprKind::InitList, item->pos, Type());
    for (int total = 0; total < needed; ++next) {
        Expr* part = next < items.size() ? items[next] : nullptr;
        if (part == nullptr || IsBraceList(part) || !part->type.IsNumeric() ||
            total + part->type.ComponentCount() > needed) {
            Error(kCodeBadInitializer, part ? part->pos : whole->pos,
                  "the initializers of '" + TypeName(whole->type) + "' do not fill a '" +
                      TypeName(type) + "' with " + std::to_string(needed) + " components");
            return nullptr;
        }
        total += part->type.ComponentCount();
        sub->args.push_back(part);
    }
    Expr* finished = FinishNumericList(sub, type);
    return finished->type.IsError() ? nullptr : finished;
}

// `S(a, b)` and `float[](...)`: the arguments fill the value as an initialiser list does.
Expr* Checker::CheckAggregateConstruct(Expr* expr) {
    expr->kind = ExprKind::InitList;
    Expr* list = CheckInitList(expr, expr->constructType);
    if (!list->type.IsError() && list->type.IsArray() && list->type.arraySize == 0) {
        Error(kCodeBadConstructor, expr->pos, "an array constructor needs at least one value");
        return Fail(list);
    }
    return list;
}

// `(S)0`: the scalar converted into every member, element by element, as Cg defines a
// scalar cast to a struct. A value that naming again would compute again (`(S)f()`,
// `(S)(x + 1)`) stays a Cast of the struct type, which the generator evaluates once and
// then copies into the members.
Expr* Checker::CastToStruct(Expr* expr) {
    const Type& to = expr->constructType;
    Expr* scalar = expr->operand;
    int64_t parts = FilledParts(to);
    filledParts_ += parts;
    if (parts > kMaxFilledParts || filledParts_ > kMaxFilledPartsInAll) {
        Error(kCodeBadCast, expr->pos,
              "struct '" + TypeName(to) + "' has too many members to fill from a scalar" +
                  (parts > kMaxFilledParts ? "" : " again"));
        return Fail(expr);
    }
    Expr* filled = FillWithScalar(scalar, to, expr->pos);
    if (filled == nullptr) return Fail(expr);
    if (IsPlainValue(scalar)) return filled;
    expr->type = to;
    expr->isConstant = false;
    return expr;
}

// The casts Cg allows between a value and an aggregate, made of member and element
// reads: a struct to what its first member converts to (`(float4)s` is its first member
// cast), a vector or matrix to a struct whose one member has its shape, and an array of
// scalars to the vector or matrix of as many components. Null when none applies.
Expr* Checker::CastThroughParts(Expr* expr) {
    const Type to = expr->constructType;
    Expr* operand = expr->operand;
    const Type from = operand->type;
    auto read = [&](ExprKind kind, const Type& type) {
        Expr* part = NewExpr(kind, operand->pos, type);
        part->base = operand;
        return part;
    };
    if (from.IsStruct() && to.IsNumeric() && !from.structDecl->fields.empty()) {
        const StructField& first = from.structDecl->fields[0];
        if (!first.type.IsNumeric() || !IsExplicitlyConvertible(first.type, to)) return nullptr;
        Expr* member = read(ExprKind::Member, first.type);
        member->name = first.name;
        member->fieldIndex = 0;
        return SameType(first.type, to) ? member : MakeCast(member, to, false);
    }
    if (to.IsStruct() && from.IsNumeric() && to.structDecl->fields.size() == 1) {
        const Type& only = to.structDecl->fields[0].type;
        if (!only.IsNumeric() || !SameType(WithScalar(from, only.scalar), only)) return nullptr;
        Expr* list = NewExpr(ExprKind::InitList, expr->pos, to);
        list->args.push_back(SameType(from, only) ? operand : MakeCast(operand, only, false));
        return list;
    }
    if (!from.IsArray() || !to.IsNumeric() || !from.element->IsScalar() ||
        from.arraySize != to.ComponentCount() || !IsPlainValue(operand)) {
        return nullptr;
    }
    Expr* construct = NewExpr(ExprKind::Construct, expr->pos, to);
    construct->constructType = to;
    for (int i = 0; i < from.arraySize; ++i) {
        Expr* element = read(ExprKind::Index, *from.element);
        element->indexKind = IndexKind::Array;
        element->index = NewExpr(ExprKind::IntLiteral, expr->pos, MakeScalarType(ScalarKind::Int));
        element->index->intValue = i;
        element->index->isConstant = true;
        construct->args.push_back(SameType(*from.element, WithScalar(*from.element, to.scalar))
                                      ? element
                                      : MakeCast(element, MakeScalarType(to.scalar), false));
    }
    return construct;
}

Expr* Checker::FillWithScalar(Expr* scalar, const Type& type, const SourcePos& pos) {
    if (type.IsNumeric()) {
        Expr* value = scalar;
        // MakeCast retypes a literal in place; each member gets its own copy.
        if (scalar->kind == ExprKind::IntLiteral || scalar->kind == ExprKind::FloatLiteral ||
            scalar->kind == ExprKind::BoolLiteral) {
            value = program_.arena.New<Expr>(*scalar);
        }
        return SameType(value->type, type) ? value : MakeCast(value, type, false);
    }
    if (!type.IsArray() && !type.IsStruct()) {
        Error(kCodeBadCast, pos,
              "cannot fill a member of type '" + TypeName(type) + "' from a scalar");
        return nullptr;
    }
    Expr* list = NewExpr(ExprKind::InitList, pos, type);
    list->isConstant = true;
    for (size_t i = 0; i < PartCount(type); ++i) {
        Expr* part = FillWithScalar(scalar, PartType(type, i), pos);
        if (part == nullptr) return nullptr;
        list->args.push_back(part);
        list->isConstant = list->isConstant && part->isConstant;
    }
    return list;
}

}  // namespace cgc
