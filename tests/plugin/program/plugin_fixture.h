// The fixture of the program-node suite: the plug-in loaded once per process through
// the test host, a GL context current, and helpers that drive nodes as the host does
// and read back what a user would see (printed text, current program, GL uniforms).
#pragma once

#include <Cg/cg.h>
#include <Cg/cgGL.h>

#include <string>
#include <vector>

#include "gl_test.h"
#include "stdout_capture.h"
#include "test_host.h"

namespace cgnodes::test {

// A second copy of the plug-in, loaded from a copied file with "ZRV_50_SEMANTICS"
// defined, so that it runs in legacy mode beside the first.
TestHost* LegacyHost();

class PluginTest : public GLTest {
protected:
    virtual TestHost* SuiteHost() { return SharedHost(); }
    void SetUp() override;
    void TearDown() override;

    // A CgProgram node: Init now, Term at the end of the test unless terminated before.
    void** NewProgramNode();
    void TermProgramNode(void** slot);
    AttributeBlock ProgramBlock(int32_t enable, int32_t debug, int32_t profile, const char* source);
    // One Execute of a program node with the given change flags.
    void RunProgram(void** slot, AttributeBlock& block, uint8_t changeFlags = 0);
    // Init and one Execute with Enable 2: the node's program, current afterwards.
    CGprogram CompileCurrent(void** slot, const char* source, int32_t profile = 0);

    // What `body` writes to standard output. Check it outside the body: the test
    // framework reports failures on standard output too.
    template <class Body>
    std::string Printed(Body&& body) {
        StdoutCapture out;
        body();
        return out.Take();
    }

    ProgramInstanceView* Instance(void** slot) { return TestHost::Instance(*slot); }
    CGprogram CurrentProgram() { return static_cast<CGprogram>(host_->Global()->program); }
    CGcontext GlobalContext() { return static_cast<CGcontext>(host_->Global()->context); }

    // The uniform's values as the GL program holds them (GL order: for a matrix, the
    // Cg rows one after another). Fails the test when the program has no such uniform.
    std::vector<float> GLUniform(CGprogram program, const char* name, int count);
    // Stores values into a uniform through the runtime, to see later what stays.
    void Preset(CGprogram program, const char* name, std::vector<float> values);

    TestHost* host_ = nullptr;
    std::vector<void**> nodes_;
};

// Source texts used by several tests. Every uniform feeds the output, so the GL
// program keeps it.
extern const char* const kValueSource;   // scale, count, tint
extern const char* const kMatrixSource;  // m (float4x4)

}  // namespace cgnodes::test
