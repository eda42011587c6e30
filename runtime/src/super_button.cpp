// The super button: a raised 3-D push button with a 16 x 16 picture left of its caption.
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "qt_runtime.h"

namespace rt::detail {

namespace {

// Hovered or held down: the face lightened by the same amount on each component, at most 32,
// so that none passes 255.
QColor Lightened(const QColor& c) {
    const int by = std::min(32, 255 - std::max({c.red(), c.green(), c.blue()}));
    return QColor(c.red() + by, c.green() + by, c.blue() + by);
}

}  // namespace

SuperButtonWidget::SuperButtonWidget(QWidget* parent, ControlRef ref, const ControlDef& def)
    : QAbstractButton(parent) {
    setFont(MakeFont(def.font));
    setText(ToQString(def.caption));
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QImage image = DecodeButtonPicture(def.picture, def.pictureTransparency);
    if (!image.isNull()) picture_ = QPixmap::fromImage(image);
    connect(this, &QAbstractButton::clicked, this,
            [ref] { RaiseControlEvent(ref, Event::Clicked, EventArgs{}); });
}

void SuperButtonWidget::enterEvent(QEnterEvent* e) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void SuperButtonWidget::leaveEvent(QEvent* e) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

// A double click is a press like any other for a push button.
void SuperButtonWidget::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void SuperButtonWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const bool down = isDown();
    const QColor face = (down || hover_) ? Lightened(sys::Face) : sys::Face;
    p.fillRect(r, face);

    QRect edge = r;
    if (hasFocus()) {
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        edge = r.adjusted(1, 1, -1, -1);
    }
    if (down) {
        p.setPen(sys::Shadow);
        p.drawRect(edge.adjusted(0, 0, -1, -1));
    } else {
        DrawRaisedEdge(p, edge);
    }

    // Picture and caption as one block, centred; held down it moves one pixel right and down.
    const int shift = down ? 1 : 0;
    const QRect inner = edge.adjusted(3, 3, -3, -3);
    const int gap = picture_.isNull() ? 0 : 4;
    const int pictureWidth = picture_.isNull() ? 0 : 16;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int block = pictureWidth + gap + textWidth;
    int x = inner.left() + std::max(0, (inner.width() - block) / 2) + shift;
    p.setClipRect(inner);
    if (!picture_.isNull()) {
        p.drawPixmap(x, inner.top() + (inner.height() - 16) / 2 + shift, picture_);
        x += pictureWidth + gap;
    }
    p.setPen(sys::ButtonText);
    p.drawText(QRect(x, inner.top() + shift, inner.right() - x + 1, inner.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    p.setClipping(false);

    if (hasFocus()) {
        QPen dotted(Qt::black);
        dotted.setStyle(Qt::DotLine);
        p.setPen(dotted);
        p.drawRect(r.adjusted(3, 3, -4, -4));
    }
}

PushButtonWidget::PushButtonWidget(QWidget* parent, ControlRef ref, const ControlDef& def)
    : QPushButton(parent) {
    setFont(MakeFont(def.font));
    setText(ToQString(def.caption));
    // Enter means nothing: no button is the default one.
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QAbstractButton::clicked, this,
            [ref] { RaiseControlEvent(ref, Event::Clicked, EventArgs{}); });
}

}  // namespace rt::detail
