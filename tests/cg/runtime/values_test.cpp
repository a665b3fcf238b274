// Parameter values without GL: initialisers as starting values, setters of every width
// on every numeric shape, row- and column-major matrices and their read-back, and the
// refusals (another class, null values) that must leave the value as it was.
#include <Cg/cg.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "handmade_program.h"
#include "runtime/runtime.h"

namespace cgnodes::test {
namespace {

// Builds small programs straight from hand-made reflection results, with no compiler and no GL
// context, and checks the values their parameters hold. The fixture gives each test a fresh
// context and a program with one parameter of every shape the tests need, so a write in one test
// is never seen in another. A test looks a parameter up by name, sets it, and reads it back
// through the getters to compare whole vectors. The last two tests build programs of their own,
// for arrays and for oversized shapes. Errors stay pending until cgGetError reads them, so each
// provoked error has to be read before the next check.
class ValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        cgSetErrorCallback(nullptr);
        // Reading the error clears it, so one left by an earlier test cannot be taken for this
        // one's.
        cgGetError();
        context_ = cgCreateContext();
        cgc::ReflectedParameter count = Float("count", 0);
        // Float makes a float scalar; changing its kind gives the one integer parameter, which the
        // float getter still reads.
        count.scalar = cgc::ScalarKind::Int;
        cgc::ReflectedParameter m23 = Matrix("m23", 2, 3);
        // Initialisers are row by row: the first row is 1 2 3, the second 4 5 6.
        m23.defaultValue = {1, 2, 3, 4, 5, 6};
        program_ = cgrt::CreateProgramFromResult(
            context_, CG_PROFILE_FP40,
            Result({Float("s", 0, {7}), Float("v2", 2), Float("v4", 4, {1, 2, 3, 4}), count, m23,
                    Matrix("m44", 4, 4), Sampler("tex", cgc::SamplerKind::Tex2D, 0),
                    Struct("st", {Float("a", 3)})}),
            "", "main");
        ASSERT_NE(program_, nullptr);
    }
    void TearDown() override {
        cgDestroyContext(context_);
        // A test that provokes an error must have read it by now, or it fails here.
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    }
    CGparameter P(const char* name) { return cgGetNamedParameter(program_, name); }
    std::vector<float> Row(const char* name, int n = 16) {
        std::vector<float> out(n, -99.0f);
        // The vector shrinks to the count the getter returns, so comparing a Row checks the
        // component count as well as the values. A refused read gives an empty vector, and a slot
        // counted but not written would show as -99.
        out.resize(cgGetParameterValuefr(P(name), n, out.data()));
        return out;
    }
    CGcontext context_ = nullptr;
    CGprogram program_ = nullptr;
};

using V = std::vector<float>;

TEST_F(ValuesTest, InitialisersAreStartingValues) {
    EXPECT_EQ(Row("s"), V{7});
    // No initialiser was given, so both components start at zero. The parentheses keep the macro
    // from splitting the braced list at its comma.
    EXPECT_EQ(Row("v2"), (V{0, 0}));
    EXPECT_EQ(Row("v4"), (V{1, 2, 3, 4}));
    EXPECT_EQ(Row("m23"), (V{1, 2, 3, 4, 5, 6}));
}

TEST_F(ValuesTest, SettersWriteOnlyComponentsBothHave) {
    const float four[4] = {9, 8, 7, 6};
    // Only 9 and 8 have a component to go to; 7 and 6 are dropped without an error.
    cgSetParameter4fv(P("v2"), four);
    EXPECT_EQ(Row("v2"), (V{9, 8})) << "wider setter, narrower uniform";
    cgSetParameter4f(P("s"), 5, 6, 7, 8);
    EXPECT_EQ(Row("s"), V{5});
    cgSetParameter1f(P("v4"), 42);
    EXPECT_EQ(Row("v4"), (V{42, 2, 3, 4})) << "narrower setter leaves the rest";
    // The first three components are replaced, the 42 among them; the 4 is still the
    // initialiser's.
    cgSetParameter3i(P("v4"), -1, 0, 1);
    EXPECT_EQ(Row("v4"), (V{-1, 0, 1, 4}));
    cgSetParameter2fv(P("st.a"), four);
    EXPECT_EQ(Row("st.a"), (V{9, 8, 0}));
    cgSetParameter1i(P("count"), 12);
    EXPECT_EQ(Row("count"), V{12});
}

TEST_F(ValuesTest, ReadBackWritesAtMostN) {
    float out[4] = {-1, -1, -1, -1};
    // The -1 marks in the last two slots show that nothing is written past the two values asked
    // for.
    EXPECT_EQ(cgGetParameterValuefr(P("v4"), 2, out), 2);
    EXPECT_EQ((V{out[0], out[1], out[2], out[3]}), (V{1, 2, -1, -1}));
    // Zero is a valid count that reads nothing, unlike the negative count in ReadBackRefusals.
    EXPECT_EQ(cgGetParameterValuefr(P("v4"), 0, out), 0);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(ValuesTest, MatricesRowAndColumnMajor) {
    // 2x3 row-major: rows (1 2 3) (4 5 6); the same matrix column-major is 1 4 2 5 3 6.
    const float rowMajor[6] = {10, 11, 12, 13, 14, 15};
    cgSetMatrixParameterfr(P("m23"), rowMajor);
    EXPECT_EQ(Row("m23"), (V{10, 11, 12, 13, 14, 15}));
    float column[6];
    EXPECT_EQ(cgGetParameterValuefc(P("m23"), 6, column), 6);
    EXPECT_EQ(V(column, column + 6), (V{10, 13, 11, 14, 12, 15}));

    const float columnMajor[6] = {1, 4, 2, 5, 3, 6};
    // The reverse of the read above: the columns (1 4) (2 5) (3 6) are stored so that rows read 1
    // 2 3 and 4 5 6.
    cgSetMatrixParameterfc(P("m23"), columnMajor);
    EXPECT_EQ(Row("m23"), (V{1, 2, 3, 4, 5, 6}));

    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i);
    cgSetMatrixParameterfc(P("m44"), m);
    V expected;
    // Element (r, c) comes from m[4 * c + r], so the first row reads 0 4 8 12. A square matrix has
    // the same shape when transposed, so only the values can tell the two orders apart.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) expected.push_back(static_cast<float>(4 * c + r));
    EXPECT_EQ(Row("m44"), expected);
}

TEST_F(ValuesTest, RefusedSetsChangeNothing) {
    // No component of v4 starts as 5, so even a partial write to it would show in the read-back at
    // the end.
    const float values[16] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas that capture nothing, so the values come in
        // as an argument.
        void (*call)(CGparameter, const float*);
        const char* parameter;
        CGerror error;
    };
    const Case cases[] = {
        {"vector setter on a matrix", [](CGparameter p, const float* v) { cgSetParameter4fv(p, v); }, "m23",
         CG_INVALID_PARAMETER_ERROR},
        {"vector setter on a struct", [](CGparameter p, const float* v) { cgSetParameter3fv(p, v); }, "st",
         CG_INVALID_PARAMETER_ERROR},
        {"vector setter on a sampler", [](CGparameter p, const float*) { cgSetParameter1f(p, 1); }, "tex",
         CG_INVALID_PARAMETER_ERROR},
        {"matrix setter on a vector", [](CGparameter p, const float* v) { cgSetMatrixParameterfr(p, v); }, "v4",
         CG_NOT_MATRIX_PARAM_ERROR},
        {"null vector", [](CGparameter p, const float*) { cgSetParameter4fv(p, nullptr); }, "v4",
         CG_INVALID_POINTER_ERROR},
        {"null matrix", [](CGparameter p, const float*) { cgSetMatrixParameterfc(p, nullptr); }, "m23",
         CG_INVALID_POINTER_ERROR},
        {"null handle", [](CGparameter, const float* v) { cgSetParameter4fv(nullptr, v); }, "v4",
         CG_INVALID_PARAM_HANDLE_ERROR},
    };
    for (const Case& c : cases) {
        c.call(P(c.parameter), values);
        // Reading the error here also clears it, so each case is judged on its own call.
        EXPECT_EQ(cgGetError(), c.error) << c.what;
    }
    EXPECT_EQ(Row("v4"), (V{1, 2, 3, 4}));
    EXPECT_EQ(Row("m23"), (V{1, 2, 3, 4, 5, 6}));
}

TEST_F(ValuesTest, ReadBackRefusals) {
    float out[16];
    EXPECT_EQ(cgGetParameterValuefr(P("st"), 16, out), 0);
    EXPECT_EQ(cgGetError(), CG_INVALID_PARAMETER_ERROR);
    EXPECT_EQ(cgGetParameterValuefr(P("v4"), 4, nullptr), 0);
    EXPECT_EQ(cgGetError(), CG_INVALID_POINTER_ERROR);
    // A negative count is refused with the same error as a null buffer, even though the buffer
    // here is valid.
    EXPECT_EQ(cgGetParameterValuefc(P("v4"), -1, out), 0);
    EXPECT_EQ(cgGetError(), CG_INVALID_POINTER_ERROR);
}

// cgSetParameterValue* and cgGetParameterValue* take a leaf or an array of leaves,
// element after element, in every value type; a set needs all the values.
TEST(ValueCalls, ArraysElementByElementInEveryValueType) {
    cgSetErrorCallback(nullptr);
    cgGetError();
    CGcontext context = cgCreateContext();
    // Each callback builds one element from the name it is handed. Both arrays hold four values:
    // pairs is two 1x2 matrices, grid is two arrays of two scalars.
    CGprogram program = cgrt::CreateProgramFromResult(
        context, CG_PROFILE_FP40,
        Result({Array("pairs", 2, [](const std::string& n) { return Matrix(n, 1, 2); }),
                Array("grid", 2,
                      [](const std::string& n) {
                          return Array(n, 2, [](const std::string& e) { return Float(e, 0); });
                      }),
                Matrix("m", 2, 2), Struct("st", {Float("a", 1)}),
                Sampler("tex", cgc::SamplerKind::Tex2D, 0)}),
        "", "main");
    auto P = [&](const char* name) { return cgGetNamedParameter(program, name); };
    // These fractions are exact in a float, so the later comparisons need no tolerance.
    const double four[4] = {1.5, 2.5, -3.75, 4};
    cgSetParameterValuedr(P("pairs"), 4, four);
    float floats[4] = {};
    // The second element holds values 2 and 3 of the four set. The count returned is the element's
    // own two, not the four asked for.
    EXPECT_EQ(cgGetParameterValuefr(P("pairs[1]"), 4, floats), 2);
    EXPECT_EQ((V{floats[0], floats[1]}), (V{-3.75f, 4}));
    int ints[4] = {};
    EXPECT_EQ(cgGetParameterValueir(P("pairs"), 4, ints), 4);
    // -3.75 becomes -3; rounding down would give -4.
    EXPECT_EQ((std::vector<int>(ints, ints + 4)), (std::vector<int>{1, 2, -3, 4})) << "toward zero";
    const int counts[4] = {1, 2, 3, 4};
    // Each element of grid is a single value, so column order changes nothing and the four arrive
    // in sequence.
    cgSetParameterValueic(P("grid"), 4, counts);
    double doubles[4] = {};
    EXPECT_EQ(cgGetParameterValuedc(P("grid"), 4, doubles), 4);
    EXPECT_EQ(doubles[3], 4.0);
    // Per element: a matrix element column by column.
    cgSetParameterValuefc(P("m"), 4, V{1, 2, 3, 4}.data());
    // The columns (1 2) and (3 4) went in, so the rows come out as (1 3) and (2 4).
    EXPECT_EQ(cgGetParameterValuefr(P("m"), 4, floats), 4);
    EXPECT_EQ((V(floats, floats + 4)), (V{1, 3, 2, 4}));
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);

    struct Refusal {
        const char* what;
        // These lambdas capture local handles and buffers, which a plain function pointer could
        // not hold.
        std::function<void()> call;
        CGerror error;
    };
    // A set of pairs needs four values, so three are refused outright rather than written in part.
    const Refusal refusals[] = {
        {"too few values", [&] { cgSetParameterValuedr(P("pairs"), 3, four); }, CG_NOT_ENOUGH_DATA_ERROR},
        {"a struct", [&] { cgSetParameterValuedr(P("st"), 4, four); }, CG_INVALID_PARAMETER_ERROR},
        {"a sampler", [&] { cgGetParameterValueir(P("tex"), 4, ints); }, CG_INVALID_PARAMETER_ERROR},
        {"no values", [&] { cgSetParameterValueir(P("grid"), 4, nullptr); }, CG_INVALID_POINTER_ERROR},
        {"no handle", [&] { cgSetParameterValuefc(nullptr, 4, floats); }, CG_INVALID_PARAM_HANDLE_ERROR},
    };
    for (const Refusal& r : refusals) {
        r.call();
        EXPECT_EQ(cgGetError(), r.error) << r.what;
    }
    EXPECT_EQ(cgGetParameterValuefr(P("pairs"), 4, floats), 4);
    // The fractions are intact, so the earlier read as integers converted only its own copy.
    EXPECT_EQ((V(floats, floats + 4)), (V{1.5f, 2.5f, -3.75f, 4})) << "refused sets change nothing";
    cgDestroyContext(context);
}

// A malformed result (shapes past 4x4, a short or long initialiser) cannot make a leaf
// overflow its storage.
TEST(ValuesMalformed, ShapesAreClampedToWhatALeafHolds) {
    cgSetErrorCallback(nullptr);
    CGcontext context = cgCreateContext();
    cgc::ReflectedParameter huge = Matrix("huge", 9, 100);
    // All 900 values are alike, so the check does not depend on which sixteen are kept.
    huge.defaultValue.assign(900, 3.0f);
    cgc::ReflectedParameter shortInit = Float("short", 4, {1});
    CGprogram program =
        cgrt::CreateProgramFromResult(context, CG_PROFILE_FP40, Result({huge, shortInit}), "", "main");
    CGparameter p = cgGetNamedParameter(program, "huge");
    // Both dimensions are cut to 4, so the leaf reports and returns 16 values, not 900.
    EXPECT_EQ(cgGetParameterRows(p), 4);
    EXPECT_EQ(cgGetParameterColumns(p), 4);
    float out[16];
    EXPECT_EQ(cgGetParameterValuefr(p, 16, out), 16);
    EXPECT_EQ(out[15], 3.0f);
    EXPECT_EQ(cgGetParameterValuefr(cgGetNamedParameter(program, "short"), 16, out), 4);
    // The single initialiser fills the first component and the other three are zero.
    EXPECT_EQ((V{out[0], out[1], out[2], out[3]}), (V{1, 0, 0, 0}));
    cgDestroyContext(context);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

}  // namespace
}  // namespace cgnodes::test
