// End-to-end harness: a private X server with a real window manager, child processes in their
// own process groups, window look-ups by title, input through XTEST (xdotool), screenshots and
// pixel probes. POSIX and X11 only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using Display = struct _XDisplay;

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// Polls cond every few milliseconds until it holds or the deadline passes.
bool WaitFor(const std::function<bool()>& cond, Millis timeout = 10s, Millis interval = 20ms);

// ---------------------------------------------------------------- files and folders

std::string MakeTempDir(const std::string& prefix);  // mkdtemp under $TMPDIR or /tmp
void RemoveTree(const std::string& path);
bool CopyFile(const std::string& from, const std::string& to, bool executable);
bool WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

// Every entry below root (root itself included) with type, size, mode and modification time,
// so that two listings taken before and after a run show any file created, removed or changed.
using TreeListing = std::map<std::string, std::string>;
TreeListing ListTree(const std::string& root);
std::string DiffListings(const TreeListing& before, const TreeListing& after);

// ---------------------------------------------------------------- processes

using Environment = std::map<std::string, std::string>;
Environment CurrentEnvironment();

// A child in a process group of its own, killed with its group when this object goes away (and
// by the kernel when the test process dies).
class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { Kill(); }

    // stdout and stderr go to the given files ("" = /dev/null). keep_fd stays open in the child.
    bool Start(const std::vector<std::string>& argv, const Environment& env,
               const std::string& cwd, const std::string& out_path,
               const std::string& err_path, int keep_fd = -1);
    bool Running();
    // Exit code (128 + signal for a signal), or nullopt if still running after timeout.
    std::optional<int> Wait(Millis timeout);
    // SIGTERM to the group, SIGKILL after a grace period; reaps the child.
    void Kill(Millis grace = 2s);
    pid_t pid() const { return pid_; }
    std::optional<int> exit_code() const { return exit_code_; }

private:
    pid_t pid_ = -1;
    std::optional<int> exit_code_;
};

struct RunResult {
    int code = -1;  // -1: could not start or timed out
    std::string out;
};
// Runs a command to its end (killed after timeout) and returns its exit code and stdout.
RunResult Run(const std::vector<std::string>& argv, const Environment& env,
              Millis timeout = 10s);

// ---------------------------------------------------------------- images

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
    std::string str() const;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
    std::string str() const;
};

int ColourDistance(Rgb a, Rgb b);  // largest difference of one component

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
    Rgb at(int x, int y) const;
    bool empty() const { return pixels.empty(); }
    // Share of the pixels of r (clipped to the image) within tolerance of colour.
    double ShareNear(const Rect& r, Rgb colour, int tolerance = 24) const;
    // Share of the pixels of r that differ (beyond tolerance) from the same pixels of other.
    double ShareChanged(const Image& other, const Rect& r, int tolerance = 24) const;
    Rgb MostCommon(const Rect& r) const;
    bool SavePng(const std::string& path) const;  // through ImageMagick's convert
};

// ---------------------------------------------------------------- the X session

using WindowId = unsigned long;

// Xvfb on a free display with openbox managing it, and a connection of our own for look-ups.
class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession() { Stop(); }

    // Starts both and waits until the window manager has announced itself.
    bool Start(std::string* error, int width = 1280, int height = 1024);
    void Stop();
    bool running() const { return display_ != nullptr; }

    const std::string& display_name() const { return name_; }
    // The test's environment with DISPLAY set, for the clients the test starts.
    Environment ClientEnvironment() const;

    // Managed windows (_NET_CLIENT_LIST_STACKING, bottom to top).
    std::vector<WindowId> Stacking();
    std::string Title(WindowId w);
    bool Viewable(WindowId w);
    std::optional<int> Pid(WindowId w);
    // The names in an ATOM list property such as _NET_WM_STATE or _NET_WM_ALLOWED_ACTIONS.
    std::vector<std::string> AtomNames(WindowId w, const std::string& property);
    // A managed, viewable window whose title is exactly title.
    std::optional<WindowId> Find(const std::string& title);
    std::vector<WindowId> FindAll(const std::string& title);
    std::optional<WindowId> WaitWindow(const std::string& title, Millis timeout = 10s);
    bool WaitGone(const std::string& title, Millis timeout = 10s);
    // Titles of every viewable managed window, for failure messages.
    std::string Describe();
    // The state of the server and the window manager with their logs and the window tree.
    std::string Diagnose();

    Rect OuterRect(WindowId w);   // the frame on the root window, title bar and border included
    Rect ClientRect(WindowId w);  // the client area in root coordinates
    bool StacksAbove(WindowId upper, WindowId lower);  // in the window manager's stacking order
    std::optional<WindowId> ActiveWindow();      // _NET_ACTIVE_WINDOW
    std::optional<WindowId> FocusWindow();        // the client that holds the X input focus
    // Waits until w has held the focus for settle without a break: at start-up the focus can
    // pass between windows a few times before it stays.
    bool WaitFocus(WindowId w, Millis settle = 300ms, Millis timeout = 10s);

    Image Grab();                   // the whole root window
    Image GrabArea(const Rect& r);  // a part of it, in root coordinates

    // Input through XTEST, as a person's would arrive.
    bool MoveTo(int x, int y);                 // root coordinates; waits until it is there
    bool Click(int x, int y, int button = 1);  // root coordinates
    bool Key(const std::string& keys);         // e.g. "space", "Return", "Escape"
    bool Type(const std::string& text);
    bool Activate(WindowId w);                 // through the window manager
    bool Close(WindowId w);                    // the window manager's close (WM_DELETE_WINDOW)

    // Runs an X tool against this display.
    RunResult Tool(const std::vector<std::string>& argv, Millis timeout = 10s) const;

private:
    std::vector<WindowId> WindowList(const char* property);
    WindowId FrameOf(WindowId w);
    bool ProbeWindowManager();

    std::string name_;
    std::string dir_;  // home of the window manager: its config and runtime files
    Display* display_ = nullptr;
    Process xvfb_, wm_;
};

// ---------------------------------------------------------------- screenshots

// Folder for the screenshots kept after the run (created on first use).
std::string ScreenshotDir();
// <dir>/<Suite>.<Test>-<step>.png for the running test; returns the path.
std::string ScreenshotPath(const std::string& step);
// Removes the screenshots an earlier run of the running test left behind.
void ClearScreenshots();

}  // namespace e2e
