#include "ui/streams/stream_preview_waiting_chrome.h"

#include <QPainter>
#include <QPropertyAnimation>

namespace kelzo::streams {

namespace {
constexpr int kIconSize = 28;
constexpr int kTextSize = 12;
const QColor kErrorColour(0xFF, 0x8A, 0x80);
} // namespace

StreamPreviewWaitingChrome::StreamPreviewWaitingChrome(const QString &message, const QString &icon, bool isError,
                                                       QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation = new QPropertyAnimation(this, "pulse", this);
    m_animation->setDuration(1600);
    m_animation->setKeyValueAt(0, 0.35);
    m_animation->setKeyValueAt(0.5, 0.9);
    m_animation->setKeyValueAt(1, 0.35);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_animation->setLoopCount(-1);
    set(message, icon, isError);
}

bool StreamPreviewWaitingChrome::isPulsing() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void StreamPreviewWaitingChrome::set(const QString &message, const QString &icon, bool isError)
{
    m_message = message.trimmed();
    m_icon = icon;
    m_isError = isError;
    if (isError && isPulsing()) {
        m_animation->stop();
        m_pulse = 1.0;
    } else if (!isError && !isPulsing()) {
        m_animation->start();
    }
    update();
}

void StreamPreviewWaitingChrome::setPulse(double value)
{
    m_pulse = value;
    update();
}

void StreamPreviewWaitingChrome::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = m_isError ? kErrorColour : QColor(255, 255, 255, int(255 * 0.7));
    const bool withText = !m_message.isEmpty();
    const int textHeight = withText ? int(kTextSize * 1.4 * 3) : 0;
    const int top = (height() - kIconSize - (withText ? 6 + textHeight : 0)) / 2;

    QFont iconFont(QStringLiteral("Material Icons"));
    iconFont.setPixelSize(kIconSize);
    painter.setFont(iconFont);
    painter.setOpacity(m_isError ? 1.0 : m_pulse);
    painter.setPen(colour);
    painter.drawText(QRect(0, top, width(), kIconSize), Qt::AlignCenter, icon());
    painter.setOpacity(1.0);
    if (!withText)
        return;
    QFont textFont = font();
    textFont.setPixelSize(kTextSize);
    painter.setFont(textFont);
    const QRect textRect(8, top + kIconSize + 6, width() - 16, textHeight);
    const QFontMetrics metrics(textFont);
    // At most three lines; the last one cut with an ellipsis.
    QStringList lines;
    QString rest = m_message;
    while (!rest.isEmpty() && lines.size() < 3) {
        int fit = rest.size();
        while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > textRect.width())
            fit = rest.lastIndexOf(QLatin1Char(' '), fit - 1) > 0 ? int(rest.lastIndexOf(QLatin1Char(' '), fit - 1)) : fit - 1;
        if (lines.size() == 2 && fit < rest.size()) {
            lines << metrics.elidedText(rest, Qt::ElideRight, textRect.width());
            break;
        }
        lines << rest.left(fit).trimmed();
        rest = rest.mid(fit).trimmed();
    }
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, lines.join(QLatin1Char('\n')));
}

} // namespace kelzo::streams
