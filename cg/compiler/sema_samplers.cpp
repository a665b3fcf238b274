// Samplers where GLSL cannot hold them. GLSL keeps samplers only in uniforms and in
// parameters, so a program that keeps one anywhere else is refused here, with a message
// of its own, rather than handed to a driver that refuses it. The one exception is the
// alias authors write to pick a texture, `const sampler2D t = someUniform;`: it names the
// sampler it is set to, and the generator writes that sampler wherever it is used.
#include "sema_internal.h"

namespace cgc {
namespace {

const char kWhere[] = "GLSL keeps samplers only in uniforms and parameters";

bool HoldsSampler(const Type& type) {
    if (type.IsSampler()) return true;
    if (type.IsArray()) return HoldsSampler(*type.element);
    if (!type.IsStruct()) return false;
    for (const StructField& field : type.structDecl->fields) {
        if (HoldsSampler(field.type)) return true;
    }
    return false;
}

// A uniform or parameter sampler, an alias of one, or a member or constant element of a
// uniform or parameter: what an alias may stand for, read the same wherever it is named.
bool IsSamplerPath(const Expr* expr) {
    while (expr != nullptr && (expr->kind == ExprKind::Member || expr->kind == ExprKind::Index)) {
        if (expr->kind == ExprKind::Index && !expr->index->isConstant) return false;
        expr = expr->base;
    }
    if (expr == nullptr || expr->kind != ExprKind::Name || expr->variable == nullptr) return false;
    const VarDecl& root = *expr->variable;
    return root.isUniform || root.storage == StorageKind::Parameter || IsSamplerAlias(root);
}

}  // namespace

void Checker::CheckSamplerVariable(const VarDecl* decl) {
    if (decl->type.IsError() || !HoldsSampler(decl->type)) return;
    if (decl->init != nullptr && decl->init->type.IsError()) return;  // said already
    if (decl->type.IsSampler()) {
        if (decl->init != nullptr && IsSamplerPath(decl->init)) return;
        Error(kCodeSamplerHolder, decl->pos,
              "the sampler '" + decl->name +
                  "' must be initialised with a uniform or parameter sampler (" + kWhere + ")");
        return;
    }
    Error(kCodeSamplerHolder, decl->pos,
          "'" + decl->name + "' of type '" + TypeName(decl->type) +
              "' holds a sampler outside a uniform or parameter (" + kWhere + ")");
}

void Checker::CheckSamplerSignature(const FunctionDecl* function) {
    if (HoldsSampler(function->returnType)) {
        Error(kCodeSamplerHolder, function->pos,
              "function '" + function->name + "' returns a sampler (" + kWhere +
                  "; pass the sampler on as a parameter instead)");
    }
    for (const VarDecl* param : function->params) {
        if (param->direction != ParamDirection::In && HoldsSampler(param->type)) {
            Error(kCodeSamplerHolder, param->pos,
                  "the out parameter '" + param->name + "' holds a sampler (" + kWhere + ")");
        }
    }
}

bool Checker::RefuseSamplerChoice(const Expr* ternary, const Type& type) {
    if (!HoldsSampler(type)) return false;
    Error(kCodeSamplerHolder, ternary->pos,
          std::string("'?:' cannot choose between samplers (") + kWhere +
              "; choose between the lookups instead)");
    return true;
}

}  // namespace cgc
