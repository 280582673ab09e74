#include "ui/layout/runtime/layout_text.h"

#include "core/layout/model/layout_json.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

LayoutText::LayoutText(TextComponent component, std::shared_ptr<LayoutVariable> variable, bool isEditMode,
                       QWidget *parent)
    : QWidget(parent), m_component(std::move(component)), m_editMode(isEditMode)
{
    setObjectName(QStringLiteral("text_") + m_component.id);
    setAttribute(Qt::WA_TransparentForMouseEvents, !isEditMode);
    // Only a bound label follows its variable.
    if (m_component.variableId && variable) {
        m_variable = std::move(variable);
        m_binding.bind(m_variable, this, [this] { update(); });
    }
}

QString LayoutText::sourceText() const
{
    if (m_variable) {
        const Json &value = m_variable->value();
        const QString text = value.is_null() ? QString() : valueText(value);
        if (!text.trimmed().isEmpty())
            return text;
    }
    return m_component.text;
}

QString LayoutText::shownText() const
{
    const QString text = sourceText();
    if (!text.trimmed().isEmpty())
        return text;
    if (m_component.backgroundColor || m_component.locked)
        return QString();
    return QStringLiteral("Text");
}

QSize LayoutText::boxSize() const
{
    return QSize(m_component.width > 0 ? int(std::lround(m_component.width)) : 100,
                 m_component.height > 0 ? int(std::lround(m_component.height)) : 24);
}

double LayoutText::fontSize() const
{
    return std::clamp(m_component.fontSize.value_or(kDefaultFontSize), 1.0, 500.0);
}

QFont LayoutText::textFont() const
{
    // Made afresh, not taken from the surroundings.
    QFont font(QWidget::font().family());
    font.setPixelSize(std::max(1, int(std::lround(fontSize()))));
    font.setWeight(m_component.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(m_component.italic);
    font.setUnderline(m_component.underline);
    font.setStrikeOut(m_component.strikethrough);
    return font;
}

Qt::Alignment LayoutText::textAlignment() const
{
    if (m_component.alignment == QStringLiteral("center"))
        return Qt::AlignCenter;
    if (m_component.alignment == QStringLiteral("right"))
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void LayoutText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect box(QPoint(0, 0), boxSize());
    if (m_component.backgroundColor) {
        painter.fillRect(box, *m_component.backgroundColor);
    } else if (m_editMode) {
        painter.fillRect(box, QColor(0, 0, 0, int(0.15 * 255)));
    }
    if (m_component.borderColor && m_component.borderColor->alpha() > 0) {
        painter.setPen(QPen(*m_component.borderColor, 1));
        painter.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    } else if (m_editMode) {
        painter.setPen(QPen(QColor(255, 255, 255, int(0.18 * 255)), 1));
        painter.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const QString text = shownText();
    if (text.isEmpty())
        return;
    painter.setFont(textFont());
    painter.setPen(m_component.color.value_or(QColor(Qt::white)));
    painter.drawText(box.adjusted(kMargin, kMargin, -kMargin, -kMargin), int(textAlignment()) | Qt::TextWordWrap, text);
}

} // namespace kelzo::layout
