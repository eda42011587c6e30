// The edit box: one line, its own colours and alignment, a sunken or raised edge.
#include <QPainter>
#include <QPalette>

#include "qt_runtime.h"

namespace rt::detail {

EditBoxWidget::EditBoxWidget(QWidget* parent, const ControlDef& def)
    : QLineEdit(parent), border_(def.border) {
    setFont(MakeFont(def.font));
    setText(ToQString(def.caption));
    Qt::Alignment align = Qt::AlignVCenter;
    switch (def.horzAlign) {
        case HorzAlign::Left: align |= Qt::AlignLeft; break;
        case HorzAlign::Centre: align |= Qt::AlignHCenter; break;
        case HorzAlign::Right: align |= Qt::AlignRight; break;
    }
    setAlignment(align);
    setFrame(false);
    if (border_ != Edge::None) setTextMargins(2, 2, 2, 2);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, ToQColor(def.backColour, QColor(255, 255, 255)));
    palette.setColor(QPalette::Text, ToQColor(def.textColour, QColor(0, 0, 0)));
    setPalette(palette);
    setAutoFillBackground(true);
}

void EditBoxWidget::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    if (border_ == Edge::None) return;
    QPainter p(this);
    if (border_ == Edge::Sunken) {
        DrawSunkenEdge(p, rect());
    } else {
        DrawRaisedEdge(p, rect());
    }
}

}  // namespace rt::detail
