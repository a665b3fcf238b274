// Parameters an application makes in a context and their connections, without GL: the
// shapes each type gives, values that reach every follower (through chains, into
// arrays, once disconnected no more), the refusals (a program parameter as source, a
// cycle, shapes that differ) and the ends of either side's life.
#include <Cg/cgGL.h>
#include <gtest/gtest.h>

#include <vector>

#include "handmade_program.h"
#include "runtime/runtime.h"

namespace cgnodes::test {
namespace {

using V = std::vector<float>;

class SharedParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        cgSetErrorCallback(nullptr);
        cgGetError();
        context_ = cgCreateContext();
        first_ = Make();
        second_ = Make();
    }
    void TearDown() override {
        if (cgIsContext(context_)) cgDestroyContext(context_);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
        EXPECT_EQ(cgrt::CountLive().parameters, 0u);
    }
    CGprogram Make() {
        cgc::ReflectedParameter lights =
            Array("lights", 2, [](const std::string& name) { return Float(name, 3); });
        return cgrt::CreateProgramFromResult(
            context_, CG_PROFILE_GLSLF,
            Result({Float("tint", 4), Float("scale", 0), lights,
                    Sampler("decal", cgc::SamplerKind::Tex2D, 0),
                    Varying(Float("uv", 2), "TEXCOORD0", cgc::Direction::In)}),
            "", "main");
    }
    static V Value(CGparameter param) {
        V out(16, -99.0f);
        out.resize(static_cast<std::size_t>(cgGetParameterValuefr(param, 16, out.data())));
        return out;
    }
    CGcontext context_ = nullptr;
    CGprogram first_ = nullptr;
    CGprogram second_ = nullptr;
};

TEST_F(SharedParametersTest, EachTypeMakesTheLeafItNames) {
    struct Case {
        CGtype type;
        CGparameterclass paramClass;
        int rows;
        int columns;
    };
    static const Case kCases[] = {
        {CG_FLOAT, CG_PARAMETERCLASS_SCALAR, 1, 1},
        {CG_FLOAT4, CG_PARAMETERCLASS_VECTOR, 1, 4},
        {CG_INT2, CG_PARAMETERCLASS_VECTOR, 1, 2},
        {CG_HALF3x2, CG_PARAMETERCLASS_MATRIX, 3, 2},
        {CG_FLOAT4x4, CG_PARAMETERCLASS_MATRIX, 4, 4},
        {CG_BOOL, CG_PARAMETERCLASS_SCALAR, 1, 1},
        {CG_SAMPLER2D, CG_PARAMETERCLASS_SAMPLER, 0, 0},
        {CG_SAMPLERCUBE, CG_PARAMETERCLASS_SAMPLER, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(cgGetTypeString(c.type));
        CGparameter p = cgCreateParameter(context_, c.type);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(cgGetParameterType(p), c.type);
        EXPECT_EQ(cgGetParameterClass(p), c.paramClass);
        EXPECT_EQ(cgGetParameterRows(p), c.rows);
        EXPECT_EQ(cgGetParameterColumns(p), c.columns);
        EXPECT_EQ(cgGetParameterProgram(p), nullptr);
        EXPECT_EQ(cgGetParameterContext(p), context_);
        EXPECT_EQ(cgGetParameterVariability(p), CG_UNIFORM);
    }
    CGparameter array = cgCreateParameterArray(context_, CG_FLOAT3, 3);
    EXPECT_EQ(cgGetArraySize(array, 0), 3);
    EXPECT_EQ(cgGetParameterType(cgGetArrayParameter(array, 2)), CG_FLOAT3);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(SharedParametersTest, BadTypesLengthsAndContextsAreRefused) {
    struct Case {
        const char* what;
        CGparameter (*make)(CGcontext context);
        CGerror error;
    };
    static const Case kCases[] = {
        {"struct", [](CGcontext c) { return cgCreateParameter(c, CG_STRUCT); },
         CG_INVALID_VALUE_TYPE_ERROR},
        {"unknown type", [](CGcontext c) { return cgCreateParameter(c, CG_UNKNOWN_TYPE); },
         CG_INVALID_VALUE_TYPE_ERROR},
        {"no such matrix",
         [](CGcontext c) { return cgCreateParameter(c, static_cast<CGtype>(CG_FLOAT + 15)); },
         CG_INVALID_VALUE_TYPE_ERROR},
        {"array of 0", [](CGcontext c) { return cgCreateParameterArray(c, CG_FLOAT, 0); },
         CG_INVALID_DIMENSION_ERROR},
        {"array of -1", [](CGcontext c) { return cgCreateParameterArray(c, CG_FLOAT, -1); },
         CG_INVALID_DIMENSION_ERROR},
        {"array too long", [](CGcontext c) { return cgCreateParameterArray(c, CG_FLOAT, 1 << 20); },
         CG_INVALID_DIMENSION_ERROR},
        {"array of arrays", [](CGcontext c) { return cgCreateParameterArray(c, CG_ARRAY, 2); },
         CG_INVALID_VALUE_TYPE_ERROR},
        {"null context", [](CGcontext) { return cgCreateParameter(nullptr, CG_FLOAT); },
         CG_INVALID_CONTEXT_HANDLE_ERROR},
        {"null context, bad length",
         [](CGcontext) { return cgCreateParameterArray(nullptr, CG_FLOAT, 0); },
         CG_INVALID_CONTEXT_HANDLE_ERROR},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.make(context_), nullptr);
        EXPECT_EQ(cgGetError(), c.error);
    }
}

TEST_F(SharedParametersTest, AValueSetOnTheSourceReachesEveryFollower) {
    CGparameter tint = cgCreateParameter(context_, CG_FLOAT4);
    cgSetParameter4f(tint, 1, 2, 3, 4);
    cgConnectParameter(tint, cgGetNamedParameter(first_, "tint"));
    cgConnectParameter(tint, cgGetNamedParameter(second_, "tint"));
    EXPECT_EQ(Value(cgGetNamedParameter(first_, "tint")), (V{1, 2, 3, 4}))
        << "taken when connected";
    cgSetParameter4f(tint, 5, 6, 7, 8);
    EXPECT_EQ(Value(cgGetNamedParameter(first_, "tint")), (V{5, 6, 7, 8}));
    EXPECT_EQ(Value(cgGetNamedParameter(second_, "tint")), (V{5, 6, 7, 8}));
    EXPECT_EQ(cgGetConnectedParameter(cgGetNamedParameter(second_, "tint")), tint);
    EXPECT_EQ(cgGetNumConnectedToParameters(tint), 2);
    EXPECT_EQ(cgGetConnectedToParameter(tint, 1), cgGetNamedParameter(second_, "tint"));
    EXPECT_EQ(cgGetConnectedToParameter(tint, 2), nullptr);
    EXPECT_EQ(cgGetError(), CG_OUT_OF_ARRAY_BOUNDS_ERROR);

    cgDisconnectParameter(cgGetNamedParameter(first_, "tint"));
    cgSetParameter4f(tint, 9, 9, 9, 9);
    EXPECT_EQ(Value(cgGetNamedParameter(first_, "tint")), (V{5, 6, 7, 8}))
        << "kept once disconnected";
    EXPECT_EQ(Value(cgGetNamedParameter(second_, "tint")), (V{9, 9, 9, 9}));
    EXPECT_EQ(cgGetConnectedParameter(cgGetNamedParameter(first_, "tint")), nullptr);
    EXPECT_EQ(cgGetNumConnectedToParameters(tint), 1);
}

TEST_F(SharedParametersTest, ChainsArraysAndTexturesFollowTheirSource) {
    CGparameter top = cgCreateParameter(context_, CG_FLOAT);
    CGparameter middle = cgCreateParameter(context_, CG_FLOAT);
    cgConnectParameter(top, middle);
    cgConnectParameter(middle, cgGetNamedParameter(first_, "scale"));
    cgSetParameter1f(top, 0.5f);
    EXPECT_EQ(Value(cgGetNamedParameter(first_, "scale")), V{0.5f});

    CGparameter lights = cgCreateParameterArray(context_, CG_FLOAT3, 2);
    cgConnectParameter(lights, cgGetNamedParameter(first_, "lights"));
    cgSetParameter3f(cgGetArrayParameter(lights, 1), 7, 8, 9);
    EXPECT_EQ(Value(cgGetNamedParameter(first_, "lights[1]")), (V{7, 8, 9}));
    EXPECT_EQ(cgGetConnectedParameter(cgGetNamedParameter(first_, "lights[1]")),
              cgGetArrayParameter(lights, 1));

    CGparameter decal = cgCreateParameter(context_, CG_SAMPLER2D);
    cgConnectParameter(decal, cgGetNamedParameter(second_, "decal"));
    cgGLSetTextureParameter(decal, 42);
    EXPECT_EQ(cgGLGetTextureParameter(cgGetNamedParameter(second_, "decal")), 42u);
}

TEST_F(SharedParametersTest, ConnectionsThatCannotBeAreRefused) {
    CGparameter a = cgCreateParameter(context_, CG_FLOAT);
    CGparameter b = cgCreateParameter(context_, CG_FLOAT);
    cgConnectParameter(a, b);
    CGparameter three = cgCreateParameterArray(context_, CG_FLOAT3, 3);
    CGparameter floats = cgCreateParameterArray(context_, CG_FLOAT, 2);
    struct Case {
        const char* what;
        CGparameter from;
        CGparameter to;
        CGerror error;
    };
    const Case kCases[] = {
        {"program parameter as source", cgGetNamedParameter(first_, "scale"), a,
         CG_PARAMETER_IS_NOT_SHARED_ERROR},
        {"cycle", b, a, CG_BIND_CREATES_CYCLE_ERROR},
        {"itself", a, a, CG_BIND_CREATES_CYCLE_ERROR},
        {"other type", a, cgGetNamedParameter(first_, "tint"), CG_PARAMETERS_DO_NOT_MATCH_ERROR},
        {"array sizes", three, cgGetNamedParameter(first_, "lights"),
         CG_ARRAY_DIMENSIONS_DO_NOT_MATCH_ERROR},
        {"array types", floats, cgGetNamedParameter(first_, "lights"),
         CG_ARRAY_TYPES_DO_NOT_MATCH_ERROR},
        {"varying follower", cgCreateParameter(context_, CG_FLOAT2),
         cgGetNamedParameter(first_, "uv"), CG_NOT_UNIFORM_PARAMETER_ERROR},
        {"null source", nullptr, a, CG_INVALID_PARAM_HANDLE_ERROR},
        {"null follower", a, nullptr, CG_INVALID_PARAM_HANDLE_ERROR},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        cgGetError();
        cgConnectParameter(c.from, c.to);
        EXPECT_EQ(cgGetError(), c.error);
    }
    EXPECT_EQ(cgGetConnectedParameter(a), nullptr) << "no connection was made";
    EXPECT_EQ(cgGetNumConnectedToParameters(a), 1);
}

TEST_F(SharedParametersTest, EitherSideMayGoFirst) {
    CGparameter tint = cgCreateParameter(context_, CG_FLOAT4);
    cgConnectParameter(tint, cgGetNamedParameter(first_, "tint"));
    cgConnectParameter(tint, cgGetNamedParameter(second_, "tint"));
    cgDestroyProgram(first_);
    EXPECT_EQ(cgGetNumConnectedToParameters(tint), 1) << "a destroyed follower leaves its source";
    cgSetParameter4f(tint, 1, 1, 1, 1);
    EXPECT_EQ(Value(cgGetNamedParameter(second_, "tint")), (V{1, 1, 1, 1}));

    CGparameter follower = cgGetNamedParameter(second_, "tint");
    cgDestroyParameter(tint);
    EXPECT_FALSE(cgIsParameter(tint));
    EXPECT_EQ(cgGetConnectedParameter(follower), nullptr)
        << "a destroyed source leaves its followers";
    cgSetParameter4f(follower, 2, 2, 2, 2);
    EXPECT_EQ(Value(follower), (V{2, 2, 2, 2}));

    cgDestroyParameter(follower);
    EXPECT_EQ(cgGetError(), CG_PARAMETER_IS_NOT_SHARED_ERROR);
    CGparameter array = cgCreateParameterArray(context_, CG_FLOAT, 2);
    cgDestroyParameter(cgGetArrayParameter(array, 0));
    EXPECT_EQ(cgGetError(), CG_PARAMETER_IS_NOT_SHARED_ERROR) << "an element goes with its array";
    // The context takes the rest with it (the fixture checks none is left).
    CGparameter source = cgCreateParameter(context_, CG_FLOAT4);
    cgConnectParameter(source, follower);
}

}  // namespace
}  // namespace cgnodes::test
