#pragma once

// Text of a placeholder drawn over at most a few lines, wrapped at word
// boundaries, its own line breaks kept, the last line cut with an ellipsis
// when more does not fit.
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace kelzo::layout {

// The lines as they are drawn in that width.
QStringList elidedLines(const QString &text, const QFont &font, qreal width, int maxLines);
// Draws them centred in the box, top-aligned at its top; the height used.
qreal drawElidedLines(QPainter &painter, const QRectF &box, const QString &text, int maxLines);

} // namespace kelzo::layout
