// The program-wide part of the runtime: the application object, the message loop, exit
// callbacks, the program folder and the application icon.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "qt_runtime.h"
#include "runtime/runtime.h"
#include "runtime/testing.h"

namespace rt {
namespace detail {

namespace {

// One process-wide state shared by the functions below. argv stays null until RunApplication or
// InitRuntime fills it, and app stays null when a host has already created the application object.
struct AppState {
    // QApplication keeps a reference to argc and reads argv for its whole life.
    int argc = 0;
    // Set once; a later RunApplication keeps the first arguments, since the application object may
    // still refer to them.
    char** argv = nullptr;
    char programName[16] = "contest";
    char* fallbackArgv[2] = {programName, nullptr};
    QApplication* app = nullptr;  // ours when we made it
    int runDepth = 0;
    std::vector<void (*)()> exitCallbacks;
    // Pointers to the stack objects of RunMessageLoop calls in progress, innermost last.
    std::vector<QEventLoop*> loops;
    std::optional<std::string> runDirectory;
    std::string icon;
};

AppState& State() {
    static AppState* state = new AppState;  // outlives static destruction and exit(-1)
    return *state;
}

}  // namespace

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }

// The lowest byte is red, then green, then blue: 0xFF8000 gives red 0, green 128, blue 255.
QColor ToQColor(Colour colour, const QColor& fallback) {
    if (colour == DefaultColour) return fallback;
    return QColor(static_cast<int>(colour & 0xffu), static_cast<int>((colour >> 8) & 0xffu),
                  static_cast<int>((colour >> 16) & 0xffu));
}

// Ends nested loops too; each RunMessageLoop takes its own entry out once its exec() returns, so
// the list does not change here.
void EndMessageLoops() {
    for (QEventLoop* loop : State().loops) loop->quit();
}

// Does nothing without a widget application; the bytes stay in the state and InitRuntime calls
// this again once one exists. Bytes that do not decode leave the present icon in place.
void ApplyApplicationIcon() {
    const AppState& s = State();
    if (s.icon.empty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QPixmap pixmap;
    if (pixmap.loadFromData(reinterpret_cast<const uchar*>(s.icon.data()),
                            static_cast<uint>(s.icon.size()))) {
        QApplication::setWindowIcon(QIcon(pixmap));
    }
}

}  // namespace detail

using namespace detail;

int RunApplication(int argc, char** argv, const std::function<int()>& entry) {
    AppState& s = State();
    if (s.runDepth == 0 && !s.argv) {
        s.argc = argc;
        s.argv = argv;
    }
    ++s.runDepth;
    const int result = entry ? entry() : 0;
    --s.runDepth;
    if (s.runDepth == 0) DestroyAllWindows();
    if (QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Each routine once, in the order registered; one registered meanwhile runs as well.
    for (size_t i = 0; i < s.exitCallbacks.size(); ++i) s.exitCallbacks[i]();
    // Cleared only after the loop, so a callback that registers itself again while running is
    // still found as a duplicate and does not run twice.
    s.exitCallbacks.clear();
    if (s.runDepth == 0 && s.app) {
        // Only an application made by InitRuntime is deleted; one made by a host stays with the
        // host.
        delete s.app;
        s.app = nullptr;
    }
    return result;
}

// Reuses an application object that already exists. The folder is looked up after that object is
// there, because GetRunDirectory then asks Qt for the program path.
void InitRuntime() {
    AppState& s = State();
    if (!QCoreApplication::instance()) {
        if (!s.argv) {
            s.argc = 1;
            s.argv = s.fallbackArgv;
        }
#if !defined(_WIN32) && !defined(__APPLE__)
        // With no display at all the toolkit would abort; say why and stop instead.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            std::fputs("No display: start the console from a desktop session (DISPLAY is not set).\n",
                       stderr);
            std::exit(1);
        }
#endif
        s.app = new QApplication(s.argc, s.argv);
    }
    // Otherwise Qt would quit by itself when the last visible window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallKeyFilter();
    ApplyApplicationIcon();
    const std::string folder = GetRunDirectory();
    // A program directly under the root, such as "/contest", has an empty folder; the root path
    // stands in for it.
    QDir::setCurrent(folder.empty() ? QDir::rootPath() : ToQString(folder));
}

void AddExitCallback(void (*callback)()) {
    if (!callback) return;
    auto& callbacks = State().exitCallbacks;
    if (std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end())
        callbacks.push_back(callback);
}

// Blocks until EndMessageLoops, and returns at once when no window is loaded. Calls may nest.
void RunMessageLoop() {
    if (!QCoreApplication::instance() || !AnyWindowLoaded()) return;
    AppState& s = State();
    QEventLoop loop;
    s.loops.push_back(&loop);
    loop.exec();
    s.loops.erase(std::find(s.loops.begin(), s.loops.end(), &loop));
    // Carries out the deleteLater() requests left over from the loop before the caller goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "/opt/app//run" first becomes "/opt/app//", then "/opt/app". A bare "run" gives an empty text.
std::string FolderOfFile(std::string_view path) {
    const auto isSeparator = [](char c) {
#ifdef _WIN32
        return c == '/' || c == '\\';
#else
        return c == '/';
#endif
    };
    size_t end = path.size();
    while (end > 0 && !isSeparator(path[end - 1])) --end;  // drop the file name
    while (end > 0 && isSeparator(path[end - 1])) --end;   // and the separators before it
    return std::string(path.substr(0, end));
}

// A directory set for testing wins, even an empty one; then Qt's program path, then argv[0].
std::string GetRunDirectory() {
    const AppState& s = State();
    if (s.runDirectory) return *s.runDirectory;
    QString file;
    if (QCoreApplication::instance()) {
        file = QCoreApplication::applicationFilePath();
    } else if (s.argv && s.argv[0]) {
        file = QString::fromLocal8Bit(s.argv[0]);
    }
    // Follows symbolic links to the real program. The result is empty when the file does not
    // exist, and then the unresolved path is kept.
    const QString resolved = QFileInfo(file).canonicalFilePath();
    if (!resolved.isEmpty()) file = resolved;
    return FolderOfFile(FromQString(QDir::toNativeSeparators(file)));
}

void SetApplicationIcon(std::string_view encoded) {
    State().icon.assign(encoded);
    ApplyApplicationIcon();
}

namespace testing {
void SetRunDirectory(std::optional<std::string> directory) {
    State().runDirectory = std::move(directory);
}
}  // namespace testing

}  // namespace rt
