// Overload resolution among user functions and intrinsics: exact matches beat
// promotions, promotions beat conversions, widening beats truncation, a user function
// beats an intrinsic of equal cost, and ties are reported with the tied candidates.
#include <gtest/gtest.h>

#include "compile_support.h"

namespace {

// One row of the table. RunCases compiles the three strings as a single small program, so each row
// stands alone and can declare its own g without clashing with another row.
struct OverloadCase {
    const char* functions;
    const char* call;
    // In the dump each node is parenthesised with its type, and a conversion shows as a cast with
    // its kind. For example, (cast same float (h half)) is the half h turned into a float of the
    // same shape, while widen and truncate change the number of components. A row that compiles
    // with a warning expects the dump, a space and then the listing.
    const char* expected;  // the checked call, or the listing
};

// The adjacent literals join into one line with no newline between them. A newline added here
// would shift the (7) in the expected errors.
const char* const kArgs =
    "uniform float f; uniform half h; uniform int i; uniform bool b; uniform float2 v2;"
    "uniform float3 v3; uniform float4 v4;";

// Rows with two overloads show the ranking by which one the dump names. With g(float) and
// g(float3), the bool b picks g(float), since changing only the scalar type beats widening as
// well. With g(int) and g(float3), the float f picks g(float3), since widening keeps the value and
// a change to int loses it. Where neither overload wins, as for f against half and fixed, the row
// expects C1206 with the candidates in declaration order.
const OverloadCase kUserCases[] = {
    {"float g(float a) { return a; } float g(int a) { return a; }", "g(i)",
     "(call g float (i int))"},
    {"float g(float a) { return a; } float g(int a) { return a; }", "g(f)",
     "(call g float (f float))"},
    {"float g(float a) { return a; } float g(int a) { return a; }", "g(h)",
     "(call g float (cast same float (h half)))"},
    {"float g(float a) { return a; } float g(half a) { return a; }", "g(i)",
     "(call g float (cast same float (i int)))"},
    {"float g(float3 a) { return a.x; } float g(float a) { return a; }", "g(v4)",
     "(call g float (cast truncate float3 (v4 float4))) (7) : warning C1204: implicit truncation from 'float4' to 'float3' in an argument"},
    {"float g(float3 a) { return a.x; } float g(float4 a) { return a.x; }", "g(f)",
     "(7) : error C1206: call g(...) is ambiguous between float g(float3) and float g(float4)"},
    {"float g(float2 a, float b) { return b; } float g(float a, float2 b) { return a; }", "g(f, f)",
     "(7) : error C1206: call g(...) is ambiguous between float g(float2, float) and float g(float, float2)"},
    {"float g(half a) { return a; } float g(fixed a) { return a; }", "g(f)",
     "(7) : error C1206: call g(...) is ambiguous between float g(half) and float g(fixed)"},
    // A lossy scalar change (bool or float to int) ranks after widening that keeps the
    // value, and still before widening with the same change.
    {"float g(float a) { return a; } float g(float3 a) { return a.x; }", "g(b)",
     "(call g float (cast same float (b bool)))"},
    {"float g(int a) { return a; } float g(float3 a) { return a.x; }", "g(f)",
     "(call g float (cast widen float3 (f float)))"},
    {"float g(float3 a) { return a.x; }", "g(v2)",
     "(7) : error C1205: no overload of 'g' matches the call g(float2); candidates: float g(float3)"},
    {"float g(float a, float b = 2) { return a + b; }", "g(f)", "(call g float (f float) (2 float))"},
    {"float g(float a, float b = 2) { return a + b; }", "g()",
     "(7) : error C1205: no overload of 'g' matches the call g(); candidates: float g(float, float)"},
    {"void g(out float a) { a = 1; }", "g(v2.x)", "(call g void (.x float (v2 float2)))"},
    {"void g(out float a) { a = 1; }", "g(f + 1)",
     "(7) : error C1220: argument 1 of 'g' is an out parameter and needs an assignable value"},
    {"void g(inout float3 a) { a = 1; }", "g(v4.xyz)", "(call g void (.xyz float3 (v4 float4)))"},
    {"void g(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8,"
     " float a9, float b0, float b1, float b2, float b3, float b4, float b5, float b6, float b7, float b8,"
     " float b9, float c0, float c1, float c2, float c3, float c4, float c5, float c6, float c7, float c8,"
     " float c9, float d0, float d1, out float late) { late = 1; }", "f",
     "(2) : error C1220: out parameter 'late' comes after the 32nd parameter"},
    {"float3 saturate(float3 a) { return a; }", "saturate(v3)", "(call saturate float3 (v3 float3))"},
    {"float3 saturate(float3 a) { return a; }", "saturate(f)", "(intrinsic saturate float (f float))"},
    {"float g(float a);", "g(f)", "(call g float (f float))"},
    {"uniform float w[4]; float g(float a[]) { return a[0]; }", "g(w)", "(call g float (w float[4]))"},
    {"uniform float3 w[4]; float g(float a[]) { return a[0]; }", "g(w)",
     "(7) : error C1205: no overload of 'g' matches the call g(float3[4]); candidates: float g(float[])"},
    {"", "nothere(f)", "(7) : error C1207: undeclared function 'nothere'"},
    {"", "normalise(v3)", "(7) : error C1207: undeclared function 'normalise' (did you mean 'normalize'?)"},
    {"float shade(float a) { return a; }", "Shade(f)",
     "(7) : error C1207: undeclared function 'Shade' (did you mean 'shade'?)"},
    {"", "later(f)",
     "(7) : error C1207: undeclared function 'later' (it is defined at line 10, after the call; "
     "declare it above the call)"},
    {"", "texture2DLod(v3, f)", "(7) : error C1207: undeclared function 'texture2DLod' (Cg spells it 'tex2Dlod')"},
    {"", "shadow2DProj(v3, v4)", "(7) : error C1207: undeclared function 'shadow2DProj' (Cg spells it 'tex2Dproj')"},
    {"", "texBUF(f, v3)",
     "(7) : error C1207: undeclared function 'texBUF' (a Cg library function this compiler does not support)"},
    {"", "h4tex2DMSfetch(f, v3)",
     "(7) : error C1207: undeclared function 'h4tex2DMSfetch' (a Cg library function this compiler does "
     "not support)"},
    {"", "tex2Dfetch(f, v3)",
     "(7) : error C1205: no overload of 'tex2Dfetch' matches the call tex2Dfetch(float, float3); "
     "candidates: float4 tex2Dfetch(sampler2D, int4); float4 tex2Dfetch(sampler2D, int4, int2)"},
    {"", "f4tex2Dlod(f, v3)",
     "(7) : error C1205: no overload of 'f4tex2Dlod' matches the call f4tex2Dlod(float, float3); "
     "candidates: float4 f4tex2Dlod(sampler2D, float4); float4 f4tex2Dlod(sampler2D, float4, int2)"},
    {"", "h2tex2D(f, v3, v3)",
     "(7) : error C1205: no overload of 'h2tex2D' matches the call h2tex2D(float, float3, float3); "
     "candidates: half2 h2tex2D(sampler2D, float2); half2 h2tex2D(sampler2D, float2, int2); "
     "half2 h2tex2D(sampler2D, float3); half2 h2tex2D(sampler2D, float3, int2); "
     "half2 h2tex2D(sampler2D, float2, float2, float2); half2 h2tex2D(sampler2D, float2, float2, float2, int2); "
     "half2 h2tex2D(sampler2D, float3, float2, float2); half2 h2tex2D(sampler2D, float3, float2, float2, int2)"},
    {"", "h1tex2Dsize(f, v3)",
     "(7) : error C1207: undeclared function 'h1tex2Dsize' (a Cg library function this compiler does "
     "not support)"},
    {"", "f4texture(v3)", "(7) : error C1207: undeclared function 'f4texture'"},
    {"", "textureSize(v3)", "(7) : error C1207: undeclared function 'textureSize' (Cg spells it 'tex2Dsize')"},
};

// The statement is on line 7: kArgs (1), functions (2), three blank lines, "void main";
// `later` is defined after it, on line 10.
void RunCases(const OverloadCase* begin, const OverloadCase* end) {
    // Every row gets a fresh program, and a mismatch does not stop the loop, so one run reports
    // all the rows that differ.
    for (const OverloadCase* c = begin; c != end; ++c) {
        std::string decls = std::string(kArgs) + "\n" + c->functions + "\n\n\n";
        std::string defined = std::string(c->functions).find(";") == std::string::npos ||
                                      std::string(c->functions).find("{") != std::string::npos
                                  ? ""
                                  : "\nfloat g(float a) { return a; }";
        // The call is a statement of its own in a void function, so no conversion to a return type
        // wraps the dumped expression.
        cgc::FrontEndResult result = cgtest::Front(decls + "\nvoid main() {\n" + c->call + ";\n}\n" +
                                                   defined + "\nfloat later(float a) { return a; }\n");
        // The program is read only when the front end succeeded. A failed row leaves this empty
        // and is compared by its listing alone.
        std::string text = result.ok ? cgc::DumpExpr(cgtest::LastExpression(*result.program)) : "";
        // Rendered on success too, so an unexpected warning fails a row that expects only a dump.
        std::string listing = cgc::RenderListing(result.diagnostics);
        // Drops the newline that ends the listing, so expected strings can leave it out, and puts
        // a space between dump and listing only when both are present.
        if (!listing.empty()) text += (text.empty() ? "" : " ") + listing.substr(0, listing.size() - 1);
        EXPECT_EQ(c->expected, text) << c->functions << " / " << c->call;
    }
}

// The table's bounds come from the array itself, so a new row runs without updating a count.
TEST(OverloadResolution, UserFunctionsByConversionRank) {
    RunCases(std::begin(kUserCases), std::end(kUserCases));
}

TEST(OverloadResolution, PrototypeCallsReachTheDefinition) {
    cgc::FrontEndResult result = cgtest::Front(
        "float g(float a);\nfloat4 main() : COLOR { return g(1); }\nfloat g(float a) { return a * 2; }\n");
    // Stops the test on failure, before the program is dereferenced below.
    ASSERT_TRUE(result.ok) << cgc::RenderListing(result.diagnostics);
    // The returned float has to become the float4 of main, so the call sits under a cast, which
    // the loop peels off.
    const cgc::Expr* call = result.program->entry->body->statements[0]->expr;
    while (call->kind == cgc::ExprKind::Cast) call = call->operand;
    ASSERT_EQ(cgc::ExprKind::Call, call->kind);
    // A call still bound to the prototype would have no body here.
    ASSERT_NE(nullptr, call->function->body);
    EXPECT_EQ(3, call->function->pos.line);
    // The mark has to be on the definition itself, which main reaches only through the prototype's
    // name.
    EXPECT_TRUE(call->function->reachable);
}

TEST(OverloadResolution, CalledPrototypeWithoutDefinitionIsAnError) {
    EXPECT_EQ("(2) : error C1222: function 'g' is declared but never defined\n",
              cgtest::Listing("float g(float a);\nfloat4 main() : COLOR { return g(1); }\n"));
}

}  // namespace

namespace {

// A call resolves against the overloads declared before it: the same call after a new
// overload appears may choose differently, repeated calls resolve the same.
TEST(OverloadResolution, LaterOverloadsChangeLaterCallsOnly) {
    // When early is checked only g(float) exists, so its int literal has to convert. By the time
    // main is checked g(int) exists too and matches exactly.
    cgc::FrontEndResult result = cgtest::Front(
        "float g(float a) { return a; }\n"
        "float early() { return g(1); }\n"
        "float g(int a) { return a * 2; }\n"
        "float4 main() : COLOR { return g(1) + g(1) + early(); }\n");
    ASSERT_TRUE(result.ok) << cgc::RenderListing(result.diagnostics);
    // Functions are listed in source order, with g(float) at index 0 and early at 1.
    const cgc::FunctionDecl* early = result.program->functions[1];
    // The literal itself becomes a float, with no cast node around it, unlike the int variable in
    // the table above.
    EXPECT_EQ("(call g float (1 float))", cgc::DumpExpr(early->body->statements[0]->expr));
    // Stepping to operand skips the cast that widens the float sum to float4. The sum groups to
    // the left, and both calls of g keep an int argument, which shows that they chose the second
    // overload.
    EXPECT_EQ("(+ float (+ float (call g float (1 int)) (call g float (1 int))) (call early float))",
              cgc::DumpExpr(result.program->entry->body->statements[0]->expr->operand));
}

}  // namespace
