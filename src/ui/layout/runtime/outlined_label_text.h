#pragma once

// A one-line label cut with an ellipsis, optionally drawn with an outline (a
// stroke 1.5 wide under the text) so it stays readable on any fill.
#include "ui/layout/runtime/label_text_style.h"

#include <QString>
#include <QWidget>
#include <optional>

class QPainter;

namespace kelzo::layout {

class OutlinedLabelText : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kStrokeWidth = 1.5;
    static constexpr qreal kStrokeOpacity = 0.85;

    OutlinedLabelText(QString text, LabelTextStyle style, Qt::Alignment alignment = Qt::AlignCenter, bool outline = false,
                      std::optional<QColor> outlineColor = std::nullopt, QWidget *parent = nullptr);

    // The outline colour: the given one, else black behind a light text and
    // white behind a dark one.
    static QColor outlineColorFor(const LabelTextStyle &style, const std::optional<QColor> &outlineColor);
    // Paints the label into the box with the font made from `base`.
    static void paint(QPainter &painter, const QRectF &box, const QString &text, const LabelTextStyle &style,
                      const QFont &base, Qt::Alignment alignment, bool outline,
                      const std::optional<QColor> &outlineColor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    LabelTextStyle m_style;
    Qt::Alignment m_alignment;
    bool m_outline;
    std::optional<QColor> m_outlineColor;
};

} // namespace kelzo::layout
