// Checking calls: the candidates are the user functions of that name declared so far
// and the intrinsic overloads; the best by conversion rank wins (sema_convert), its
// arguments are converted to the parameter types, and missing trailing arguments take
// the parameters' default values.
#include <algorithm>
#include <regex>

#include "name_suggestion.h"
#include "sema_internal.h"

namespace cgc {

// Names that are GLSL or HLSL, not Cg, with the Cg spelling an author most likely meant.
struct ForeignName {
    const char* name;
    const char* cgName;
};
static const ForeignName kForeignNames[] = {
    {"texture2D", "tex2D"},
    {"texture", "tex2D"},
    {"texture1D", "tex1D"},
    {"texture3D", "tex3D"},
    {"textureCube", "texCUBE"},
    {"texture2DProj", "tex2Dproj"},
    {"textureProj", "tex2Dproj"},
    {"texture2DLod", "tex2Dlod"},
    {"textureLod", "tex2Dlod"},
    {"textureGrad", "tex2Dgrad"},
    {"shadow2D", "tex2D"},
    {"shadow2DProj", "tex2Dproj"},
    {"inversesqrt", "rsqrt"},
    {"dFdx", "ddx"},
    {"dFdy", "ddy"},
    {"texelFetch", "tex2Dfetch"},
    {"textureSize", "tex2Dsize"},
    {"textureOffset", "tex2D"},
};

// GLSL's names that shipped Cg programs call and the compiler takes, with a warning that
// says what Cg calls them. A program that declares a function of that name means its own.
struct GlslSpelling {
    const char* name;
    const char* advice;  // null: said from the chosen overload (texelFetchOffset)
};
static const GlslSpelling kGlslSpellings[] = {
    {"fract", "Cg spells it 'frac'"},
    {"mix", "Cg spells it 'lerp'"},
    {"mod", "x - y * floor(x / y), with the sign of y; Cg's 'fmod' keeps the sign of x"},
    {"texelFetchOffset", nullptr},
};

static const GlslSpelling* FindGlslSpelling(std::string_view name) {
    for (const GlslSpelling& row : kGlslSpellings) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

// Bytes that are equal for two types exactly when SameType holds for them.
static void AppendTypeKey(std::string& key, const Type& type) {
    key += static_cast<char>(type.kind);
    switch (type.kind) {
        case TypeKind::Scalar:
        case TypeKind::Vector:
        case TypeKind::Matrix:
            key += static_cast<char>(type.scalar);
            key += static_cast<char>(type.rows);
            key += static_cast<char>(type.columns);
            break;
        case TypeKind::Sampler: key += static_cast<char>(type.sampler); break;
        case TypeKind::Struct:
            key.append(reinterpret_cast<const char*>(&type.structDecl), sizeof(type.structDecl));
            break;
        case TypeKind::Array:
            key.append(reinterpret_cast<const char*>(&type.arraySize), sizeof(type.arraySize));
            AppendTypeKey(key, *type.element);
            break;
        default: break;
    }
}

void Checker::CollectCandidates(const std::string& name, std::vector<OverloadCandidate>& out,
                                std::vector<std::vector<Type>>& storage) {
    auto found = functions_.find(name);
    if (found == functions_.end()) return;
    storage.reserve(found->second.size());
    for (FunctionDecl* function : found->second) {
        storage.emplace_back();
        OverloadCandidate c;
        int index = 0;
        for (VarDecl* param : function->params) {
            storage.back().push_back(param->type);
            if (param->direction != ParamDirection::In && index < 32) c.outMask |= 1u << index;
            if (!param->init) c.requiredCount = index + 1;
            ++index;
        }
        c.params = storage.back().data();
        c.paramCount = index;
        c.function = function;
        out.push_back(c);
    }
}

// emitVertex(value : SEMANTIC, ...) and restartStrip() of geometry programs, when no
// function of the name exists: the call is an error only where a vertex or fragment
// entry reaches it. The generator never sees one.
static bool IsGeometryOutput(const std::string& name) {
    return name == "emitVertex" || name == "restartStrip";
}

Expr* Checker::CheckGeometryOutput(Expr* expr) {
    if (current_) {
        stageOnly_[current_].push_back({expr->pos, "'" + expr->name + "'", ProgramKind::Geometry});
    }
    expr->type = MakeVoidType();
    return expr;
}

Expr* Checker::CheckCall(Expr* expr) {
    bool failed = false;
    for (Expr*& arg : expr->args) {
        arg = CheckExpr(arg);
        failed = failed || arg->type.IsError();
    }
    // The arguments are checked, so no call nested in them uses the buffers any more.
    std::vector<Type>& argTypes = argTypeBuffer_;
    std::vector<bool>& lvalues = lvalueBuffer_;
    argTypes.clear();
    lvalues.clear();
    for (const Expr* arg : expr->args) {
        argTypes.push_back(arg->type);
        lvalues.push_back(arg->isLValue);
    }
    // Shaders repeat the same calls many times; once resolved, a call of the same name,
    // argument types and set of overloads reuses the choice.
    std::string& cacheKey = callKeyBuffer_;
    cacheKey.clear();
    if (!failed) {
        MakeCallKey(expr->name, cacheKey);
        auto cached = resolvedCalls_.find(cacheKey);
        if (cached != resolvedCalls_.end()) return ApplyCachedChoice(expr, cached->second);
    }
    std::vector<OverloadCandidate>& candidates = candidateBuffer_;
    candidates.clear();
    candidateTypes_.clear();
    CollectCandidates(expr->name, candidates, candidateTypes_);
    const IntrinsicFamily* intrinsics = FindLibraryFamily(expr->name);
    if (!candidates.empty() && FindGlslSpelling(expr->name)) intrinsics = nullptr;
    if (candidates.empty() && !intrinsics) {
        if (IsGeometryOutput(expr->name)) return CheckGeometryOutput(expr);
        ReportUnknownFunction(expr);
        return Fail(expr);
    }
    if (failed) return Fail(expr);
    const size_t userCount = candidates.size();
    OverloadChoice choice = ChooseCallOverload(candidates, intrinsics, argTypes, lvalues);
    if (choice.ambiguous || choice.best < 0) {
        ReportFailedChoice(expr, choice, intrinsics);
        return Fail(expr);
    }
    size_t best = static_cast<size_t>(choice.best);
    OverloadCandidate chosen =
        best < userCount ? candidates[best] : CandidateOf(intrinsics->overloads[best - userCount]);
    if (!cacheKey.empty()) resolvedCalls_.emplace(cacheKey, ResolvedCall{chosen.function, chosen.intrinsic});
    return ApplyChoice(expr, chosen);
}

// The intrinsics a call of `name` may mean: the family of that name, or for a typed
// lookup of the Cg 1.x library (`h3tex2D`) the family of the lookup it narrows.
const IntrinsicFamily* Checker::FindLibraryFamily(const std::string& name) const {
    if (const IntrinsicFamily* family = FindIntrinsicFamily(name)) return family;
    Type typed;
    std::string_view base = TypedLookupBase(name, typed);
    return base.empty() ? nullptr : FindIntrinsicFamily(base);
}

// The memo's key for a call of `name` with the argument buffers' types: the name, how
// many user overloads it has so far, and each argument's assignability and type.
void Checker::MakeCallKey(const std::string& name, std::string& key) const {
    auto found = functions_.find(name);
    key = name;
    key += '#';
    key += std::to_string(found == functions_.end() ? 0 : found->second.size());
    for (size_t i = 0; i < argTypeBuffer_.size(); ++i) {
        key += lvalueBuffer_[i] ? '&' : ',';
        AppendTypeKey(key, argTypeBuffer_[i]);
    }
}

// The messages list and index the candidates in full: the user functions already in
// the candidate buffer, then every intrinsic overload.
void Checker::ReportFailedChoice(Expr* expr, const OverloadChoice& choice,
                                 const IntrinsicFamily* intrinsics) {
    std::vector<OverloadCandidate>& candidates = candidateBuffer_;
    if (intrinsics) {
        for (const IntrinsicOverload& overload : intrinsics->overloads) {
            candidates.push_back(CandidateOf(overload));
        }
    }
    if (choice.ambiguous) ReportAmbiguity(expr, candidates, choice.tied);
    else ReportNoMatch(expr, candidates, argTypeBuffer_, lvalueBuffer_);
}

// A cached user function's parameter types are rebuilt here: the candidate buffers the
// first resolution pointed into are reused by every call.
Expr* Checker::ApplyCachedChoice(Expr* expr, const ResolvedCall& resolved) {
    if (resolved.intrinsic) return ApplyChoice(expr, CandidateOf(*resolved.intrinsic));
    OverloadCandidate candidate;
    std::vector<Type> params;
    for (size_t i = 0; i < resolved.function->params.size(); ++i) {
        const VarDecl* param = resolved.function->params[i];
        params.push_back(param->type);
        if (param->direction != ParamDirection::In && i < 32) candidate.outMask |= 1u << i;
    }
    candidate.params = params.data();
    candidate.paramCount = static_cast<int>(params.size());
    candidate.function = resolved.function;
    return ApplyChoice(expr, candidate);
}

// Cg Standard Library functions of other profiles that this compiler does not support:
// the buffer, cube-array and multisample lookups and the forms a target lacks
// (tex3Dcmpbias). Asked only for a name no function or intrinsic has, so the lookups
// this compiler has never match.
static bool IsUnsupportedLibraryFunction(const std::string& name) {
    static const std::regex kNames(
        "([fhx][1-4])?tex(1D|2D|3D|RECT|CUBE)(ARRAY|MS|MSARRAY)?"
        "(proj|bias|lod|grad|fetch|size|cmpbias|cmplod)?"
        "|texR?BUF(size)?");
    return std::regex_match(name, kNames);
}

// The intrinsics and the author's functions declared so far.
std::vector<std::string_view> Checker::KnownFunctionNames() const {
    std::vector<std::string_view> names;
    for (int id = 0; id < static_cast<int>(IntrinsicId::Count); ++id) {
        names.push_back(IntrinsicName(static_cast<IntrinsicId>(id)));
    }
    for (const auto& [name, overloads] : functions_) names.push_back(name);
    return names;
}

void Checker::ReportUnknownFunction(Expr* expr) {
    Error(kCodeUnknownFunction, expr->pos,
          "undeclared function '" + expr->name + "'" + UnknownFunctionHint(expr));
}

// What the author most likely meant by a name no function has, most specific first: the
// Cg spelling of a GLSL name, a library function of other profiles, a definition after
// the call (calls see the functions declared above them, as in C), a slip of the keyboard.
std::string Checker::UnknownFunctionHint(const Expr* expr) const {
    for (const ForeignName& row : kForeignNames) {
        if (expr->name == row.name) return " (Cg spells it '" + std::string(row.cgName) + "')";
    }
    if (IsUnsupportedLibraryFunction(expr->name)) {
        return " (a Cg library function this compiler does not support)";
    }
    for (const SetAsideFunction& other : program_.setAside) {
        if (other.name == expr->name) return " (it is " + SetAsideReason(other) + ")";
    }
    for (const FunctionDecl* function : program_.functions) {
        if (function->name != expr->name) continue;
        std::string where = "line " + std::to_string(function->pos.line);
        int32_t file = function->pos.file;
        if (file != expr->pos.file && file >= 0 &&
            file < static_cast<int32_t>(program_.fileNames.size())) {
            where = program_.fileNames[file] + " " + where;
        }
        return " (it is defined at " + where + ", after the call; declare it above the call)";
    }
    return DidYouMean(expr->name, KnownFunctionNames());
}

Expr* Checker::ApplyChoice(Expr* expr, const OverloadCandidate& chosen) {
    for (size_t i = 0; i < expr->args.size(); ++i) {
        bool isOut = i < 32 && ((chosen.outMask >> i) & 1);
        if (!isOut) expr->args[i] = Convert(expr->args[i], chosen.params[i], "an argument");
    }
    if (chosen.function) {
        FunctionDecl* function = chosen.function;
        for (size_t i = expr->args.size(); i < function->params.size(); ++i) {
            expr->args.push_back(function->params[i]->init);
        }
        RefineSamplers(expr, chosen.params, chosen.paramCount);
        expr->function = function;
        expr->type = function->returnType;
        if (current_) callees_[current_].push_back(function);
        if (currentGlobal_) initializerCallees_[currentGlobal_].push_back(function);
        userCalls_.push_back(expr);
        return expr;
    }
    expr->kind = ExprKind::Intrinsic;
    expr->intrinsic = chosen.intrinsic;
    expr->type = chosen.intrinsic->result;
    if (chosen.intrinsic->texture.compare) program_.comparesDepth = true;
    Type typed;
    if (!TypedLookupBase(expr->name, typed).empty()) expr->type = typed;  // f1tex2D: a float
    if (const GlslSpelling* spelling = FindGlslSpelling(expr->name)) {
        WarnGlslSpelling(expr, spelling->advice ? spelling->advice : FetchAdvice(*chosen.intrinsic));
    }
    IntrinsicId id = chosen.intrinsic->id;
    bool fragmentOnly = id == IntrinsicId::Ddx || id == IntrinsicId::Ddy ||
                        id == IntrinsicId::Fwidth || id == IntrinsicId::Clip;
    if (fragmentOnly && current_) {
        stageOnly_[current_].push_back({expr->pos, "'" + expr->name + "'", ProgramKind::Fragment});
    }
    RefineSamplers(expr, chosen.params, chosen.paramCount);
    return expr;
}

// "Cg spells it 'tex2Dfetch(s, int4(p, 0, lod), offset)'": the texel and the level in one
// int4, as Cg's fetches take them.
std::string Checker::FetchAdvice(const IntrinsicOverload& overload) {
    const TextureTargetShape& shape = TextureTargetShapeOf(overload.params[0].sampler);
    bool rectangle = SamplerTarget(overload.params[0].sampler) == SamplerKind::TexRect;
    std::string texel = "int4(p, ";
    for (int i = shape.coordinate; i < 3; ++i) texel += "0, ";
    texel += rectangle ? "0)" : "lod)";
    return "Cg spells it 'tex" + std::string(shape.cgName) + "fetch(s, " + texel + ", offset)'";
}

// Once per spelling in a program: a shader that calls `mix` in forty places is told once.
void Checker::WarnGlslSpelling(const Expr* expr, const std::string& advice) {
    if (!warnedSpellings_.insert(expr->name).second) return;
    Warning(kCodeGlslSpelling, expr->pos, "'" + expr->name + "' is GLSL's spelling; " + advice);
}

// A variable declared with the generic `sampler` type takes the kind of the first lookup
// or function parameter that reads it, so reflection and the generator see a concrete
// sampler.
void Checker::RefineSamplers(Expr* expr, const Type* params, int paramCount) {
    for (int i = 0; i < paramCount && i < static_cast<int>(expr->args.size()); ++i) {
        const Type& param = params[i];
        Expr* arg = expr->args[i];
        if (!param.IsSampler() || param.sampler == SamplerKind::Generic || !arg->type.IsSampler() ||
            arg->type.sampler != SamplerKind::Generic) {
            continue;
        }
        arg->type.sampler = param.sampler;
        if (arg->kind == ExprKind::Name && arg->variable) arg->variable->type.sampler = param.sampler;
    }
}

static std::string DescribeArguments(const std::string& name, const std::vector<Type>& args) {
    std::string text = name + "(";
    for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + TypeName(args[i]);
    return text + ")";
}

// When only assignability stands in the way, says so rather than "no overload".
void Checker::ReportNoMatch(Expr* expr, const std::vector<OverloadCandidate>& candidates,
                            const std::vector<Type>& args, const std::vector<bool>& lvalues) {
    OverloadChoice relaxed = ChooseOverload(candidates, args, std::vector<bool>(lvalues.size(), true));
    if (relaxed.best >= 0) {
        const OverloadCandidate& c = candidates[relaxed.best];
        for (size_t i = 0; i < lvalues.size() && i < 32; ++i) {
            if (((c.outMask >> i) & 1) && !lvalues[i]) {
                Error(kCodeOutArgument, expr->args[i]->pos,
                      "argument " + std::to_string(i + 1) + " of '" + expr->name +
                          "' is an out parameter and needs an assignable value");
                return;
            }
        }
    }
    std::string message = "no overload of '" + expr->name + "' matches the call " +
                          DescribeArguments(expr->name, args);
    if (expr->name == "atan" && args.size() == 2) message += " (Cg spells it 'atan2')";
    std::string listing = ListCandidates(candidates, expr->name, args);
    if (!listing.empty()) message += "; candidates: " + listing;
    Error(kCodeNoMatchingOverload, expr->pos, message);
}

static bool IsLookup(const OverloadCandidate& c) {
    return c.intrinsic && c.intrinsic->texture.form != TextureForm::None;
}

// The sampler kind whose forms of a lookup a listing shows: the sampler passed, or the
// lookup's float sampler when it takes no sampler of that kind; Generic for others.
static SamplerKind ListedSampler(const std::vector<OverloadCandidate>& candidates,
                                 const std::vector<Type>& args) {
    if (candidates.empty() || !IsLookup(candidates[0])) return SamplerKind::Generic;
    for (const OverloadCandidate& c : candidates) {
        if (!args.empty() && args[0].IsSampler() && c.params[0].sampler == args[0].sampler) {
            return args[0].sampler;
        }
    }
    return SamplerTarget(candidates[0].params[0].sampler);
}

// The author's own functions of the name, up to 8 of them. Without any, the intrinsic's
// forms when they are few (a texture lookup's forms for one sampler), so that a wrong
// sampler or coordinate shows what the lookup takes; the dozens of forms of `max` or
// `mul` would hide the call.
std::string Checker::ListCandidates(const std::vector<OverloadCandidate>& candidates,
                                    const std::string& name, const std::vector<Type>& args) const {
    constexpr int kMaxUserListed = 8;
    constexpr size_t kMaxIntrinsicListed = 8;
    std::string text;
    int listed = 0;
    for (const OverloadCandidate& c : candidates) {
        if (!c.function || listed == kMaxUserListed) continue;
        text += (listed++ ? "; " : "") + DescribeCandidate(c, name);
    }
    if (listed > 0) return text;
    SamplerKind sampler = ListedSampler(candidates, args);
    auto shown = [&](const OverloadCandidate& c) { return !IsLookup(c) || c.params[0].sampler == sampler; };
    if (static_cast<size_t>(std::count_if(candidates.begin(), candidates.end(), shown)) >
        kMaxIntrinsicListed) {
        return text;
    }
    for (const OverloadCandidate& c : candidates) {
        if (shown(c)) text += (listed++ ? "; " : "") + DescribeCandidate(c, name);
    }
    return text;
}

void Checker::ReportAmbiguity(Expr* expr, const std::vector<OverloadCandidate>& candidates,
                              const std::vector<int>& tied) {
    std::string message = "call " + expr->name + "(...) is ambiguous between ";
    for (size_t i = 0; i < tied.size() && i < 8; ++i) {
        message += (i ? " and " : "") + DescribeCandidate(candidates[tied[i]], expr->name);
    }
    Error(kCodeAmbiguousCall, expr->pos, message);
}

}  // namespace cgc
