#include "ui/layout/runtime/outlined_label_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kelzo::layout {

OutlinedLabelText::OutlinedLabelText(QString text, LabelTextStyle style, Qt::Alignment alignment, bool outline,
                                     std::optional<QColor> outlineColor, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_style(std::move(style)), m_alignment(alignment), m_outline(outline),
      m_outlineColor(std::move(outlineColor))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The ellipsis is part of the look.
    setProperty("kelzoElides", true);
}

QColor OutlinedLabelText::outlineColorFor(const LabelTextStyle &style, const std::optional<QColor> &outlineColor)
{
    if (outlineColor)
        return *outlineColor;
    const QColor text = style.color.isValid() ? style.color : QColor(Qt::white);
    return relativeLuminance(text) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

void OutlinedLabelText::paint(QPainter &painter, const QRectF &box, const QString &text, const LabelTextStyle &style,
                              const QFont &base, Qt::Alignment alignment, bool outline,
                              const std::optional<QColor> &outlineColor)
{
    if (text.isEmpty() || box.width() <= 0)
        return;
    const QFont font = style.font(base);
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width());
    painter.save();
    painter.setFont(font);
    if (outline) {
        const qreal width = metrics.horizontalAdvance(shown);
        qreal x = box.left();
        if (alignment & Qt::AlignHCenter)
            x = box.center().x() - width / 2;
        else if (alignment & Qt::AlignRight)
            x = box.right() - width;
        qreal baseline = box.top() + metrics.ascent();
        if (alignment & Qt::AlignVCenter)
            baseline = box.center().y() - metrics.height() / 2 + metrics.ascent();
        else if (alignment & Qt::AlignBottom)
            baseline = box.bottom() - metrics.descent();
        QPainterPath path;
        path.addText(QPointF(x, baseline), font, shown);
        QColor stroke = outlineColorFor(style, outlineColor);
        stroke.setAlphaF(float(stroke.alphaF() * kStrokeOpacity));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(path, QPen(stroke, kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.setPen(style.color.isValid() ? style.color : QColor(Qt::white));
    painter.drawText(box, int(alignment) | Qt::TextSingleLine, shown);
    painter.restore();
}

QSize OutlinedLabelText::sizeHint() const
{
    const QFontMetricsF metrics(m_style.font(font()));
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 2,
                 int(std::ceil(metrics.height() * m_style.lineHeight)));
}

void OutlinedLabelText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_text, m_style, font(), m_alignment, m_outline, m_outlineColor);
}

} // namespace kelzo::layout
