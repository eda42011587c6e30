/*
 * Runs programs on a private X server, sends them pointer and key input, and reads back windows
 * and pixels for tests to judge. Spawn starts the child processes: Process keeps the long-lived
 * ones, such as Xvfb and openbox, while Run collects the output of short tools. XSession finds
 * windows through its own Xlib connection but sends input through xdotool and wmctrl, and GrabArea
 * turns the screen into an Image that can be measured or saved. WaitFor polls wherever another
 * process needs time. XSession::Start must succeed before windows can be found, and failures come
 * back as false, empty or nullopt values.
 */
#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <unordered_map>

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace e2e {

// The condition is tested before the clock, so even a zero timeout tests it once, and a condition
// that comes true during the last sleep still counts. The call can overrun its timeout by one
// interval plus the time cond itself takes.
bool WaitFor(const std::function<bool()>& cond, Millis timeout, Millis interval) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (cond()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(interval);
    }
}

// ---------------------------------------------------------------- files and folders

namespace {
// The names in a folder, without "." and "..".
std::vector<std::string> Entries(const std::string& path) {
    // Names are gathered in full and the folder is closed before returning, so RemoveTree can
    // delete entries and recurse without holding a handle open at each level. A folder that cannot
    // be opened looks the same as an empty one.
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}
}  // namespace

std::string MakeTempDir(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer with its own terminating
    // zero. The result is an empty string if the folder cannot be created.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return {};
    return buf.data();
}

void RemoveTree(const std::string& path) {
    // An empty path can come from a MakeTempDir that failed; neither it nor the root folder may
    // reach the recursive delete below.
    if (path.empty() || path == "/") return;
    struct stat st {};
    // lstat does not follow symbolic links, so a link to a folder is unlinked itself and the
    // folder it points to keeps its contents.
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);  // a folder made read-only by a test is still removed
        // rmdir only removes an empty folder, so the contents have to go first.
        for (const auto& name : Entries(path)) RemoveTree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

bool CopyFile(const std::string& from, const std::string& to, bool executable) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    {
        // The block closes the stream, and so flushes its buffer, before chmod runs. An empty
        // source returns false, because inserting a stream buffer that yields no characters sets
        // the fail bit.
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << in.rdbuf();
        if (!out) return false;
    }
    return chmod(to.c_str(), executable ? 0755 : 0644) == 0;
}

bool WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

// A missing or unreadable file gives an empty string. Reading to the end of the stream rather than
// by file size also makes this work for /proc entries, which report size 0.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// Walks the tree depth first, keyed by the path relative to root, with root itself stored as ".".
// Entries that vanish before lstat are skipped. The text serves only to be compared, so any change
// in it counts as a change of the entry.
void ListInto(const std::string& root, const std::string& rel, TreeListing& out) {
    const std::string path = rel.empty() ? root : root + "/" + rel;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return;
    std::ostringstream d;
    // Whatever is neither a folder nor a link is listed as "f", sockets and pipes included.
    const char kind = S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : 'f';
    // The mask drops the file type bits and keeps permissions with setuid, setgid and sticky. A
    // 12-byte file with mode 0644 begins "f mode 644 size 12 mtime". Folders carry no size, but
    // their mtime moves when an entry is added or removed, so a new file also marks its parent as
    // changed.
    d << kind << " mode " << std::oct << (st.st_mode & 07777) << std::dec;
    if (kind != 'd') d << " size " << st.st_size;
    d << " mtime " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
    out[rel.empty() ? "." : rel] = d.str();
    if (kind != 'd') return;
    for (const auto& name : Entries(path)) ListInto(root, rel.empty() ? name : rel + "/" + name, out);
}

}  // namespace

TreeListing ListTree(const std::string& root) {
    TreeListing out;
    ListInto(root, "", out);
    return out;
}

// The first pass finds removed and changed paths, the second those present only afterwards. An
// empty result means the listings are equal; a renamed file shows up as one removal and one
// creation.
std::string DiffListings(const TreeListing& before, const TreeListing& after) {
    std::string diff;
    for (const auto& [path, what] : before) {
        auto it = after.find(path);
        if (it == after.end())
            diff += "removed " + path + "\n";
        else if (it->second != what)
            diff += "changed " + path + ": " + what + " -> " + it->second + "\n";
    }
    for (const auto& [path, what] : after)
        if (!before.count(path)) diff += "created " + path + " (" + what + ")\n";
    return diff;
}

// ---------------------------------------------------------------- processes

Environment CurrentEnvironment() {
    Environment env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Splitting at the first '=' keeps later ones in the value: "A=b=c" becomes A with value
        // "b=c".
        const auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return env;
}

namespace {

// Everything the child needs, prepared before the fork. Empty output paths mean /dev/null, an
// empty cwd keeps the parent's folder, and keep_fd names one extra descriptor that stays open in
// the program, -1 for none.
struct ChildPlan {
    std::vector<std::string> argv;
    Environment env;
    std::string cwd;
    std::string out_path, err_path;
    int keep_fd = -1;
    int stdout_fd = -1;  // used instead of out_path when >= 0
};

int RedirectTo(const std::string& path, int target) {
    const int fd = open(path.empty() ? "/dev/null" : path.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    // The copy made by dup2 does not inherit close-on-exec, so target stays open in the program
    // while the descriptor opened here does not.
    const int r = dup2(fd, target);
    close(fd);
    return r;
}

// Forks and execs; the child leads a new process group and dies with the parent. Returns the pid,
// or -1 with errno from the child's failed exec.
pid_t Spawn(const ChildPlan& plan) {
    int report[2];
    // This pipe tells the parent how exec went. Being close-on-exec, its write end closes by
    // itself when exec succeeds and the parent reads end of file; if a step fails, the child
    // writes its errno instead.
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    // All strings and pointer arrays are built before the fork, since a child forked from a
    // threaded process should not allocate memory. envp points into envs, so envs must be complete
    // before the pointers are taken and must not change afterwards.
    std::vector<std::string> envs;
    for (const auto& [k, v] : plan.env) envs.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    for (const auto& a : plan.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        // Both child and parent set the process group, here and after the fork, because either may
        // run first. Whichever wins, the group exists by the time Spawn returns and kill(-pid)
        // reaches the child and its descendants.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the death signal would never come. A
        // changed parent pid reveals that case and the child leaves by itself.
        if (getppid() != parent) _exit(127);
        // An ignored signal stays ignored across exec, so the default is restored in case the test
        // process ignores SIGPIPE.
        signal(SIGPIPE, SIG_DFL);
        int err = 0;
        // From here on each step runs only if none before it failed, so err holds the first
        // failure.
        if (!plan.cwd.empty() && chdir(plan.cwd.c_str()) != 0) err = errno;
        if (!err && plan.stdout_fd >= 0 && dup2(plan.stdout_fd, 1) < 0) err = errno;
        if (!err && plan.stdout_fd < 0 && RedirectTo(plan.out_path, 1) < 0) err = errno;
        if (!err && RedirectTo(plan.err_path, 2) < 0) err = errno;
        if (!err && RedirectTo("", 0) < 0) err = errno;
        if (!err) {
            // Only 0, 1, 2, the report pipe and keep_fd survive into the program.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != report[1] && fd != plan.keep_fd) close(fd);
            // The program is looked up in the PATH of the calling process, not in the one passed
            // in envp. The call returns only on failure.
            execvpe(argv[0], argv.data(), envp.data());
            err = errno;
        }
        [[maybe_unused]] auto n = write(report[1], &err, sizeof err);
        _exit(127);
    }
    setpgid(pid, pid);
    // The parent must drop its write end, or the read below would never see end of file after a
    // successful exec.
    close(report[1]);
    int err = 0;
    ssize_t n;
    // Blocks until the child has either become the new program or failed, so a returned pid means
    // that exec succeeded.
    do n = read(report[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof err)) {
        // The failed child is reaped so that no zombie remains, and errno is set afterwards
        // because waitpid may overwrite it.
        waitpid(pid, nullptr, 0);
        errno = err;
        return -1;
    }
    return pid;
}

// Follows the shell convention for signals: exit code 3 stays 3, while death by SIGKILL, signal 9,
// gives 137.
int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

bool Process::Start(const std::vector<std::string>& argv, const Environment& env,
                    const std::string& cwd, const std::string& out_path,
                    const std::string& err_path, int keep_fd) {
    // A program still held by this object is ended first. The exit code is cleared only after
    // that, since Kill may store the old program's code.
    Kill();
    exit_code_.reset();
    ChildPlan plan{argv, env, cwd, out_path, err_path, keep_fd, -1};
    pid_ = Spawn(plan);
    return pid_ > 0;
}

// Also reaps the program: the first call after its end stores the exit code. Later calls must
// answer from that code, because a pid can be waited for only once.
bool Process::Running() {
    if (pid_ <= 0) return false;
    if (exit_code_) return false;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        exit_code_ = DecodeStatus(status);
        return false;
    }
    return r == 0;
}

std::optional<int> Process::Wait(Millis timeout) {
    // After Kill the pid is gone but the exit code can still be read here. In the other case
    // nullopt means that no exit code was obtained within the timeout.
    if (pid_ <= 0) return exit_code_;
    WaitFor([&] { return !Running(); }, timeout, 5ms);
    return exit_code_;
}

void Process::Kill(Millis grace) {
    if (pid_ <= 0) return;
    if (Running()) {
        // The negative pid addresses the whole process group, so helpers started by the program
        // get the signal too. Only if the leader outlasts the grace period does SIGKILL follow,
        // after which the blocking waitpid can expect its end.
        kill(-pid_, SIGTERM);
        if (Wait(grace) == std::nullopt) {
            kill(-pid_, SIGKILL);
            int status = 0;
            if (waitpid(pid_, &status, 0) == pid_) exit_code_ = DecodeStatus(status);
        }
    }
    kill(-pid_, SIGKILL);  // whatever the child left behind in its group
    // With the pid cleared, a second Kill does nothing and Running reports false, while exit_code_
    // is kept for Wait.
    pid_ = -1;
}

RunResult Run(const std::vector<std::string>& argv, const Environment& env, Millis timeout) {
    RunResult result;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return result;
    ChildPlan plan{argv, env, "", "", "", -1, out[1]};
    const pid_t pid = Spawn(plan);
    // As long as the parent held this end open, reading would not reach end of file when the child
    // finishes.
    close(out[1]);
    if (pid <= 0) {
        close(out[0]);
        return result;
    }
    const auto deadline = Clock::now() + timeout;
    bool timed_out = false;
    char buf[4096];
    for (;;) {
        // The remaining time is computed anew for each poll, so steady output cannot stretch the
        // deadline. Less than a full millisecond truncates to 0 and counts as expired.
        const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // A poll result of 0 is the timeout; a negative one is a failure, which ends the
            // reading without marking the run as timed out.
            timed_out = r == 0;
            break;
        }
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        result.out.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    // The group has to be killed before the blocking waitpid, which would otherwise wait for a
    // program that is still running. A timed-out run reports code -1 and keeps the output read so
    // far.
    if (timed_out) kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    result.code = timed_out ? -1 : DecodeStatus(status);
    return result;
}

// ---------------------------------------------------------------- images

std::string Rect::str() const {
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
           std::to_string(h);
}

std::string Rgb::str() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", r & 255, g & 255, b & 255);
    return buf;
}

// The largest difference in a single channel, not a sum: #102030 and #122530 differ by 2, 5 and 0,
// so their distance is 5. A tolerance therefore limits each channel separately.
int ColourDistance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Rgb Image::at(int x, int y) const {
    // Points outside the image give a default Rgb rather than an error, so callers that compute
    // shares clip their area first.
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const std::uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                                   static_cast<size_t>(x)];
    // Pixels are stored as 0xRRGGBB: 0x336699 gives 51, 102, 153.
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
            static_cast<int>(p & 255)};
}

namespace {
// Cuts a rectangle to the image. With an image of 100x15, {-10, 5, 50, 20} becomes {0, 5, 40, 10}.
// A rectangle wholly outside gets width or height 0, so loops over it do nothing.
Rect Clip(const Rect& r, int width, int height) {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
}  // namespace

// The share is taken of the clipped area, so parts of r beyond the image count neither as hits nor
// as misses. If nothing is left the share is 0.
double Image::ShareNear(const Rect& r, Rgb colour, int tolerance) const {
    const Rect c = Clip(r, width, height);
    long hits = 0, all = 0;
    for (int y = c.y; y < c.y + c.h; ++y)
        for (int x = c.x; x < c.x + c.w; ++x, ++all)
            if (ColourDistance(at(x, y), colour) <= tolerance) ++hits;
    return all ? static_cast<double>(hits) / static_cast<double>(all) : 0.0;
}

double Image::ShareChanged(const Image& other, const Rect& r, int tolerance) const {
    // Images of different size are compared only where both have pixels. No common area gives 0,
    // which reads the same as no change.
    const Rect c = Clip(r, std::min(width, other.width), std::min(height, other.height));
    long hits = 0, all = 0;
    for (int y = c.y; y < c.y + c.h; ++y)
        for (int x = c.x; x < c.x + c.w; ++x, ++all)
            if (ColourDistance(at(x, y), other.at(x, y)) > tolerance) ++hits;
    return all ? static_cast<double>(hits) / static_cast<double>(all) : 0.0;
}

Rgb Image::MostCommon(const Rect& r) const {
    const Rect c = Clip(r, width, height);
    std::unordered_map<std::uint32_t, long> count;
    for (int y = c.y; y < c.y + c.h; ++y)
        for (int x = c.x; x < c.x + c.w; ++x)
            ++count[pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                           static_cast<size_t>(x)]];
    // With an empty area nothing is counted and the result is black. Equal counts are settled by
    // the map's iteration order, so a tie has no fixed winner.
    std::uint32_t best = 0;
    long most = -1;
    for (const auto& [p, n] : count)
        if (n > most) most = n, best = p;
    return {static_cast<int>((best >> 16) & 255), static_cast<int>((best >> 8) & 255),
            static_cast<int>(best & 255)};
}

bool Image::SavePng(const std::string& path) const {
    if (empty()) return false;
    const std::string ppm = path + ".ppm";
    {
        // Writes a binary PPM as an intermediate step, a short text header followed by three bytes
        // per pixel. The block closes the file, so that convert finds it complete.
        std::ofstream out(ppm, std::ios::binary | std::ios::trunc);
        out << "P6\n" << width << " " << height << "\n255\n";
        std::vector<char> row(static_cast<size_t>(width) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgb c = at(x, y);
                row[static_cast<size_t>(x) * 3] = static_cast<char>(c.r);
                row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>(c.g);
                row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>(c.b);
            }
            out.write(row.data(), static_cast<std::streamsize>(row.size()));
        }
        if (!out) return false;
    }
    // The "png:" prefix sets the output format whatever the extension of path. The PPM is removed
    // whether or not the conversion worked.
    const RunResult r = Run({"convert", ppm, "png:" + path}, CurrentEnvironment(), 20s);
    unlink(ppm.c_str());
    return r.code == 0;
}

// ---------------------------------------------------------------- the X session

namespace {

// Xlib's default handler would end the test process on an error such as a query for a window just
// destroyed. With this one the failed call simply returns a failure value, which the callers
// check.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go under us

Atom AtomOf(Display* d, const char* name) { return XInternAtom(d, name, False); }

std::vector<unsigned long> CardinalList(Display* d, Window w, Atom property, Atom type) {
    std::vector<unsigned long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 65536, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (format == 32) {
            // Xlib hands out 32-bit property items as an array of C long, 8 bytes each on 64-bit
            // Linux, so the data must be read as unsigned long and not as a 32-bit type.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            out.assign(values, values + count);
        }
        XFree(data);
    }
    return out;
}

std::optional<std::string> TextProperty(Display* d, Window w, Atom property, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 65536, False, type, &actual, &format, &count,
                           &after, &data) != Success ||
        !data)
        return std::nullopt;
    std::string text;
    if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
    // None means that the property does not exist. Title depends on the difference: nullopt makes
    // it try WM_NAME, while an existing but empty title is accepted.
    if (actual == None) return std::nullopt;
    return text;
}

}  // namespace

bool XSession::Start(std::string* error, int width, int height) {
    // Callers build the message, including any log text, before this runs, so the logs are read
    // before Stop deletes their folder. Stop copes with a session that is only partly up.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Stop();
        return false;
    };
    dir_ = MakeTempDir("e2e-x");
    if (dir_.empty()) return fail("no temporary folder");

    // Xvfb picks a free display itself and writes its number once it accepts connections.
    int ready[2];
    // Plain pipe leaves the descriptors inheritable. The write end must survive exec into Xvfb,
    // which is why it is also passed as keep_fd; otherwise Spawn would close it in the child.
    if (pipe(ready) != 0) return fail("no pipe");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const bool started = xvfb_.Start({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen",
                                      "0", screen, "-dpi", "96", "-nolisten", "tcp", "-noreset"},
                                     CurrentEnvironment(), dir_, "", dir_ + "/xvfb.log",
                                     ready[1]);
    // Without the parent's copy, the read below gets end of file as soon as Xvfb dies.
    close(ready[1]);
    if (!started) {
        close(ready[0]);
        return fail("cannot start Xvfb");
    }
    std::string number;
    const auto deadline = Clock::now() + 15s;
    // The number may arrive in pieces, so only the newline marks it as complete: "7" and a newline
    // give display ":7". Polling in steps of 100 ms lets the loop notice early that Xvfb has
    // exited.
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd p{ready[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[32];
            const ssize_t n = read(ready[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
        }
        if (!xvfb_.Running()) break;
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos)
        return fail("Xvfb did not start: " + ReadFile(dir_ + "/xvfb.log"));
    name_ = ":" + number.substr(0, number.find('\n'));

    XSetErrorHandler(IgnoreXErrors);
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) return fail("cannot connect to " + name_);

    // The window manager gets a home of its own, so that only its built-in defaults apply.
    Environment env = ClientEnvironment();
    env["HOME"] = dir_;
    env["XDG_CONFIG_HOME"] = dir_ + "/config";
    env["XDG_CACHE_HOME"] = dir_ + "/cache";
    env["XDG_DATA_HOME"] = dir_ + "/data";
    if (!wm_.Start({"openbox", "--sm-disable"}, env, dir_, "", dir_ + "/openbox.log"))
        return fail("cannot start openbox");
    const Atom check = AtomOf(display_, "_NET_SUPPORTING_WM_CHECK");
    const Window root = DefaultRootWindow(display_);
    const bool managed = WaitFor(
        [&] {
            // A window manager puts a window id on the root window, and that window carries the
            // same property pointing to itself. Checking both tells a live manager from a property
            // left behind by one that has gone.
            const auto w = CardinalList(display_, root, check, XA_WINDOW);
            if (w.empty()) return false;
            const auto self = CardinalList(display_, w[0], check, XA_WINDOW);
            return !self.empty() && self[0] == w[0];
        },
        15s);
    if (!managed) return fail("openbox did not start: " + ReadFile(dir_ + "/openbox.log"));
    // openbox announces itself before it has finished starting, and a window mapped in between
    // may stay unmanaged: wait until it has taken a probe window of ours.
    if (!ProbeWindowManager()) return fail("openbox manages no window: " + Diagnose());
    return true;
}

// Maps a small window until it appears in the manager's client list, then destroys it and waits
// for it to leave the list, so that later searches do not meet it.
bool XSession::ProbeWindowManager() {
    const Window root = DefaultRootWindow(display_);
    const Window probe = XCreateSimpleWindow(display_, root, 1200, 1000, 10, 10, 0, 0, 0);
    XStoreName(display_, probe, "e2e probe");
    bool managed = false;
    const auto deadline = Clock::now() + 15s;
    while (!managed && Clock::now() < deadline) {
        XMapWindow(display_, probe);
        XFlush(display_);
        managed = WaitFor(
            [&] {
                const auto list = Stacking();
                return std::find(list.begin(), list.end(), probe) != list.end();
            },
            250ms, 5ms);
        if (!managed) {
            // Mapping a window that is already mapped does nothing, so it is unmapped first; the
            // next round then sends a fresh request that openbox can pick up.
            XUnmapWindow(display_, probe);
            XFlush(display_);
        }
    }
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    return managed && WaitFor([&] {
               const auto list = Stacking();
               return std::find(list.begin(), list.end(), probe) == list.end();
           });
}

void XSession::Stop() {
    // The connection is closed before the server is killed, because Xlib ends the whole process
    // when a connection breaks under it. The folder goes last, since both programs keep their logs
    // there.
    if (display_) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    wm_.Kill();
    xvfb_.Kill();
    if (!dir_.empty()) RemoveTree(dir_);
    dir_.clear();
    name_.clear();
}

Environment XSession::ClientEnvironment() const {
    Environment env = CurrentEnvironment();
    env["DISPLAY"] = name_;
    // The two variables removed belong to the session the tests are run from. Its authority file
    // does not concern this server, and a toolkit that sees WAYLAND_DISPLAY might open its windows
    // there instead.
    env.erase("XAUTHORITY");
    env.erase("WAYLAND_DISPLAY");
    return env;
}

std::vector<WindowId> XSession::WindowList(const char* property) {
    if (!display_) return {};
    return CardinalList(display_, DefaultRootWindow(display_), AtomOf(display_, property),
                        XA_WINDOW);
}

// The list runs from bottom to top and holds only windows that the manager has taken over. Find,
// StacksAbove and FocusWindow rely on this.
std::vector<WindowId> XSession::Stacking() { return WindowList("_NET_CLIENT_LIST_STACKING"); }

std::string XSession::Title(WindowId w) {
    if (!display_) return {};
    if (auto t = TextProperty(display_, w, AtomOf(display_, "_NET_WM_NAME"),
                              AtomOf(display_, "UTF8_STRING")))
        return *t;
    // Older clients set WM_NAME alone, as STRING or COMPOUND_TEXT.
    XTextProperty prop{};
    std::string title;
    if (XGetWMName(display_, w, &prop) && prop.value) {
        char** list = nullptr;
        int count = 0;
        // A positive result counts characters that could not be converted and still delivers text,
        // so only negative values are failures. In that case the raw bytes are used as the title.
        if (Xutf8TextPropertyToTextList(display_, &prop, &list, &count) >= Success && list) {
            if (count > 0 && list[0]) title = list[0];
            XFreeStringList(list);
        } else {
            title.assign(reinterpret_cast<const char*>(prop.value), prop.nitems);
        }
        XFree(prop.value);
    }
    return title;
}

bool XSession::Viewable(WindowId w) {
    XWindowAttributes a{};
    // IsViewable requires the window and all its ancestors to be mapped, so a client inside an
    // unmapped frame does not count.
    return display_ && XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
}

std::optional<int> XSession::Pid(WindowId w) {
    const auto v = CardinalList(display_, w, AtomOf(display_, "_NET_WM_PID"), XA_CARDINAL);
    if (v.empty()) return std::nullopt;
    return static_cast<int>(v[0]);
}

std::vector<std::string> XSession::AtomNames(WindowId w, const std::string& property) {
    std::vector<std::string> names;
    if (!display_) return names;
    for (unsigned long atom : CardinalList(display_, w, AtomOf(display_, property.c_str()), XA_ATOM)) {
        if (char* name = XGetAtomName(display_, atom)) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

std::vector<WindowId> XSession::FindAll(const std::string& title) {
    std::vector<WindowId> found;
    for (WindowId w : Stacking())
        if (Title(w) == title && Viewable(w)) found.push_back(w);
    return found;
}

std::optional<WindowId> XSession::Find(const std::string& title) {
    const auto all = FindAll(title);
    if (all.empty()) return std::nullopt;
    return all.back();  // the topmost
}

std::optional<WindowId> XSession::WaitWindow(const std::string& title, Millis timeout) {
    std::optional<WindowId> found;
    // The assignment inside the condition keeps the window from the successful poll, so it need
    // not be looked up again.
    WaitFor([&] { return (found = Find(title)).has_value(); }, timeout);
    return found;
}

bool XSession::WaitGone(const std::string& title, Millis timeout) {
    // A window counts as gone once it is destroyed, unmapped or retitled. If it has not appeared
    // yet this returns true at once, so wait for it to open first.
    return WaitFor([&] { return !Find(title); }, timeout);
}

std::string XSession::Describe() {
    std::string out = "windows bottom to top:";
    for (WindowId w : Stacking()) {
        if (!Viewable(w)) continue;
        out += " [" + Title(w) + " outer " + OuterRect(w).str() + "]";
    }
    return out;
}

std::string XSession::Diagnose() {
    std::string out = "display " + name_ + (xvfb_.Running() ? " (Xvfb running" : " (Xvfb gone") +
                      (wm_.Running() ? ", openbox running)\n" : ", openbox gone)\n");
    out += Describe() + "\n";
    if (wm_.pid() > 0) {
        // wchan and stat show whether the process sleeps and where. The kernel stack is usually
        // readable only by root and otherwise adds nothing, since ReadFile returns an empty
        // string.
        out += "openbox state: " + ReadFile("/proc/" + std::to_string(wm_.pid()) + "/wchan") + " ";
        const std::string st = ReadFile("/proc/" + std::to_string(wm_.pid()) + "/stat");
        out += st.substr(0, 60) + "\n" + ReadFile("/proc/" + std::to_string(wm_.pid()) + "/stack");
    }
    out += "Xvfb log:\n" + ReadFile(dir_ + "/xvfb.log");
    out += "openbox log:\n" + ReadFile(dir_ + "/openbox.log");
    return out;
}

// The window manager places a client inside a frame of its own, so this climbs until the parent is
// the root window. A window without a frame is returned itself, and the depth limit ends the climb
// in any case.
WindowId XSession::FrameOf(WindowId w) {
    const Window root = DefaultRootWindow(display_);
    Window current = w;
    for (int depth = 0; depth < 16; ++depth) {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display_, current, &r, &parent, &children, &n)) break;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        current = parent;
    }
    return current;
}

Rect XSession::OuterRect(WindowId w) {
    if (!display_) return {};
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, FrameOf(w), &a)) return {};
    // X reports width and height without the border: a 300x200 frame with border 1 covers 302x202.
    // The position needs no conversion because the frame's parent is the root.
    return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
}

Rect XSession::ClientRect(WindowId w) {
    if (!display_) return {};
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, w, &a)) return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which is the frame for a managed
    // window, so the client's own corner is translated to root coordinates.
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

bool XSession::StacksAbove(WindowId upper, WindowId lower) {
    const auto s = Stacking();
    const auto u = std::find(s.begin(), s.end(), upper), l = std::find(s.begin(), s.end(), lower);
    // The list runs bottom to top, so the later position is the higher window. If either window is
    // missing, or both are the same, the answer is false.
    return u != s.end() && l != s.end() && u > l;
}

std::optional<WindowId> XSession::ActiveWindow() {
    const auto v = WindowList("_NET_ACTIVE_WINDOW");
    if (v.empty() || v[0] == 0) return std::nullopt;
    return v[0];
}

std::optional<WindowId> XSession::FocusWindow() {
    if (!display_) return std::nullopt;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == None || focus == PointerRoot) return std::nullopt;
    const auto clients = Stacking();
    const Window root = DefaultRootWindow(display_);
    // Toolkits often put the focus on an inner window, so this climbs from there to the first
    // ancestor in the client list. Reaching the root without a match means that no managed window
    // has the focus.
    for (Window current = focus; current && current != root;) {
        if (std::find(clients.begin(), clients.end(), current) != clients.end()) return current;
        Window r = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display_, current, &r, &parent, &children, &n)) break;
        if (children) XFree(children);
        current = parent;
    }
    return std::nullopt;
}

bool XSession::WaitFocus(WindowId w, Millis settle, Millis timeout) {
    std::optional<Clock::time_point> since;
    return WaitFor(
        [&] {
            if (FocusWindow() != w) {
                // Losing the focus restarts the measurement, so the window must hold it for settle
                // without a break. The timeout must be longer than settle for this to succeed.
                since.reset();
                return false;
            }
            if (!since) since = Clock::now();
            return Clock::now() - *since >= settle;
        },
        timeout, 10ms);
}

Image XSession::Grab() {
    if (!display_) return {};
    XWindowAttributes a{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &a);
    return GrabArea({0, 0, a.width, a.height});
}

Image XSession::GrabArea(const Rect& r) {
    Image image;
    if (!display_ || r.w <= 0 || r.h <= 0) return image;
    // An area reaching beyond the root window makes the request fail; the error handler swallows
    // the error and the null result becomes an empty image.
    XImage* x = XGetImage(display_, DefaultRootWindow(display_), r.x, r.y,
                          static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), AllPlanes,
                          ZPixmap);
    if (!x) return image;
    image.width = r.w;
    image.height = r.h;
    image.pixels.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
    // In this common layout the four bytes already form 0xRRGGBB and can be copied directly, which
    // spares a call to XGetPixel for each pixel. Rows are addressed by bytes_per_line because they
    // may be padded.
    const bool plain = x->bits_per_pixel == 32 && x->red_mask == 0xff0000 &&
                       x->green_mask == 0xff00 && x->blue_mask == 0xff;
    for (int y = 0; y < r.h; ++y) {
        for (int col = 0; col < r.w; ++col) {
            std::uint32_t p = 0;
            if (plain) {
                std::memcpy(&p, x->data + static_cast<ptrdiff_t>(y) * x->bytes_per_line + col * 4,
                            4);
            } else {
                p = static_cast<std::uint32_t>(XGetPixel(x, col, y));
            }
            // The mask clears the unused top byte. MostCommon counts whole values, so stray bits
            // there would split one colour into several.
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(r.w) +
                         static_cast<size_t>(col)] = p & 0xffffff;
        }
    }
    XDestroyImage(x);
    return image;
}

RunResult XSession::Tool(const std::vector<std::string>& argv, Millis timeout) const {
    // The client environment makes the tool act on this session's display instead of the one the
    // tests were started from.
    return Run(argv, ClientEnvironment(), timeout);
}

bool XSession::MoveTo(int x, int y) {
    auto at = [&] {
        Window root = 0, child = 0;
        int rx = -1, ry = -1, wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy,
                      &mask);
        return rx == x && ry == y;
    };
    if (!display_) return false;
    if (at()) return true;  // xdotool's --sync would wait for a move that never comes
    if (Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}).code != 0)
        return false;
    // The tool's exit code only says that the request was sent, so the pointer position is polled
    // until the server reports it at the target.
    return WaitFor(at, 5s, 5ms);
}

bool XSession::Click(int x, int y, int button) {
    // Moving first, then clicking in a second step, lets the window under the pointer see the
    // pointer arrive before the press, as it would under a person's hand.
    if (!MoveTo(x, y)) return false;
    // True means that the click was sent, not that the program has reacted; callers have to wait
    // for the effect.
    return Tool({"xdotool", "click", std::to_string(button)}).code == 0;
}

bool XSession::Key(const std::string& keys) {
    return Tool({"xdotool", "key", "--clearmodifiers", keys}).code == 0;
}

bool XSession::Type(const std::string& text) {
    // At 30 ms a key, a text of 100 characters takes about 3 seconds, which has to fit into the
    // timeout of Tool.
    return Tool({"xdotool", "type", "--delay", "30", text}).code == 0;
}

bool XSession::Activate(WindowId w) {
    return Tool({"xdotool", "windowactivate", "--sync", std::to_string(w)}).code == 0;
}

bool XSession::Close(WindowId w) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", w);
    // With -i the argument is taken as a window id instead of a title. The window manager asks the
    // window to close, so the program can still show a prompt or stay open.
    return Tool({"wmctrl", "-i", "-c", id}).code == 0;
}

// ---------------------------------------------------------------- screenshots

std::string ScreenshotDir() {
#ifdef E2E_SCREENSHOT_DIR
    const std::string dir = E2E_SCREENSHOT_DIR;
#else
    const std::string dir = "e2e-screenshots";
#endif
    // Creates only the last level of the path. The result is ignored because the folder normally
    // exists after the first call.
    mkdir(dir.c_str(), 0755);
    return dir;
}

namespace {
std::string TestName() {
    std::string name = "unnamed";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised tests have slashes in their names, which would act as folder separators:
        // "Sizes/Box.Opens/0" becomes "Sizes_Box.Opens_0". Outside a running test the name stays
        // "unnamed".
        std::replace(name.begin(), name.end(), '/', '_');
    }
    return name;
}
}  // namespace

std::string ScreenshotPath(const std::string& step) {
    return ScreenshotDir() + "/" + TestName() + "-" + step + ".png";
}

void ClearScreenshots() {
    // The trailing dash limits the match to the current test, so that clearing "Box.Opens" leaves
    // the pictures of "Box.OpensTwice" alone.
    const std::string dir = ScreenshotDir(), prefix = TestName() + "-";
    if (DIR* d = opendir(dir.c_str())) {
        std::vector<std::string> old;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            // Names are collected first and deleted after closedir, because changing a folder
            // while it is being read may affect which entries readdir returns.
            if (name.rfind(prefix, 0) == 0) old.push_back(name);
        }
        closedir(d);
        for (const auto& name : old) unlink((dir + "/" + name).c_str());
    }
}

}  // namespace e2e
