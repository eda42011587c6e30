// In-process test support: raising events, running the loop, real key and mouse events, and
// reading back what a window paints.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "qt_runtime.h"
#include "runtime/testing.h"

namespace rt::testing {

using namespace rt::detail;

// Drives windows and controls from a test and reads back the result. Handles are resolved to live
// widgets on each call, and one whose window or control is gone makes the call do nothing or
// return an empty result. Keys and mouse buttons are sent synchronously to the widget as Qt
// events, while ProcessEvents lets timers, queued repaints and deferred deletions happen. Both
// Grab overloads take their pixels from Shown, and SavePng writes such an image to disk.
bool Raise(ControlRef control, Event event, const EventArgs& args) {
    return RaiseControlEvent(control, event, args);
}

void ProcessEvents(int ms) {
    if (!QCoreApplication::instance()) return;
    if (ms > 0) {
        // A nested loop keeps timers and handlers running for the whole wait; processEvents alone
        // would return as soon as the queue is empty.
        QEventLoop loop;
        QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents does not reliably deliver deferred deletions outside a running event loop, so
    // they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

Qt::KeyboardModifiers Modifiers(int keys) {
    Qt::KeyboardModifiers m;
    if (keys & KeyCtrl) m |= Qt::ControlModifier;
    if (keys & KeyShift) m |= Qt::ShiftModifier;
    if (keys & KeyAlt) m |= Qt::AltModifier;
    return m;
}

// Null when the window is unknown, and also when its widget has been deleted, since the QPointer
// then clears itself.
WindowWidget* WidgetOf(Window window) {
    WindowState* w = FindWindowState(window.id());
    return w ? w->widget.data() : nullptr;
}

QImage Render(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and parts the widget does not paint would show
    // them.
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

Image ToImage(const QImage& source) {
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    Image out;
    out.width = argb.width();
    out.height = argb.height();
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        // Copied row by row into a tightly packed array, where pixel (x, y) sits at y * width + x:
        // with width 3, pixel (1, 2) is at index 7.
        std::copy(line, line + out.width, out.pixels.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    return out;
}

}  // namespace

void SendKey(Window window, Key key, int modifiers) {
    WindowWidget* w = WidgetOf(window);
    if (!w) return;
    int code = Qt::Key_Escape;
    QString text;
    switch (key) {
        case Key::Escape: code = Qt::Key_Escape; text = QStringLiteral("\x1b"); break;
        case Key::Tab: code = Qt::Key_Tab; text = QStringLiteral("\t"); break;
        case Key::Backtab: code = Qt::Key_Backtab; break;
        case Key::Return: code = Qt::Key_Return; text = QStringLiteral("\r"); break;
        case Key::Space: code = Qt::Key_Space; text = QStringLiteral(" "); break;
    }
    // Without a focused child the window itself gets the key. The QPointer notices when handling
    // the press deletes the target, in which case no release is sent.
    QPointer<QWidget> target = w->focusWidget() ? w->focusWidget() : w;
    QKeyEvent press(QEvent::KeyPress, code, Modifiers(modifiers), text);
    QApplication::sendEvent(target.data(), &press);
    if (!target) return;
    QKeyEvent release(QEvent::KeyRelease, code, Modifiers(modifiers), text);
    QApplication::sendEvent(target.data(), &release);
}

void SendMouse(Control control, int button, bool doubleClick, int modifiers) {
    ControlState* c = FindControlState(control.ref());
    if (!c || !c->widget) return;
    QPointer<QWidget> target = c->widget.data();
    // 1 is left, 2 is right and any other number is the middle button.
    const Qt::MouseButton which = button == 1   ? Qt::LeftButton
                                  : button == 2 ? Qt::RightButton
                                                : Qt::MiddleButton;
    // The click lands in the middle of the widget, in whole pixels: a width of 75 gives x = 37.
    const QPointF local(target->width() / 2, target->height() / 2);
    const QPointF global = target->mapToGlobal(local);
    const Qt::KeyboardModifiers mods = Modifiers(modifiers);
    // The held argument is the button state after the event, so a press includes its own button
    // and a release has none. The target is checked before each event because a handler run by the
    // previous one may have deleted it.
    const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        if (!target) return;
        QMouseEvent e(type, local, local, global, which, held, mods);
        QApplication::sendEvent(target.data(), &e);
    };
    send(QEvent::MouseButtonPress, which);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // Follows Qt's order for a double click: press, release, double click, release. The second
    // press arrives only as the double-click event.
    if (doubleClick) {
        send(QEvent::MouseButtonDblClick, which);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

std::string FocusedControl(Window window) {
    WindowWidget* w = WidgetOf(window);
    if (!w) return {};
    ControlRef ref;
    // Empty when nothing has the focus or the focused widget stands for no control.
    if (!ControlOfWidget(w->focusWidget(), &ref)) return {};
    return ControlName(ref);
}

namespace {

// What the window shows: on the offscreen platform its backing store, so that a test sees what
// partial repaints left there; elsewhere a fresh rendering.
QImage Shown(WindowWidget* w) {
    if (w->isVisible() && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Lets pending repaints reach the backing store before it is read.
        ProcessEvents();
        if (QScreen* screen = w->screen()) {
            const QPixmap shown = screen->grabWindow(w->winId());
            // A grab of another size would not line up with widget coordinates, so the fresh
            // rendering is used instead.
            if (shown.size() == w->size()) return shown.toImage();
        }
    }
    return Render(w);
}

}  // namespace

Image Grab(Window window) {
    WindowWidget* w = WidgetOf(window);
    if (!w) return {};
    return ToImage(Shown(w));
}

Image Grab(Control control) {
    ControlState* c = FindControlState(control.ref());
    WindowWidget* w = WidgetOf(Window(control.ref().window));
    if (!c || !c->widget || !w) return {};
    // What the control shows on screen, the window beneath a transparent label included.
    return ToImage(Shown(w).copy(c->widget->geometry()));
}

bool SavePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) return false;
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.width; ++x) line[x] = image.at(x, y);
    }
    return out.save(ToQString(path), "PNG");
}

int TimerStarts(Timer timer) {
    ControlState* c = FindControlState(timer.ref());
    // 0 also stands for a timer that is gone, so it does not prove that a live timer never
    // started.
    return c && c->timer ? c->timer->starts() : 0;
}

void Repaint(Window window) {
    // repaint() paints before it returns, whereas update() would only queue the work.
    if (WindowWidget* w = WidgetOf(window)) w->repaint();
}

}  // namespace rt::testing
