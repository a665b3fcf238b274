// A GoogleTest fixture with a headless OpenGL 4.5 compatibility context current for
// the whole suite.
#pragma once

#include <gtest/gtest.h>

#include "headless_gl.h"

namespace cgnodes::test {

class GLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    static inline HeadlessGL* gl_ = nullptr;
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;
};

}  // namespace cgnodes::test
