// Conversion costs and overload ranking. A candidate beats another when, comparing the
// number of arguments at each rank from the worst rank down, it has fewer; then when it
// drops fewer components; then when fewer one-component arguments become or leave a
// float1x1, and fewer float1x1 become a float1 rather than a float; a user function
// beats an intrinsic of equal cost.
#include "sema_convert.h"

#include <algorithm>
#include <array>
#include <utility>

namespace cgc {

// 0 exact, 1 promotion to float, 2 other promotion, 3 a conversion that can lose value.
static int ScalarCost(ScalarKind from, ScalarKind to) {
    int rank = ScalarConversionRank(from, to);
    if (rank == 0) return 0;
    if (rank == 1) return to == ScalarKind::Float ? 1 : 2;
    return 3;
}

// One argument's rank from its shape change (0 none, 1 float <-> float1 or a one-row or
// one-column matrix <-> its vector, 2 widening,
// 3 truncation) and its ScalarCost, mildest first: exact 0, promotions 1-2, float1
// changes 3-5, widening 6-8, a lossy scalar change 9, widening with one 10, truncation
// 11-14, a vector reshaped into a matrix or back 15. A lossy change ranks after
// widening: max(float3, 0) is the float max with 0 widened, not the int max that would
// cut a colour to whole numbers.
static int RankOf(int shape, int scalar) {
    if (shape == 4) return 15;
    if (shape == 3) return 11 + scalar;
    if (scalar < 3) return shape * 3 + scalar;
    return shape == 2 ? 10 : 9;
}

ArgumentCost CostOfConversion(const Type& from, const Type& to) {
    ArgumentCost cost;
    if (from.IsError() || to.IsError()) return cost;
    if (from.IsSampler() && to.IsSampler()) {
        if (from.sampler == to.sampler) return cost;
        bool generic = from.sampler == SamplerKind::Generic || to.sampler == SamplerKind::Generic;
        // A plain `sampler` is nearly always a float one: `tex2D(s, uv)` on it means the
        // sampler2D lookup, not the isampler2D one.
        bool floating = SamplerElementOf(from.sampler) == SamplerElement::Float &&
                        SamplerElementOf(to.sampler) == SamplerElement::Float;
        cost.rank = generic ? (floating ? 1 : 2) : -1;
        return cost;
    }
    if (from.IsArray() && to.IsArray() && to.arraySize == 0) {
        cost.rank = SameType(*from.element, *to.element) ? 1 : -1;  // T a[] takes any size
        return cost;
    }
    if (!from.IsNumeric() || !to.IsNumeric()) {
        cost.rank = SameType(from, to) ? 0 : -1;
        return cost;
    }
    int shape = 0;
    switch (ClassifyShapeChange(from, to)) {
        case ShapeChange::None: shape = 0; break;
        case ShapeChange::ScalarVector1:
            shape = 1;
            cost.toOrFromMatrix = from.IsMatrix() != to.IsMatrix();
            cost.matrixToVector1 = from.IsMatrix() && to.IsVector();
            break;
        case ShapeChange::RowOrColumn: shape = 1; break;
        case ShapeChange::Widen: shape = 2; break;
        case ShapeChange::Truncate:
            shape = 3;
            cost.lost = from.ComponentCount() - to.ComponentCount();
            break;
        case ShapeChange::Reshape:
            if (!IsVectorMatrixReshape(from, to)) {
                cost.rank = -1;
                return cost;
            }
            shape = 4;
            break;
        default: cost.rank = -1; return cost;
    }
    cost.rank = RankOf(shape, ScalarCost(from.scalar, to.scalar));
    return cost;
}

namespace {

constexpr int kRanks = 16;  // RankOf's 0 to 15

struct CandidateKey {
    bool viable = false;
    std::array<int, kRanks> histogram{};  // arguments per rank
    int lost = 0;
    int matrixChanges = 0;
    int matrixToVector1 = 0;
    bool isUser = false;
};

CandidateKey KeyOf(const OverloadCandidate& c, const std::vector<Type>& args,
                   const std::vector<bool>& lvalues) {
    CandidateKey key;
    int count = static_cast<int>(args.size());
    if (count > c.paramCount || count < c.requiredCount) return key;
    for (int i = 0; i < count; ++i) {
        bool isOut = i < 32 && ((c.outMask >> i) & 1);
        ArgumentCost cost = CostOfConversion(args[i], c.params[i]);
        if (cost.rank < 0) return key;
        // A shadow lookup takes its reference component only when the author wrote it:
        // tex2D(s, uv.xyzw) is a plain lookup that drops zw, not a depth compare.
        bool shadow = c.intrinsic && c.intrinsic->texture.compare &&
                      c.intrinsic->texture.form != TextureForm::Proj;
        if (shadow && cost.lost > 0) return key;
        if (isOut && (!lvalues[i] || (!args[i].IsError() && !SameType(args[i], c.params[i])))) {
            return key;
        }
        key.histogram[cost.rank]++;
        key.lost += cost.lost;
        key.matrixChanges += cost.toOrFromMatrix ? 1 : 0;
        key.matrixToVector1 += cost.matrixToVector1 ? 1 : 0;
    }
    key.viable = true;
    key.isUser = c.function != nullptr;
    return key;
}

// <0 when a is better, >0 when b is better, 0 on a tie.
int Compare(const CandidateKey& a, const CandidateKey& b) {
    for (int rank = kRanks - 1; rank >= 0; --rank) {
        if (a.histogram[rank] != b.histogram[rank]) {
            return a.histogram[rank] < b.histogram[rank] ? -1 : 1;
        }
    }
    if (a.lost != b.lost) return a.lost < b.lost ? -1 : 1;
    if (a.matrixChanges != b.matrixChanges) return a.matrixChanges < b.matrixChanges ? -1 : 1;
    if (a.matrixToVector1 != b.matrixToVector1) {
        return a.matrixToVector1 < b.matrixToVector1 ? -1 : 1;
    }
    if (a.isUser != b.isUser) return a.isUser ? -1 : 1;
    return 0;
}

// Keeps the candidates of the best key seen so far, in the order they were offered.
class Ranking {
public:
    void Offer(const CandidateKey& key, int index) {
        if (!key.viable) return;
        int order = choice_.best < 0 ? -1 : Compare(key, bestKey_);
        if (order < 0) {
            choice_.best = index;
            choice_.tied.assign(1, index);
            bestKey_ = key;
        } else if (order == 0) {
            choice_.tied.push_back(index);
        }
    }
    OverloadChoice Finish() {
        if (choice_.tied.size() > 1) {
            choice_.ambiguous = true;
            choice_.best = -1;
        }
        return std::move(choice_);
    }

private:
    OverloadChoice choice_;
    CandidateKey bestKey_;
};

}  // namespace

OverloadChoice ChooseOverload(const std::vector<OverloadCandidate>& candidates,
                              const std::vector<Type>& args, const std::vector<bool>& lvalues) {
    Ranking ranking;
    for (size_t i = 0; i < candidates.size(); ++i) {
        ranking.Offer(KeyOf(candidates[i], args, lvalues), static_cast<int>(i));
    }
    return ranking.Finish();
}

OverloadCandidate CandidateOf(const IntrinsicOverload& overload) {
    OverloadCandidate c;
    c.params = overload.params;
    c.paramCount = overload.paramCount;
    c.requiredCount = overload.paramCount;
    c.outMask = overload.outMask;
    c.intrinsic = &overload;
    return c;
}

OverloadChoice ChooseCallOverload(const std::vector<OverloadCandidate>& users,
                                  const IntrinsicFamily* intrinsics, const std::vector<Type>& args,
                                  const std::vector<bool>& lvalues) {
    Ranking ranking;
    for (size_t i = 0; i < users.size(); ++i) {
        ranking.Offer(KeyOf(users[i], args, lvalues), static_cast<int>(i));
    }
    if (!intrinsics) return ranking.Finish();
    const int base = static_cast<int>(users.size());
    bool exact = false;
    for (const auto& [signature, index] : FindExactOverloads(*intrinsics, args)) {
        CandidateKey key = KeyOf(CandidateOf(intrinsics->overloads[index]), args, lvalues);
        exact = exact || key.viable;
        ranking.Offer(key, base + static_cast<int>(index));
    }
    for (size_t i = 0; !exact && i < intrinsics->overloads.size(); ++i) {
        ranking.Offer(KeyOf(CandidateOf(intrinsics->overloads[i]), args, lvalues),
                      base + static_cast<int>(i));
    }
    return ranking.Finish();
}

std::string DescribeCandidate(const OverloadCandidate& c, const std::string& name) {
    Type result = c.function ? c.function->returnType : c.intrinsic->result;
    Type typed;
    if (c.intrinsic && !TypedLookupBase(name, typed).empty()) result = typed;  // f1tex2D
    std::string text = TypeName(result) + " " + name + "(";
    for (int i = 0; i < c.paramCount; ++i) {
        if (i) text += ", ";
        if (i < 32 && ((c.outMask >> i) & 1)) text += "out ";
        text += TypeName(c.params[i]);
    }
    return text + ")";
}

static ScalarKind MorePrecise(ScalarKind a, ScalarKind b) {
    return ScalarConversionRank(a, b) == 1 ? b : a;
}

Type CommonOperandType(const Type& a, const Type& b) {
    if (a.IsError() || b.IsError()) return MakeErrorType();
    if (!a.IsNumeric() || !b.IsNumeric()) return MakeErrorType();
    ScalarKind scalar = a.scalar == b.scalar ? a.scalar : MorePrecise(a.scalar, b.scalar);
    if (a.scalar == ScalarKind::Bool && b.scalar != ScalarKind::Bool) scalar = b.scalar;
    if (b.scalar == ScalarKind::Bool && a.scalar != ScalarKind::Bool) scalar = a.scalar;
    int countA = a.ComponentCount();
    int countB = b.ComponentCount();
    if (countA == 1 && countB == 1) {
        return WithScalar(a.IsScalar() ? a : b, scalar);
    }
    if (countA == 1) return WithScalar(b, scalar);
    if (countB == 1) return WithScalar(a, scalar);
    // A matrix of one row or one column meets a vector as the vector of its cells
    // (`int3x1 - int3` is an int3), and a longer vector is cut to it.
    bool lineA = a.IsMatrix() && (a.rows == 1 || a.columns == 1);
    bool lineB = b.IsMatrix() && (b.rows == 1 || b.columns == 1);
    if ((lineA && b.IsVector()) || (lineB && a.IsVector())) {
        return MakeVectorType(scalar, std::min(countA, countB));
    }
    if (a.kind != b.kind) return MakeErrorType();
    if (a.IsVector()) return WithScalar(a.columns <= b.columns ? a : b, scalar);
    if (a.rows == b.rows && a.columns == b.columns) return WithScalar(a, scalar);
    if (a.rows <= b.rows && a.columns <= b.columns) return WithScalar(a, scalar);
    if (b.rows <= a.rows && b.columns <= a.columns) return WithScalar(b, scalar);
    return MakeErrorType();
}

}  // namespace cgc
