// The window registry: loading a window from its definition, destroying it, and the handle
// operations, which look the window and control up on every use.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "qt_runtime.h"
#include "runtime/runtime.h"

namespace rt {
namespace detail {

namespace {

// Owns the state of the loaded windows. The states sit behind unique_ptr, so a WindowState keeps
// its address while other windows come and go.
std::map<WindowId, std::unique_ptr<WindowState>>& Registry() {
    static std::map<WindowId, std::unique_ptr<WindowState>> windows;
    return windows;
}

// Raised before use, so the first window gets 1 and a destroyed window's id is not handed to the
// next one. A stale handle therefore finds nothing.
WindowId lastWindowId = 0;
// Number of DispatchScope objects alive. Above zero, a handler or a closing event may still be
// using a widget.
int dispatchDepth = 0;
// Toolkit objects of destroyed windows, deleted once no handler is on the stack (a handler may
// destroy the window whose event it runs in).
std::vector<QPointer<QWidget>>& Graveyard() {
    // QPointer turns null if a widget is deleted by other means while it waits here.
    static std::vector<QPointer<QWidget>> graveyard;
    return graveyard;
}

const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label: return "Label";
        case ControlKind::TransLabel: return "TransLabel";
        case ControlKind::SuperButton: return "SuperButton";
        case ControlKind::Button: return "Button";
        case ControlKind::EditBox: return "EditBox";
        case ControlKind::ProgressBar: return "ProgressBar";
        case ControlKind::Timer: return "Timer";
        case ControlKind::DBConnection: return "DBConnection";
        case ControlKind::RecordSet: return "RecordSet";
    }
    return "?";
}

// Kinds without a widget; their place is not checked when a definition is validated.
bool IsVisual(ControlKind kind) {
    return kind != ControlKind::Timer && kind != ControlKind::DBConnection &&
           kind != ControlKind::RecordSet;
}

// Lists which bindings a definition may contain. Created belongs to the window's own handler, so
// no control may bind it.
bool RaisedBy(ControlKind kind, Event event) {
    switch (event) {
        case Event::Created: return false;
        case Event::Clicked: return kind == ControlKind::Button || kind == ControlKind::SuperButton;
        case Event::LeftButtonDown:
        case Event::RightButtonDown:
        case Event::Feedback: return kind == ControlKind::Label || kind == ControlKind::TransLabel;
        case Event::Tick: return kind == ControlKind::Timer;
    }
    return false;
}

// Holds progress bar values in 0..32767: -5 becomes 0 and 40000 becomes 32767.
int Clamp16(int value) { return std::clamp(value, 0, 32767); }

}  // namespace

DispatchScope::DispatchScope() { ++dispatchDepth; }
DispatchScope::~DispatchScope() {
    // Only the outermost scope flushes. A nested handler that returns leaves the widgets alone for
    // the handlers still running beneath it.
    if (--dispatchDepth == 0) FlushGraveyard();
}
bool InDispatch() { return dispatchDepth > 0; }

void FlushGraveyard() {
    auto& graveyard = Graveyard();
    // Swapping the list out first leaves the graveyard empty, so a later flush cannot schedule the
    // same entries again.
    if (dispatchDepth > 0 || graveyard.empty()) return;
    std::vector<QPointer<QWidget>> dead;
    dead.swap(graveyard);
    // Toolkit code of the destroyed widget may still be on the stack below us: let the event
    // loop delete them once it has returned.
    for (const QPointer<QWidget>& w : dead) {
        if (w) w->deleteLater();
    }
}

// The pointer is good only until the window is destroyed. Look it up again after running a
// handler.
WindowState* FindWindowState(WindowId id) {
    auto& windows = Registry();
    const auto found = windows.find(id);
    return found == windows.end() ? nullptr : found->second.get();
}

// Units count from 1, so unit 1 is controls[0]. Zero, negative and too large units give null, as
// does a window that is gone.
ControlState* FindControlState(ControlRef ref) {
    WindowState* w = FindWindowState(ref.window);
    if (!w || ref.unit < 1 || static_cast<size_t>(ref.unit) > w->controls.size()) return nullptr;
    return w->controls[static_cast<size_t>(ref.unit - 1)].get();
}

WindowWidget* OurWindowOf(QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* window = dynamic_cast<WindowWidget*>(static_cast<QWidget*>(object)->window());
    // A destroyed window's widget can outlive its registry entry while it waits for deletion.
    // Checking the registry keeps such a widget from counting as a window.
    if (!window || !FindWindowState(window->id())) return nullptr;
    return window;
}

ControlState* ControlOfWidget(const QWidget* widget, ControlRef* ref) {
    if (!widget) return nullptr;
    auto* window = dynamic_cast<WindowWidget*>(widget->window());
    if (!window) return nullptr;
    WindowState* w = FindWindowState(window->id());
    if (!w) return nullptr;
    for (size_t i = 0; i < w->controls.size(); ++i) {
        const QWidget* cw = w->controls[i]->widget.data();
        // Also matches widgets nested inside a control's widget, so an event on an inner part is
        // traced to its control.
        if (cw && (cw == widget || cw->isAncestorOf(widget))) {
            if (ref) *ref = ControlRef{w->id, static_cast<int>(i + 1)};
            return w->controls[i].get();
        }
    }
    return nullptr;
}

// Runs the first binding that matches the event and has a handler; later bindings for the same
// event are not run. Returns true only if a handler ran, and false for a control that no longer
// exists.
bool RaiseControlEvent(ControlRef control, Event event, const EventArgs& args) {
    ControlState* c = FindControlState(control);
    if (!c) return false;
    for (const EventBinding& b : c->def.events) {
        if (b.event != event || !b.handler) continue;
        // The handler may destroy the window, and with it this binding.
        const Handler handler = b.handler;
        // Keeps a window destroyed by the handler in the graveyard until the handler has returned.
        DispatchScope scope;
        handler(args);
        return true;
    }
    return false;
}

std::string ControlName(ControlRef control) {
    const ControlState* c = FindControlState(control);
    return c ? c->def.name : std::string();
}

bool AnyWindowLoaded() { return !Registry().empty(); }

// Takes the first entry afresh on each pass, since DestroyUnit erases it and a destroyed handler
// may remove or load further windows. An iterator kept across passes could dangle.
void DestroyAllWindows() {
    while (!Registry().empty()) DestroyUnit(Window(Registry().begin()->first));
}

// ---- the window widget ----------------------------------------------------------------------

WindowWidget::WindowWidget(WindowId id, const WindowDef& def)
    : id_(id),
      outer_(def.place),
      framed_(def.borderStyle == BorderStyle::Fixed),
      picture_(def.backPicture),
      back_(ToQColor(def.backColour, sys::Face)) {
    // The offscreen platform draws no frame, though it reports one: there the client area is
    // the whole outer rectangle.
    measureFrame_ = framed_ && QGuiApplication::platformName() != QLatin1String("offscreen");
    Qt::WindowFlags flags = Qt::Window;
    if (framed_) {
        // CustomizeWindowHint switches off the default title bar buttons, so each wanted one must
        // be named.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (def.controlBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (def.minBox) flags |= Qt::WindowMinimizeButtonHint;
        if (def.maxBox) flags |= Qt::WindowMaximizeButtonHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    if (def.alwaysOnTop) flags |= Qt::WindowStaysOnTopHint;
    // A tool window gets no taskbar entry of its own.
    if (!def.showInTaskbar) flags |= Qt::Tool;
    setWindowFlags(flags);
    setWindowTitle(ToQString(def.title));
    // paintEvent fills the whole exposed area, so clearing it beforehand would only add flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Starts with the outer size as the client size. FitFrame takes the frame off later, once it
    // can be measured.
    resize(std::max(1, outer_.width), std::max(1, outer_.height));
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) setFixedSize(size());
    move(outer_.left, outer_.top);
}

void WindowWidget::FitFrame() {
    // The frame is known only once the window manager has framed the window; until then (and on
    // platforms without one) the client area is the whole outer rectangle.
    const QRect frame = measureFrame_ ? frameGeometry() : geometry();
    const QRect client = geometry();
    // With an outer size of 800 x 600 and a frame adding 8 and 31, the client area must become 792
    // x 569. Both sizes are kept at 1 or more.
    const int dw = frame.width() - client.width(), dh = frame.height() - client.height();
    const QSize want(std::max(1, outer_.width - dw), std::max(1, outer_.height - dh));
    if (size() != want) {
        // A window with a fixed size would hold to its old limits on a plain resize, so the limits
        // are moved along with the size.
        if (minimumSize() == maximumSize()) {
            setFixedSize(want);
        } else {
            resize(want);
        }
    }
    if (frameGeometry().topLeft() != QPoint(outer_.left, outer_.top)) move(outer_.left, outer_.top);
}

bool WindowWidget::event(QEvent* e) {
    const QEvent::Type type = e->type();
    // A deferred delete ends this object inside the base class.
    if (type == QEvent::DeferredDelete) return QWidget::event(e);
    // The base class handles the event first, and the geometry is compared afterwards.
    const bool result = QWidget::event(e);
    // Each correction causes further move and resize events. The limit of 20 ends the exchange
    // with a window manager that insists on another geometry.
    if (measureFrame_ && fits_ < 20 &&
        (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize ||
         type == QEvent::WindowStateChange)) {
        const QRect frame = frameGeometry();
        if (frame.size() != QSize(outer_.width, outer_.height) ||
            frame.topLeft() != QPoint(outer_.left, outer_.top)) {
            ++fits_;
            QPointer<WindowWidget> self(this);
            // Waits for the event loop, so the geometry is not changed in the middle of the event
            // that reports it. The timer is dropped if the window is deleted first.
            QTimer::singleShot(0, this, [self] {
                if (self) self->FitFrame();
            });
        }
    }
    return result;
}

void WindowWidget::PaintBackground(QPainter& painter, const QRect& area) {
    if (!decoded_) {
        // Set before decoding, so a picture that fails to decode is not tried again at each paint;
        // the back colour is used instead.
        decoded_ = true;
        if (!picture_.empty()) image_ = DecodeJpeg(picture_);
    }
    if (image_.isNull()) {
        painter.fillRect(area, back_);
        return;
    }
    // The scaled picture is kept and made anew only when the window size differs, because smooth
    // scaling is too slow to repeat for each exposed strip.
    if (stretched_.size() != size()) {
        stretched_ = QPixmap::fromImage(image_.scaled(size(), Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation));
    }
    painter.drawPixmap(area, stretched_, area);
}

void WindowWidget::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    PaintBackground(painter, e->rect());
}

void WindowWidget::closeEvent(QCloseEvent* e) {
    // Qt must not act on the close itself; Close destroys the window. The scope below keeps this
    // widget alive while its own event is running, and the deletion follows from the event loop.
    e->ignore();
    DispatchScope scope;
    Window(id_).Close();
}

// Returning true tells Qt that the focus move is dealt with, even when no control can take it.
// With three usable controls, Tab goes from 3 to 2 to 1 and back to 3.
bool WindowWidget::focusNextPrevChild(bool next) {
    WindowState* w = FindWindowState(id_);
    if (!w) return false;
    // Tab runs the control table upwards, from the bottom row, wrapping at the ends.
    std::vector<QWidget*> order;
    for (auto it = w->controls.rbegin(); it != w->controls.rend(); ++it) {
        const ControlState& c = **it;
        QWidget* cw = c.widget.data();
        if (!c.def.tabStop || !c.visible || !cw || cw->isHidden() || !cw->isEnabled()) continue;
        order.push_back(cw);
    }
    if (order.empty()) return true;
    QWidget* current = focusWidget();
    const auto at = std::find(order.begin(), order.end(), current);
    QWidget* target;
    // Focus is outside the list, for example on nothing yet: Tab enters at its start and Shift+Tab
    // at its end.
    if (at == order.end()) {
        target = next ? order.front() : order.back();
    } else {
        const size_t i = static_cast<size_t>(at - order.begin());
        // The size is added before 1 is taken off because the index is unsigned and would wrap
        // below 0.
        target = next ? order[(i + 1) % order.size()] : order[(i + order.size() - 1) % order.size()];
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// ---- Esc ------------------------------------------------------------------------------------

namespace {

// Closes a window on Esc if its definition sets escCloses. It sits on the application object, so
// it works whichever control has the focus.
class KeyFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() != Qt::Key_Escape) return false;
        if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
            return false;
        // The same key press may pass through here first for a toolkit object that is not a
        // widget. That one is let through, and the press is caught when it reaches the widget.
        WindowWidget* window = OurWindowOf(watched);
        if (!window) return false;
        const WindowState* w = FindWindowState(window->id());
        if (!w || !w->def.escCloses) return false;
        DispatchScope scope;
        Window(window->id()).Close();
        // Swallows the key, so it does not travel on to a widget whose window has just been
        // destroyed.
        return true;
    }
};

}  // namespace

// May be called repeatedly: a second call finds the filter and returns. Once the application
// object is gone the pointer is null, so a new application gets a new filter.
void InstallKeyFilter() {
    static QPointer<KeyFilter> filter;  // goes with the application object
    if (filter || !qApp) return;
    filter = new KeyFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

// ---- loading --------------------------------------------------------------------------------

namespace {

// Fills the control's run-time state from its definition and builds the matching toolkit object.
// The window must already be in place as the parent, which then owns the widget or timer.
void CreateControl(WindowState& w, WindowWidget* parent, size_t index) {
    ControlState& c = *w.controls[index];
    const ControlDef& d = c.def;
    // The index counts from 0 but a ControlRef unit from 1, as FindControlState expects.
    const ControlRef ref{w.id, static_cast<int>(index + 1)};
    c.visible = d.visible;
    c.caption = d.caption;
    c.minimum = Clamp16(d.minimum);
    c.maximum = Clamp16(d.maximum);
    c.position = Clamp16(d.position);
    QWidget* widget = nullptr;
    switch (d.kind) {
        case ControlKind::Label:
        case ControlKind::TransLabel: widget = new LabelWidget(parent, ref, d); break;
        case ControlKind::SuperButton: widget = new SuperButtonWidget(parent, ref, d); break;
        case ControlKind::Button: widget = new PushButtonWidget(parent, ref, d); break;
        case ControlKind::EditBox: widget = new EditBoxWidget(parent, d); break;
        case ControlKind::ProgressBar: {
            auto* bar = new ProgressBarWidget(parent, d);
            // Passes the clamped values of the state, not the raw ones of the definition.
            bar->SetValues(c.minimum, c.maximum, c.position);
            widget = bar;
            break;
        }
        // A timer has no widget and starts here if its interval is above 0, even in a window that
        // stays hidden. Its ticks come back through RaiseControlEvent with this ref.
        case ControlKind::Timer: {
            c.timer = new TimerObject(parent, ref);
            c.timer->SetInterval(d.interval);
            break;
        }
        // These kinds have only their ControlState, with neither widget nor timer.
        case ControlKind::DBConnection:
        case ControlKind::RecordSet: break;
    }
    if (widget) {
        widget->setGeometry(d.place.left, d.place.top, d.place.width, d.place.height);
        widget->setFocusPolicy(d.tabStop ? Qt::StrongFocus : Qt::NoFocus);
        widget->setVisible(d.visible);
        c.widget = widget;
    }
}

}  // namespace

namespace {
// Returns the first problem found, or an empty string when the definition can be loaded.
std::string CheckWindowDefinitionImpl(const WindowDef& def) {
    if (def.place.width <= 0 || def.place.height <= 0)
        return "window " + def.name + ": width and height must be positive";
    std::set<std::string> names;
    for (const ControlDef& c : def.controls) {
        if (c.name.empty()) return "window " + def.name + ": a control has no name";
        // insert reports false for a name already present. Unique names let Window::Find settle on
        // one control.
        if (!names.insert(c.name).second)
            return "window " + def.name + ": two controls are named " + c.name;
        if (IsVisual(c.kind) && (c.place.width < 0 || c.place.height < 0))
            return "window " + def.name + ": control " + c.name + " has a negative size";
        for (const EventBinding& b : c.events) {
            if (!RaisedBy(c.kind, b.event))
                return "window " + def.name + ": control " + c.name + " (" + KindName(c.kind) +
                       ") cannot raise the bound event";
        }
    }
    return {};
}
}  // namespace

}  // namespace detail

using namespace detail;

std::string CheckWindowDefinition(const WindowDef& def) { return CheckWindowDefinitionImpl(def); }

// Returns an empty Window if the definition is refused. The order matters: state, widget,
// registration, controls, created handler, and only then showing, so the user does not see the
// window before the handler has set it up.
Window LoadWindow(const WindowDef& def) {
    if (const std::string problem = CheckWindowDefinition(def); !problem.empty()) {
        std::fprintf(stderr, "runtime: cannot load window: %s\n", problem.c_str());
        return Window();
    }
    // A window can be loaded before the runtime was started; a QWidget needs a QApplication to
    // exist first.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) InitRuntime();

    auto owned = std::make_unique<WindowState>();
    WindowState& w = *owned;
    w.id = ++lastWindowId;
    w.def = def;
    const WindowId id = w.id;
    auto* widget = new WindowWidget(id, w.def);
    w.widget = widget;
    for (const ControlDef& c : w.def.controls) {
        auto state = std::make_unique<ControlState>();
        state->def = c;
        w.controls.push_back(std::move(state));
    }
    w.def.controls.clear();  // the control states hold the copies
    // Registered before the controls and the created handler, both of which may need to look the
    // window up by id. The reference w stays good, as only the owning pointer moves.
    Registry()[id] = std::move(owned);

    // Created bottom-up, so that each control lies above those listed after it.
    for (size_t i = w.controls.size(); i-- > 0;) CreateControl(w, widget, i);

    if (w.def.created) {
        // Copied because the handler may destroy the window, and the definition with it.
        const Handler created = w.def.created;
        EventArgs args;
        args.window = id;
        DispatchScope scope;
        created(args);
    }

    // The handler may have destroyed the window.
    WindowState* after = FindWindowState(id);
    if (after && after->def.visibleAtLoad && after->widget) {
        WindowWidget* ww = after->widget.data();
        ww->show();
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) ww->raise();
        ww->activateWindow();
        // Shown now, so the frame may already be measurable. If it is not, the window's event
        // method corrects the size later.
        ww->FitFrame();
    }
    // The handle is returned even if the created handler destroyed the window; IsLoaded then gives
    // false.
    return Window(id);
}

// The program cannot go on without its start window, so a bad definition is shown to the user and
// ends the process, where LoadWindow would only log it and return an empty handle.
Window LoadStartWindow(const WindowDef& def) {
    if (const std::string problem = CheckWindowDefinition(def); !problem.empty()) {
        std::fprintf(stderr, "runtime: cannot load the start window: %s\n", problem.c_str());
        ShowMessage("载入启动窗口失败", MessageError, "错误");
        std::exit(-1);
    }
    return LoadWindow(def);
}

// Does nothing for a window that is not loaded, so closing twice is harmless.
void DestroyUnit(Window window) {
    auto& windows = Registry();
    const auto found = windows.find(window.id());
    if (found == windows.end()) return;
    // Taken out of the registry before anything else happens. From here on lookups fail, and a
    // nested Close of the same window returns at once.
    std::unique_ptr<WindowState> w = std::move(found->second);
    windows.erase(found);

    // The timers are children of the widget and may live on with it in the graveyard, so they are
    // stopped now to prevent late ticks.
    for (auto& c : w->controls) {
        if (c->timer) c->timer->Stop();
    }
    if (QWidget* widget = w->widget.data()) {
        widget->hide();
        // A handler or event of this very widget may be on the stack. Only outside dispatch can it
        // be deleted directly.
        if (InDispatch()) {
            Graveyard().emplace_back(widget);
        } else {
            delete widget;
        }
    }
    // Runs when the window is already unregistered, so the handler can no longer reach it or its
    // controls through handles.
    if (w->def.destroyed) {
        const std::function<void()> destroyed = w->def.destroyed;
        DispatchScope scope;
        destroyed();
    }
    // Tested after the destroyed handler, so a window loaded there keeps the message loops
    // running.
    if (windows.empty()) EndMessageLoops();
}

void* GetWindowHandle(Window window) { return window.NativeHandle(); }
void* GetWindowHandle(Control control) { return control.NativeHandle(); }

// ---- handles --------------------------------------------------------------------------------

bool Window::IsLoaded() const { return FindWindowState(id_) != nullptr; }

// Asks the widget, whereas Control::Visible returns the control's own flag, which can be true
// while its window is hidden.
bool Window::Visible() const {
    const WindowState* w = FindWindowState(id_);
    return w && w->widget && w->widget->isVisible();
}

void Window::SetVisible(bool visible) {
    WindowState* w = FindWindowState(id_);
    if (!w || !w->widget) return;
    if (visible) {
        w->widget->show();
    } else {
        w->widget->hide();
    }
}

// Closing is destroying, not hiding. The handle remains but finds nothing afterwards.
void Window::Close() { DestroyUnit(*this); }

void* Window::NativeHandle() const {
    const WindowState* w = FindWindowState(id_);
    if (!w || !w->widget) return nullptr;
    return reinterpret_cast<void*>(w->widget->winId());
}

// Name and kind must both match. A miss is treated as a programming error and aborts the process,
// so callers need not check the result.
ControlRef Window::Find(std::string_view name, ControlKind kind) const {
    const WindowState* w = FindWindowState(id_);
    if (w) {
        for (size_t i = 0; i < w->controls.size(); ++i) {
            const ControlDef& d = w->controls[i]->def;
            if (d.name == name && d.kind == kind) return ControlRef{id_, static_cast<int>(i + 1)};
        }
    }
    // The name is a string_view without a closing zero, hence the printed length.
    std::fprintf(stderr, "runtime: window %s has no %s control named \"%.*s\"\n",
                 w ? w->def.name.c_str() : "(not loaded)", KindName(kind),
                 static_cast<int>(name.size()), name.data());
    std::fflush(stderr);
    std::abort();
}

bool Control::Exists() const { return FindControlState(ref_) != nullptr; }

bool Control::Visible() const {
    const ControlState* c = FindControlState(ref_);
    return c && c->visible;
}

void Control::SetVisible(bool visible) {
    ControlState* c = FindControlState(ref_);
    if (!c) return;
    // The flag is stored as well because Visible and the Tab order read it.
    c->visible = visible;
    if (c->widget) c->widget->setVisible(visible);
}

void* Control::NativeHandle() const {
    // The widget itself: asking the toolkit for a native child window would make it opaque.
    const ControlState* c = FindControlState(ref_);
    if (!c) return nullptr;
    if (c->widget) return c->widget.data();
    // A control without a widget gives the address of its state: not null, distinct from other
    // controls, and good while the window is loaded.
    return const_cast<ControlState*>(c);
}

// Read from the state, so it needs no widget. A control that is gone gives empty text.
std::string Label::Caption() const {
    const ControlState* c = FindControlState(ref_);
    return c ? c->caption : std::string();
}

void Label::SetCaption(std::string_view caption) {
    ControlState* c = FindControlState(ref_);
    if (!c) return;
    c->caption.assign(caption);
    // The cast gives null for a missing or different widget, and then only the stored caption
    // changes.
    if (auto* label = dynamic_cast<LabelWidget*>(c->widget.data())) {
        label->SetCaption(ToQString(caption));
    }
}

std::string Button::Caption() const {
    const ControlState* c = FindControlState(ref_);
    return c ? c->caption : std::string();
}

void Button::SetCaption(std::string_view caption) {
    ControlState* c = FindControlState(ref_);
    if (!c) return;
    c->caption.assign(caption);
    // Casts to Qt's common button base, so one path serves the widgets derived from it.
    if (auto* button = dynamic_cast<QAbstractButton*>(c->widget.data())) {
        button->setText(ToQString(caption));
    }
}

std::string EditBox::Content() const {
    const ControlState* c = FindControlState(ref_);
    if (!c) return {};
    // The operator's typing lives in the field, not in the stored caption, so the field is asked
    // first. The caption serves when there is no such widget.
    if (auto* edit = dynamic_cast<QLineEdit*>(c->widget.data())) return FromQString(edit->text());
    return c->caption;
}

void EditBox::SetContent(std::string_view content) {
    ControlState* c = FindControlState(ref_);
    if (!c) return;
    c->caption.assign(content);
    if (auto* edit = dynamic_cast<QLineEdit*>(c->widget.data())) edit->setText(ToQString(content));
}

namespace {
ProgressBarWidget* BarOf(ControlState* c) {
    return c ? dynamic_cast<ProgressBarWidget*>(c->widget.data()) : nullptr;
}
// Hands over all three values together from the state, so the bar agrees with it after any setter.
// Does nothing without a bar.
void Redraw(ControlState* c) {
    if (ProgressBarWidget* bar = BarOf(c)) bar->SetValues(c->minimum, c->maximum, c->position);
}
}  // namespace

int ProgressBar::Minimum() const {
    const ControlState* c = FindControlState(ref_);
    return c ? c->minimum : 0;
}
// The limits and the position are clamped separately to 0..32767; setting one does not change the
// others in the state.
void ProgressBar::SetMinimum(int value) {
    ControlState* c = FindControlState(ref_);
    if (!c) return;
    c->minimum = Clamp16(value);
    Redraw(c);
}
int ProgressBar::Maximum() const {
    const ControlState* c = FindControlState(ref_);
    return c ? c->maximum : 0;
}
void ProgressBar::SetMaximum(int value) {
    ControlState* c = FindControlState(ref_);
    if (!c) return;
    c->maximum = Clamp16(value);
    Redraw(c);
}
int ProgressBar::BarPosition() const {
    const ControlState* c = FindControlState(ref_);
    return c ? c->position : 0;
}
void ProgressBar::SetBarPosition(int value) {
    ControlState* c = FindControlState(ref_);
    if (!c) return;
    c->position = Clamp16(value);
    Redraw(c);
}

int Timer::Interval() const {
    const ControlState* c = FindControlState(ref_);
    return c && c->timer ? c->timer->Interval() : 0;
}
// Zero or a negative value stops the timer. Setting the interval it already has does not restart
// the current wait.
void Timer::SetInterval(int ms) {
    ControlState* c = FindControlState(ref_);
    if (c && c->timer) c->timer->SetInterval(ms);
}

}  // namespace rt
