// Programs and reflection over hand-made compile results: navigation in reflection
// order, look-up by full name, the queries, the listing on failure, and every call's
// refusal of a stale or foreign handle.
#include <Cg/cg.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "handmade_program.h"
#include "runtime/runtime.h"

namespace cgnodes::test {
namespace {

using cgc::ParamClass;

// Global uniforms, then the entry's parameters: a struct uniform, an array of structs,
// a sampler, varying input and output.
cgc::CompileResult SceneResult() {
    // The semantic is set by hand on a uniform, where it is a plain label; LeafQueries expects to
    // read it back unchanged.
    cgc::ReflectedParameter tint = Float("tint", 4, {1, 0.5f, 0.25f, 1});
    tint.semantic = "DIFFUSE";
    cgc::ReflectedParameter in = Struct("IN", {Float("video_size", 2), Float("texture_size", 2)});
    // The function builds one element from the name it is given, such as "lights[2]". The members
    // keep bare names, and look-up joins the two as "lights[2].position".
    cgc::ReflectedParameter lights = Array("lights", 3, [](const std::string& name) {
        return Struct(name, {Float("position", 3), Float("color", 4)});
    });
    // A size of 0 asks for a plain scalar, which reflects as CG_FLOAT with one row and one column.
    cgc::ReflectedParameter unused = Float("unused", 0);
    unused.referenced = false;
    // This order is what the navigation test expects back, so a change here has to be repeated
    // there. The top-level `position` shares its name with a member of `lights`, and the two must
    // stay distinct in look-up.
    return Result({tint, Matrix("world", 4, 3), in, lights, Sampler("decal", cgc::SamplerKind::Tex2D, 0),
                   unused, Varying(Float("position", 4), "POSITION", cgc::Direction::In),
                   Varying(Float("oColor", 4), "COLOR0", cgc::Direction::Out)});
}

// Gives each test a context and a program built straight from SceneResult, without running the
// compiler, so what reflection reports depends on that hand-made tree alone. Tests reach
// parameters through Named and may destroy the context themselves.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        cgSetErrorCallback(nullptr);
        cgGetError();
        context_ = cgCreateContext();
        program_ = cgrt::CreateProgramFromResult(context_, CG_PROFILE_ARBVP1, SceneResult(),
                                                 "// source", "main");
        ASSERT_NE(program_, nullptr);
    }
    void TearDown() override {
        // Some tests have already destroyed the context. Destroying it a second time would raise
        // an error and fail the check that follows.
        if (cgIsContext(context_)) cgDestroyContext(context_);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    }
    // A missing name gives null without raising an error, so a misspelt name in a test shows up at
    // the next use of the handle.
    CGparameter Named(const char* name) { return cgGetNamedParameter(program_, name); }
    CGcontext context_ = nullptr;
    CGprogram program_ = nullptr;
};

TEST_F(ProgramTest, TopLevelParametersInReflectionOrder) {
    std::vector<std::string> names;
    // The walk moves between siblings and does not descend: after `IN` comes `lights`, not
    // `video_size`.
    for (CGparameter p = cgGetFirstParameter(program_, CG_PROGRAM); p != nullptr; p = cgGetNextParameter(p)) {
        names.push_back(cgGetParameterName(p));
        EXPECT_EQ(cgGetParameterProgram(p), program_);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"tint", "world", "IN", "lights", "decal", "unused",
                                               "position", "oColor"}));
    // The uniforms are all listed under CG_PROGRAM, so CG_GLOBAL is accepted and empty. CG_SOURCE
    // names no set of parameters and is an error, although both calls return null.
    EXPECT_EQ(cgGetFirstParameter(program_, CG_GLOBAL), nullptr);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_EQ(cgGetFirstParameter(program_, CG_SOURCE), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);
}

TEST_F(ProgramTest, StructMembersAndArrayElements) {
    CGparameter in = Named("IN");
    ASSERT_EQ(cgGetParameterClass(in), CG_PARAMETERCLASS_STRUCT);
    CGparameter first = cgGetFirstStructParameter(in);
    EXPECT_STREQ(cgGetParameterName(first), "video_size");
    // Navigation and look-up by name must give the same handle for one parameter, so that handles
    // can be compared directly.
    EXPECT_EQ(first, Named("IN.video_size"));
    EXPECT_EQ(cgGetNextParameter(first), Named("IN.texture_size"));
    // The sibling chain ends with the struct. It does not run on into `lights`, the next top-level
    // parameter.
    EXPECT_EQ(cgGetNextParameter(cgGetNextParameter(first)), nullptr);

    CGparameter lights = Named("lights");
    EXPECT_EQ(cgGetParameterClass(lights), CG_PARAMETERCLASS_ARRAY);
    EXPECT_EQ(cgGetParameterType(lights), CG_ARRAY);
    EXPECT_EQ(cgGetArraySize(lights, 0), 3);
    CGparameter second = cgGetArrayParameter(lights, 2);
    EXPECT_EQ(second, Named("lights[2]"));
    // An element's own name includes its array and index, unlike a struct member, whose name is
    // bare.
    EXPECT_STREQ(cgGetParameterName(second), "lights[2]");
    EXPECT_EQ(cgGetFirstStructParameter(second), Named("lights[2].position"));
    EXPECT_EQ(cgGetParameterType(Named("lights[2].color")), CG_FLOAT4);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(ProgramTest, NamedLookupIsExactAndMissesQuietly) {
    // Near misses of real names: wrong case, a trailing space, a trailing dot, an index one past
    // the end of three, wrong case in a member, the empty string, a member without its struct, and
    // an index with a leading zero. A look-up that trimmed, folded case or parsed numbers loosely
    // would accept some of them.
    const char* misses[] = {"Tint", "tint ", "IN.", "lights[3]", "lights[2].Color", "", "video_size",
                            "lights[02]"};
    for (const char* name : misses) {
        EXPECT_EQ(Named(name), nullptr) << name;
    }
    EXPECT_EQ(Named(nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR) << "a miss raises nothing";
    // Confirms that the program can still find a real name, so the nulls above are true misses and
    // not a look-up that always fails.
    EXPECT_NE(Named("tint"), nullptr);
}

TEST_F(ProgramTest, LeafQueries) {
    struct Case {
        const char* name;
        CGparameterclass paramClass;
        CGtype type;
        int rows, columns;
        const char* semantic;
        CGenum variability, direction;
        bool referenced;
    };
    // A vector counts as one row and a matrix gives rows before columns, so `world` is 4 by 3.
    // Samplers and structs have no numeric shape and report 0 for both. `IN` is expected to be
    // unreferenced although SceneResult clears that flag on `unused` alone.
    const Case cases[] = {
        {"tint", CG_PARAMETERCLASS_VECTOR, CG_FLOAT4, 1, 4, "DIFFUSE", CG_UNIFORM, CG_IN, true},
        {"world", CG_PARAMETERCLASS_MATRIX, CG_FLOAT4x3, 4, 3, "", CG_UNIFORM, CG_IN, true},
        {"unused", CG_PARAMETERCLASS_SCALAR, CG_FLOAT, 1, 1, "", CG_UNIFORM, CG_IN, false},
        {"decal", CG_PARAMETERCLASS_SAMPLER, CG_SAMPLER2D, 0, 0, "", CG_UNIFORM, CG_IN, true},
        {"IN", CG_PARAMETERCLASS_STRUCT, CG_STRUCT, 0, 0, "", CG_UNIFORM, CG_IN, false},
        {"position", CG_PARAMETERCLASS_VECTOR, CG_FLOAT4, 1, 4, "POSITION", CG_VARYING, CG_IN, true},
        {"oColor", CG_PARAMETERCLASS_VECTOR, CG_FLOAT4, 1, 4, "COLOR0", CG_VARYING, CG_OUT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGparameter p = Named(c.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(cgGetParameterClass(p), c.paramClass);
        EXPECT_EQ(cgGetParameterType(p), c.type);
        EXPECT_STREQ(cgGetTypeString(cgGetParameterType(p)), cgGetTypeString(c.type));
        EXPECT_EQ(cgGetParameterRows(p), c.rows);
        EXPECT_EQ(cgGetParameterColumns(p), c.columns);
        EXPECT_STREQ(cgGetParameterSemantic(p), c.semantic);
        EXPECT_EQ(cgGetParameterVariability(p), c.variability);
        EXPECT_EQ(cgGetParameterDirection(p), c.direction);
        EXPECT_EQ(cgIsParameterReferenced(p), c.referenced ? CG_TRUE : CG_FALSE);
    }
}

TEST(ProgramArrays, ArraysOfArraysKeepEachDimension) {
    CGcontext context = cgCreateContext();
    // The outer function receives "grid[0]" and "grid[1]" and passes them on as the base name of
    // the inner array, which is how the name "grid[1][2]" arises.
    cgc::ReflectedParameter grid = Array("grid", 2, [](const std::string& row) {
        return Array(row, 3, [](const std::string& cell) { return Float(cell, 4); });
    });
    CGprogram program = cgrt::CreateProgramFromResult(context, CG_PROFILE_ARBFP1, Result({grid}), "", "main");
    CGparameter p = cgGetNamedParameter(program, "grid");
    EXPECT_EQ(cgGetArraySize(p, 0), 2);
    // Dimension 0 is the outermost, so it gives 2 and dimension 1 gives 3. Dimension 2 does not
    // exist, and the check for no error comes before it so that the deliberate error is not
    // confused with an earlier one.
    EXPECT_EQ(cgGetArraySize(p, 1), 3);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_EQ(cgGetArraySize(p, 2), 0);
    EXPECT_EQ(cgGetError(), CG_INVALID_DIMENSION_ERROR);
    // One call removes one dimension: `grid` to grid[1], then to grid[1][2].
    CGparameter cell = cgGetArrayParameter(cgGetArrayParameter(p, 1), 2);
    EXPECT_EQ(cell, cgGetNamedParameter(program, "grid[1][2]"));
    EXPECT_EQ(cgGetParameterType(cell), CG_FLOAT4);
    cgDestroyContext(context);
}

// Every sampler type of the language reflects as its own CGtype, named as Cg spells it.
TEST(ProgramSamplers, EverySamplerTypeHasItsEnum) {
    // The text of a row serves three times: as the keyword in the generated source, as the
    // expected type string and as the key for the reverse look-up. A new sampler type therefore
    // needs just one row.
    const std::pair<const char*, CGtype> samplers[] = {
        {"sampler", CG_SAMPLER},
        {"sampler1D", CG_SAMPLER1D},          {"sampler2D", CG_SAMPLER2D},
        {"sampler3D", CG_SAMPLER3D},          {"samplerRECT", CG_SAMPLERRECT},
        {"samplerCUBE", CG_SAMPLERCUBE},      {"sampler1DARRAY", CG_SAMPLER1DARRAY},
        {"sampler2DARRAY", CG_SAMPLER2DARRAY}, {"isampler1D", CG_ISAMPLER1D},
        {"isampler2D", CG_ISAMPLER2D},        {"isampler3D", CG_ISAMPLER3D},
        {"isamplerRECT", CG_ISAMPLERRECT},    {"isamplerCUBE", CG_ISAMPLERCUBE},
        {"isampler1DARRAY", CG_ISAMPLER1DARRAY}, {"isampler2DARRAY", CG_ISAMPLER2DARRAY},
        {"usampler1D", CG_USAMPLER1D},        {"usampler2D", CG_USAMPLER2D},
        {"usampler3D", CG_USAMPLER3D},        {"usamplerRECT", CG_USAMPLERRECT},
        {"usamplerCUBE", CG_USAMPLERCUBE},    {"usampler1DARRAY", CG_USAMPLER1DARRAY},
        {"usampler2DARRAY", CG_USAMPLER2DARRAY},
    };
    std::string source;
    for (size_t i = 0; i < std::size(samplers); ++i) {
        // The uniforms are called s0 to s21, after their position in the table, so the second loop
        // can find them again by index.
        source += "uniform " + std::string(samplers[i].first) + " s" + std::to_string(i) + ";\n";
    }
    // The entry uses none of the samplers. They must be reflected all the same, since the loop
    // below looks each one up.
    source += "float4 main() : COLOR { return 0; }\n";
    CGcontext context = cgCreateContext();
    // This goes through the real compiler, unlike the hand-made results, because the mapping from
    // the source keyword to the enum is what is being tested.
    CGprogram program = cgCreateProgram(context, CG_SOURCE, source.c_str(), CG_PROFILE_ARBFP1, "main", nullptr);
    ASSERT_NE(program, nullptr) << cgGetLastListing(context);
    for (size_t i = 0; i < std::size(samplers); ++i) {
        const auto& [name, type] = samplers[i];
        CGparameter p = cgGetNamedParameter(program, ("s" + std::to_string(i)).c_str());
        EXPECT_EQ(cgGetParameterClass(p), CG_PARAMETERCLASS_SAMPLER) << name;
        EXPECT_EQ(cgGetParameterType(p), type) << name;
        EXPECT_STREQ(cgGetTypeString(type), name);
        EXPECT_EQ(cgGetType(name), type) << name;
    }
    cgDestroyContext(context);
}

TEST_F(ProgramTest, WrongKindOfParameterForNavigation) {
    struct Case {
        const char* what;
        std::function<void()> call;
        CGerror error;
    };
    CGparameter tint = Named("tint");
    CGparameter lights = Named("lights");
    // The neutral return value is checked inside the call and the error afterwards. A wrong class
    // and a bad index have different errors: asking `tint` for an element gives
    // CG_ARRAY_PARAM_ERROR, whereas index 3 of the three `lights` gives
    // CG_OUT_OF_ARRAY_BOUNDS_ERROR.
    const Case cases[] = {
        {"struct members of a vector", [&] { EXPECT_EQ(cgGetFirstStructParameter(tint), nullptr); },
         CG_INVALID_PARAMETER_ERROR},
        {"array size of a vector", [&] { EXPECT_EQ(cgGetArraySize(tint, 0), 0); }, CG_ARRAY_PARAM_ERROR},
        {"element of a vector", [&] { EXPECT_EQ(cgGetArrayParameter(tint, 0), nullptr); },
         CG_ARRAY_PARAM_ERROR},
        {"element past the end", [&] { EXPECT_EQ(cgGetArrayParameter(lights, 3), nullptr); },
         CG_OUT_OF_ARRAY_BOUNDS_ERROR},
        {"negative element", [&] { EXPECT_EQ(cgGetArrayParameter(lights, -1), nullptr); },
         CG_OUT_OF_ARRAY_BOUNDS_ERROR},
        {"second dimension of a 1-D array", [&] { EXPECT_EQ(cgGetArraySize(lights, 1), 0); },
         CG_INVALID_DIMENSION_ERROR},
        {"negative dimension", [&] { EXPECT_EQ(cgGetArraySize(lights, -1), 0); }, CG_INVALID_DIMENSION_ERROR},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(cgGetError(), c.error) << c.what;
    }
}

TEST_F(ProgramTest, ProgramQueries) {
    EXPECT_TRUE(cgIsProgram(program_));
    EXPECT_TRUE(cgIsProgramCompiled(program_));
    EXPECT_EQ(cgGetProgramContext(program_), context_);
    EXPECT_EQ(cgGetProgramProfile(program_), CG_PROFILE_ARBVP1);
    EXPECT_STREQ(cgGetProgramString(program_, CG_PROGRAM_SOURCE), "// source");
    EXPECT_STREQ(cgGetProgramString(program_, CG_PROGRAM_ENTRY), "main");
    EXPECT_STREQ(cgGetProgramString(program_, CG_PROGRAM_PROFILE), "arbvp1");
    // The empty string means that the program has no generated text. Null is the answer for an
    // enumerant that names no program string, as with CG_UNIFORM below.
    EXPECT_STREQ(cgGetProgramString(program_, CG_COMPILED_PROGRAM), "");
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_EQ(cgGetProgramString(program_, CG_UNIFORM), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);
}

// Every call that takes a handle refuses a stale one with its own error and nothing else.
TEST_F(ProgramTest, StaleHandlesAfterContextDestroyAreRefused) {
    // The handles have to be taken while the program lives, because a look-up after the
    // destruction would give null and the test would no longer use stale values.
    CGparameter tint = Named("tint");
    CGparameter lights = Named("lights");
    // Destroying the context ends its program and all of that program's parameters, so three kinds
    // of handle go stale with one call.
    cgDestroyContext(context_);
    EXPECT_FALSE(cgIsProgram(program_));
    EXPECT_FALSE(cgIsProgramCompiled(program_));
    EXPECT_FALSE(cgIsParameter(tint));
    EXPECT_EQ(cgGetError(), CG_NO_ERROR) << "the predicates answer without an error";

    // The buffer has room for the 16 floats that the matrix setter and the value getter may use.
    // This keeps the stale handle as the one thing wrong with those calls.
    float values[16] = {};
    const std::pair<const char*, std::function<void()>> programCalls[] = {
        {"cgDestroyProgram", [&] { cgDestroyProgram(program_); }},
        {"cgGetProgramContext", [&] { EXPECT_EQ(cgGetProgramContext(program_), nullptr); }},
        {"cgGetProgramProfile", [&] { EXPECT_EQ(cgGetProgramProfile(program_), CG_PROFILE_UNKNOWN); }},
        {"cgGetProgramString", [&] { EXPECT_EQ(cgGetProgramString(program_, CG_PROGRAM_SOURCE), nullptr); }},
        {"cgGetFirstParameter", [&] { EXPECT_EQ(cgGetFirstParameter(program_, CG_PROGRAM), nullptr); }},
        {"cgGetNamedParameter", [&] { EXPECT_EQ(cgGetNamedParameter(program_, "tint"), nullptr); }},
    };
    for (const auto& [name, call] : programCalls) {
        call();
        // Reading the error also clears it, so a call that raised nothing shows up as CG_NO_ERROR
        // under its own name and cannot borrow the error of the call before.
        EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR) << name;
    }
    // Each query has its own neutral answer: null for strings and handles, 0 for counts, the
    // unknown member for class and type, and CG_ERROR for variability and direction. The setters
    // return nothing, so the error is all there is to check.
    const std::pair<const char*, std::function<void()>> parameterCalls[] = {
        {"cgGetNextParameter", [&] { EXPECT_EQ(cgGetNextParameter(tint), nullptr); }},
        {"cgGetFirstStructParameter", [&] { cgGetFirstStructParameter(tint); }},
        {"cgGetArraySize", [&] { EXPECT_EQ(cgGetArraySize(lights, 0), 0); }},
        {"cgGetArrayParameter", [&] { EXPECT_EQ(cgGetArrayParameter(lights, 0), nullptr); }},
        {"cgGetParameterName", [&] { EXPECT_EQ(cgGetParameterName(tint), nullptr); }},
        {"cgGetParameterSemantic", [&] { EXPECT_EQ(cgGetParameterSemantic(tint), nullptr); }},
        {"cgGetParameterClass", [&] { EXPECT_EQ(cgGetParameterClass(tint), CG_PARAMETERCLASS_UNKNOWN); }},
        {"cgGetParameterType", [&] { EXPECT_EQ(cgGetParameterType(tint), CG_UNKNOWN_TYPE); }},
        {"cgGetParameterRows", [&] { EXPECT_EQ(cgGetParameterRows(tint), 0); }},
        {"cgGetParameterColumns", [&] { EXPECT_EQ(cgGetParameterColumns(tint), 0); }},
        {"cgGetParameterVariability", [&] { EXPECT_EQ(cgGetParameterVariability(tint), CG_ERROR); }},
        {"cgGetParameterDirection", [&] { EXPECT_EQ(cgGetParameterDirection(tint), CG_ERROR); }},
        {"cgGetParameterProgram", [&] { EXPECT_EQ(cgGetParameterProgram(tint), nullptr); }},
        {"cgIsParameterReferenced", [&] { EXPECT_FALSE(cgIsParameterReferenced(tint)); }},
        {"cgSetParameter1f", [&] { cgSetParameter1f(tint, 1); }},
        {"cgSetParameter4fv", [&] { cgSetParameter4fv(tint, values); }},
        {"cgSetParameter2i", [&] { cgSetParameter2i(tint, 1, 2); }},
        {"cgSetMatrixParameterfr", [&] { cgSetMatrixParameterfr(tint, values); }},
        {"cgGetParameterValuefr", [&] { EXPECT_EQ(cgGetParameterValuefr(tint, 16, values), 0); }},
    };
    for (const auto& [name, call] : parameterCalls) {
        call();
        EXPECT_EQ(cgGetError(), CG_INVALID_PARAM_HANDLE_ERROR) << name;
    }
}

TEST_F(ProgramTest, HandlesOfOneKindAreRefusedAsAnother) {
    // The casts keep the bits and change just the static type. Both handles are live, so the
    // refusal must come from the kind recorded in the value and not from staleness.
    CGparameter asParameter = reinterpret_cast<CGparameter>(program_);
    CGprogram asProgram = reinterpret_cast<CGprogram>(context_);
    EXPECT_FALSE(cgIsParameter(asParameter));
    EXPECT_EQ(cgGetParameterName(asParameter), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PARAM_HANDLE_ERROR);
    EXPECT_FALSE(cgIsProgram(asProgram));
    EXPECT_EQ(cgGetNamedParameter(asProgram, "tint"), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
}

TEST_F(ProgramTest, DestroyProgramLeavesItsContextAndSiblings) {
    // The sibling is built from the same result, so both programs hold a `tint`. Destroying one
    // must leave the other's parameters and its look-up by name intact.
    CGprogram other = cgrt::CreateProgramFromResult(context_, CG_PROFILE_ARBFP1, SceneResult(), "", "main");
    CGparameter tint = Named("tint");
    cgDestroyProgram(program_);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_FALSE(cgIsProgram(program_));
    EXPECT_FALSE(cgIsParameter(tint));
    EXPECT_TRUE(cgIsContext(context_));
    EXPECT_TRUE(cgIsProgram(other));
    EXPECT_NE(cgGetNamedParameter(other, "tint"), nullptr);
}

TEST(ProgramListing, FailureKeepsDiagnosticsAndRaisesOnce) {
    // The callback must be a lambda without captures to convert to a function pointer, so the
    // state it touches is static. The counter is reset below because a static keeps its value if
    // the test is repeated in one process.
    static int runs = 0;
    static std::string listingSeen;
    static CGcontext context = nullptr;
    runs = 0;
    context = cgCreateContext();
    cgSetErrorCallback([] {
        ++runs;
        // Copied into a string at once, so that the text seen during the callback can be compared
        // with the listing read after the call returns.
        listingSeen = cgGetLastListing(context);
        cgGetError();
    });
    cgc::CompileResult failed;
    // The fourth field of a diagnostic is the number shown in brackets in the listing, so 3 gives
    // "(3) : warning" and 7 gives "(7) : error".
    failed.diagnostics = {{cgc::Severity::Warning, 1, "", 3, 1, "truncated"},
                          {cgc::Severity::Error, 2, "", 7, 4, "undefined 'x'"}};
    EXPECT_EQ(cgrt::CreateProgramFromResult(context, CG_PROFILE_ARBFP1, failed, "src", "main"), nullptr);
    EXPECT_EQ(runs, 1);
    std::string listing = cgGetLastListing(context);
    EXPECT_EQ(listing, listingSeen) << "the listing is in place when the callback runs";
    EXPECT_NE(listing.find("(3) : warning"), std::string::npos) << listing;
    EXPECT_NE(listing.find("(7) : error"), std::string::npos) << listing;
    EXPECT_NE(listing.find("undefined 'x'"), std::string::npos) << listing;

    // A default result counts as failed and has nothing to report. The runtime has to add an error
    // line itself, or the host would see a failure with no reason.
    cgc::CompileResult silent;  // a failure with no diagnostic still says so
    EXPECT_EQ(cgrt::CreateProgramFromResult(context, CG_PROFILE_ARBFP1, silent, "src", "main"), nullptr);
    EXPECT_NE(std::string(cgGetLastListing(context)).find("error"), std::string::npos);

    cgc::CompileResult warned = Result({});
    warned.diagnostics = {{cgc::Severity::Warning, 1, "", 5, 1, "truncated"}};
    EXPECT_NE(cgrt::CreateProgramFromResult(context, CG_PROFILE_ARBFP1, warned, "src", "main"), nullptr);
    // The two failures above account for both runs. A success that carries only a warning must not
    // call back.
    EXPECT_EQ(runs, 2);
    listing = cgGetLastListing(context);
    EXPECT_NE(listing.find("(5) : warning"), std::string::npos) << "success keeps the warnings";
    // The listing is replaced by each creation and not added to: the word "error" from the two
    // failures is gone.
    EXPECT_EQ(listing.find("error"), std::string::npos) << listing;
    cgSetErrorCallback(nullptr);
    cgDestroyContext(context);
}

TEST(ProgramListing, AppendedTextStopsGrowingAtItsCap) {
    CGcontext context = cgCreateContext();
    const std::string chunk(64 * 1024, 'x');
    // 64 chunks of 64 KiB offer 4 MiB, four times the 1 MiB upper bound checked below. FindContext
    // is dereferenced directly, which requires a live context.
    for (int i = 0; i < 64; ++i) cgrt::AppendListing(*cgrt::FindContext(context), chunk);
    size_t size = std::string(cgGetLastListing(context)).size();
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, 1u << 20);
    cgDestroyContext(context);
}

// A host's callback may destroy the context whose call raised the error; the runtime
// touches nothing of it afterwards (the sanitizer build checks the memory).
TEST(ProgramCallback, CallbackThatDestroysTheContextIsSafe) {
    static CGcontext victim;
    victim = cgCreateContext();
    cgSetErrorCallback([] {
        cgGetError();
        // The callback can run for more than one error. Without this test a later run would
        // destroy a dead handle and raise a new error inside the callback, which would stay
        // pending and fail the final check.
        if (cgIsContext(victim)) cgDestroyContext(victim);
    });
    CGprogram program = cgrt::CreateProgramFromResult(victim, CG_PROFILE_ARBVP1,
                                                      Result({Matrix("m", 4, 4)}), "", "main");
    const float v[4] = {1, 2, 3, 4};
    // A vector setter is refused on a 4x4 matrix. The callback then destroys the context, the
    // program and this parameter while the setter has not yet returned.
    cgSetParameter4fv(cgGetNamedParameter(program, "m"), v);  // wrong class: raises
    EXPECT_FALSE(cgIsContext(victim));
    EXPECT_FALSE(cgIsProgram(program));

    // The first context is gone, so the creation path needs a new one. Here the failed compile
    // raises the error, and the call must still return null after its own context has been
    // destroyed beneath it.
    victim = cgCreateContext();
    cgc::CompileResult failed;
    EXPECT_EQ(cgrt::CreateProgramFromResult(victim, CG_PROFILE_ARBVP1, failed, "", "main"), nullptr);
    EXPECT_FALSE(cgIsContext(victim));
    cgSetErrorCallback(nullptr);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// The plug-in replaces its context on every recompile: slots of destroyed contexts,
// programs and parameters are reused, so the tables stay the size of what is live.
TEST(ProgramHandles, RecompilingForeverKeepsTheTablesSmall) {
    // Removes the three kind bits and keeps the 29 slot bits, so handles of different kinds and
    // generations can be compared by their place in a table.
    auto slotOf = [](const void* handle) { return (reinterpret_cast<std::uintptr_t>(handle) >> 3) & ((1u << 29) - 1); };
    std::uintptr_t largestSlot = 0;
    for (int i = 0; i < 3000; ++i) {
        CGcontext context = cgCreateContext();
        CGprogram program = cgrt::CreateProgramFromResult(context, CG_PROFILE_ARBFP1, SceneResult(), "", "main");
        // `lights[2].color` is the last node of the largest parameter, so it stands well into the
        // slots that a program takes. The three kinds are followed together in one maximum.
        largestSlot = std::max({largestSlot, slotOf(context), slotOf(program),
                                slotOf(cgGetNamedParameter(program, "lights[2].color"))});
        cgDestroyContext(context);
    }
    // SceneResult has 19 parameters counting every struct, array and element. Without reuse 3000
    // rounds would need about 57000 parameter slots, and even contexts, at one a round, would pass
    // the limit.
    EXPECT_LT(largestSlot, 2000u) << "about 20 parameters a program, and a reuse delay of 256";
}

TEST(ProgramCreate, ArgumentsAreCheckedInOrder) {
    cgSetErrorCallback(nullptr);
    cgGetError();
    CGcontext context = cgCreateContext();
    struct Case {
        const char* what;
        CGcontext context;
        CGenum type;
        const char* text;
        CGprofile profile;
        CGerror error;
    };
    // Each row spoils a single argument. The entry and the option list are null throughout and
    // must not raise an error of their own before the one expected.
    const Case cases[] = {
        {"null context", nullptr, CG_SOURCE, "x", CG_PROFILE_ARBVP1, CG_INVALID_CONTEXT_HANDLE_ERROR},
        {"object program", context, CG_OBJECT, "x", CG_PROFILE_ARBVP1, CG_INVALID_ENUMERANT_ERROR},
        {"unknown profile", context, CG_SOURCE, "x", CG_PROFILE_UNKNOWN, CG_UNKNOWN_PROFILE_ERROR},
        {"made-up profile", context, CG_SOURCE, "x", static_cast<CGprofile>(7002), CG_UNKNOWN_PROFILE_ERROR},
        {"null text", context, CG_SOURCE, nullptr, CG_PROFILE_FP40, CG_INVALID_POINTER_ERROR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cgCreateProgram(c.context, c.type, c.text, c.profile, nullptr, nullptr), nullptr);
        EXPECT_EQ(cgGetError(), c.error) << c.what;
        // For this call the text is a path. The expected errors for type and profile are the same
        // as above, so those arguments must be checked before an attempt to open "x".
        EXPECT_EQ(cgCreateProgramFromFile(c.context, c.type, c.text, c.profile, nullptr, nullptr), nullptr);
        EXPECT_EQ(cgGetError(), c.error) << c.what << " (from file)";
    }
    EXPECT_EQ(cgCreateProgramFromFile(context, CG_SOURCE, "/nonexistent/x.cg", CG_PROFILE_FP40, nullptr,
                                      nullptr),
              nullptr);
    EXPECT_EQ(cgGetError(), CG_FILE_READ_ERROR);
    // A folder can be opened on some systems and fail just at the read, so it is tested apart from
    // the path that does not exist.
    EXPECT_EQ(cgCreateProgramFromFile(context, CG_SOURCE, "/", CG_PROFILE_FP40, nullptr, nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_FILE_READ_ERROR) << "a folder is no program file";
    // A device has no end and a FIFO would be waited on: neither is read.
    std::string fifo =
        (std::filesystem::temp_directory_path() / ("cgnodes-fifo-" + std::to_string(getpid())))
            .string();
    // The process id in the name keeps test processes that run at the same time apart, since
    // mkfifo fails when the path already exists.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The FIFO has no writer, so opening it for reading in the usual way would block and the test
    // would hang. /dev/zero never reports an end, so reading it to the end would not finish.
    for (const char* path : {"/dev/zero", fifo.c_str()}) {
        EXPECT_EQ(
            cgCreateProgramFromFile(context, CG_SOURCE, path, CG_PROFILE_FP40, nullptr, nullptr),
            nullptr);
        EXPECT_EQ(cgGetError(), CG_FILE_READ_ERROR) << path;
    }
    std::filesystem::remove(fifo);
    cgDestroyContext(context);
}

TEST(Names, ProfilesRoundTripAndOthersAreUnknown) {
    const std::pair<CGprofile, const char*> profiles[] = {
        {CG_PROFILE_ARBVP1, "arbvp1"}, {CG_PROFILE_ARBFP1, "arbfp1"}, {CG_PROFILE_VP20, "vp20"},
        {CG_PROFILE_FP20, "fp20"},     {CG_PROFILE_VP30, "vp30"},     {CG_PROFILE_FP30, "fp30"},
        {CG_PROFILE_VP40, "vp40"},     {CG_PROFILE_FP40, "fp40"},     {CG_PROFILE_GLSLV, "glslv"},
        {CG_PROFILE_GLSLF, "glslf"},
    };
    for (const auto& [profile, name] : profiles) {
        EXPECT_STREQ(cgGetProfileString(profile), name);
        EXPECT_EQ(cgGetProfile(name), profile);
    }
    // Profile names are matched with their case. An unknown name and a null one both give
    // CG_PROFILE_UNKNOWN, and the reverse gives an empty string that callers can print.
    EXPECT_EQ(cgGetProfile("ARBVP1"), CG_PROFILE_UNKNOWN);
    EXPECT_EQ(cgGetProfile(nullptr), CG_PROFILE_UNKNOWN);
    EXPECT_STREQ(cgGetProfileString(CG_PROFILE_UNKNOWN), "");
}

TEST(Names, TypesRoundTrip) {
    const std::pair<CGtype, const char*> types[] = {
        {CG_FLOAT, "float"},         {CG_FLOAT1, "float1"},       {CG_FLOAT4, "float4"},
        {CG_FLOAT1x1, "float1x1"},   {CG_FLOAT3x4, "float3x4"},   {CG_FLOAT4x4, "float4x4"},
        {CG_HALF2, "half2"},         {CG_FIXED4x3, "fixed4x3"},   {CG_INT, "int"},
        {CG_BOOL3, "bool3"},         {CG_SAMPLER2D, "sampler2D"}, {CG_SAMPLERCUBE, "samplerCUBE"},
        {CG_SAMPLERRECT, "samplerRECT"}, {CG_STRUCT, "struct"},   {CG_ARRAY, "array"},
    };
    // Both directions are checked on the same pair, so two types that shared one text would fail
    // in the look-up by name.
    for (const auto& [type, name] : types) {
        EXPECT_STREQ(cgGetTypeString(type), name);
        EXPECT_EQ(cgGetType(name), type) << name;
    }
    EXPECT_STREQ(cgGetTypeString(static_cast<CGtype>(1205)), "unknown");
    EXPECT_STREQ(cgGetTypeString(CG_UNKNOWN_TYPE), "unknown");
    // These are malformed in different ways: a size above four, a zero row count, a capital
    // letter, nothing at all, and a matrix suffix without its column count. A parser that read
    // "float" and then guessed the rest would accept some of them.
    const char* notTypes[] = {"float5", "float0x1", "Float4", "", "float4x"};
    for (const char* name : notTypes) EXPECT_EQ(cgGetType(name), CG_UNKNOWN_TYPE) << name;
    EXPECT_EQ(cgGetType(nullptr), CG_UNKNOWN_TYPE);
}

}  // namespace
}  // namespace cgnodes::test
