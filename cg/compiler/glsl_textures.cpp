// Texture lookups in GLSL. A lookup whose coordinate GLSL takes apart (the bias or level
// in w, the level of a fetch, the q of an array's or cube's projection) goes through a
// helper that takes the coordinate once, so that it is computed once; the others are
// spelled in place. Texel offsets within GL's guaranteed range that are constants become
// textureOffset and its kin (GLSL wants constants there); any other offset moves the
// coordinate by that many texels (of level 0, or of the level a lod form gives), and a
// fetch adds it to the texel position. A lookup with a depth reference through a shadow
// sampler (glsl_shadows) compares, with the reference where GLSL's shadow lookups take it.
#include "glsl_textures.h"

#include <cmath>

#include "glsl_shadows.h"
#include "glsl_types.h"
#include "reflect.h"

namespace cgc {
namespace {

// The range of texel offsets every GL 3 driver takes (MIN/MAX_PROGRAM_TEXEL_OFFSET).
constexpr int kMinTexelOffset = -8;
constexpr int kMaxTexelOffset = 7;

struct Lookup {
    const IntrinsicOverload* overload = nullptr;
    TextureForm form = TextureForm::None;
    SamplerKind target = SamplerKind::Tex2D;  // the float sampler of the target
    SamplerElement element = SamplerElement::Float;
    TextureTargetShape shape{};
    int coordinateSize = 0;  // components of the Cg coordinate
    Stage stage = Stage::Fragment;
    // A lookup with a depth reference through a shadow sampler (glsl_shadows): it
    // compares. One through another sampler reads the texel at the position only.
    bool shadow = false;

    bool IsArray() const {
        return target == SamplerKind::Tex1DArray || target == SamplerKind::Tex2DArray;
    }
    bool IsRect() const { return target == SamplerKind::TexRect; }
    bool IsCube() const { return target == SamplerKind::TexCube; }
    bool HasLevels() const { return !IsRect(); }
};

// The GLSL texts a lookup is written from: the call's arguments spelled in place, or the
// parameters of the helper it goes through.
struct LookupTexts {
    std::string sampler;
    std::string coordinate;  // fit for an argument
    std::string postfix;     // the same, fit for a swizzle: `c.xy`
    std::string dx, dy;
    std::string level;   // texelFetchOffset's level, a size query's level
    std::string offset;  // "" when the lookup has none
    bool constantOffset = false;  // a GLSL constant within GL's range
    std::string offsetSuffix;     // the constant offset in a helper's name
};

std::string FloatVector(int size) { return GlslNumericName(ScalarKind::Float, 1, size); }
std::string IntVector(int size) { return GlslNumericName(ScalarKind::Int, 1, size); }

std::string Swizzle(const std::string& value, int first, int count) {
    return value + "." + std::string("xyzw").substr(static_cast<size_t>(first), static_cast<size_t>(count));
}

// The first `count` components of the coordinate, of `size` components.
std::string Leading(const LookupTexts& t, int size, int count) {
    return size == count ? t.coordinate : Swizzle(t.postfix, 0, count);
}

std::string Component(const LookupTexts& t, int index) { return Swizzle(t.postfix, index, 1); }

// The components of the coordinate a shadow sampler takes: the position (and layer) and
// the reference; GLSL's 1D ones take the reference third, after an unused second.
int ShadowCoordinateSize(const Lookup& l) {
    return l.target == SamplerKind::Tex1D ? 3 : l.shape.coordinate + 1;
}

// That coordinate from Cg's of `size` components, whose reference follows the position.
std::string ShadowCoordinate(const Lookup& l, const LookupTexts& t, int size) {
    if (l.target != SamplerKind::Tex1D) return Leading(t, size, l.shape.coordinate + 1);
    return "vec3(" + Component(t, 0) + ", 0.0, " + Component(t, 1) + ")";
}

// GLSL 1.30's shadow lookups give the comparison's result as a float; Cg gives it as
// the luminance of a depth texture, (r, r, r, 1), as GLSL 1.20's shadow2D does.
std::string ShadowResult(const std::string& call) {
    return "vec4(vec3(" + call + "), 1.0)";
}

// 1D, 2D and rectangle shadow samplers keep GLSL 1.20's lookups (shadow2D, shadow2DProj,
// shadow2DLod, ...), which give four components as the texture's depth mode says, and
// read a colour texture's texel whole, as Cg's lookups do with no compare mode: their
// texel offsets move the coordinate, and only gradients need GLSL 1.30's.
bool KeepsLegacyShadow(const Lookup& l) {
    return l.shadow && (l.target == SamplerKind::Tex1D || l.target == SamplerKind::Tex2D ||
                        l.target == SamplerKind::TexRect);
}

// Texel offsets that are constants the driver takes, as a GLSL literal ("ivec2(1, -1)")
// and as a part of a helper's name ("_o1_m1").
bool ConstantOffset(const Expr& offset, int spatial, std::string& literal, std::string& suffix) {
    std::vector<double> values;
    if (!EvaluateConstant(&offset, values) || static_cast<int>(values.size()) != spatial) {
        return false;
    }
    std::string list;
    suffix = "_o";
    for (size_t i = 0; i < values.size(); ++i) {
        double v = values[i];
        if (v != std::floor(v) || v < kMinTexelOffset || v > kMaxTexelOffset) return false;
        int texels = static_cast<int>(v);
        list += (i > 0 ? ", " : "") + std::to_string(texels);
        suffix += (i > 0 ? "_" : "") + (texels < 0 ? "m" + std::to_string(-texels) : std::to_string(texels));
    }
    literal = spatial == 1 ? list : IntVector(spatial) + "(" + list + ")";
    return true;
}

// The coordinate moved by an offset of texels that GLSL cannot take as an argument: of
// the nearest level to the one given (level 0 when the lookup picks its own) for
// filtered targets, the texels themselves for rectangles. The layer and a shadow
// lookup's reference stay.
std::string MovedPosition(const Lookup& l, const LookupTexts& t, const std::string& position,
                          const std::string& level) {
    int spatial = l.shape.spatial;
    std::string step = FloatVector(spatial) + "(" + t.offset + ")";
    if (!l.IsRect()) {
        std::string size = "textureSize(" + t.sampler + ", " + level + ")";
        if (l.IsArray()) size = Swizzle(size, 0, spatial);
        step += " / " + FloatVector(spatial) + "(" + size + ")";
    }
    int components = l.shadow ? ShadowCoordinateSize(l) : l.shape.coordinate;
    if (components > spatial) {
        std::string zeros;
        for (int i = spatial; i < components; ++i) zeros += ", 0.0";
        step = FloatVector(components) + "(" + step + zeros + ")";
    }
    return position + " + " + step;
}

// GLSL 1.20's names for the float samplers of 1D, 2D, 3D and cube targets, and for the
// 1D and 2D shadow samplers; "" where the lookup needs GLSL 1.30's.
std::string LegacyName(const Lookup& l, bool projective) {
    if (l.element != SamplerElement::Float) return "";
    if (l.shadow) {
        if (l.target == SamplerKind::Tex1D) return projective ? "shadow1DProj" : "shadow1D";
        if (l.target == SamplerKind::Tex2D) return projective ? "shadow2DProj" : "shadow2D";
        if (l.target == SamplerKind::TexRect)
            return projective ? "shadow2DRectProj" : "shadow2DRect";
        return "";
    }
    switch (l.target) {
        case SamplerKind::Tex1D: return projective ? "texture1DProj" : "texture1D";
        case SamplerKind::Tex2D: return projective ? "texture2DProj" : "texture2D";
        case SamplerKind::Tex3D: return projective ? "texture3DProj" : "texture3D";
        case SamplerKind::TexCube: return projective ? "" : "textureCube";
        default: return "";
    }
}

std::string Modern(GlslContext& context, const std::string& name) {
    context.needsVersion150 = true;
    return name;
}

// How a lookup picks its level: from the derivatives of the coordinate (with a bias),
// from explicit gradients, or given.
enum class Level : uint8_t { Implicit, Bias, Gradients, Given };

// A lookup at `position` with the texts' offset and gradients; `extra` is the bias or the
// level. A vertex program has no implicit level, so a bias there is the level;
// rectangles have one level only, so theirs are dropped.
std::string SampleAt(GlslContext& context, const Lookup& l, const LookupTexts& t,
                     std::string position, Level level, const std::string& extra = "") {
    if (level == Level::Bias && l.stage == Stage::Vertex) level = Level::Given;
    if (!l.HasLevels() && (level == Level::Bias || level == Level::Given)) level = Level::Implicit;
    // Offsets move the coordinate where the lookup takes none: GLSL 1.20's shadow
    // lookups, and those of 2D array shadow samplers, which have no textureOffset.
    bool legacyShadow = KeepsLegacyShadow(l) && level != Level::Gradients;
    bool constant =
        t.constantOffset && !legacyShadow && !(l.shadow && l.target == SamplerKind::Tex2DArray);
    bool moved = !t.offset.empty() && !constant;
    bool offset = !t.offset.empty() && constant;
    if (moved) {
        context.needsVersion150 = true;                      // textureSize
        if (position == t.coordinate) position = t.postfix;  // an operand of `+` now
        position = MovedPosition(l, t, position,
                                 level == Level::Given ? "max(int(" + extra + " + 0.5), 0)" : "0");
    }
    std::string arguments = t.sampler + ", " + position;
    std::string name = "texture";
    switch (level) {
        case Level::Gradients:
            name = "textureGrad";
            arguments += ", " + t.dx + ", " + t.dy;
            break;
        case Level::Given:
            name = "textureLod";
            arguments += ", " + extra;
            break;
        default:
            break;
    }
    if (offset) arguments += ", " + t.offset;
    if (level == Level::Bias) arguments += ", " + extra;
    if (legacyShadow) {
        // shadow2DLod and its kin are GLSL 1.20's in vertex programs only.
        if (level == Level::Given)
            return Modern(context, LegacyName(l, false) + "Lod") + "(" + arguments + ")";
        return LegacyName(l, false) + "(" + arguments + ")";
    }
    std::string legacy = name == "texture" && !offset && !moved ? LegacyName(l, false) : "";
    if (!legacy.empty()) return legacy + "(" + arguments + ")";
    std::string call = Modern(context, name + (offset ? "Offset" : "")) + "(" + arguments + ")";
    return l.shadow ? ShadowResult(call) : call;
}

std::string PlainLookup(GlslContext& context, const Lookup& l, const LookupTexts& t) {
    std::string position = l.shadow ? ShadowCoordinate(l, t, l.coordinateSize)
                                    : Leading(t, l.coordinateSize, l.shape.coordinate);
    return SampleAt(context, l, t, position,
                    l.form == TextureForm::Gradient ? Level::Gradients : Level::Implicit);
}

// A projective lookup through a shadow sampler: q divides the reference too. GLSL's
// projective shadow lookups take (s, t, reference, q), a 1D one (s, unused, reference,
// q); arrays have none, and an offset moves the coordinate: q divides first there.
std::string ShadowProjectiveLookup(GlslContext& context, const Lookup& l, const LookupTexts& t) {
    int spatial = l.shape.spatial;
    std::string q = Component(t, l.coordinateSize - 1);
    std::string reference = Component(t, l.coordinateSize - 2);
    bool oneD = l.target == SamplerKind::Tex1D;
    if (l.IsArray() || !t.offset.empty()) {
        std::string position = Leading(t, l.coordinateSize, spatial) + " / " + q;
        if (oneD) position += ", 0.0";
        if (l.IsArray()) position += ", " + Component(t, spatial);
        position = FloatVector(ShadowCoordinateSize(l)) + "(" + position + ", " + reference +
                   " / " + q + ")";
        return SampleAt(context, l, t, position, Level::Implicit);
    }
    std::string position =
        oneD ? "vec4(" + Component(t, 0) + ", 0.0, " + reference + ", " + q + ")" : t.coordinate;
    return LegacyName(l, true) + "(" + t.sampler + ", " + position + ")";
}

// The coordinate with q last: GLSL's projective forms take the image coordinate and q
// (or four components, q in w); arrays and cubes have no projective form, so q divides
// the image coordinate first.
std::string ProjectiveLookup(GlslContext& context, const Lookup& l, const LookupTexts& t) {
    if (l.shadow) return ShadowProjectiveLookup(context, l, t);
    int spatial = l.shape.spatial;
    std::string q = Component(t, l.coordinateSize - 1);
    bool divide = l.IsArray() || l.IsCube() || (!t.offset.empty() && !t.constantOffset);
    if (divide) {
        std::string position = Leading(t, l.coordinateSize, spatial) + " / " + q;
        if (l.IsArray()) {
            position = FloatVector(l.shape.coordinate) + "(" + position + ", " + Component(t, spatial) + ")";
        }
        return SampleAt(context, l, t, position, Level::Implicit);
    }
    std::string position = t.coordinate;
    if (l.coordinateSize != spatial + 1 && l.coordinateSize != 4) {
        // (s, reference, q) of a 1D lookup: the reference is dropped.
        position = Swizzle(t.postfix, 0, spatial) + "xyzw"[l.coordinateSize - 1];
    }
    std::string arguments = t.sampler + ", " + position;
    if (!t.offset.empty()) return Modern(context, "textureProjOffset") + "(" + arguments + ", " + t.offset + ")";
    std::string legacy = LegacyName(l, true);
    return (legacy.empty() ? Modern(context, "textureProj") : legacy) + "(" + arguments + ")";
}

// texNDbias / texNDlod (and their cmp forms): the image coordinate (and layer) first, the
// bias or level in w.
std::string BiasOrLevelLookup(GlslContext& context, const Lookup& l, const LookupTexts& t) {
    std::string position = l.shadow ? ShadowCoordinate(l, t, 4) : Leading(t, 4, l.shape.coordinate);
    return SampleAt(context, l, t, position, l.form == TextureForm::Lod ? Level::Given : Level::Bias,
                    Component(t, 3));
}

// texNDfetch(s, int4 texel with the level in w) and GLSL's texelFetchOffset: an offset is
// added to the texel position, which GLSL takes as any int, constant or not.
std::string FetchLookup(GlslContext& context, const Lookup& l, const LookupTexts& t) {
    int size = l.shape.coordinate;
    bool glsl = l.form == TextureForm::GlslFetch;
    std::string position = glsl ? t.postfix : Leading(t, 4, size);
    if (!t.offset.empty()) {
        std::string offset = t.offset;
        if (l.IsArray()) offset = IntVector(size) + "(" + offset + ", 0)";
        position += " + " + offset;
    }
    std::string arguments = t.sampler + ", " + position;
    if (l.HasLevels()) arguments += ", " + (glsl ? t.level : Component(t, 3));
    return Modern(context, "texelFetch") + "(" + arguments + ")";
}

// Cg's sizes are int3 for every target; GLSL's textureSize has as many components as
// the target has (an array's layers last), and rectangles take no level.
std::string SizeQuery(GlslContext& context, const Lookup& l, const LookupTexts& t) {
    int components = l.IsCube() ? 2 : l.shape.coordinate;
    std::string size = Modern(context, "textureSize") + "(" + t.sampler +
                       (l.HasLevels() ? ", " + t.level : std::string()) + ")";
    if (components == 3) return size;
    return "ivec3(" + size + (components == 1 ? ", 0, 0)" : ", 0)");
}

std::string LookupText(GlslContext& context, const Lookup& l, const LookupTexts& t) {
    switch (l.form) {
        case TextureForm::Plain:
        case TextureForm::Gradient: return PlainLookup(context, l, t);
        case TextureForm::Proj: return ProjectiveLookup(context, l, t);
        case TextureForm::Bias:
        case TextureForm::Lod: return BiasOrLevelLookup(context, l, t);
        case TextureForm::Fetch:
        case TextureForm::GlslFetch: return FetchLookup(context, l, t);
        case TextureForm::Size: return SizeQuery(context, l, t);
        case TextureForm::None: break;
    }
    return "vec4(0.0)";
}

// True when the lookup reads its coordinate more than once in GLSL.
bool TakesCoordinateApart(const Lookup& l, const LookupTexts& t) {
    if (l.shadow && l.target == SamplerKind::Tex1D) return true;
    switch (l.form) {
        case TextureForm::Bias:
        case TextureForm::Lod:
        case TextureForm::Fetch: return !l.IsRect();
        case TextureForm::Proj:
            return l.IsArray() || l.IsCube() ||
                   (!t.offset.empty() && (!t.constantOffset || l.shadow));
        default: return false;
    }
}

// The GLSL type the lookup gives: what the sampler's texels hold, or a size's ivec3.
std::string NaturalResult(const Lookup& l) {
    if (l.form == TextureForm::Size) return "ivec3";
    switch (l.element) {
        case SamplerElement::Int: return "ivec4";
        case SamplerElement::Unsigned: return "uvec4";
        default: return "vec4";
    }
}

// The lookup through a helper that takes the sampler, the coordinate and an offset that
// is no constant; a constant offset is written into the helper, whose name then says it.
GlslCode CallThroughHelper(GlslContext& context, const Lookup& l, const Expr& expr,
                           LookupTexts texts) {
    const Expr& coordinate = *expr.args[1];
    std::string samplerType = GlslTypeName(context, l.overload->params[0], expr.pos);
    if (l.shadow) samplerType = ShadowSamplerTypeName(l.overload->params[0].sampler);
    std::string coordinateType = GlslTypeName(context, coordinate.type, coordinate.pos);
    std::string name =
        std::string("cg_") + IntrinsicName(l.overload->id) + (l.shadow ? "_shadow" : "");
    std::string parameters = samplerType + " s, " + coordinateType + " c";
    std::string arguments = texts.sampler + ", " + texts.coordinate;
    LookupTexts inside;
    inside.sampler = "s";
    inside.coordinate = inside.postfix = "c";
    inside.constantOffset = texts.constantOffset;
    if (texts.constantOffset) {
        inside.offset = texts.offset;
        name += texts.offsetSuffix;
    } else if (!texts.offset.empty()) {
        const Expr& offset = *expr.args.back();
        parameters += ", " + GlslTypeName(context, offset.type, offset.pos) + " o";
        arguments += ", " + texts.offset;
        inside.offset = "o";
    }
    std::string signature = name + "(" + parameters + ")";
    std::string body = LookupText(context, l, inside);
    context.accessors[signature] = NaturalResult(l) + " " + signature + "\n{\n    return " + body + ";\n}\n";
    return {name + "(" + arguments + ")", kPrecPostfix};
}

Lookup DescribeLookup(const GlslContext& context, const Expr& expr) {
    Lookup l;
    l.overload = expr.intrinsic;
    l.form = expr.intrinsic->texture.form;
    SamplerKind sampler = expr.intrinsic->params[0].sampler;
    l.target = SamplerTarget(sampler);
    if (l.target == SamplerKind::Generic) l.target = SamplerKind::Tex2D;
    l.element = SamplerElementOf(sampler);
    l.shape = TextureTargetShapeOf(sampler);
    l.coordinateSize = expr.args.size() > 1 ? ComponentCount(expr.args[1]->type) : 0;
    l.stage = context.stage;
    l.shadow = expr.intrinsic->texture.compare && IsShadowSampler(context, *expr.args[0]);
    return l;
}

}  // namespace

GlslCode EmitTextureLookup(GlslContext& context, const Expr& expr) {
    const IntrinsicOverload& overload = *expr.intrinsic;
    if (expr.args.size() != overload.paramCount || expr.args.size() < 2) {
        return {"vec4(0.0)", kPrecPrimary};
    }
    Lookup l = DescribeLookup(context, expr);
    if (l.target == SamplerKind::TexRect || l.element != SamplerElement::Float || l.IsArray()) {
        context.needsVersion150 = true;  // the sampler types GLSL 1.20 lacks
    }
    LookupTexts texts;
    texts.sampler = EmitOperand(context, *expr.args[0], kPrecAssign);
    GlslCode coordinate = EmitExpression(context, *expr.args[1]);
    texts.postfix = Parenthesize(coordinate, kPrecPostfix);
    texts.coordinate = Parenthesize(coordinate, kPrecAssign);
    if (l.form == TextureForm::Size) texts.level = texts.coordinate;
    if (l.form == TextureForm::Gradient) {
        texts.dx = EmitOperand(context, *expr.args[2], kPrecAssign);
        texts.dy = EmitOperand(context, *expr.args[3], kPrecAssign);
    }
    if (l.form == TextureForm::GlslFetch && l.HasLevels()) {
        texts.level = EmitOperand(context, *expr.args[2], kPrecAssign);
    }
    if (overload.texture.offset) {
        const Expr& offset = *expr.args.back();
        bool fetch = l.form == TextureForm::Fetch || l.form == TextureForm::GlslFetch;
        texts.constantOffset =
            !fetch && ConstantOffset(offset, l.shape.spatial, texts.offset, texts.offsetSuffix);
        // An operand of the `+` that adds it to a fetch's texel, at the most.
        if (!texts.constantOffset) texts.offset = EmitOperand(context, offset, kPrecAdditive + 1);
    }
    GlslCode code = TakesCoordinateApart(l, texts) ? CallThroughHelper(context, l, expr, texts)
                                                   : GlslCode{LookupText(context, l, texts), kPrecPostfix};
    std::string result = GlslTypeName(context, expr.type, expr.pos);
    if (result == NaturalResult(l)) return code;
    // int4 for an unsigned sampler's texels, a narrowed typed lookup (f1tex2D).
    return {result + "(" + code.text + ")", kPrecPostfix};
}

}  // namespace cgc
