/*
 * Turns a source into a short line of text and paints the small badge that marks its kind. The
 * badge's size hint and its painting share the same measures and font, so a change to one needs
 * the other.
 */
#include "ui/devices/kv751/source_text.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace kelzo::kv751 {

// An encoder with neither address nor channel gives an empty text, and the editor's list then
// leaves out the second line.
QString ip694SourceSubtitle(const Ip694Source &source)
{
    if (source.kind == Ip694SourceKind::stream)
        return shortRtsp(source.rtspUrl);
    return source.encoderIp.isEmpty() ? source.encoderChannel : source.encoderIp;
}

QString shortRtsp(const QString &url)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return QString();
    const QUrl parsed(text, QUrl::StrictMode);
    // Text that does not parse as a URL with a host is shown as typed: 40 characters stay whole,
    // 41 become the first 38 and an ellipsis.
    if (!parsed.isValid() || parsed.host().isEmpty())
        return text.size() > 40 ? text.left(38) + QStringLiteral("…") : text;
    const QString path = parsed.path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return parsed.host();
    // The path is cut and the host is not: 24 characters of path stay, 25 become 22 and an
    // ellipsis.
    return parsed.host() + (path.size() > 24 ? path.left(22) + QStringLiteral("…") : path);
}

namespace {

constexpr int kIconSize = 12;
constexpr int kPadX = 6;
constexpr int kPadY = 2;
constexpr int kIconGap = 4;

QFont badgeFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

} // namespace

Ip694SourceKindBadge::Ip694SourceKindBadge(Ip694SourceKind kind, QWidget *parent)
    : QFrame(parent), m_kind(kind),
      m_text(kind == Ip694SourceKind::tx ? QStringLiteral("TX") : QStringLiteral("Stream"))
{
    setObjectName(QStringLiteral("sourceKindBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(m_text);
}

// A text 14 wide and 13 high gives 12 + 12 + 4 + 14 = 42 by 4 + 13 = 17. The icon sets the height
// when the text is lower than it.
QSize Ip694SourceKindBadge::sizeHint() const
{
    const QFontMetrics metrics(badgeFont(font()));
    return {kPadX * 2 + kIconSize + kIconGap + metrics.horizontalAdvance(m_text),
            kPadY * 2 + std::max(kIconSize, metrics.height())};
}

void Ip694SourceKindBadge::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = colorScheme();
    // Encoders on the primary pair, streams on the secondary pair.
    const bool tx = m_kind == Ip694SourceKind::tx;
    const QColor fill = tx ? scheme.primaryContainer : scheme.secondary;
    const QColor ink = tx ? scheme.onPrimaryContainer : scheme.onSecondary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    // Half a pixel inwards, so that the one-pixel outline falls on whole pixels inside the widget.
    pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(pill, fill);
    if (tx) {
        painter.setPen(QPen(scheme.primary, 1));
        painter.drawPath(pill);
    }
    const int iconTop = (height() - kIconSize) / 2;
    painter.drawPixmap(QRect(kPadX, iconTop, kIconSize, kIconSize),
                       materialIconPixmap(tx ? QStringLiteral("cast_connected") : QStringLiteral("link"), kIconSize, ink,
                                          devicePixelRatioF()));
    painter.setFont(badgeFont(font()));
    painter.setPen(ink);
    // The text gets what is left of the icon's column: in a badge 42 wide it starts at 22 and has
    // 14.
    painter.drawText(QRect(kPadX + kIconSize + kIconGap, 0, width() - kPadX * 2 - kIconSize - kIconGap, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace kelzo::kv751
