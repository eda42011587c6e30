// The Qt side of the runtime: window and control state, the widgets of each control kind and the
// helpers they share. Never included from outside runtime/src.
#pragma once

#include <QAbstractButton>
#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRawFont>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal.h"
#include "runtime/controls.h"
#include "runtime/definition.h"

namespace rt::detail {

QString ToQString(std::string_view text);
std::string FromQString(const QString& text);

// The system colours the controls are drawn in.
namespace sys {
inline const QColor Face(240, 240, 240);
inline const QColor Highlight(255, 255, 255);
inline const QColor Light(227, 227, 227);
inline const QColor Shadow(160, 160, 160);
inline const QColor DarkShadow(105, 105, 105);
inline const QColor ButtonText(0, 0, 0);
inline const QColor BarTrough(230, 230, 230);
inline const QColor BarFill(6, 176, 37);
}  // namespace sys

// 0x00BBGGRR; DefaultColour gives the fallback.
QColor ToQColor(Colour colour, const QColor& fallback);

// The face mapped to an installed one; no face gives the default GUI font.
QFont MakeFont(const Font& font);
// The family that stands in for a face: the face itself when installed, else a CJK face.
QString MapFace(const QString& face);

// Null when the bytes are not a JPEG that libjpeg can decode to RGB.
QImage DecodeJpeg(std::string_view bytes);
// ICO or GIF through Qt's readers, the transparency colour made transparent; null on failure.
QImage DecodeButtonPicture(std::string_view bytes, Colour transparency);

// The raised window edge, two pixels wide, drawn inside rect.
void DrawRaisedEdge(QPainter& painter, const QRect& rect);
void DrawSunkenEdge(QPainter& painter, const QRect& rect);

// Every entry from a toolkit event into a handler runs inside one of these, so that windows
// destroyed meanwhile are only deleted once no handler is on the stack.
class DispatchScope {
public:
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};
bool InDispatch();

class TimerObject;

struct ControlState {
    ControlDef def;
    bool visible = true;
    std::string caption;
    int minimum = 0, maximum = 100, position = 0;
    QPointer<QWidget> widget;  // visual controls
    QPointer<TimerObject> timer;
};

class WindowWidget;

struct WindowState {
    WindowId id = 0;
    WindowDef def;
    std::vector<std::unique_ptr<ControlState>> controls;  // unit n at index n - 1
    QPointer<WindowWidget> widget;
};

WindowState* FindWindowState(WindowId id);
ControlState* FindControlState(ControlRef ref);
// The window of the toolkit widget, or nullptr when it is none of ours.
WindowWidget* OurWindowOf(QObject* object);
// The control a widget stands for, or nullptr.
ControlState* ControlOfWidget(const QWidget* widget, ControlRef* ref = nullptr);

// Toolkit-facing widgets. Each holds its (window, unit) pair and looks the state up on use.

class WindowWidget : public QWidget {
public:
    WindowWidget(WindowId id, const WindowDef& def);
    WindowId id() const { return id_; }
    // Moves and sizes the window so that its outer rectangle, frame included, is the design one.
    void FitFrame();
    void PaintBackground(QPainter& painter, const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    WindowId id_;
    Rect outer_;
    bool framed_;
    bool measureFrame_ = false;
    std::string_view picture_;
    QColor back_;
    bool decoded_ = false;
    QImage image_;
    QPixmap stretched_;
    int fits_ = 0;  // frame fits after events, bounded against a window manager that fights
};

class LabelWidget : public QWidget {
public:
    LabelWidget(QWidget* parent, ControlRef ref, const ControlDef& def);
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ControlRef ref_;
    bool opaque_;
    QString caption_;
    QColor text_, back_;
    int flags_;
    Edge border_;
};

class SuperButtonWidget : public QAbstractButton {
public:
    SuperButtonWidget(QWidget* parent, ControlRef ref, const ControlDef& def);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    bool hover_ = false;
};

class PushButtonWidget : public QPushButton {
public:
    PushButtonWidget(QWidget* parent, ControlRef ref, const ControlDef& def);
};

class EditBoxWidget : public QLineEdit {
public:
    EditBoxWidget(QWidget* parent, const ControlDef& def);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A glyph rasterised once in the text colour, and where it sits against its origin.
    struct Glyph {
        QImage image;
        QPointF offset;
    };
    void PaintFromGlyphCache();
    const Glyph& CachedGlyph(const QRawFont& font, quint32 index);

    Edge border_;
    // The draw box shows a new name every 10 ms at a very large size, where the toolkit
    // rasterises every glyph from its outline each time; names share few characters.
    QHash<QPair<QString, quint32>, Glyph> glyphs_;
};

class ProgressBarWidget : public QWidget {
public:
    ProgressBarWidget(QWidget* parent, const ControlDef& def);
    void SetValues(int minimum, int maximum, int position);
    // The share of the bar drawn filled, 0..1.
    static double Fraction(int minimum, int maximum, int position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int minimum_ = 0, maximum_ = 100, position_ = 0;
    bool vertical_;
    Edge border_;
};

class TimerObject : public QObject {
public:
    TimerObject(QObject* parent, ControlRef ref);
    int Interval() const { return interval_; }
    // Negative counts as 0; the same value keeps the phase; 0 stops; another value restarts.
    void SetInterval(int ms);
    void Stop();
    int starts() const { return starts_; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    ControlRef ref_;
    QBasicTimer timer_;
    int interval_ = 0;
    int starts_ = 0;
};

// Application-wide: Esc closes our window that has the focus.
void InstallKeyFilter();
// Called when the last window is gone: ends every running message loop.
void EndMessageLoops();
// Deletes the toolkit objects of destroyed windows once no handler is running.
void FlushGraveyard();
// Destroys every window that is still loaded (at the end of the program).
void DestroyAllWindows();
bool AnyWindowLoaded();
void ApplyApplicationIcon();

}  // namespace rt::detail
