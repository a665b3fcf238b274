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

// Fewer types for pairing with the full list and for the three- and four-argument
// lists, so the products stay small: the shapes and kinds where exact, promoted, widened
// and truncated arguments meet, and the matrices mul weighs against vectors.
std::vector<Type> SomeTypes() {
    using cgc::ScalarKind;
    return {cgc::MakeScalarType(ScalarKind::Float),     cgc::MakeScalarType(ScalarKind::Half),
            cgc::MakeScalarType(ScalarKind::Int),       cgc::MakeVectorType(ScalarKind::Float, 1),
            cgc::MakeVectorType(ScalarKind::Float, 2),  cgc::MakeVectorType(ScalarKind::Float, 3),
            cgc::MakeVectorType(ScalarKind::Half, 3),   cgc::MakeVectorType(ScalarKind::Float, 4),
            cgc::MakeVectorType(ScalarKind::Bool, 2),   cgc::MakeMatrixType(ScalarKind::Float, 4, 4),
            cgc::MakeMatrixType(ScalarKind::Float, 3, 4), cgc::MakeMatrixType(ScalarKind::Half, 2, 2),
            cgc::MakeSamplerType(cgc::SamplerKind::Tex2D), cgc::MakeSamplerType(cgc::SamplerKind::Generic)};
}

std::string Describe(const std::string& name, const std::vector<Type>& args, bool lvalues) {
    std::string text = name + "(";
    for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + cgc::TypeName(args[i]);
    return text + (lvalues ? ") with assignable arguments" : ")");
}

// The user candidates followed by every intrinsic overload: what the full ranking weighs.
std::vector<OverloadCandidate> AllCandidates(const std::vector<OverloadCandidate>& users,
                                             const cgc::IntrinsicFamily& family) {
    std::vector<OverloadCandidate> all = users;
    for (const cgc::IntrinsicOverload& overload : family.overloads) all.push_back(cgc::CandidateOf(overload));
    return all;
}

void ExpectSameChoice(const std::string& name, const std::vector<OverloadCandidate>& users,
                      const std::vector<OverloadCandidate>& all, const cgc::IntrinsicFamily& family,
                      const std::vector<Type>& args, bool lvalues) {
    std::vector<bool> assignable(args.size(), lvalues);
    OverloadChoice full = cgc::ChooseOverload(all, args, assignable);
    OverloadChoice fast = cgc::ChooseCallOverload(users, &family, args, assignable);
    if (fast.best == full.best && fast.ambiguous == full.ambiguous && fast.tied == full.tied) return;
    SCOPED_TRACE(Describe(name, args, lvalues) + (users.empty() ? "" : " and a user function"));
    EXPECT_EQ(fast.best, full.best);
    EXPECT_EQ(fast.ambiguous, full.ambiguous);
    EXPECT_EQ(fast.tied, full.tied);
}

struct Family {
    std::string name;
    const cgc::IntrinsicFamily* family;
    size_t maxParams;
    bool hasOutParams;  // only then can assignable arguments change the choice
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
        bool hasOutParams = false;
        for (const cgc::IntrinsicOverload& o : family->overloads) {
            maxParams = std::max<size_t>(maxParams, o.paramCount);
            hasOutParams = hasOutParams || o.outMask != 0;
        }
        families.push_back({name, family, maxParams, hasOutParams});
    }
    return families;
}

// Calls every argument list whose i-th argument is drawn from lists[i].
template <typename Check>
void ForEachArgumentList(const std::vector<const std::vector<Type>*>& lists, Check check) {
    std::vector<size_t> at(lists.size(), 0);
    std::vector<Type> args;
    while (true) {
        args.clear();
        for (size_t i = 0; i < lists.size(); ++i) args.push_back((*lists[i])[at[i]]);
        check(args);
        size_t i = 0;
        while (i < lists.size() && ++at[i] == lists[i]->size()) at[i++] = 0;
        if (i == lists.size()) return;
    }
}

// The four-argument lists are texture lookups with gradients: a sampler, then coordinates.
std::vector<Type> FewTypes() {
    using cgc::ScalarKind;
    return {cgc::MakeScalarType(ScalarKind::Float), cgc::MakeVectorType(ScalarKind::Float, 2),
            cgc::MakeVectorType(ScalarKind::Float, 3), cgc::MakeVectorType(ScalarKind::Half, 3),
            cgc::MakeVectorType(ScalarKind::Float, 4), cgc::MakeSamplerType(cgc::SamplerKind::Tex2D),
            cgc::MakeSamplerType(cgc::SamplerKind::TexCube)};
}

using ArgumentLists = std::vector<const std::vector<Type>*>;

// Every single argument of any type; pairs with one argument of any type and the other
// from the shorter list; longer lists from the shorter lists only.
std::vector<ArgumentLists> ArgumentShapes(size_t maxParams, const std::vector<Type>& all,
                                          const std::vector<Type>& some, const std::vector<Type>& few) {
    std::vector<ArgumentLists> shapes = {{&all}};
    if (maxParams >= 2) {
        shapes.push_back({&all, &some});
        shapes.push_back({&some, &all});
    }
    if (maxParams >= 3) shapes.emplace_back(3, &some);
    if (maxParams >= 4) shapes.emplace_back(4, &few);
    return shapes;
}

TEST(OverloadIndex, AgreesWithTheFullRankingForEveryIntrinsic) {
    const std::vector<Type> all = AllTypes();
    const std::vector<Type> some = SomeTypes();
    const std::vector<Type> few = FewTypes();
    for (const Family& f : AllFamilies()) {
        const std::vector<OverloadCandidate> candidates = AllCandidates({}, *f.family);
        for (const ArgumentLists& lists : ArgumentShapes(f.maxParams, all, some, few)) {
            ForEachArgumentList(lists, [&](const std::vector<Type>& args) {
                ExpectSameChoice(f.name, {}, candidates, *f.family, args, false);
                if (f.hasOutParams) ExpectSameChoice(f.name, {}, candidates, *f.family, args, true);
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
        for (size_t count = 1; count <= users.size(); ++count) {
            const std::vector<OverloadCandidate> firstUsers(users.begin(), users.begin() + count);
            const std::vector<OverloadCandidate> candidates = AllCandidates(firstUsers, *family);
            for (size_t arity = 1; arity <= 2; ++arity) {
                ForEachArgumentList(ArgumentLists(arity, &some), [&](const std::vector<Type>& args) {
                    ExpectSameChoice(name, firstUsers, candidates, *family, args, false);
                });
            }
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
