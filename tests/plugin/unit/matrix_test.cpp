// The matrix routines by bit pattern: the pivot threshold on both sides, the nearest-row
// exchange, NaN pivots, the untouched output on failure, in-place use, and the rounding
// order of the product. Expected bits of the general cases come from a float32
// emulation of the same steps written outside this code base. A differential test
// holds the routines, which work four columns at a time, against the steps written out
// one element at a time, over random matrices full of pivots to refuse.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "math/matrix4x4.h"

namespace cgnodes {
namespace {

using Matrix = std::array<float, 16>;
using Bits = std::array<uint32_t, 16>;

Bits BitsOf(const Matrix& m) {
    Bits bits;
    for (int i = 0; i < 16; ++i) bits[i] = std::bit_cast<uint32_t>(m[i]);
    return bits;
}

Matrix FromBits(const Bits& bits) {
    Matrix m;
    for (int i = 0; i < 16; ++i) m[i] = std::bit_cast<float>(bits[i]);
    return m;
}

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix Scaled(const Matrix& m, float s) {
    Matrix out = m;
    for (float& v : out) v *= s;
    return out;
}

Matrix Sentinel() {
    Matrix m;
    for (int i = 0; i < 16; ++i)
        m[i] = std::bit_cast<float>(0x7FC0DEADu + static_cast<uint32_t>(i));
    return m;
}

TEST(MatrixMultiply, ProductOrderFollowsTheOperands) {
    const Matrix a = {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Matrix b = {1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix ab, ba;
    MatrixMultiply(a.data(), b.data(), ab.data());
    MatrixMultiply(b.data(), a.data(), ba.data());
    EXPECT_EQ(BitsOf(ab), BitsOf(Matrix{7, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(BitsOf(ba), BitsOf(Matrix{1, 2, 0, 0, 3, 7, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST(MatrixMultiply, AddsRoundedProductsLeftToRight) {
    // Row (1e8, 1, -1e8, 1) against a column of ones: ((1e8 + 1) - 1e8) + 1 is 1 in
    // single precision; any other grouping gives 0 or 2.
    Matrix a = {};
    a[0] = 1e8f, a[1] = 1.0f, a[2] = -1e8f, a[3] = 1.0f;
    Matrix b = {};
    b[0] = b[4] = b[8] = b[12] = 1.0f;
    // Row 1: x*x - round(x*x) with x = 1 + 2^-12 is 0 when the product is rounded first;
    // a fused multiply-add would leave 2^-24.
    const float x = 1.0f + std::ldexp(1.0f, -12);
    a[4] = x, a[5] = -1.0f;
    b[1] = x, b[5] = x * x;
    Matrix out;
    MatrixMultiply(a.data(), b.data(), out.data());
    EXPECT_EQ(std::bit_cast<uint32_t>(out[0]), 0x3F800000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(out[5]), 0x00000000u);
}

TEST(MatrixMultiply, GeneralProductBitForBit) {
    const Matrix general = FromBits({0x40000000, 0x3E99999A, 0x3DCCCCCD, 0, 0x3F333333, 0x3FF33333,
                                     0x3E4CCCCD, 0, 0x3DCCCCCD, 0x3ECCCCCD, 0x40466666, 0,
                                     0x3FC00000, 0x40200000, 0xC0600000, 0x3F800000});
    const Matrix rigid = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 3, -2, 7.5f, 1};
    Matrix out;
    MatrixMultiply(general.data(), rigid.data(), out.data());
    EXPECT_EQ(BitsOf(out), (Bits{0x3FB5C290, 0x3FB851EC, 0x3DCCCCCD, 0, 0xBF147AE1, 0x3FF851EC,
                                 0x3E4CCCCD, 0, 0xBE23D70A, 0x3EC28F5D, 0x40466666, 0, 0x402CCCCD,
                                 0x3F666668, 0x40800000, 0x3F800000}));
}

struct InverseCase {
    const char* name;
    Matrix input;
    Bits expected;
};

// Regular matrices and the inverse's exact bits.
const InverseCase kInverseCases[] = {
    {"identity", kIdentity, BitsOf(kIdentity)},
    // Exchanging the first two rows of the identity is its own inverse: reached through
    // a row exchange at column 0.
    {"row exchange",
     {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
     BitsOf({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
    // Column 0 holds 0, 3, 0, 5: the nearest usable row (3) is exchanged in, not the
    // largest (5), which would round differently all through.
    {"nearest row, not largest",
     {0, 0.7f, 0.3f, 2, 3, 2, 1.1f, 0.3f, 0, 1, 2, 0, 5, 0, 5, 0.7f},
     {0xBD725AD0, 0x3E38DB02, 0xBEA3A645, 0x3DBBC5FE, 0x3CA4C600, 0x3EABA3A9, 0x3EA18337,
      0xBE4DF797, 0xBC24C600, 0xBE2BA3A9, 0x3EAF3E64, 0x3DCDF797, 0x3EFD2AFF, 0xBDBCCDA0,
      0xBE25A1C5, 0x3D629059}},
    // The float nearest 0.001 lies just above it and is usable: about 1000 x identity.
    {"0.001 x identity",
     Scaled(kIdentity, 0.001f),
     {0x4479FFFF, 0, 0, 0, 0, 0x4479FFFF, 0, 0, 0, 0, 0x4479FFFF, 0, 0, 0, 0, 0x4479FFFF}},
    {"rigid motion",
     {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 3, -2, 7.5f, 1},
     {0x3F4CCCCC, 0xBF19999A, 0, 0, 0x3F19999A, 0x3F4CCCCD, 0, 0, 0, 0, 0x3F800000, 0, 0xBF999998,
      0x4059999A, 0xC0F00000, 0x3F800000}},
    {"general affine",
     FromBits({0x40000000, 0x3E99999A, 0x3DCCCCCD, 0, 0x3F333333, 0x3FF33333, 0x3E4CCCCD, 0,
               0x3DCCCCCD, 0x3ECCCCCD, 0x40466666, 0, 0x3FC00000, 0x40200000, 0xC0600000,
               0x3F800000}),
     {0x3F076959, 0xBDA5F176, 0xBC41E942, 0, 0xBE486FDF, 0x3F10449E, 0xBCF61E37, 0, 0x3C063F05,
      0xBD8F91A0, 0x3EA75773, 0, 0xBE8D014D, 0xBFC42EFE, 0x3F9E4F6F, 0x3F800000}},
};

TEST(MatrixInvert, RegularMatricesInvertBitForBit) {
    for (const InverseCase& c : kInverseCases) {
        SCOPED_TRACE(c.name);
        Matrix out = Sentinel();
        EXPECT_TRUE(MatrixInvert(c.input.data(), out.data()));
        EXPECT_EQ(BitsOf(out), c.expected);
        // In place gives the same result.
        Matrix same = c.input;
        EXPECT_TRUE(MatrixInvert(same.data(), same.data()));
        EXPECT_EQ(BitsOf(same), c.expected);
    }
}

Matrix Diagonal(float a, float b, float c, float d) {
    return {a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d};
}

TEST(MatrixInvert, RefusedPivotsLeaveTheOutputUntouched) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float belowThreshold = std::nextafter(0.001f, 0.0f);
    struct Case {
        const char* name;
        Matrix input;
    } cases[] = {
        {"zero matrix", {}},
        // Regular, but the threshold is absolute.
        {"0.0005 x identity", Scaled(kIdentity, 0.0005f)},
        {"just below the float nearest 0.001", Scaled(kIdentity, belowThreshold)},
        // Fails only at column 3, after three columns were processed.
        {"zero at row 3 column 3", Diagonal(1, 2, 4, 0)},
        // Column 1 is unusable on and below the diagonal; row 0 above is never taken.
        {"usable value only above the diagonal",
         {1, 1, 0, 0, 0, 0.0005f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"NaN on the diagonal with nothing below", Diagonal(1, 1, 1, nan)},
        // The NaN pivot is refused and row 1 exchanged in; the NaN row, eliminated, then
        // poisons a later column.
        {"NaN pivot with a usable row below", {nan, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix out = Sentinel();
        EXPECT_FALSE(MatrixInvert(c.input.data(), out.data()));
        EXPECT_EQ(BitsOf(out), BitsOf(Sentinel()));
        Matrix same = c.input;
        EXPECT_FALSE(MatrixInvert(same.data(), same.data()));
        EXPECT_EQ(std::memcmp(same.data(), c.input.data(), sizeof same), 0);
    }
}

TEST(MatrixInvert, TakesMatricesAtAnyFloatAlignment) {
    // Host records put matrices at offsets such as 76 and 12 bytes.
    alignas(16) unsigned char storage[4 + 2 * sizeof(Matrix)];
    const Matrix input = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 3, -2, 7.5f, 1};
    std::memcpy(storage + 4, input.data(), sizeof input);
    auto* at = reinterpret_cast<float*>(storage + 4);
    EXPECT_TRUE(MatrixInvert(at, at + 16));
    Matrix out;
    std::memcpy(out.data(), at + 16, sizeof out);
    EXPECT_EQ(BitsOf(out), kInverseCases[4].expected);
}

// The routines' steps one element at a time, exactly as the rounding rules read.
void StepwiseMultiply(const Matrix& a, const Matrix& b, Matrix* out) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            volatile float p0 = a[4 * r + 0] * b[0 + c];
            volatile float p1 = a[4 * r + 1] * b[4 + c];
            volatile float p2 = a[4 * r + 2] * b[8 + c];
            volatile float p3 = a[4 * r + 3] * b[12 + c];
            volatile float sum = p0 + p1;
            sum = sum + p2;
            (*out)[4 * r + c] = sum + p3;
        }
    }
}

bool StepwiseInvert(const Matrix& input, Matrix* output) {
    float w[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            w[r][c] = input[4 * r + c];
            w[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
    auto usable = [](float v) { return static_cast<double>(std::fabs(v)) >= 0.001; };
    for (int i = 0; i < 4; ++i) {
        if (!usable(w[i][i])) {
            int k = i + 1;
            while (k < 4 && !usable(w[k][i])) ++k;
            if (k == 4) return false;
            for (int c = 0; c < 8; ++c) std::swap(w[i][c], w[k][c]);
        }
        volatile float reciprocal = 1.0f / w[i][i];
        for (int c = 0; c < 8; ++c) w[i][c] = w[i][c] * reciprocal;
        for (int j = 0; j < 4; ++j) {
            if (j == i) continue;
            volatile float negated = -w[j][i];
            for (int c = 0; c < 8; ++c) {
                volatile float product = w[i][c] * negated;
                w[j][c] = product + w[j][c];
            }
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) (*output)[4 * r + c] = w[r][4 + c];
    return true;
}

// Equal bit for bit; a NaN matches any NaN, since which operand's payload an operation
// passes on is the processor's choice, not the routine's.
bool SameFloats(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 16; ++i) {
        if (std::isnan(a[i]) && std::isnan(b[i])) continue;
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return false;
    }
    return true;
}

// Entries that make pivots fail, exchanges happen at every column, and zeros of both
// signs, infinities, NaNs and subnormals flow through the arithmetic.
Matrix RandomMatrix(std::mt19937& random) {
    static const float kSpecial[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.0005f, 0.001f,
                                     -0.001f, std::nextafter(0.001f, 0.0f), 1e-40f,
                                     std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(), 3e38f};
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_int_distribution<size_t> special(0, std::size(kSpecial) - 1);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    Matrix m;
    for (float& v : m) {
        int kind = pick(random);
        v = kind == 0 ? kSpecial[special(random)] : kind == 1 ? 0.0f : value(random);
    }
    return m;
}

TEST(MatrixRoutines, MatchTheStepsElementByElement) {
    std::mt19937 random(20261222);
    int inverted = 0, refused = 0;
    for (int n = 0; n < 20000; ++n) {
        const Matrix a = RandomMatrix(random), b = RandomMatrix(random);
        Matrix product, expectedProduct;
        MatrixMultiply(a.data(), b.data(), product.data());
        StepwiseMultiply(a, b, &expectedProduct);
        ASSERT_TRUE(SameFloats(product, expectedProduct)) << "product, case " << n;

        Matrix inverse = Sentinel(), expectedInverse = Sentinel();
        bool ok = MatrixInvert(a.data(), inverse.data());
        ASSERT_EQ(ok, StepwiseInvert(a, &expectedInverse)) << "inverse result, case " << n;
        ASSERT_TRUE(SameFloats(inverse, expectedInverse)) << "inverse, case " << n;
        ok ? ++inverted : ++refused;
    }
    // Both outcomes are well represented, so both paths were compared.
    EXPECT_GT(inverted, 1000);
    EXPECT_GT(refused, 1000);
}

TEST(MatrixTranspose, SwapsRowsAndColumnsAlsoInPlace) {
    Matrix input;
    for (int i = 0; i < 16; ++i) input[i] = static_cast<float>(i);
    const Matrix expected = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    Matrix out;
    MatrixTranspose(input.data(), out.data());
    EXPECT_EQ(BitsOf(out), BitsOf(expected));
    MatrixTranspose(input.data(), input.data());
    EXPECT_EQ(BitsOf(input), BitsOf(expected));
}

}  // namespace
}  // namespace cgnodes
