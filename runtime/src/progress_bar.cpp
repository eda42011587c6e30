// The progress bar, painted by hand: the toolkit's own bar refuses positions outside its range,
// and ours stores them and draws them clamped.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "qt_runtime.h"

namespace rt::detail {

// Paints a trough and, over it, a fill sized by the position's share of the range, inside an
// optional two-pixel edge. SetValues and paintEvent both go through Fraction, so a new set of
// values asks for a repaint only when the share changes.
ProgressBarWidget::ProgressBarWidget(QWidget* parent, const ControlDef& def)
    : QWidget(parent), vertical_(def.vertical), border_(def.border) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressBarWidget::SetValues(int minimum, int maximum, int position) {
    if (minimum == minimum_ && maximum == maximum_ && position == position_) return;
    const double before = Fraction(minimum_, maximum_, position_);
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = position;
    // With a range of 0 to 100, going from 120 to 150 stores the new position but leaves the share
    // at 1.0, so nothing is repainted.
    if (Fraction(minimum_, maximum_, position_) != before) update();
}

double ProgressBarWidget::Fraction(int minimum, int maximum, int position) {
    // An empty or reversed range draws no fill; this also keeps std::clamp's bounds in order and
    // avoids dividing by zero.
    if (maximum <= minimum) return 0.0;
    const int clamped = std::clamp(position, minimum, maximum);
    return static_cast<double>(clamped - minimum) / static_cast<double>(maximum - minimum);
}

void ProgressBarWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect inner = rect();
    if (border_ != Edge::None) inner.adjust(2, 2, -2, -2);
    p.fillRect(inner, sys::BarTrough);
    const double share = Fraction(minimum_, maximum_, position_);
    if (vertical_) {
        // Fills upwards from the bottom.
        const int h = static_cast<int>(std::lround(share * inner.height()));
        // QRect's bottom() is the last row inside, hence the + 1: with bottom 41 and h 10 the fill
        // covers rows 32 to 41.
        p.fillRect(QRect(inner.left(), inner.bottom() - h + 1, inner.width(), h), sys::BarFill);
    } else {
        const int w = static_cast<int>(std::lround(share * inner.width()));
        p.fillRect(QRect(inner.left(), inner.top(), w, inner.height()), sys::BarFill);
    }
    if (border_ == Edge::Raised) DrawRaisedEdge(p, rect());
    if (border_ == Edge::Sunken) DrawSunkenEdge(p, rect());
}

}  // namespace rt::detail
