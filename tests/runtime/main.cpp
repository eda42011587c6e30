// The runtime's tests run inside the runtime itself, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include "runtime/runtime.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return rt::RunApplication(argc, argv, [] {
        rt::InitRuntime();
        return RUN_ALL_TESTS();
    });
}
