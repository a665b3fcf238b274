// Type rules of the checker: implicit conversions (scalar widening is silent, truncation
// warns, reshaping needs a cast), promotion in operators, swizzles, indexing,
// constructors and casts. Each case shows the checked expression with its types.
#include <gtest/gtest.h>

#include "compile_support.h"

namespace {

// A statement to check and the text it must print. The tree puts the operation first, then its
// type, then the operands, down to leaves such as (v3 float3). A cast also names its kind, and
// explicit-cast marks one that the source asks for. Warnings follow the tree, while an error
// stands in its place.
struct TypeCase {
    const char* decls;
    // The part after the last "; " is the one checked; what stands before it is set-up. There is
    // no closing semicolon.
    const char* statement;
    const char* expected;
};

// Despite the name, these are uniform globals placed ahead of each case's own declarations. The
// literals join into a single line; a newline among them would move the expected line numbers in
// the tables. Uniforms count as writable here: `f++` is accepted in a conversion case, while
// changing a `static const` gives C1208.
const char* const kLocals =
    "uniform float f; uniform half h; uniform fixed x; uniform int i; uniform bool b;"
    "uniform float2 v2; uniform float3 v3; uniform float4 v4; uniform half3 h3;"
    "uniform float2x2 m2; uniform float3x3 m3; uniform float4x4 m4; uniform float1 f1;";

// Scalar constants are converted on the spot, so `int t = 2.5` prints (2 int) with no cast and no
// warning, and in `float3 t = 2` the 2 is already a float when it widens. Missing components are
// not invented: float3 to float4 is an error. float4 to float2x2 only warns, but float2x2 to
// float1x4 needs a written cast. (S)0 fills member by member, which a sampler member refuses.
// (S)(f++) stays one cast node, so the increment appears once in the tree.
const TypeCase kConversionCases[] = {
    {"", "float3 t = 2", "(cast widen float3 (2 float))"},
    {"", "float4x4 t = 0", "(cast widen float4x4 (0 float))"},
    {"", "float t = 1", "(1 float)"},
    {"", "int t = 2.5", "(2 int)"},
    {"", "float3 t = v4",
     "(cast truncate float3 (v4 float4)) (7) : warning C1204: implicit truncation from 'float4' to 'float3' in initialization"},
    {"", "float3x3 t = m4",
     "(cast truncate float3x3 (m4 float4x4)) (7) : warning C1204: implicit truncation from 'float4x4' to 'float3x3' in initialization"},
    {"", "float t = v3",
     "(cast truncate float (v3 float3)) (7) : warning C1204: implicit truncation from 'float3' to 'float' in initialization"},
    {"", "float t = f1", "(cast vec1 float (f1 float1))"},
    {"", "half3 t = v3", "(cast same half3 (v3 float3))"},
    {"", "float3 t = h3", "(cast same float3 (h3 half3))"},
    {"", "float4 t = v3", "(7) : error C1203: cannot convert from 'float3' to 'float4' in initialization"},
    {"", "float2x2 t = v4",
     "(cast reshape float2x2 (v4 float4)) (7) : warning C1228: implicit conversion from 'float4' "
     "to 'float2x2' in initialization, component by component (write a cast to say so)"},
    {"", "float2x2 t = (float2x2)v4", "(explicit-cast reshape float2x2 (v4 float4))"},
    {"", "float3 t = (float3)v4", "(explicit-cast truncate float3 (v4 float4))"},
    {"", "sampler2D t = (sampler2D)f", "(7) : error C1218: cannot cast from 'float' to 'sampler2D'"},
    // A matrix of one row or one column meets the vector of its cells.
    {"", "float3 t = float1x3(v3)", "(cast line float3 (construct float1x3 (v3 float3)))"},
    {"", "float3x1 t = v3", "(cast line float3x1 (v3 float3))"},
    {"", "float1x3 t = v4", "(cast truncate float1x3 (v4 float4)) (7) : warning C1204: implicit truncation from 'float4' to 'float1x3' in initialization"},
    {"", "float1x4 t = m2", "(7) : error C1203: cannot convert from 'float2x2' to 'float1x4' in initialization"},
    {"", "float1x4 t = (float1x4)m2", "(explicit-cast reshape float1x4 (m2 float2x2))"},
    {"", "float1x1 t = f", "(cast vec1 float1x1 (f float))"},
    {"", "float1x1 t = mul(float1x4(v4), float4x1(v4))", "(intrinsic mul float1x1 (construct float1x4 (v4 float4)) (construct float4x1 (v4 float4)))"},
    {"struct S { float a; float2 b; };", "S t = (S)0", "({} S (0 float) (explicit-cast widen float2 (0 float)))"},
    {"struct S { float a; sampler2D s; };", "S t = (S)0", "(7) : error C1218: cannot fill a member of type 'sampler2D' from a scalar"},
    {"struct S { float a; };", "S t = (S)v2", "(7) : error C1218: cannot cast from 'float2' to 'S'"},
    {"struct S { half2 a; };", "S t = (S)v2", "({} S (explicit-cast same half2 (v2 float2)))"},
    {"struct S { float4 a; float b; };", "float4 t = (float4)S(v4, 1)",
     "(.a float4 ({} S (v4 float4) (1 float)))"},
    {"struct S { float a; };", "S t = (S)(f++)", "(explicit-cast same S (post++ float (f float)))"},
};

// The wider base type wins: half with fixed gives half, half with float gives float. Two vectors
// meet at the smaller size, with one warning for each operand cut: in `(v2 > 0) ? v4 : v3` both
// branches drop to float2, hence two warnings and an uncut condition. Comparisons keep the
// operands' size and yield bool. Arithmetic, shifts and ordering on a bool go through int. In `k
// *= 0.5` the constant must stay float, since turning it into int first would multiply by 0.
const TypeCase kOperatorCases[] = {
    {"", "h + f", "(+ float (cast same float (h half)) (f float))"},
    {"", "h * x", "(* half (h half) (cast same half (x fixed)))"},
    {"", "i * 2", "(* int (i int) (2 int))"},
    {"", "i / 2.0", "(/ float (cast same float (i int)) (2 float))"},
    {"", "v3 * 2", "(* float3 (v3 float3) (cast widen float3 (2 float)))"},
    {"", "v4 + v3",
     "(+ float3 (cast truncate float3 (v4 float4)) (v3 float3)) (7) : warning C1204: implicit truncation from 'float4' to 'float3' in an expression"},
    {"", "m2 * m2", "(* float2x2 (m2 float2x2) (m2 float2x2))"},
    {"", "m4 * v4",
     "(7) : error C1212: operator '*' cannot combine 'float4x4' and 'float4' (use mul() for matrix products)"},
    // A one-row or one-column matrix meets a vector as the vector of its cells.
    {"", "int3x1(1, 2, 3) - v3",
     "(- float3 (cast line float3 (construct int3x1 (1 int) (2 int) (3 int))) (v3 float3))"},
    {"", "float1x4(v4) * v3",
     "(* float3 (cast truncate float3 (construct float1x4 (v4 float4))) (v3 float3)) (7) : warning C1204: implicit truncation from 'float1x4' to 'float3' in an expression"},
    {"", "v3 < 0.5", "(< bool3 (v3 float3) (cast widen float3 (0.5 float)))"},
    {"", "v2 == v2", "(== bool2 (v2 float2) (v2 float2))"},
    {"", "b && f", "(&& bool (b bool) (cast same bool (f float)))"},
    {"", "!v2", "(! bool2 (cast same bool2 (v2 float2)))"},
    {"", "-b", "(- int (cast same int (b bool)))"},
    {"", "i & 3", "(& int (i int) (3 int))"},
    {"", "f & 3", "(7) : error C1212: operator '&' needs integers, not 'float'"},
    {"", "b < b", "(< bool (cast same int (b bool)) (cast same int (b bool)))"},
    {"", "b << 1", "(<< int (cast same int (b bool)) (1 int))"},
    // `~` complements a bool as the int it stands for; a bool cannot count up or down.
    {"", "~b", "(~ int (cast same int (b bool)))"},
    {"", "bool k = b; k++", "(8) : error C1212: '++' and '--' need a number, not 'bool'"},
    {"", "b ? v3 : 0", "(?: float3 (b bool) (v3 float3) (cast widen float3 (0 float)))"},
    {"", "(v3 > 0) ? v3 : -v3",
     "(?: float3 (> bool3 (v3 float3) (cast widen float3 (0 float))) (v3 float3) (- float3 (v3 float3)))"},
    {"", "f % 2", "(% float (f float) (2 float))"},
    // A bool-vector condition and its branches meet at the smaller size.
    {"", "(v4 > 0) ? v3 : -v3",
     "(?: float3 (cast truncate bool3 (> bool4 (v4 float4) (cast widen float4 (0 float)))) (v3 float3) (- float3 (v3 float3)))"
     " (7) : warning C1204: implicit truncation from 'bool4' to 'bool3' in '?:'"},
    {"", "(v2 > 0) ? v4 : v3",
     "(?: float2 (> bool2 (v2 float2) (cast widen float2 (0 float))) (cast truncate float2 (v4 float4)) (cast truncate float2 (v3 float3)))"
     " (7) : warning C1204: implicit truncation from 'float4' to 'float2' in '?:'\n"
     "(7) : warning C1204: implicit truncation from 'float3' to 'float2' in '?:'"},
    {"", "(v2 > 0) ? m2 : m2", "(7) : error C1212: a 'bool2' condition cannot pick between matrices"},
    // A compound assignment keeps the operation's type on its right: `k * 0.5` is float.
    {"", "int k = 1; k *= 0.5", "(*= int (k int) (0.5 float))"},
};

// Swizzles are printed in one spelling: .bgr becomes .zyx, and the one-based _11_44 becomes
// _m00_m33. `_m33` is refused on float3x3 because zero-based indices end at 2. Range checks see
// through constant expressions and `static const` values, so v3[k] with k = 3 and a[1 + 1] on two
// elements are errors. A repeated component may be read, as in v4.xxyy, but not written, as in
// t.xx. A near miss earns a suggestion, while `ba` gets none although `ab` is declared.
const TypeCase kAccessCases[] = {
    {"", "v4.xxyy", "(.xxyy float4 (v4 float4))"},
    {"", "v4.bgr", "(.zyx float3 (v4 float4))"},
    {"", "f.xxx", "(.xxx float3 (f float))"},
    {"", "v2.z", "(7) : error C1209: invalid swizzle '.z' on 'float2'"},
    {"", "v4.xg", "(7) : error C1209: swizzle '.xg' mixes xyzw and rgba"},
    {"", "v4.xyzwx", "(7) : error C1209: invalid swizzle '.xyzwx'"},
    {"", "m4[2]", "([] float4 (m4 float4x4) (2 int))"},
    {"", "m4[1][3]", "([] float ([] float4 (m4 float4x4) (1 int)) (3 int))"},
    {"", "m4[4]", "(7) : error C1211: index 4 is out of range for 'float4x4'"},
    {"", "v3[-1]", "(7) : error C1211: index -1 is out of range for 'float3'"},
    {"static const int k = 3;", "v3[k]", "(7) : error C1211: index 3 is out of range for 'float3'"},
    {"", "float a[2]; a[1 + 1]", "(8) : error C1211: index 2 is out of range for 'float[2]'"},
    {"", "v3[f]", "([] float (v3 float3) (cast same int (f float)))"},
    {"", "m4._m01_m10", "(._m01_m10 float2 (m4 float4x4))"},
    {"", "m4._11_44", "(._m00_m33 float2 (m4 float4x4))"},
    {"", "m3._m33", "(7) : error C1209: invalid matrix swizzle '._m33' on 'float3x3'"},
    {"", "f[0]", "(7) : error C1211: cannot index a value of type 'float'"},
    {"struct S { float3 a; };", "S s; s.a.y", "(.y float (.a float3 (s S)))"},
    {"struct S { float3 a; };", "S s; s.b", "(8) : error C1210: struct 'S' has no member 'b'"},
    // A misspelt name or member is answered with the closest one the program has.
    {"struct In { float2 texture_size; float2 video_size; };", "In IN; IN.texturesize",
     "(8) : error C1210: struct 'In' has no member 'texturesize' (did you mean 'texture_size'?)"},
    {"struct In { float2 texture_size; };", "In IN; IN.Texture_Size",
     "(8) : error C1210: struct 'In' has no member 'Texture_Size' (did you mean 'texture_size'?)"},
    {"", "float2 texCoord = v2; texCoords",
     "(8) : error C1201: undeclared identifier 'texCoords' (did you mean 'texCoord'?)"},
    {"", "V3", "(7) : error C1201: undeclared identifier 'V3' (did you mean 'v3'?)"},
    {"", "float2 ab = v2; ba", "(8) : error C1201: undeclared identifier 'ba'"},
    {"", "undefinedThing", "(7) : error C1201: undeclared identifier 'undefinedThing'"},
    // The ARB profiles' OpenGL state is a structure no program declares; it is constant.
    {"", "glstate.matrix.mvp", "(.mvp float4x4 (.matrix glstate_matrix (glstate glstate)))"},
    {"", "glstate.fog.color = v4",
     "(7) : error C1208: cannot change 'glstate' in an assignment: it is const"},
    {"", "glstate.light[8]", "(7) : error C1211: index 8 is out of range for 'glstate_light[8]'"},
    {"", "float4 t; t.xy = v2", "(= float2 (.xy float2 (t float4)) (v2 float2))"},
    {"", "float4 t; t.xx = v2", "(8) : error C1208: cannot use a swizzle that repeats a component in an assignment"},
    {"static const float k = 1;", "k = 2", "(7) : error C1208: cannot change 'k' in an assignment: it is const"},
    {"", "v2 + 1 = v2", "(7) : error C1208: the operand of an assignment is not assignable"},
    {"", "float3 t; t *= 2", "(*= float3 (t float3) (cast widen float3 (2 float)))"},
    {"", "float3 t; t += v4",
     "(+= float3 (t float3) (cast truncate float3 (v4 float4))) (8) : warning C1204: implicit truncation from 'float4' to 'float3' in assignment"},
};

// A single numeric argument may be treated as a cast, so float4(1) widens, while several arguments
// must add up exactly: float4(v2, 1) has 2 + 1 = 3 and fails. With braces left out, values fill
// one element after another: six values make float2[3], three leave the second float2 half full,
// and five are too many. { 1, v2, 4 } also has four components but fails, because v2 would have to
// be split between two elements.
const TypeCase kConstructorCases[] = {
    {"", "float4(v2, 0, 1)", "(construct float4 (v2 float2) (0 float) (1 float))"},
    {"", "float4(1)", "(explicit-cast widen float4 (1 float))"},
    {"", "float3(v4)", "(explicit-cast truncate float3 (v4 float4))"},
    {"", "float3x3(m4)", "(explicit-cast truncate float3x3 (m4 float4x4))"},
    {"", "float2x2(1, 2, 3, 4)", "(construct float2x2 (1 float) (2 float) (3 float) (4 float))"},
    {"", "float2x2(v2, v2)", "(construct float2x2 (v2 float2) (v2 float2))"},
    {"", "int2(v2)", "(construct int2 (explicit-cast same int2 (v2 float2)))"},
    {"", "float4(v2, 1)", "(7) : error C1216: constructor 'float4' takes 4 components, got 3"},
    {"", "float2(v4, 1)", "(7) : error C1216: constructor 'float2' takes 2 components, got 5"},
    {"", "float4 t = { 1, 2, 3, 4 }", "({} float4 (1 float) (2 float) (3 float) (4 float))"},
    {"", "float2x2 t = { {1, 2}, {3, 4} }",
     "({} float2x2 ({} float2 (1 float) (2 float)) ({} float2 (3 float) (4 float)))"},
    {"", "float a[2] = { 1, 2, 3 }", "(7) : error C1221: 'float[2]' takes 2 initializers, got 3"},
    {"", "float a[] = { 1, 2, 3 }", "({} float[3] (1 float) (2 float) (3 float))"},
    {"", "float a[]", "(7) : error C1104: array 'a' needs a size or an initializer list"},
    // Braces elided as in C: the values fill the parts in order.
    {"", "float2 a[2] = { 1, 2, 3, 4 }", "({} float2[2] ({} float2 (1 float) (2 float)) ({} float2 (3 float) (4 float)))"},
    {"", "float2 a[] = { 1, 2, 3, 4, 5, 6 }", "({} float2[3] ({} float2 (1 float) (2 float)) ({} float2 (3 float) (4 float)) ({} float2 (5 float) (6 float)))"},
    {"", "float2 a[2] = { 1, 2, 3 }", "(7) : error C1221: the initializers of 'float2[2]' do not fill a 'float2' with 2 components"},
    {"", "float2 a[2] = { 1, 2, 3, 4, 5 }", "(7) : error C1221: too many initializers for 'float2[2]'"},
    {"", "float2 a[2] = { 1, v2, 4 }", "(7) : error C1221: the initializers of 'float2[2]' do not fill a 'float2' with 2 components"},
    {"", "float a[2][2] = { 1, 2, {3, 4} }", "({} float[2][2] ({} float[2] (1 float) (2 float)) ({} float[2] (3 float) (4 float)))"},
    {"struct S { float2 a; float b; };", "S t = { 1, 2, 3 }", "({} S ({} float2 (1 float) (2 float)) (3 float))"},
    {"struct S { float2 a; float b; };", "S t = S(v2, 3)", "({} S (v2 float2) (3 float))"},
    {"struct S { float2 a; float b; };", "S t = S(v2)", "(7) : error C1221: too few initializers for 'S'"},
    {"", "float a[] = float[](1, 2, 3)", "({} float[3] (1 float) (2 float) (3 float))"},
    {"", "float2 a[2] = float2[2](v2, 1, 2)", "({} float2[2] (v2 float2) ({} float2 (1 float) (2 float)))"},
    {"", "float a[3] = float[2](1, 2)", "(7) : error C1203: cannot convert from 'float[2]' to 'float[3]' in initialization"},
    {"", "float a[2] = float[3](1, 2)", "(7) : error C1221: 'float[3]' takes 3 initializers, got 2"},
};

// Takes a half-open range, so tables of different lengths share one loop. A mismatch is not fatal,
// and the remaining cases still run.
void RunCases(const TypeCase* begin, const TypeCase* end) {
    for (const TypeCase* c = begin; c != end; ++c) {
        std::string decls = std::string(kLocals) + "\n" + c->decls + "\n\n\n";
        // The statement sits on line 7 (one more for each ';' before the last part).
        std::string statement = c->statement;
        std::string body;
        // Searches from the end, and the space after the semicolon is part of the separator. For
        // "float3 t; t *= 2" split is 8, body becomes "float3 t;" plus a newline, and statement
        // becomes "t *= 2". Without a separator body stays empty.
        size_t split = statement.rfind("; ");
        if (split != std::string::npos) {
            body = statement.substr(0, split + 1) + "\n";
            statement = statement.substr(split + 2);
        }
        // The message prints c->statement because the local copy has lost its set-up part by now.
        EXPECT_EQ(c->expected, cgtest::Checked(decls, body + statement)) << c->statement;
    }
}

TEST(TypeRules, ImplicitAndExplicitConversions) {
    // The length comes from the array itself, so a new case needs no count changed. This works
    // while the table is a true array and not a pointer.
    RunCases(std::begin(kConversionCases), std::end(kConversionCases));
}

TEST(TypeRules, OperatorsPromoteAndCombineShapes) {
    RunCases(std::begin(kOperatorCases), std::end(kOperatorCases));
}

TEST(TypeRules, SwizzlesIndexingMembersAndAssignment) {
    RunCases(std::begin(kAccessCases), std::end(kAccessCases));
}

TEST(TypeRules, ConstructorsAndInitializerLists) {
    RunCases(std::begin(kConstructorCases), std::end(kConstructorCases));
}

}  // namespace

namespace {

// A whole program and its complete diagnostics, each ending in a newline; an empty listing means
// that not even a warning is given.
struct ListingCase {
    const char* source;
    const char* listing;
};

// A function that can fall off its end without a value warns; every path ending in
// return or discard (both branches of an if) does not.
TEST(StatementRules, FallingOffTheEndOfAValueFunctionWarns) {
    const ListingCase kCases[] = {
        {"float f(float x) { if (x > 0) return 1; }\nfloat4 main() : COLOR { return f(1); }",
         "(1) : warning C1224: function 'f' may end without returning a value\n"},
        {"float f(float x) { for (int i = 0; i < 2; i++) return 1; }\nfloat4 main() : COLOR { return f(1); }",
         "(1) : warning C1224: function 'f' may end without returning a value\n"},
        {"float f(float x) { if (x > 0) return 1; else { return 2; } }\nfloat4 main() : COLOR { return f(1); }", ""},
        {"float4 main(float4 c : COLOR) : COLOR { if (c.a < 0.5) discard; else return c; }", ""},
        {"void f() { }\nfloat4 main() : COLOR { f(); return 0; }", ""},
    };
    for (const ListingCase& c : kCases) EXPECT_EQ(c.listing, cgtest::Listing(c.source)) << c.source;
}

}  // namespace
