// The suite-wide headless GL context behind GLTest (see gl_test.h).
#include "gl_test.h"

namespace cgnodes::test {

void GLTest::SetUpTestSuite() {
    if (gl_) return;
    gl_ = new HeadlessGL;
    std::string error;
    if (!gl_->Create(kWidth, kHeight, &error)) {
        delete gl_;
        gl_ = nullptr;
        ADD_FAILURE() << "headless OpenGL: " << error;
    }
}

void GLTest::TearDownTestSuite() {
    delete gl_;
    gl_ = nullptr;
}

void GLTest::SetUp() {
    ASSERT_NE(gl_, nullptr) << "no OpenGL context";
    ASSERT_TRUE(gl_->MakeCurrent());
}

}  // namespace cgnodes::test
