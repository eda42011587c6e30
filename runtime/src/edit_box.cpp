// The edit box: one line, its own colours and alignment, a sunken or raised edge.
#include <QGlyphRun>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <cmath>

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
    // The line edit's own frame is off because paintEvent draws the edge.
    setFrame(false);
    // Keeps the text clear of the drawn edge; PaintFromGlyphCache reads the same margins.
    if (border_ != Edge::None) setTextMargins(2, 2, 2, 2);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, ToQColor(def.backColour, QColor(255, 255, 255)));
    palette.setColor(QPalette::Text, ToQColor(def.textColour, QColor(0, 0, 0)));
    setPalette(palette);
    setAutoFillBackground(true);
}

// The edge comes last so that neither the background nor the text covers it.
void EditBoxWidget::paintEvent(QPaintEvent* e) {
    // While the operator edits the text the line edit draws it, with its cursor and selection.
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
    } else {
        PaintFromGlyphCache();
    }
    if (border_ == Edge::None) return;
    // Created only after the text is drawn, since a widget can have just one active painter at a
    // time.
    QPainter p(this);
    if (border_ == Edge::Sunken) {
        DrawSunkenEdge(p, rect());
    } else {
        DrawRaisedEdge(p, rect());
    }
}

// The same placement as the line edit: within the text margins, centred vertically, aligned
// horizontally as set; what does not fit is cut off at the edges.
void EditBoxWidget::PaintFromGlyphCache() {
    QPainter p(this);
    // Fills the margins as well; the text is confined to the smaller area below.
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QRect area = rect().marginsRemoved(textMargins());
    if (text().isEmpty() || area.isEmpty()) return;

    // Lays the text out as a single line, from which the width, the height and the glyph positions
    // are taken.
    QTextLayout layout(text(), font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return;

    const qreal width = line.naturalTextWidth();
    // With the area starting at 2 and 96 wide, a text 40 wide starts at 2 when left-aligned, at 30
    // when centred and at 58 when right-aligned. A centred text 120 wide starts at -10 and loses
    // both ends to the clip.
    qreal x = area.left();
    if (alignment() & Qt::AlignHCenter) x += (area.width() - width) / 2;
    if (alignment() & Qt::AlignRight) x += area.width() - width;
    const qreal y = area.top() + (area.height() - line.height()) / 2;

    p.setClipRect(area);
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const Glyph& g = CachedGlyph(raw, indexes[i]);
            // The glyph position lies on the baseline; the offset leads from there to the top-left
            // corner of the glyph's image.
            const QPointF at = QPointF(x, y) + positions[i] + g.offset;
            // Rounded to whole pixels so that the image is not resampled and blurred.
            p.drawImage(QPointF(std::round(at.x()), std::round(at.y())), g.image);
        }
    }
}

// Renders a glyph on first use and keeps it in glyphs_. The reference points into that cache; the
// caller draws with it before asking for the next glyph.
const EditBoxWidget::Glyph& EditBoxWidget::CachedGlyph(const QRawFont& font, quint32 index) {
    const auto key = qMakePair(font.familyName() + QLatin1Char('/') + font.styleName(), index);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return *it;

    const QImage alpha = font.alphaMapForGlyph(index, QRawFont::PixelAntialiasing);
    QImage coloured(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    const QColor c = palette().color(QPalette::Text);
    for (int row = 0; row < alpha.height(); ++row) {
        const uchar* in = alpha.constScanLine(row);
        auto* out = reinterpret_cast<QRgb*>(coloured.scanLine(row));
        for (int col = 0; col < alpha.width(); ++col) {
            // In an 8-bit map the byte itself is the coverage; other depths are read through the
            // pixel's alpha.
            const int a = alpha.depth() == 8 ? in[col] : qAlpha(alpha.pixel(col, row));
            // The target format stores colours already multiplied by alpha: red 255 at coverage
            // 128 is stored as 128.
            out[col] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), a));
        }
    }
    const QRectF box = font.boundingRect(index);
    // Rounded down to the pixel holding the corner: left 0.4 and top -9.3 become 0 and -10.
    return *glyphs_.insert(key, Glyph{coloured, QPointF(std::floor(box.left()), std::floor(box.top()))});
}

}  // namespace rt::detail
