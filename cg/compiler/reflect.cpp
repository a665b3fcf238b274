// Builds the reflected parameter tree from the checked program and evaluates the
// constant initialisers that give uniforms their starting values. GLSL names and texture
// units are the generator's to fill.
#include "reflect.h"

#include <cmath>
#include <set>

namespace cgc {

// Reflection walks the uniform globals and then the entry function's parameters, growing one tree
// for each: structs and arrays branch, numeric types and samplers are leaves. Names, paths and
// initialisers are taken apart in step with the type, so a leaf receives its own piece of the
// initialiser. Numeric leaves hand that piece to a recursive evaluator, which gives a flat list of
// doubles, matrices row by row, or false when it cannot compute the expression; the default then
// stays zero. Values of const variables are cached on their declarations, so evaluation also
// writes to the program tree.
static bool EvaluateCast(const Expr* expr, std::vector<double>& values);

// Arithmetic as the program computes it: int `/` rounds toward zero, and `%` (int or
// float) has the sign of its left operand, as C's.
static bool EvaluateBinary(const Expr* expr, std::vector<double>& values) {
    std::vector<double> a, b;
    if (!EvaluateConstant(expr->left, a) || !EvaluateConstant(expr->right, b)) return false;
    // Operands are paired component by component, with no widening here: a scalar meets a vector
    // only if a cast in the tree has already replicated it.
    if (a.size() != b.size()) return false;
    // Values are doubles whatever their type, so int division has to be told apart by the
    // expression's type: -7 / 2 gives trunc(-3.5) = -3 for int and -3.5 for float.
    bool integer = expr->type.scalar == ScalarKind::Int;
    values.resize(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        switch (expr->binaryOp) {
            case BinaryOp::Add: values[i] = a[i] + b[i]; break;
            case BinaryOp::Subtract: values[i] = a[i] - b[i]; break;
            case BinaryOp::Multiply: values[i] = a[i] * b[i]; break;
            case BinaryOp::Divide:
                // A zero divisor in any component makes the whole expression not constant, rather
                // than letting an infinity or NaN become a default.
                if (b[i] == 0) return false;
                values[i] = integer ? std::trunc(a[i] / b[i]) : a[i] / b[i];
                break;
            case BinaryOp::Modulo:
                if (b[i] == 0) return false;
                values[i] = std::fmod(a[i], b[i]);
                break;
            // Operators not listed above, such as comparisons, are not folded.
            default: return false;
        }
    }
    return true;
}

// `v.zyx` and `M._m00_m11` of a constant: the components or cells it names.
static bool EvaluateSwizzle(const Expr* expr, std::vector<double>& values) {
    std::vector<double> base;
    if (!EvaluateConstant(expr->base, base)) return false;
    const Type& type = expr->base->type;
    values.resize(expr->count);
    for (int i = 0; i < expr->count; ++i) {
        // A matrix cell is found in the row-by-row list: row 1, column 1 of a matrix with 3
        // columns is 1 * 3 + 1 = 4. A vector component is already an index: 2, 1, 0 on {5, 6, 7}
        // give {7, 6, 5}.
        size_t at = expr->matrixSwizzle ? static_cast<size_t>(expr->cellRow[i] * type.columns +
                                                              expr->cellColumn[i])
                                        : expr->components[i];
        // The base may have evaluated to fewer values than its type suggests, so the index is
        // checked against the list itself.
        if (at >= base.size()) return false;
        values[i] = base[at];
    }
    return true;
}

// `values` means something only when the result is true, since a failure can leave part of a
// result in it. A null expression is simply not constant, which lets callers pass the initialiser
// of a variable that has none.
bool EvaluateConstant(const Expr* expr, std::vector<double>& values) {
    if (!expr) return false;
    switch (expr->kind) {
        case ExprKind::IntLiteral: values = {static_cast<double>(expr->intValue)}; return true;
        case ExprKind::FloatLiteral: values = {expr->floatValue}; return true;
        case ExprKind::BoolLiteral: values = {expr->boolValue ? 1.0 : 0.0}; return true;
        // A `uniform const` is the application's to set and a parameter the caller's to
        // pass: their initialisers are a starting value and a default, not their values.
        case ExprKind::Name: {
            VarDecl* variable = expr->variable;
            if (variable == nullptr || !variable->isConst || variable->isUniform ||
                variable->storage == StorageKind::Parameter) {
                return false;
            }
            // constantState is 0 before the first use, then 1 for a known value or -1 for a failed
            // one. Failures are remembered too, so a const named many times has its initialiser
            // evaluated once.
            if (variable->constantState == 0) {
                std::vector<double> value;
                variable->constantState = EvaluateConstant(variable->init, value) ? 1 : -1;
                variable->constantValue = std::move(value);
            }
            values = variable->constantValue;
            return variable->constantState > 0;
        }
        case ExprKind::Cast: return EvaluateCast(expr, values);
        case ExprKind::Construct:
        case ExprKind::InitList: {
            values.clear();
            // Nested parts are joined into one flat list: {{1, 2}, {3, 4}} gives 1, 2, 3, 4. The
            // total is not compared with the type here; Build does that before it uses the values.
            for (const Expr* arg : expr->args) {
                std::vector<double> part;
                if (!EvaluateConstant(arg, part)) return false;
                values.insert(values.end(), part.begin(), part.end());
            }
            return true;
        }
        case ExprKind::Unary:
            if (!EvaluateConstant(expr->operand, values)) return false;
            if (expr->unaryOp == UnaryOp::Negate) {
                for (double& v : values) v = -v;
            }
            // Other unary operators fail even though their operand was constant.
            return expr->unaryOp == UnaryOp::Negate || expr->unaryOp == UnaryOp::Plus;
        case ExprKind::Binary: return EvaluateBinary(expr, values);
        case ExprKind::Swizzle: return EvaluateSwizzle(expr, values);
        case ExprKind::Intrinsic: return EvaluateIntrinsic(expr, values);
        default: return false;
    }
}

// Widening replicates, truncation keeps the leading components (for matrices the
// top-left block), scalar conversions round toward zero for int and test for bool.
static bool EvaluateCast(const Expr* expr, std::vector<double>& values) {
    std::vector<double> source;
    if (!EvaluateConstant(expr->operand, source)) return false;
    const Type& from = expr->operand->type;
    const Type& to = expr->type;
    // An empty source would leave nothing to replicate or copy, so it is refused together with
    // types that are not numeric.
    if (!to.IsNumeric() || !from.IsNumeric() || source.empty()) return false;
    int count = to.ComponentCount();
    values.assign(static_cast<size_t>(count), 0.0);
    // One value fills every component, and every cell when the target is a matrix.
    if (source.size() == 1) {
        values.assign(static_cast<size_t>(count), source[0]);
    } else if (from.IsMatrix() && to.IsMatrix() && expr->shapeChange == ShapeChange::Truncate) {
        // Rows of different lengths need separate strides: cutting 3x3 to 2x2 takes source cells
        // 0, 1, 3 and 4. A straight copy would take 0, 1, 2 and 3, with the end of the first row
        // in the wrong place.
        for (int r = 0; r < to.rows; ++r) {
            for (int c = 0; c < to.columns; ++c) values[r * to.columns + c] = source[r * from.columns + c];
        }
    } else {
        for (int i = 0; i < count && i < static_cast<int>(source.size()); ++i) values[i] = source[i];
    }
    // The scalar conversion runs last, on the values that were kept: -2.7 becomes -2 for int, and
    // 0.5 becomes 1 for bool. Other scalar types keep the double as it is.
    for (double& v : values) {
        if (to.scalar == ScalarKind::Int) v = static_cast<double>(static_cast<int64_t>(v));
        if (to.scalar == ScalarKind::Bool) v = v != 0 ? 1.0 : 0.0;
    }
    return true;
}

namespace {

// One of these serves a whole top-level variable and is passed by reference down the recursion.
// Variability and direction are what the node being built inherits, so code that changes them for
// a subtree must put them back.
struct Context {
    Variability variability;
    Direction direction;
    const VarDecl* root;                // the top-level variable
    std::set<std::string> usedPaths;    // its referenced paths, for fast lookups
};

// `relative` ("", ".a", "[2].b") is referenced when code names it, something that
// contains it, or one of its parts. Lookups in a sorted set keep this logarithmic, so an
// array of thousands of elements each named once reflects quickly.
bool IsReferenced(const Context& context, const std::string& relative) {
    const std::set<std::string>& used = context.usedPaths;
    if (used.count(relative)) return true;
    // Looks for a container that is used whole, by cutting the path at each boundary: "[2].b"
    // tries "" and then "[2]".
    for (size_t i = 0; i < relative.size(); ++i) {
        bool boundary = relative[i] == '.' || relative[i] == '[';
        if (boundary && used.count(relative.substr(0, i))) return true;
    }
    if (!relative.empty() && used.count("")) return true;
    // Looks for a used part. The first path not less than the prefix starts with it if any does.
    // The separator keeps ".a" from matching ".ab", and each one needs its own search because a
    // path such as ".a1" sorts between ".a." and ".a[".
    for (const char* separator : {".", "["}) {
        std::string prefix = relative + separator;
        auto next = used.lower_bound(prefix);
        if (next != used.end() && next->compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

ParamClass ClassOf(const Type& type) {
    switch (type.kind) {
        case TypeKind::Vector: return ParamClass::Vector;
        case TypeKind::Matrix: return ParamClass::Matrix;
        case TypeKind::Struct: return ParamClass::Struct;
        case TypeKind::Array: return ParamClass::Array;
        case TypeKind::Sampler: return ParamClass::Sampler;
        // Scalars arrive here, as does any kind without a case of its own.
        default: return ParamClass::Scalar;
    }
}

// The initialiser of element or member `i` of an aggregate's initialiser, if a list.
const Expr* PartOf(const Expr* init, size_t i) {
    while (init && init->kind == ExprKind::Cast && init->implicit) init = init->operand;
    // Without a list, or past its end, the part has no initialiser. The null travels down through
    // Build, so everything below gets zero defaults.
    if (!init || init->kind != ExprKind::InitList || i >= init->args.size()) return nullptr;
    return init->args[i];
}

// Declared ahead because BuildMember and Build call each other.
ReflectedParameter Build(const std::string& name, const std::string& fullName, const Type& type,
                         const std::string& semantic, const Expr* init, Context& context,
                         const std::string& relative);

// A member of a varying struct that is a sampler or written `uniform` is a uniform, with
// everything below it.
ReflectedParameter BuildMember(const StructField& field, const std::string& fullName,
                               const Expr* init, Context& context, const std::string& relative) {
    bool uniform = field.isUniform || !HoldsValue(field.type);
    // Only a varying context needs switching; in a uniform one the member already inherits the
    // right variability.
    if (!uniform || context.variability != Variability::Varying) {
        return Build(field.name, fullName, field.type, field.semantic, init, context, relative);
    }
    Direction direction = context.direction;
    context.variability = Variability::Uniform;
    context.direction = Direction::In;
    ReflectedParameter member =
        Build(field.name, fullName, field.type, field.semantic, init, context, relative);
    // The context is shared with the members that follow, which would otherwise be reported as
    // uniform inputs too. The old variability needs no saved copy, since this path is reached only
    // from Varying.
    context.variability = Variability::Varying;
    context.direction = direction;
    return member;
}

// The three names differ in where they start. For member `color` of element 2 of `lights`, `name`
// is "color", `fullName` is "lights[2].color" and `relative` is "[2].color", the form in which
// referenced paths are looked up.
ReflectedParameter Build(const std::string& name, const std::string& fullName, const Type& type,
                         const std::string& semantic, const Expr* init, Context& context,
                         const std::string& relative) {
    ReflectedParameter p;
    p.name = name;
    p.fullName = fullName;
    p.semantic = semantic;
    p.paramClass = ClassOf(type);
    // A sampler is a uniform input even when it is itself a top-level parameter, a case that does
    // not go through BuildMember.
    p.variability = type.IsSampler() ? Variability::Uniform : context.variability;
    p.direction = type.IsSampler() ? Direction::In : context.direction;
    p.referenced = context.root->referenced && IsReferenced(context, relative);
    if (type.IsNumeric()) {
        p.scalar = type.scalar;
        p.rows = type.rows;
        p.columns = type.columns;
        p.defaultValue.assign(static_cast<size_t>(type.ComponentCount()), 0.0f);
        std::vector<double> values;
        // The initialiser replaces the zeros only when its count matches exactly, so a default is
        // never partly filled.
        if (EvaluateConstant(init, values) && values.size() == p.defaultValue.size()) {
            for (size_t i = 0; i < values.size(); ++i) p.defaultValue[i] = static_cast<float>(values[i]);
        }
    } else if (type.IsSampler()) {
        p.sampler = type.sampler;
    } else if (type.IsStruct()) {
        p.structName = type.structDecl->name;
        const auto& fields = type.structDecl->fields;
        for (size_t i = 0; i < fields.size(); ++i) {
            std::string member = "." + fields[i].name;
            // Members keep their declaration order, since the same index picks the field and its
            // part of the initialiser.
            p.children.push_back(
                BuildMember(fields[i], fullName + member, PartOf(init, i), context, relative + member));
        }
    } else if (type.IsArray()) {
        p.arraySize = type.arraySize;
        for (int i = 0; i < type.arraySize; ++i) {
            std::string index = "[" + std::to_string(i) + "]";
            // Elements get an empty semantic; the one written on the array stays on the array's
            // own node. Unlike a member, an element carries the array's name in its own, as in
            // "lights[2]".
            p.children.push_back(Build(name + index, fullName + index, *type.element, "",
                                       PartOf(init, static_cast<size_t>(i)), context,
                                       relative + index));
        }
    }
    return p;
}

Direction DirectionOf(ParamDirection direction) {
    switch (direction) {
        case ParamDirection::Out: return Direction::Out;
        case ParamDirection::InOut: return Direction::InOut;
        // Whatever is neither Out nor InOut counts as an input.
        default: return Direction::In;
    }
}

}  // namespace

std::vector<ReflectedParameter> ReflectParameters(const Program& program) {
    std::vector<ReflectedParameter> parameters;
    for (const VarDecl* global : program.globals) {
        // Globals that are not uniform get no node.
        if (!global->isUniform) continue;
        // A fresh context for each variable, because the paths are relative to it. Copying them
        // into a set sorts them, which the prefix search in IsReferenced relies on, and drops
        // duplicates.
        Context context{Variability::Uniform, Direction::In, global,
                        {global->referencedPaths.begin(), global->referencedPaths.end()}};
        parameters.push_back(Build(global->name, global->name, global->type, global->semantic,
                                   global->init, context, ""));
    }
    // Without an entry function the uniform globals are still reported.
    if (!program.entry) return parameters;
    for (const VarDecl* param : program.entry->params) {
        // The entry's parameters are varying unless declared uniform, and they follow the globals
        // in the result.
        Context context{param->isUniform ? Variability::Uniform : Variability::Varying,
                        DirectionOf(param->direction), param,
                        {param->referencedPaths.begin(), param->referencedPaths.end()}};
        parameters.push_back(Build(param->name, param->name, param->type, param->semantic,
                                   param->init, context, ""));
    }
    return parameters;
}

}  // namespace cgc
