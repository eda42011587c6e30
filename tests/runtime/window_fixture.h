// Small synthetic window definitions for the runtime's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/definition.h"
#include "runtime/runtime.h"
#include "runtime/testing.h"

namespace rt::test {

inline ControlDef Make(const char* name, ControlKind kind, Rect place) {
    ControlDef d;
    d.name = name;
    d.kind = kind;
    d.place = place;
    return d;
}

inline WindowDef SmallWindow(const char* name = "TestWindow", int width = 320, int height = 240) {
    WindowDef w;
    w.name = name;
    w.title = name;
    w.place = {0, 0, width, height};
    return w;
}

inline const Colour kFace = Rgb(240, 240, 240);

// 0xAARRGGBB of a definition colour.
inline std::uint32_t Argb(Colour c) {
    return 0xff000000u | ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
}

// Destroys every window a test loaded, so that each test starts with none.
class WindowTest : public ::testing::Test {
protected:
    Window Load(const WindowDef& def) {
        Window w = LoadWindow(def);
        loaded_.push_back(w);
        return w;
    }
    void TearDown() override {
        for (Window w : loaded_) DestroyUnit(w);
        testing::ProcessEvents();
    }

private:
    std::vector<Window> loaded_;
};

}  // namespace rt::test
