#include "ui/layout/runtime/elided_lines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace kelzo::layout {

QStringList elidedLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QStringList lines;
    if (width <= 0 || maxLines <= 0)
        return lines;
    const QFontMetricsF metrics(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString &paragraph = paragraphs.at(p);
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        bool cut = false;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            if (lines.size() == maxLines - 1) {
                // The last line left takes the rest of the paragraph and any
                // paragraph after it, cut to fit.
                QString rest = paragraph.mid(line.textStart());
                for (qsizetype q = p + 1; q < paragraphs.size(); ++q)
                    rest += QLatin1Char(' ') + paragraphs.at(q);
                lines << metrics.elidedText(rest.simplified(), Qt::ElideRight, width);
                cut = true;
                break;
            }
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (cut || lines.size() >= maxLines)
            break;
    }
    return lines;
}

qreal drawElidedLines(QPainter &painter, const QRectF &box, const QString &text, int maxLines)
{
    const QStringList lines = elidedLines(text, painter.font(), box.width(), maxLines);
    const QFontMetricsF metrics(painter.font());
    qreal y = box.top();
    for (const QString &line : lines) {
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, line);
        y += metrics.height();
    }
    return y - box.top();
}

} // namespace kelzo::layout
