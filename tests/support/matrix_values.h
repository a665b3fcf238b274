// Matrices as the tests compare them: sixteen floats, row r and column c at 4r + c,
// and their transpose computed here, independently of the code under test.
#pragma once

#include <vector>

namespace cgnodes::test {

inline std::vector<float> Transposed(const std::vector<float>& m) {
    std::vector<float> t(16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t[4 * c + r] = m[4 * r + c];
    return t;
}

}  // namespace cgnodes::test
