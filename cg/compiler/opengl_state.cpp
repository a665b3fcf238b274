// The ARB profiles' OpenGL state as GLSL's compatibility built-ins (see opengl_state.h).
// A state matrix M of GL is GLSL's column-major mat4; Cg's matrix of the same values has
// GL's rows as its rows, which in our layout is GLSL's transpose: the Cg binding of M is
// GL's ...Transpose built-in, that of M's inverse GL's ...InverseTranspose.
#include "opengl_state.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "glsl_types.h"

namespace cgc {
namespace {

// Turns an OpenGL state name into the GLSL expression that reads it. A name comes from a uniform's
// semantic text or from a chain of members below the built-in variable; both are reduced to one
// upper-case pattern with its indices set apart. The pattern is looked up in the tables below, and
// the expression found is cut to the wanted type, an empty string meaning that there is none. The
// variable's struct types are made from a table as well, and its member names in upper case must
// spell the patterns of the lookup tables, so change the two together.
constexpr char kIndexHole = '#';  // where a template takes the state's index

// A pattern is matched as a prefix, because a modifier and a row may follow it. A limit above 0
// also means that the state name carries an index for the matrix itself, ahead of a row's index.
struct StateMatrix {
    const char* pattern;  // the matrix, before its modifier
    const char* glsl;     // the built-in's stem
    int limit;            // indices from 0 below this; 0 when the pattern takes none
    bool array;           // the built-in is an array (its element 0 when no index is given)
};
// TEXTURE is a prefix of TEXTURE[], but the order of the two rows does not matter: for an indexed
// name the shorter row leaves a rest that starts with "[]", which is no modifier, and the search
// goes on.
static const StateMatrix kMatrices[] = {
    {"STATE.MATRIX.MVP", "gl_ModelViewProjectionMatrix", 0, false},
    {"STATE.MATRIX.MODELVIEW", "gl_ModelViewMatrix", 0, false},
    {"STATE.MATRIX.MODELVIEW[]", "gl_ModelViewMatrix", 1, false},  // vertex blending has more
    {"STATE.MATRIX.PROJECTION", "gl_ProjectionMatrix", 0, false},
    {"STATE.MATRIX.TEXTURE", "gl_TextureMatrix", 0, true},
    {"STATE.MATRIX.TEXTURE[]", "gl_TextureMatrix", 8, true},
};

// A way to read a state matrix: the suffix in the Cg name and the matching suffix of the GLSL
// built-in.
struct MatrixModifier {
    const char* cg;
    const char* glsl;  // appended to the built-in's stem
};
// The first row is the matrix without a modifier. Each GLSL suffix holds one transpose more than
// the Cg one, so two of them cancel: STATE.MATRIX.MVP.INVTRANS reads
// gl_ModelViewProjectionMatrixInverse, and .TRANSPOSE reads the bare stem.
static const MatrixModifier kModifiers[] = {
    {"", "Transpose"},
    {".TRANSPOSE", ""},
    {".INVERSE", "InverseTranspose"},
    {".INVTRANS", "Inverse"},
};

// Four components each; kIndexHole stands for the state's one index.
struct StateVector {
    // Compared with the whole name, not as a prefix, so a state with two spellings, such as with
    // and without .FRONT, needs two rows.
    const char* pattern;
    // The hole may occur several times in one template, as in the light attenuation; the same
    // index goes into each.
    const char* glsl;
    int limit;  // indices from 0 below this; 0 for none
};
// clang-format off
static const StateVector kVectors[] = {
    {"STATE.MATERIAL.AMBIENT", "gl_FrontMaterial.ambient", 0},
    {"STATE.MATERIAL.DIFFUSE", "gl_FrontMaterial.diffuse", 0},
    {"STATE.MATERIAL.SPECULAR", "gl_FrontMaterial.specular", 0},
    {"STATE.MATERIAL.EMISSION", "gl_FrontMaterial.emission", 0},
    {"STATE.MATERIAL.SHININESS", "vec4(gl_FrontMaterial.shininess, 0.0, 0.0, 1.0)", 0},
    {"STATE.MATERIAL.FRONT.AMBIENT", "gl_FrontMaterial.ambient", 0},
    {"STATE.MATERIAL.FRONT.DIFFUSE", "gl_FrontMaterial.diffuse", 0},
    {"STATE.MATERIAL.FRONT.SPECULAR", "gl_FrontMaterial.specular", 0},
    {"STATE.MATERIAL.FRONT.EMISSION", "gl_FrontMaterial.emission", 0},
    {"STATE.MATERIAL.FRONT.SHININESS", "vec4(gl_FrontMaterial.shininess, 0.0, 0.0, 1.0)", 0},
    {"STATE.MATERIAL.BACK.AMBIENT", "gl_BackMaterial.ambient", 0},
    {"STATE.MATERIAL.BACK.DIFFUSE", "gl_BackMaterial.diffuse", 0},
    {"STATE.MATERIAL.BACK.SPECULAR", "gl_BackMaterial.specular", 0},
    {"STATE.MATERIAL.BACK.EMISSION", "gl_BackMaterial.emission", 0},
    {"STATE.MATERIAL.BACK.SHININESS", "vec4(gl_BackMaterial.shininess, 0.0, 0.0, 1.0)", 0},
    {"STATE.LIGHT[].AMBIENT", "gl_LightSource[#].ambient", 8},
    {"STATE.LIGHT[].DIFFUSE", "gl_LightSource[#].diffuse", 8},
    {"STATE.LIGHT[].SPECULAR", "gl_LightSource[#].specular", 8},
    {"STATE.LIGHT[].POSITION", "gl_LightSource[#].position", 8},
    {"STATE.LIGHT[].ATTENUATION", "vec4(gl_LightSource[#].constantAttenuation, "
     "gl_LightSource[#].linearAttenuation, gl_LightSource[#].quadraticAttenuation, "
     "gl_LightSource[#].spotExponent)", 8},
    {"STATE.LIGHT[].SPOT.DIRECTION", "vec4(gl_LightSource[#].spotDirection, "
     "gl_LightSource[#].spotCosCutoff)", 8},
    {"STATE.LIGHT[].HALF", "vec4(gl_LightSource[#].halfVector.xyz, 1.0)", 8},
    {"STATE.LIGHTMODEL.AMBIENT", "gl_LightModel.ambient", 0},
    {"STATE.LIGHTMODEL.SCENECOLOR", "gl_FrontLightModelProduct.sceneColor", 0},
    {"STATE.LIGHTMODEL.FRONT.SCENECOLOR", "gl_FrontLightModelProduct.sceneColor", 0},
    {"STATE.LIGHTMODEL.BACK.SCENECOLOR", "gl_BackLightModelProduct.sceneColor", 0},
    {"STATE.LIGHTPROD[].AMBIENT", "gl_FrontLightProduct[#].ambient", 8},
    {"STATE.LIGHTPROD[].DIFFUSE", "gl_FrontLightProduct[#].diffuse", 8},
    {"STATE.LIGHTPROD[].SPECULAR", "gl_FrontLightProduct[#].specular", 8},
    {"STATE.LIGHTPROD[].FRONT.AMBIENT", "gl_FrontLightProduct[#].ambient", 8},
    {"STATE.LIGHTPROD[].FRONT.DIFFUSE", "gl_FrontLightProduct[#].diffuse", 8},
    {"STATE.LIGHTPROD[].FRONT.SPECULAR", "gl_FrontLightProduct[#].specular", 8},
    {"STATE.LIGHTPROD[].BACK.AMBIENT", "gl_BackLightProduct[#].ambient", 8},
    {"STATE.LIGHTPROD[].BACK.DIFFUSE", "gl_BackLightProduct[#].diffuse", 8},
    {"STATE.LIGHTPROD[].BACK.SPECULAR", "gl_BackLightProduct[#].specular", 8},
    {"STATE.TEXGEN.EYE.S", "gl_EyePlaneS[0]", 0},
    {"STATE.TEXGEN.EYE.T", "gl_EyePlaneT[0]", 0},
    {"STATE.TEXGEN.EYE.R", "gl_EyePlaneR[0]", 0},
    {"STATE.TEXGEN.EYE.Q", "gl_EyePlaneQ[0]", 0},
    {"STATE.TEXGEN.OBJECT.S", "gl_ObjectPlaneS[0]", 0},
    {"STATE.TEXGEN.OBJECT.T", "gl_ObjectPlaneT[0]", 0},
    {"STATE.TEXGEN.OBJECT.R", "gl_ObjectPlaneR[0]", 0},
    {"STATE.TEXGEN.OBJECT.Q", "gl_ObjectPlaneQ[0]", 0},
    {"STATE.TEXGEN[].EYE.S", "gl_EyePlaneS[#]", 8},
    {"STATE.TEXGEN[].EYE.T", "gl_EyePlaneT[#]", 8},
    {"STATE.TEXGEN[].EYE.R", "gl_EyePlaneR[#]", 8},
    {"STATE.TEXGEN[].EYE.Q", "gl_EyePlaneQ[#]", 8},
    {"STATE.TEXGEN[].OBJECT.S", "gl_ObjectPlaneS[#]", 8},
    {"STATE.TEXGEN[].OBJECT.T", "gl_ObjectPlaneT[#]", 8},
    {"STATE.TEXGEN[].OBJECT.R", "gl_ObjectPlaneR[#]", 8},
    {"STATE.TEXGEN[].OBJECT.Q", "gl_ObjectPlaneQ[#]", 8},
    {"STATE.FOG.COLOR", "gl_Fog.color", 0},
    {"STATE.FOG.PARAMS", "vec4(gl_Fog.density, gl_Fog.start, gl_Fog.end, gl_Fog.scale)", 0},
    {"STATE.CLIP[].PLANE", "gl_ClipPlane[#]", 8},
    {"STATE.POINT.SIZE", "vec4(gl_Point.size, gl_Point.sizeMin, gl_Point.sizeMax, "
     "gl_Point.fadeThresholdSize)", 0},
    {"STATE.POINT.ATTENUATION", "vec4(gl_Point.distanceConstantAttenuation, "
     "gl_Point.distanceLinearAttenuation, gl_Point.distanceQuadraticAttenuation, 1.0)", 0},
    {"STATE.TEXENV.COLOR", "gl_TextureEnvColor[0]", 0},
    {"STATE.TEXENV[].COLOR", "gl_TextureEnvColor[#]", 8},
    {"STATE.DEPTH.RANGE", "vec4(gl_DepthRange.near, gl_DepthRange.far, gl_DepthRange.diff, 1.0)", 0},
};
// clang-format on

bool IsNumber(const std::string& text) {
    // Nine digits at most, so that std::stoi on an accepted text cannot overflow an int: 999999999
    // is below 2147483647.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        // The cast matters where char is signed: std::isdigit is undefined for a negative value
        // other than EOF.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// An index the state has: a number below the limit, or (no number) one known at run
// time, which GLSL's built-in arrays take.
bool IndexFits(const std::string& index, int limit) {
    // The test for a number comes first because std::stoi throws on a text such as "i". With a
    // limit of 8, "7" fits, "8" does not, and "i" is let through.
    return !IsNumber(index) || std::stoi(index) < limit;
}

// A four-component value as the float scalar or vector `type`.
std::string FitVector(const std::string& value, const Type& type) {
    // Matrices, structs and types that are not floating have no reading as a state vector; the
    // empty string passes that on to the caller.
    if (!(type.IsScalar() || type.IsVector()) || !IsFloatingScalar(type.scalar)) return "";
    int count = type.ComponentCount();
    // A narrower type takes a swizzle of the leading components: gl_Fog.color as a float3 is
    // gl_Fog.color.xyz, as a scalar gl_Fog.color.x. The suffix is just as valid after a vec4(...)
    // template.
    return count == 4 ? value : value + "." + std::string("xyzw").substr(0, static_cast<size_t>(count));
}

// The matrix built-in the name gives (its modifier and row included) as `type`, or "".
std::string MatrixValue(const StateName& name, const Type& type) {
    // Example: STATE.MATRIX.TEXTURE[].INVERSE.ROW[] with {"2", "1"} matches the TEXTURE[] row,
    // which leaves .INVERSE.ROW[]. Without the row part, .INVERSE selects InverseTranspose, and
    // the result is gl_TextureMatrixInverseTranspose[2][1].
    for (const StateMatrix& matrix : kMatrices) {
        std::string_view rest = name.pattern;
        if (!rest.starts_with(matrix.pattern)) continue;
        rest.remove_prefix(std::string_view(matrix.pattern).size());
        bool row = rest.ends_with(".ROW[]");
        // Six is the length of ".ROW[]". It has to go before the modifiers are compared, since
        // they must equal what is left.
        if (row) rest.remove_suffix(6);
        const MatrixModifier* modifier = nullptr;
        for (const MatrixModifier& candidate : kModifiers) {
            if (rest == candidate.cg) modifier = &candidate;
        }
        // Not yet a failure: a longer pattern with the same beginning may still match further down
        // the table.
        if (modifier == nullptr) continue;
        // Counts the indices the matrix takes for itself, 0 or 1, and so is also the position of
        // the row's index in name.indices.
        size_t used = matrix.limit > 0 ? 1 : 0;
        if (name.indices.size() != used + (row ? 1 : 0)) return "";
        // A texture matrix named without an index means that of unit 0.
        std::string index = used > 0 ? name.indices[0] : "0";
        // gl_ModelViewMatrix is the first of the modelview matrices only.
        if (!IndexFits(index, std::max(matrix.limit, 1)) || (!matrix.array && index != "0")) {
            // Also the answer for a modelview index known at run time: its text is not "0", and
            // the GLSL built-in is no array to be indexed. The limit is raised to at least 1 so
            // that the default "0" passes for matrices that take no index.
            return "";
        }
        // The array index follows the suffix, since GLSL has a separate array for each form of the
        // texture matrix.
        std::string builtin = std::string(matrix.glsl) + modifier->glsl +
                              (matrix.array ? "[" + index + "]" : "");
        if (row) {
            // A state matrix has four rows, so a constant row index runs from 0 to 3.
            if (!IndexFits(name.indices[used], 4)) return "";
            // Indexing a GLSL matrix gives a column, and a column of the transposed built-in is a
            // row of GL's matrix. FitVector then lets a float3 take the first three components of
            // the row.
            return FitVector(builtin + "[" + name.indices[used] + "]", type);
        }
        // GLSL has no matrix with a single row or column, so a type such as float1x4 gets no value
        // here.
        if (!type.IsMatrix() || !IsFloatingScalar(type.scalar) || type.rows < 2 || type.columns < 2) {
            return "";
        }
        if (type.rows == 4 && type.columns == 4) return builtin;
        // A GLSL matrix built from a larger one keeps its upper left block, which is the part a
        // smaller Cg matrix asks for.
        return GlslNumericName(ScalarKind::Float, type.rows, type.columns) + "(" + builtin + ")";
    }
    // Reached for a matrix without a row in the table and for a suffix that is no modifier.
    return "";
}

}  // namespace

// Makes one pass that upper-cases names, drops white space and moves indices out:
// "state.light[0].diffuse" gives STATE.LIGHT[].DIFFUSE and {"0"}. When it returns false, `name`
// may be partly filled and is not to be used.
bool ParseStateSemantic(const std::string& semantic, StateName& name) {
    // Clears what an earlier call left, since the loop below only appends.
    name = {};
    for (size_t i = 0; i < semantic.size(); ++i) {
        char c = semantic[i];
        if (c == '[') {
            size_t close = semantic.find(']', i);
            if (close == std::string::npos) return false;
            std::string index = semantic.substr(i + 1, close - i - 1);
            if (!IsNumber(index)) return false;
            // Going through an int drops leading zeros, so "00" becomes "0". MatrixValue compares
            // the index with "0" as text and relies on that.
            name.indices.push_back(std::to_string(std::stoi(index)));
            name.pattern += "[]";
            // Leaves `i` on the bracket; the loop's own increment steps past it.
            i = close;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            name.pattern += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    // The dot is part of the test, so "STATE" alone and semantics such as COLOR0 are turned down.
    return name.pattern.starts_with("STATE.");
}

std::string StateValue(const StateName& name, const Type& type) {
    // Matrix names go their own way because their modifier and row are taken apart there; the
    // vector table holds no such names.
    if (name.pattern.starts_with("STATE.MATRIX.")) return MatrixValue(name, type);
    for (const StateVector& row : kVectors) {
        if (name.pattern != row.pattern) continue;
        size_t used = row.limit > 0 ? 1 : 0;
        // Guards the access to the first index below: a caller that fills a StateName by hand
        // could give a pattern without its index.
        if (name.indices.size() != used) return "";
        std::string index = used > 0 ? name.indices[0] : "";
        if (used > 0 && !IndexFits(index, row.limit)) return "";
        std::string text;
        for (const char* c = row.glsl; *c != '\0'; ++c) {
            if (*c == kIndexHole) {
                // The index always lands between brackets in the templates, so a run-time
                // expression such as i + 1 needs no parentheses of its own.
                text += index;
            } else {
                text += *c;
            }
        }
        // Patterns are unique in the table, so the first match decides, even when the type does
        // not fit and the result is empty.
        return FitVector(text, type);
    }
    return "";
}

// --- the glstate structure --------------------------------------------------------------

namespace {

// One field of a structure below, with its type given by name and resolved when the structure is
// made.
struct GlStateMember {
    const char* name;
    const char* type;  // "float4", "float4x4", or a struct of the table above it
    int arraySize;     // 0 for none
};
// A structure to declare; the members become its fields in the order listed.
struct GlStateStruct {
    const char* name;
    std::vector<GlStateMember> members;
};

// In the order they are made: each struct's members name only those above it. The sizes
// are GL's: eight lights, texture units and clip planes.
const std::vector<GlStateStruct>& GlStateStructs() {
    // The "glstate" row has to stay last, because OpenGlStateVariable takes the last structure
    // made as the variable's type. The modifier members lead to glstate_matrices, which has no
    // modifiers itself, so at most one can be written in a chain.
    static const std::vector<GlStateStruct> kStructs = {
        {"glstate_matrices", {{"mvp", "float4x4", 0}, {"modelview", "float4x4", 1},
                              {"projection", "float4x4", 0}, {"texture", "float4x4", 8}}},
        {"glstate_matrix", {{"mvp", "float4x4", 0}, {"modelview", "float4x4", 1},
                            {"projection", "float4x4", 0}, {"texture", "float4x4", 8},
                            {"inverse", "glstate_matrices", 0}, {"transpose", "glstate_matrices", 0},
                            {"invtrans", "glstate_matrices", 0}}},
        {"glstate_material_side", {{"ambient", "float4", 0}, {"diffuse", "float4", 0},
                                   {"specular", "float4", 0}, {"emission", "float4", 0},
                                   {"shininess", "float4", 0}}},
        {"glstate_material", {{"ambient", "float4", 0}, {"diffuse", "float4", 0},
                              {"specular", "float4", 0}, {"emission", "float4", 0},
                              {"shininess", "float4", 0}, {"front", "glstate_material_side", 0},
                              {"back", "glstate_material_side", 0}}},
        {"glstate_spot", {{"direction", "float4", 0}}},
        {"glstate_light", {{"ambient", "float4", 0}, {"diffuse", "float4", 0},
                           {"specular", "float4", 0}, {"position", "float4", 0},
                           {"attenuation", "float4", 0}, {"half", "float4", 0},
                           {"spot", "glstate_spot", 0}}},
        {"glstate_lightmodel_side", {{"scenecolor", "float4", 0}}},
        {"glstate_lightmodel", {{"ambient", "float4", 0}, {"scenecolor", "float4", 0},
                                {"front", "glstate_lightmodel_side", 0},
                                {"back", "glstate_lightmodel_side", 0}}},
        {"glstate_lightprod_side", {{"ambient", "float4", 0}, {"diffuse", "float4", 0},
                                    {"specular", "float4", 0}}},
        {"glstate_lightprod", {{"ambient", "float4", 0}, {"diffuse", "float4", 0},
                               {"specular", "float4", 0}, {"front", "glstate_lightprod_side", 0},
                               {"back", "glstate_lightprod_side", 0}}},
        {"glstate_planes", {{"s", "float4", 0}, {"t", "float4", 0}, {"r", "float4", 0},
                            {"q", "float4", 0}}},
        {"glstate_texgen", {{"eye", "glstate_planes", 0}, {"object", "glstate_planes", 0}}},
        {"glstate_fog", {{"color", "float4", 0}, {"params", "float4", 0}}},
        {"glstate_clip", {{"plane", "float4", 0}}},
        {"glstate_point", {{"size", "float4", 0}, {"attenuation", "float4", 0}}},
        {"glstate_texenv", {{"color", "float4", 0}}},
        {"glstate_depth", {{"range", "float4", 0}}},
        {"glstate", {{"matrix", "glstate_matrix", 0}, {"material", "glstate_material", 0},
                     {"light", "glstate_light", 8}, {"lightmodel", "glstate_lightmodel", 0},
                     {"lightprod", "glstate_lightprod", 8}, {"texgen", "glstate_texgen", 8},
                     {"fog", "glstate_fog", 0}, {"clip", "glstate_clip", 8},
                     {"point", "glstate_point", 0}, {"texenv", "glstate_texenv", 8},
                     {"depth", "glstate_depth", 0}}},
    };
    return kStructs;
}

}  // namespace

// Walks the table once, declaring a struct per row in the program's arena, then declares a global
// of the last one. Later calls return the same variable, so its uses share one declaration and one
// set of struct types.
VarDecl* OpenGlStateVariable(Program& program) {
    if (program.openGlState != nullptr) return program.openGlState;
    // The transparent comparison lets the table's C strings be looked up without making a
    // std::string for each.
    std::map<std::string, const StructDecl*, std::less<>> made;
    const StructDecl* root = nullptr;
    for (const GlStateStruct& row : GlStateStructs()) {
        StructDecl* decl = program.arena.New<StructDecl>();
        decl->name = row.name;
        for (const GlStateMember& member : row.members) {
            StructField field;
            field.name = member.name;
            // Earlier structs are tried first; a name not among them is read as a built-in type. A
            // row placed above a struct it uses would therefore not find it.
            auto nested = made.find(member.type);
            if (nested != made.end()) {
                field.type = MakeStructType(nested->second);
            } else {
                ParseBuiltinTypeName(member.type, field.type);
            }
            if (member.arraySize > 0) {
                // The array type is given its element by pointer, so the element goes into the
                // arena instead of being a local of this loop.
                Type* element = program.arena.New<Type>(field.type);
                field.type = MakeArrayType(element, member.arraySize);
            }
            decl->fields.push_back(std::move(field));
        }
        // Comes when the fields are complete and before a later row can take this struct as a
        // member.
        SummarizeStruct(*decl);
        made[row.name] = decl;
        root = decl;
    }
    VarDecl* variable = program.arena.New<VarDecl>();
    variable->name = "glstate";
    variable->type = MakeStructType(root);
    variable->storage = StorageKind::Global;
    variable->isStatic = true;
    variable->isConst = true;
    // The chain functions below recognise the variable by this flag, not by its name, so a
    // program's own `glstate` is not mistaken for it.
    variable->isOpenGlState = true;
    program.openGlState = variable;
    return variable;
}

// A step down the structure: a member, or an element of one of its arrays (a row of a
// matrix, or a component, is a step into a value the structure holds).
static bool IsStateStep(const Expr& expr) {
    return (expr.kind == ExprKind::Member && expr.base->type.IsStruct()) ||
           (expr.kind == ExprKind::Index && expr.indexKind == IndexKind::Array);
}

// Follows the steps down to the name at the root. For glstate.fog.color.x the answer is false,
// since .x is a step into a vector; the expression below it, glstate.fog.color, gives true.
bool ReadsOpenGlState(const Expr& expr) {
    const Expr* at = &expr;
    while (IsStateStep(*at)) at = at->base;
    // A name may have no variable attached, hence the null test before the flag is read.
    return at->kind == ExprKind::Name && at->variable != nullptr && at->variable->isOpenGlState;
}

// Collects the steps from the outside in, then spells them from the root out. A false return
// leaves `pattern` and `indices` as they were.
bool OpenGlStateChain(const Expr& expr, std::string& pattern, std::vector<const Expr*>& indices) {
    std::vector<const Expr*> chain;
    const Expr* at = &expr;
    while (IsStateStep(*at)) {
        chain.push_back(at);
        at = at->base;
    }
    if (at->kind != ExprKind::Name || at->variable == nullptr || !at->variable->isOpenGlState) {
        return false;
    }
    pattern = "STATE";
    indices.clear();
    // The last step written is the outermost node, so the list is read backwards: for
    // glstate.light[2].diffuse it holds diffuse, [2], light, and the pattern grows as STATE,
    // .LIGHT, [], .DIFFUSE.
    for (size_t i = chain.size(); i > 0; --i) {
        const Expr* step = chain[i - 1];
        if (step->kind == ExprKind::Index) {
            pattern += "[]";
            // Points into the expression tree, so the result is valid as long as the tree is.
            indices.push_back(step->index);
            continue;
        }
        pattern += ".";
        for (char c : step->name) pattern += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // glstate writes a matrix's modifier first (`glstate.matrix.inverse.mvp`), the
    // state bindings last (`state.matrix.mvp.inverse`).
    for (const char* modifier : {".INVERSE", ".TRANSPOSE", ".INVTRANS"}) {
        // The closing dot demands a matrix name after the modifier; glstate.matrix.inverse by
        // itself is left as it is.
        std::string written = std::string("STATE.MATRIX") + modifier + ".";
        if (!pattern.starts_with(written)) continue;
        // STATE.MATRIX.INVERSE.TEXTURE[] becomes STATE.MATRIX.TEXTURE[].INVERSE. A modifier takes
        // no index, so the order of `indices` stays right.
        pattern = "STATE.MATRIX." + pattern.substr(written.size()) + modifier;
        break;
    }
    return true;
}

}  // namespace cgc
