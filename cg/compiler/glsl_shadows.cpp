// Finding the shadow samplers (see glsl_shadows.h). A sampler's GLSL type is decided
// where it is declared: a uniform or parameter (or an array of them) by its variable, a
// member of a struct by that member, since one GLSL struct serves every variable of its
// type. Each lookup marks the declaration of its sampler as read with or without a depth
// reference; a call joins a sampler parameter to the declaration of what it is passed.
// A group of joined declarations read only with references is made of shadow samplers.
#include "glsl_shadows.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "ast_visit.h"
#include "glsl_names.h"
#include "glsl_samplers.h"
#include "glsl_types.h"

namespace cgc {
namespace {

using Site = std::pair<const void*, int>;  // {variable, -1} or {struct, member index}

// The member `path` (a GLSL path: "._utexture[2]") ends in below `root`, or the root.
Site SiteOfPath(const SamplerRoot& root) {
    Site site{root.variable, -1};
    const Type* type = &root.variable->type;
    const std::string& path = root.path;
    for (size_t i = 0; i < path.size();) {
        if (path[i] == '[') {
            while (type->IsArray()) type = type->element;
            size_t close = path.find(']', i);
            i = close == std::string::npos ? path.size() : close + 1;
            continue;
        }
        size_t end = path.find_first_of(".[", i + 1);
        if (end == std::string::npos) end = path.size();
        std::string member = path.substr(i + 1, end - i - 1);
        i = end;
        if (!type->IsStruct()) break;
        const auto& fields = type->structDecl->fields;
        for (size_t f = 0; f < fields.size(); ++f) {
            if (GlslIdentifier(fields[f].name) != member) continue;
            site = {type->structDecl, static_cast<int>(f)};
            type = &fields[f].type;
            break;
        }
    }
    return site;
}

// The declaration of the sampler `expr` names: the sampler the sampler pass resolved a
// variable to, or the member or variable the expression itself names.
bool SiteOf(const GlslContext& context, const Expr& expr, Site& site) {
    auto read = context.samplerReads.find(&expr);
    if (read != context.samplerReads.end()) {
        site = SiteOfPath(read->second);
        return true;
    }
    const Expr* at = &expr;
    for (;;) {
        switch (at->kind) {
            case ExprKind::Cast:
                at = at->operand;
                break;
            case ExprKind::Index:
                if (at->indexKind != IndexKind::Array) return false;
                at = at->base;
                break;
            case ExprKind::Member:
                if (!at->base->type.IsStruct()) return false;
                site = {at->base->type.structDecl, at->fieldIndex};
                return true;
            case ExprKind::Name:
                if (at->variable == nullptr) return false;
                site = {at->variable, -1};
                return true;
            default:
                return false;
        }
    }
}

std::string SiteName(const Site& site) {
    if (site.second < 0) return static_cast<const VarDecl*>(site.first)->name;
    const auto* decl = static_cast<const StructDecl*>(site.first);
    return decl->name + "." + decl->fields[static_cast<size_t>(site.second)].name;
}

struct Reads {
    bool compare = false;
    bool plain = false;
    SourcePos firstCompare;
};

class ShadowFinder {
public:
    explicit ShadowFinder(GlslContext& context) : context_(context) {}

    void Walk(const Expr* expr) {
        VisitExpr(expr, [this](const Expr& e) { Visit(e); });
    }
    void Walk(const Stmt* stmt) {
        VisitStmt(stmt, [this](const Expr& e) { Visit(e); });
    }

    // Every group read only with references is a group of shadow samplers; a group read
    // both ways is told of once, at its first lookup with a reference.
    void Finish() {
        std::map<Site, Reads> groups;
        for (const auto& [site, reads] : reads_) {
            Reads& group = groups[Find(site)];
            if (reads.compare && !group.compare) group.firstCompare = reads.firstCompare;
            group.compare = group.compare || reads.compare;
            group.plain = group.plain || reads.plain;
        }
        for (const auto& [site, parent] : parent_) {
            const Reads& group = groups[Find(site)];
            if (group.compare && !group.plain) context_.shadowSamplers.insert(site);
        }
        std::vector<std::pair<SourcePos, std::string>> mixed;
        for (const auto& [root, group] : groups) {
            if (group.compare && group.plain) mixed.push_back({group.firstCompare, SiteName(root)});
        }
        std::sort(mixed.begin(), mixed.end(), [](const auto& a, const auto& b) {
            return std::tie(a.first.file, a.first.line, a.first.column, a.second) <
                   std::tie(b.first.file, b.first.line, b.first.column, b.second);
        });
        for (const auto& [pos, name] : mixed) {
            context_.Warning(pos, kGlslMixedShadow,
                             "sampler '" + name +
                                 "' is read both with and without a depth reference: GLSL "
                                 "compares only through a shadow sampler, so this lookup reads "
                                 "the depth without comparing it");
        }
    }

private:
    void Visit(const Expr& expr) {
        if (expr.kind == ExprKind::Intrinsic && expr.intrinsic != nullptr) return Lookup(expr);
        if (expr.kind != ExprKind::Call || expr.function == nullptr) return;
        const auto& params = expr.function->params;
        for (size_t i = 0; i < expr.args.size() && i < params.size(); ++i) {
            Site argument;
            if (!IsOnlySamplers(params[i]->type) || !SiteOf(context_, *expr.args[i], argument)) {
                continue;
            }
            Join({params[i], -1}, argument);
        }
    }

    void Lookup(const Expr& expr) {
        const TextureLookup& texture = expr.intrinsic->texture;
        if (texture.form == TextureForm::None || texture.form == TextureForm::Size ||
            expr.args.empty()) {
            return;
        }
        Site site;
        if (!SiteOf(context_, *expr.args[0], site)) return;
        Reads& reads = reads_[site];
        Find(site);
        bool compare =
            texture.compare && !ShadowSamplerTypeName(expr.intrinsic->params[0].sampler).empty();
        if (compare && !reads.compare) reads.firstCompare = expr.pos;
        reads.compare = reads.compare || compare;
        reads.plain = reads.plain || !compare;
    }

    Site Find(const Site& site) {
        auto it = parent_.try_emplace(site, site).first;
        if (it->second == site) return site;
        Site root = Find(it->second);
        parent_[site] = root;
        return root;
    }

    void Join(const Site& a, const Site& b) {
        Site rootA = Find(a);
        Site rootB = Find(b);
        if (rootA != rootB) parent_[rootA] = rootB;
    }

    GlslContext& context_;
    std::map<Site, Site> parent_;
    std::map<Site, Reads> reads_;
};

}  // namespace

void FindShadowSamplers(GlslContext& context, const std::vector<const FunctionDecl*>& functions) {
    if (!context.program.comparesDepth) return;  // most programs: no walk
    ShadowFinder finder(context);
    for (const VarDecl* global : context.program.globals) {
        if (!global->isUniform) finder.Walk(global->init);
    }
    for (const FunctionDecl* function : functions) finder.Walk(function->body);
    finder.Finish();
}

bool IsShadowSampler(const GlslContext& context, const Expr& sampler) {
    Site site;
    return !context.shadowSamplers.empty() && SiteOf(context, sampler, site) &&
           context.shadowSamplers.count(site) != 0;
}

bool IsShadowVariable(const GlslContext& context, const VarDecl& variable) {
    return context.shadowSamplers.count({&variable, -1}) != 0;
}

bool IsShadowMember(const GlslContext& context, const StructDecl& decl, size_t field) {
    return context.shadowSamplers.count({&decl, static_cast<int>(field)}) != 0;
}

}  // namespace cgc
