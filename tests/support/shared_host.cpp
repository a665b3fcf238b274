// The plug-in loaded once per test process, for tests that need no load of their own.
// Apart from test_host.cpp because it reports through the test framework, which the
// fuzz target that plays the host does not link.
#include <gtest/gtest.h>

#include <string>

#include "test_host.h"

namespace cgnodes::test {

TestHost* SharedHost() {
    static TestHost* host = [] {
        auto* loaded = new TestHost;
        std::string error;
        if (!loaded->Load(&error)) {
            ADD_FAILURE() << "loading the plug-in: " << error;
            delete loaded;
            return static_cast<TestHost*>(nullptr);
        }
        return loaded;
    }();
    return host;
}

}  // namespace cgnodes::test
