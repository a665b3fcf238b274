// The checker resolves intrinsic calls through an index of exact parameter lists and
// weighs every overload only when none matches exactly. These tests hold that shortcut
// to the full ranking: for every intrinsic and every argument list drawn from the types
// below, with and without a user function of the same name, both choose the same
// candidate, or report the same ambiguity or the same absence of a match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/ast.h"
#include "compiler/intrinsics.h"
#include "compiler/sema_convert.h"

namespace {

using cgc::OverloadCandidate;
using cgc::OverloadChoice;
using cgc::Type;

// Every scalar, vector and matrix of every element kind, and every sampler.
std::vector<Type> AllTypes() {
    std::vector<Type> types;
    for (cgc::ScalarKind e : {cgc::ScalarKind::Float, cgc::ScalarKind::Half, cgc::ScalarKind::Fixed,
                              cgc::ScalarKind::Int, cgc::ScalarKind::Bool}) {
        types.push_back(cgc::MakeScalarType(e));
        for (int n = 1; n <= 4; ++n) types.push_back(cgc::MakeVectorType(e, n));
        for (int r = 1; r <= 4; ++r) {
            for (int c = 1; c <= 4; ++c) types.push_back(cgc::MakeMatrixType(e, r, c));
        }
    }
    for (cgc::SamplerKind s : {cgc::SamplerKind::Generic, cgc::SamplerKind::Tex1D, cgc::SamplerKind::Tex2D,
                               cgc::SamplerKind::Tex3D, cgc::SamplerKind::TexRect, cgc::SamplerKind::TexCube}) {
        types.push_back(cgc::MakeSamplerType(s));
    }
    return types;
}

// Fewer types for the three- and four-argument lists, so the product stays small: the
// shapes and kinds where exact, promoted, widened and truncated arguments meet.
std::vector<Type> SomeTypes() {
    using cgc::ScalarKind;
    return {cgc::MakeScalarType(ScalarKind::Float), cgc::MakeScalarType(ScalarKind::Half),
            cgc::MakeScalarType(ScalarKind::Int),   cgc::MakeVectorType(ScalarKind::Float, 1),
            cgc::MakeVectorType(ScalarKind::Float, 2), cgc::MakeVectorType(ScalarKind::Float, 3),
            cgc::MakeVectorType(ScalarKind::Half, 3), cgc::MakeVectorType(ScalarKind::Float, 4),
            cgc::MakeMatrixType(ScalarKind::Float, 4, 4), cgc::MakeSamplerType(cgc::SamplerKind::Tex2D),
            cgc::MakeSamplerType(cgc::SamplerKind::Generic)};
}

std::string Describe(const std::string& name, const std::vector<Type>& args, bool lvalues) {
    std::string text = name + "(";
    for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + cgc::TypeName(args[i]);
    return text + (lvalues ? ") with assignable arguments" : ")");
}

// Compares the shortcut with the full ranking over the user candidates followed by every
// intrinsic overload.
void ExpectSameChoice(const std::string& name, const std::vector<OverloadCandidate>& users,
                      const cgc::IntrinsicFamily& family, const std::vector<Type>& args, bool lvalues) {
    std::vector<OverloadCandidate> all = users;
    for (const cgc::IntrinsicOverload& overload : family.overloads) all.push_back(cgc::CandidateOf(overload));
    std::vector<bool> assignable(args.size(), lvalues);
    OverloadChoice full = cgc::ChooseOverload(all, args, assignable);
    OverloadChoice fast = cgc::ChooseCallOverload(users, &family, args, assignable);
    SCOPED_TRACE(Describe(name, args, lvalues) + (users.empty() ? "" : " and a user function"));
    EXPECT_EQ(fast.best, full.best);
    EXPECT_EQ(fast.ambiguous, full.ambiguous);
    EXPECT_EQ(fast.tied, full.tied);
}

struct Family {
    std::string name;
    const cgc::IntrinsicFamily* family;
    size_t maxParams;
};

std::vector<Family> AllFamilies() {
    std::vector<Family> families;
    for (int id = 0; id < static_cast<int>(cgc::IntrinsicId::Count); ++id) {
        std::string name = cgc::IntrinsicName(static_cast<cgc::IntrinsicId>(id));
        const cgc::IntrinsicFamily* family = cgc::FindIntrinsicFamily(name);
        if (family == nullptr) {
            ADD_FAILURE() << "no overloads for " << name;
            continue;
        }
        size_t maxParams = 0;
        for (const cgc::IntrinsicOverload& o : family->overloads) maxParams = std::max<size_t>(maxParams, o.paramCount);
        families.push_back({name, family, maxParams});
    }
    return families;
}

// Calls every argument list of `arity` drawn from `types`.
template <typename Check>
void ForEachArgumentList(const std::vector<Type>& types, size_t arity, Check check) {
    std::vector<size_t> at(arity, 0);
    std::vector<Type> args;
    while (true) {
        args.clear();
        for (size_t index : at) args.push_back(types[index]);
        check(args);
        size_t i = 0;
        while (i < arity && ++at[i] == types.size()) at[i++] = 0;
        if (i == arity) return;
    }
}

TEST(OverloadIndex, AgreesWithTheFullRankingForEveryIntrinsic) {
    const std::vector<Type> all = AllTypes();
    const std::vector<Type> some = SomeTypes();
    for (const Family& f : AllFamilies()) {
        for (size_t arity = 1; arity <= f.maxParams; ++arity) {
            ForEachArgumentList(arity <= 2 ? all : some, arity, [&](const std::vector<Type>& args) {
                ExpectSameChoice(f.name, {}, *f.family, args, false);
                ExpectSameChoice(f.name, {}, *f.family, args, true);
            });
        }
        if (::testing::Test::HasFailure()) return;
    }
}

// A user function of an intrinsic's name beats an intrinsic of equal cost and loses to
// a better one; ties among user functions stay ties.
TEST(OverloadIndex, AgreesWithTheFullRankingBesideUserFunctions) {
    cgc::FunctionDecl function;
    const Type float3 = cgc::MakeVectorType(cgc::ScalarKind::Float, 3);
    const Type half3 = cgc::MakeVectorType(cgc::ScalarKind::Half, 3);
    const Type float4x4 = cgc::MakeMatrixType(cgc::ScalarKind::Float, 4, 4);
    const Type userParams[][2] = {{float3, float3}, {half3, half3}, {float4x4, float3}};
    std::vector<OverloadCandidate> users;
    for (const auto& params : userParams) {
        OverloadCandidate c;
        c.params = params;
        c.paramCount = 2;
        c.requiredCount = 1;  // the second parameter has a default value
        c.function = &function;
        users.push_back(c);
    }
    const std::vector<Type> some = SomeTypes();
    for (const char* name : {"dot", "mul", "max", "saturate"}) {
        const cgc::IntrinsicFamily* family = cgc::FindIntrinsicFamily(name);
        ASSERT_NE(family, nullptr);
        for (size_t arity = 1; arity <= 2; ++arity) {
            ForEachArgumentList(some, arity, [&](const std::vector<Type>& args) {
                for (size_t count = 1; count <= users.size(); ++count) {
                    std::vector<OverloadCandidate> firstUsers(users.begin(), users.begin() + count);
                    ExpectSameChoice(name, firstUsers, *family, args, false);
                }
            });
        }
    }
}

// Arguments no intrinsic parameter has (a struct, an array) find no exact overload and
// are weighed in full, which refuses them.
TEST(OverloadIndex, StructAndArrayArgumentsMatchNoIntrinsic) {
    cgc::StructDecl decl;
    const Type element = cgc::MakeScalarType(cgc::ScalarKind::Float);
    for (const Type& arg : {cgc::MakeStructType(&decl), cgc::MakeArrayType(&element, 4)}) {
        const cgc::IntrinsicFamily* family = cgc::FindIntrinsicFamily("abs");
        ASSERT_NE(family, nullptr);
        OverloadChoice choice = cgc::ChooseCallOverload({}, family, {arg}, {false});
        EXPECT_EQ(choice.best, -1);
        EXPECT_FALSE(choice.ambiguous);
        EXPECT_TRUE(cgc::FindExactOverloads(*family, std::vector<Type>{arg}).empty());
    }
}

}  // namespace
