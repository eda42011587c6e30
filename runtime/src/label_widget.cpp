// Labels: the opaque label fills its area in its back colour inside a raised edge; the
// transparent one draws only its text, so the window shows through between the letters.
#include <QMouseEvent>
#include <QPainter>

#include "qt_runtime.h"

namespace rt::detail {

namespace {

int TextFlags(const ControlDef& def) {
    int flags = 0;
    switch (def.horzAlign) {
        case HorzAlign::Left: flags |= Qt::AlignLeft; break;
        case HorzAlign::Centre: flags |= Qt::AlignHCenter; break;
        case HorzAlign::Right: flags |= Qt::AlignRight; break;
    }
    if (def.wordWrap) return flags | Qt::AlignTop | Qt::TextWordWrap;
    switch (def.vertAlign) {
        case VertAlign::Top: flags |= Qt::AlignTop; break;
        case VertAlign::Centre: flags |= Qt::AlignVCenter; break;
        case VertAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    return flags | Qt::TextSingleLine;
}

int KeyState(Qt::KeyboardModifiers modifiers) {
    int keys = 0;
    if (modifiers & Qt::ControlModifier) keys |= KeyCtrl;
    if (modifiers & Qt::ShiftModifier) keys |= KeyShift;
    if (modifiers & Qt::AltModifier) keys |= KeyAlt;
    return keys;
}

}  // namespace

void DrawRaisedEdge(QPainter& p, const QRect& r) {
    // Outer: light above and left, dark shadow below and right; inner: highlight and shadow.
    const auto edge = [&p](const QRect& q, const QColor& topLeft, const QColor& bottomRight) {
        p.fillRect(QRect(q.left(), q.top(), q.width() - 1, 1), topLeft);
        p.fillRect(QRect(q.left(), q.top(), 1, q.height() - 1), topLeft);
        p.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), bottomRight);
        p.fillRect(QRect(q.right(), q.top(), 1, q.height()), bottomRight);
    };
    edge(r, sys::Light, sys::DarkShadow);
    edge(r.adjusted(1, 1, -1, -1), sys::Highlight, sys::Shadow);
}

void DrawSunkenEdge(QPainter& p, const QRect& r) {
    const auto edge = [&p](const QRect& q, const QColor& topLeft, const QColor& bottomRight) {
        p.fillRect(QRect(q.left(), q.top(), q.width() - 1, 1), topLeft);
        p.fillRect(QRect(q.left(), q.top(), 1, q.height() - 1), topLeft);
        p.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), bottomRight);
        p.fillRect(QRect(q.right(), q.top(), 1, q.height()), bottomRight);
    };
    edge(r, sys::Shadow, sys::Highlight);
    edge(r.adjusted(1, 1, -1, -1), sys::DarkShadow, sys::Light);
}

LabelWidget::LabelWidget(QWidget* parent, ControlRef ref, const ControlDef& def)
    : QWidget(parent),
      ref_(ref),
      opaque_(def.kind == ControlKind::Label),
      caption_(ToQString(def.caption)),
      text_(ToQColor(def.textColour, sys::ButtonText)),
      back_(ToQColor(def.backColour, sys::Face)),
      flags_(TextFlags(def)),
      border_(def.border) {
    setFont(MakeFont(def.font));
    caption_.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // An opaque label covers its whole area; a transparent one lets the toolkit repaint what
    // lies beneath before it draws, so no old text can remain.
    setAttribute(Qt::WA_OpaquePaintEvent, opaque_);
    setAutoFillBackground(false);
}

void LabelWidget::SetCaption(const QString& caption) {
    QString text = caption;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text == caption_) return;
    caption_ = text;
    update();
}

void LabelWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect inner = rect();
    if (border_ != Edge::None) inner.adjust(2, 2, -2, -2);
    if (opaque_) {
        p.fillRect(inner, back_);
        if (border_ == Edge::Raised) DrawRaisedEdge(p, rect());
        if (border_ == Edge::Sunken) DrawSunkenEdge(p, rect());
    }
    if (caption_.isEmpty()) return;
    p.setClipRect(inner);
    p.setPen(text_);
    p.drawText(inner, flags_, caption_);
}

void LabelWidget::mousePressEvent(QMouseEvent* e) {
    Event event;
    if (e->button() == Qt::LeftButton) {
        event = Event::LeftButtonDown;
    } else if (e->button() == Qt::RightButton) {
        event = Event::RightButtonDown;
    } else {
        return;
    }
    EventArgs args;
    const QPoint at = e->position().toPoint();
    args.x = at.x();
    args.y = at.y();
    args.keys = KeyState(e->modifiers());
    e->accept();
    RaiseControlEvent(ref_, event, args);
}

// The second press of a double click raises nothing.
void LabelWidget::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

}  // namespace rt::detail
