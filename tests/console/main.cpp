// The console's tests run inside the real runtime, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/runtime.h"

int main(int argc, char** argv) {
    // Also when CTest lists the tests, which it does without the tests' environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    return rt::RunApplication(argc, argv, [] {
        rt::InitRuntime();
        return RUN_ALL_TESTS();
    });
}
