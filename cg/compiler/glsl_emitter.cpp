// The generator's driver: finds what the entry reaches, names it, emits each part of the
// program (glsl_types, glsl_expressions, glsl_statements, glsl_stage), assembles them in
// GLSL's declaration order and fills the reflected uniforms' GLSL names and sampler
// units. The version line is chosen last, from the features the parts used.
#include "glsl_emitter.h"

#include <algorithm>
#include <set>
#include <vector>

#include "ast_visit.h"
#include "glsl_arrays.h"
#include "glsl_context.h"
#include "glsl_effects.h"
#include "glsl_instances.h"
#include "glsl_intrinsics.h"
#include "glsl_matrices.h"
#include "glsl_names.h"
#include "glsl_samplers.h"
#include "glsl_stage.h"
#include "glsl_statements.h"
#include "glsl_types.h"
#include "glsl_uniforms.h"
#include "opengl_state.h"

namespace cgc {
namespace {

const FunctionDecl* Definition(const FunctionDecl* function) {
    return function->definition != nullptr ? function->definition : function;
}

// The variable an lvalue writes: the root of its member, element and swizzle chain.
const VarDecl* WrittenRoot(const Expr* expr) {
    while (expr != nullptr && (expr->kind == ExprKind::Member || expr->kind == ExprKind::Swizzle ||
                               expr->kind == ExprKind::Index)) {
        expr = expr->base;
    }
    return expr != nullptr && expr->kind == ExprKind::Name ? expr->variable : nullptr;
}

// GLSL has no target that runs an index for its effects only: `m[i++] = v` of a float1x3,
// whose one row GLSL spells as m.
void CheckTargetIndices(GlslContext& context, const Expr* lvalue) {
    for (; lvalue != nullptr && lvalue->base != nullptr; lvalue = lvalue->base) {
        if (IsSpelledWithoutIndex(*lvalue) && HasEffects(context, *lvalue->index)) {
            context.Error(lvalue->pos, kGlslUnsupportedExpression,
                          "an index with side effects into '" + TypeName(lvalue->base->type) +
                              "' has no GLSL counterpart in a value that is written; compute "
                              "the index first");
        }
    }
}

void CollectWrites(GlslContext& context, const Expr& expr, std::set<const VarDecl*>& written) {
    auto add = [&](const Expr* lvalue) {
        if (const VarDecl* root = WrittenRoot(lvalue)) written.insert(root);
        CheckTargetIndices(context, lvalue);
    };
    if (expr.kind == ExprKind::Assign) add(expr.left);
    if (expr.kind == ExprKind::Unary && expr.unaryOp >= UnaryOp::PreIncrement) add(expr.operand);
    if (expr.kind == ExprKind::Call && expr.function != nullptr) {
        const auto& params = expr.function->params;
        for (size_t i = 0; i < expr.args.size() && i < params.size(); ++i) {
            if (params[i]->direction != ParamDirection::In) add(expr.args[i]);
        }
    }
    if (expr.kind == ExprKind::Intrinsic && expr.intrinsic != nullptr) {
        for (size_t i = 0; i < expr.args.size() && i < 8; ++i) {
            if ((expr.intrinsic->outMask >> i) & 1) add(expr.args[i]);
        }
    }
}

// The functions the entry calls, transitively, and those the initialisers of the globals
// it reads call (main runs those initialisers first); GLSL has no recursion, so a cycle
// is an error naming the function that closes it. The same walk collects the variables
// the reached code writes.
class Reachability {
public:
    explicit Reachability(GlslContext& context) : context_(context) {}

    void VisitEntry(const FunctionDecl* entry) {
        Visit(entry);
        while (!pendingGlobals_.empty()) {
            const VarDecl* global = pendingGlobals_.back();
            pendingGlobals_.pop_back();
            VisitExpr(global->init, [this](const Expr& expr) { Note(expr); });
        }
    }

    bool Reaches(const FunctionDecl* function) const { return done_.count(function) != 0; }
    const std::set<const VarDecl*>& Written() const { return written_; }

private:
    void Visit(const FunctionDecl* function) {
        function = Definition(function);
        if (done_.count(function) != 0) return;
        if (!active_.insert(function).second) {
            context_.Error(function->pos, kGlslRecursion,
                           "'" + function->name + "' calls itself; GLSL has no recursion");
            return;
        }
        VisitStmt(function->body, [this](const Expr& expr) { Note(expr); });
        active_.erase(function);
        done_.insert(function);
    }

    void Note(const Expr& expr) {
        CollectWrites(context_, expr, written_);
        if (expr.kind == ExprKind::Call && expr.function != nullptr) Visit(expr.function);
        const VarDecl* variable = expr.kind == ExprKind::Name ? expr.variable : nullptr;
        if (variable != nullptr && variable->storage == StorageKind::Global &&
            !variable->isUniform && variable->init != nullptr &&
            globalsSeen_.insert(variable).second) {
            pendingGlobals_.push_back(variable);
        }
    }

    GlslContext& context_;
    std::set<const FunctionDecl*> active_;
    std::set<const FunctionDecl*> done_;
    std::set<const VarDecl*> written_;
    std::set<const VarDecl*> globalsSeen_;
    std::vector<const VarDecl*> pendingGlobals_;
};

bool SameGlslSignature(const FunctionDecl& a, const FunctionDecl& b) {
    if (a.params.size() != b.params.size()) return false;
    for (size_t i = 0; i < a.params.size(); ++i) {
        if (!SameGlslType(a.params[i]->type, b.params[i]->type)) return false;
    }
    return true;
}

// Overloads that differ only in half/fixed versus float meet in GLSL; the later ones
// get a generated name. Entry uniforms become globals under a name no global holds.
void AssignNames(GlslContext& context, const std::vector<const FunctionDecl*>& functions,
                 const FunctionDecl& entry) {
    std::set<std::string> globalNames;
    for (const VarDecl* global : context.program.globals)
        globalNames.insert(GlslIdentifier(global->name));
    for (const StructDecl* decl : context.program.structs)
        globalNames.insert(GlslIdentifier(decl->name));
    for (size_t i = 0; i < functions.size(); ++i) {
        const FunctionDecl& function = *functions[i];
        for (size_t j = 0; j < i; ++j) {
            if (functions[j]->name == function.name && SameGlslSignature(*functions[j], function)) {
                context.functionNames[&function] =
                    GeneratedName(std::string(kGeneratedPrefix) + "f" + std::to_string(function.id),
                                  GlslIdentifier(function.name));
                break;
            }
        }
        globalNames.insert(context.FunctionName(function));
    }
    int counter = 0;
    for (const VarDecl* parameter : entry.params) {
        std::string name = GlslIdentifier(parameter->name);
        if (!IsUniformParameter(*parameter)) {
            // The uniform members of a varying struct live in a uniform of their own.
            if (HoldsUniformMember(parameter->type)) {
                context.uniformParts[parameter] = GeneratedName(
                    std::string(kGeneratedPrefix) + "u" + std::to_string(counter++), name);
            }
            continue;
        }
        if (!globalNames.insert(name).second) {
            name = GeneratedName(std::string(kGeneratedPrefix) + "u" + std::to_string(counter++),
                                 name);
            context.variableNames[parameter] = name;
        }
    }
}

// Cg lets a function write a uniform as if it were its own copy; GLSL uniforms are
// read-only, so each written uniform is declared under a generated name and copied into
// a global of the author's name when main starts.
void NameWrittenUniforms(GlslContext& context, const std::set<const VarDecl*>& written) {
    int counter = 0;
    auto shadow = [&](const VarDecl& variable) {
        if (written.count(&variable) == 0 || IsOnlySamplers(variable.type)) return;
        context.writtenUniforms[&variable] =
            GeneratedName(std::string(kGeneratedPrefix) + "w" + std::to_string(counter++),
                          context.VariableName(variable));
    };
    for (const VarDecl* global : context.program.globals) {
        if (global->isUniform) shadow(*global);
    }
    for (const VarDecl* parameter : context.program.entry->params) {
        if (IsUniformParameter(*parameter)) shadow(*parameter);
    }
}

struct Parts {
    std::string structs, uniforms, globals, globalInits, prototypes, functions, main;
};

void EmitFunctions(GlslContext& context, const std::vector<const FunctionDecl*>& functions,
                   Parts& parts) {
    // Functions with unsized array parameters are written per call (EmitInstances).
    for (const FunctionDecl* function : functions) {
        if (function->isEntry || HasUnsizedParameters(*function)) continue;
        parts.prototypes += EmitFunctionSignature(context, *function);
        parts.prototypes += ";\n";
    }
    for (const FunctionDecl* function : functions) {
        if (!function->isEntry && HasUnsizedParameters(*function)) continue;
        parts.functions += EmitFunctionDefinition(context, *function);
        parts.functions += '\n';
    }
}

// True when `expr` is a GLSL constant expression as generated: literals, constructors,
// conversions, arithmetic, swizzles and elements of constants, and the globals already
// declared `const`. Helpers (fmod, the matrix splat, bool-vector logic) are not.
bool IsConstantExpression(const Expr* expr, const std::set<const VarDecl*>& constants) {
    if (expr == nullptr) return false;
    auto all = [&](const std::vector<Expr*>& args) {
        return std::all_of(args.begin(), args.end(),
                           [&](const Expr* arg) { return IsConstantExpression(arg, constants); });
    };
    switch (expr->kind) {
        case ExprKind::IntLiteral:
        case ExprKind::FloatLiteral:
        case ExprKind::BoolLiteral:
            return true;
        case ExprKind::Name:
            return constants.count(expr->variable) != 0;
        case ExprKind::Construct:
        case ExprKind::InitList:
            if (IsFlattened(expr->type)) {
                // Spelled in place from nested lists; a row named whole may take a helper.
                return std::all_of(expr->args.begin(), expr->args.end(), [&](const Expr* arg) {
                    bool part = arg->type.IsArray() || IsRowArray(arg->type);
                    return (!part || arg->kind == ExprKind::InitList) &&
                           IsConstantExpression(arg, constants);
                });
            }
            if (NeedsComponentConstruct(*expr)) {
                // Spelled in place only from scalars and names; otherwise through a helper.
                auto scalarOrName = [](const Expr* arg) {
                    return IsGlslScalar(arg->type) || NamesWithoutEffects(*arg);
                };
                bool inPlace = std::all_of(expr->args.begin(), expr->args.end(), scalarOrName);
                return inPlace && all(expr->args);
            }
            return !expr->type.IsMatrix() || expr->args.size() > 1 ? all(expr->args) : false;
        case ExprKind::Cast:
            if (expr->type.IsNumeric() && expr->operand->type.IsNumeric() &&
                !SameGlslType(expr->operand->type, expr->type) &&
                NeedsCellwiseConversion(expr->operand->type, expr->type)) {
                return false;
            }
            return !(expr->type.IsNumeric() && LayoutOf(expr->type) == GlslLayout::Matrix &&
                     !expr->operand->type.IsMatrix()) &&
                   IsConstantExpression(expr->operand, constants);
        case ExprKind::Unary:
            return expr->unaryOp <= UnaryOp::BitNot &&
                   IsConstantExpression(expr->operand, constants);
        case ExprKind::Binary:
            return (expr->binaryOp == BinaryOp::Add || expr->binaryOp == BinaryOp::Subtract ||
                    expr->binaryOp == BinaryOp::Multiply || expr->binaryOp == BinaryOp::Divide) &&
                   IsConstantExpression(expr->left, constants) &&
                   IsConstantExpression(expr->right, constants);
        case ExprKind::Member:
        case ExprKind::Swizzle:
            return IsConstantExpression(expr->base, constants);
        case ExprKind::Index:
            return !IsFlatPart(*expr) && IsConstantExpression(expr->base, constants) &&
                   IsConstantExpression(expr->index, constants);
        default:
            return false;
    }
}

// `const` globals whose initialiser GLSL accepts at global scope stay `const` there, so
// the driver folds them (a table is not rebuilt for every fragment).
std::set<const VarDecl*> ConstantGlobals(const GlslContext& context) {
    std::set<const VarDecl*> constants;
    for (const VarDecl* global : context.program.globals) {
        if (!global->isUniform && global->isConst &&
            IsConstantExpression(global->init, constants)) {
            constants.insert(global);
        }
    }
    return constants;
}

// A non-const `static` local keeps its value from one call to the next, as in C: one whose
// initialiser is a constant lives at global scope under a generated name, and main
// initialises it before anything runs. One that reads parameters is set where it stands.
void FindStaticLocals(GlslContext& context, const Stmt* stmt,
                      const std::set<const VarDecl*>& constants) {
    if (stmt == nullptr) return;
    for (const VarDecl* decl : stmt->decls) {
        bool constantInit = decl->init == nullptr || IsConstantExpression(decl->init, constants);
        if (!decl->isStatic || decl->isConst || !constantInit || IsOnlySamplers(decl->type)) {
            continue;
        }
        std::string stem =
            std::string(kGeneratedPrefix) + "s" + std::to_string(context.staticLocals.size());
        context.variableNames[decl] = GeneratedName(stem, GlslIdentifier(decl->name));
        context.staticLocals.push_back(decl);
    }
    for (const Stmt* inner : stmt->statements) FindStaticLocals(context, inner, constants);
    for (const Stmt* inner : {stmt->thenBranch, stmt->elseBranch, stmt->body}) {
        FindStaticLocals(context, inner, constants);
    }
}

// The other non-uniform globals are assigned at the top of main, in source order: GLSL
// 1.20 wants constant initialisers at global scope, Cg does not. Walking backwards lets
// an initialiser mark the earlier globals it reads as used.
void EmitGlobals(GlslContext& context, Parts& parts) {
    const auto& globals = context.program.globals;
    std::set<const VarDecl*> constants = ConstantGlobals(context);
    std::string staticInits, staticDeclarations;
    for (const VarDecl* local : context.staticLocals) {
        std::string name = context.VariableName(*local);
        staticDeclarations += GlslDeclarator(context, local->type, name, local->pos) + ";\n";
        if (local->init != nullptr) {
            staticInits +=
                "    " + name + " = " + EmitOperand(context, *local->init, kPrecAssign) + ";\n";
        }
    }
    std::vector<std::string> inits, declarations;
    for (size_t i = globals.size(); i > 0; --i) {
        const VarDecl& global = *globals[i - 1];
        if (global.isUniform || context.usedVariables.count(&global) == 0 ||
            IsOnlySamplers(global.type)) {
            continue;
        }
        std::string name = context.VariableName(global);
        std::string declaration = GlslDeclarator(context, global.type, name, global.pos);
        if (constants.count(&global) != 0) {
            declarations.push_back("const " + declaration + " = " +
                                   EmitOperand(context, *global.init, kPrecAssign) + ";\n");
            continue;
        }
        if (global.init != nullptr) {
            inits.push_back("    " + name + " = " +
                            EmitValueOperand(context, *global.init, kPrecAssign) + ";\n");
        }
        declarations.push_back(declaration + ";\n");
    }
    parts.globalInits = staticInits;
    for (size_t i = inits.size(); i > 0; --i) parts.globalInits += inits[i - 1];
    for (size_t i = declarations.size(); i > 0; --i) parts.globals += declarations[i - 1];
    parts.globals += staticDeclarations;
}

void EmitUniforms(GlslContext& context, const FunctionDecl& entry, Parts& parts) {
    std::string copies, shadows;
    auto declare = [&](const VarDecl& variable) {
        if (context.usedVariables.count(&variable) == 0) return;
        std::string name = context.VariableName(variable);
        // A uniform bound to the OpenGL state reads it, as the ARB profiles' did.
        StateName stateName;
        if (ParseStateSemantic(variable.semantic, stateName)) {
            std::string state = StateValue(stateName, variable.type);
            if (!state.empty()) {
                shadows += GlslDeclarator(context, variable.type, name, variable.pos) + ";\n";
                copies += "    " + name + " = " + state + ";\n";
                return;
            }
            context.Warning(variable.pos, kGlslNoValue,
                            "uniform '" + variable.name + "' does not track the OpenGL state '" +
                                variable.semantic + "': GLSL's built-in uniforms have no " +
                                TypeName(variable.type) + " of it; the application sets it");
        }
        std::string uniform = context.UniformName(variable);
        parts.uniforms += "uniform " +
                          GlslDeclarator(context, variable.type, uniform, variable.pos,
                                         GlslForm::Uniform) +
                          ";\n";
        if (uniform == name) return;
        shadows += GlslDeclarator(context, variable.type, name, variable.pos) + ";\n";
        copies += "    " + name + " = " +
                  ValueFormOf(context, variable.type, uniform, variable.pos) + ";\n";
    };
    for (const VarDecl* global : context.program.globals) {
        if (global->isUniform) declare(*global);
    }
    for (const VarDecl* parameter : entry.params) {
        if (IsUniformParameter(*parameter)) declare(*parameter);
        if (HasUniformPart(context, *parameter)) {
            parts.uniforms += "uniform " +
                              GlslDeclarator(context, parameter->type,
                                             context.UniformPartName(*parameter), parameter->pos,
                                             GlslForm::Uniform) +
                              ";\n";
        }
    }
    parts.globals = shadows + parts.globals;
    parts.globalInits = copies + parts.globalInits;
}

std::string StructText(GlslContext& context, const StructDecl& decl, GlslForm form) {
    std::string name =
        form == GlslForm::Value ? ValueStructName(decl) : GlslIdentifier(decl.name);
    std::string text = "struct " + name + "\n{\n";
    for (const StructField& field : decl.fields) {
        if (form == GlslForm::Value && !HoldsValue(field.type)) continue;
        text += "    " +
                GlslDeclarator(context, field.type, GlslIdentifier(field.name), field.pos, form) +
                ";\n";
    }
    if (decl.fields.empty()) text += "    float cg_empty;\n";  // GLSL has no empty structs
    return text + "};\n";
}

// Struct declarations for every struct the other parts named, nested ones first (a
// struct can only hold structs declared before it).
void EmitStructs(GlslContext& context, Parts& parts) {
    const auto& structs = context.program.structs;
    std::vector<std::string> texts;
    for (size_t i = structs.size(); i > 0; --i) {
        const StructDecl& decl = *structs[i - 1];
        // The value form (without the samplers) follows the struct as declared.
        if (context.usedValueStructs.count(&decl) != 0) {
            texts.push_back(StructText(context, decl, GlslForm::Value));
        }
        if (context.usedStructs.count(&decl) != 0) {
            texts.push_back(StructText(context, decl, GlslForm::Uniform));
        }
    }
    for (size_t i = texts.size(); i > 0; --i) parts.structs += texts[i - 1];
}

std::string Header(const GlslContext& context) {
    if (!context.needsVersion150) return "#version 120\n";
    std::string text = "#version 150 compatibility\n";
    if (context.needsExplicitAttribLocation) {
        text += "#extension GL_ARB_explicit_attrib_location : require\n";
    }
    if (context.needsSeparateShaderObjects) {
        text += "#extension GL_ARB_separate_shader_objects : require\n";
    }
    static const char* const kExtensionNames[] = {
        "", "GL_ARB_shader_bit_encoding", "GL_ARB_shading_language_packing", "GL_ARB_gpu_shader5"};
    static_assert(std::size(kExtensionNames) == static_cast<size_t>(GlslExtension::Count));
    std::set<GlslExtension> extensions = context.extensions;
    // GLSL 1.30 and later index an array of samplers by a constant only, but with this.
    if (context.indexesSamplersAtRunTime) extensions.insert(GlslExtension::GpuShader5);
    for (GlslExtension extension : extensions) {
        text += "#extension " + std::string(kExtensionNames[static_cast<int>(extension)]) +
                " : require\n";
    }
    return text;
}

// The parts in GLSL's order, each preceded by an empty line, written into one string of
// the final size.
std::string Assemble(const GlslContext& context, const Parts& parts) {
    std::string header = Header(context);
    std::string attributes = GenericAttributeDeclarations(context);
    std::string helpers = HelperDefinitions(context);
    // After the prototypes: a wrapper of a call passing matrix cells calls your function.
    std::string accessors;
    for (const auto& [signature, definition] : context.accessors) accessors += definition + "\n";
    const std::string* sections[] = {&parts.structs, &parts.uniforms, &parts.globals, &attributes};
    size_t size = header.size() + helpers.size() + parts.prototypes.size() + accessors.size() +
                  parts.functions.size() + parts.main.size() + std::size(sections) + 2;
    for (const std::string* section : sections) size += section->size();
    std::string text;
    text.reserve(size);
    text += header;
    for (const std::string* section : sections) {
        if (section->empty()) continue;
        text += '\n';
        text += *section;
    }
    text += '\n';
    text += helpers;
    if (!parts.prototypes.empty()) {
        text += parts.prototypes;
        text += '\n';
    }
    text += accessors;
    text += parts.functions;
    text += parts.main;
    return text;
}

}  // namespace

bool EmitGlsl(const Program& program, const CompileOptions& options,
              std::vector<ReflectedParameter>& parameters, std::string& glsl,
              std::vector<Diagnostic>& diagnostics) {
    glsl.clear();
    GlslContext context(program, options.stage, diagnostics);
    const FunctionDecl* entry = program.entry;
    if (entry == nullptr || entry->body == nullptr) {
        context.Error({}, kGlslNoEntry, "no entry function '" + options.entry + "' to generate");
        return false;
    }
    Reachability reachability(context);
    reachability.VisitEntry(entry);
    std::vector<const FunctionDecl*> functions;
    for (const FunctionDecl* function : program.functions) {
        if (function->body != nullptr && reachability.Reaches(function))
            functions.push_back(function);
    }
    AssignNames(context, functions, *entry);
    NameWrittenUniforms(context, reachability.Written());
    Parts parts;
    std::set<const VarDecl*> constants = ConstantGlobals(context);
    for (const FunctionDecl* function : functions)
        FindStaticLocals(context, function->body, constants);
    ResolveSamplers(context, functions);
    EmitFunctions(context, functions, parts);
    EmitGlobals(context, parts);
    EmitInstances(context, parts.prototypes, parts.functions);
    EmitUniforms(context, *entry, parts);
    parts.main = EmitStageMain(context, *entry, parts.globalInits);
    EmitStructs(context, parts);
    if (context.failed) return false;
    glsl = Assemble(context, parts);
    FillReflectedUniforms(context, *entry, parameters);
    return true;
}

}  // namespace cgc
