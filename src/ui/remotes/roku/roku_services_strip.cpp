/*
 * Builds the row of pinned channels under a caption with an Edit button, or one large clickable
 * hint when nothing is pinned. The contents are fixed at construction, so a changed list of
 * favourites needs a new strip. Each tile asks the shared icon cache while painting and repaints
 * when its own address is ready. Clicks go out through the callbacks; the enabled flag holds back
 * launching but not editing.
 */
#include "ui/remotes/roku/roku_services_strip.h"

#include "ui/base/theme.h"
#include "ui/remotes/roku/roku_icon_cache.h"
#include "ui/remotes/roku/roku_pad_parts.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kelzo::roku {

namespace {

// Shared by the tiles, the scrolling row and the empty hint, so the strip is equally high with and
// without channels.
constexpr int kRowHeight = 88;

// A row that turns the wheel's vertical turn into a sideways scroll.
class SidewaysScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        const QPoint delta = event->angleDelta();
        // A sideways turn, as from a touchpad, wins over a vertical one.
        const int turn = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar *bar = horizontalScrollBar();
        // With nothing to scroll the event is left to the parent, so a page around the strip can
        // still scroll under the pointer.
        if (turn == 0 || bar->maximum() == 0) {
            event->ignore();
            return;
        }
        // A notch towards the user is -120, so the value grows by 120 and the row moves on to
        // later channels. The bar keeps the value within its range.
        bar->setValue(bar->value() - turn);
        event->accept();
    }
};

// The whole area acts as a button, so a click anywhere on the hint opens the channel picker
// through the callback given to the strip.
class EmptyHint : public QAbstractButton
{
public:
    explicit EmptyHint(QWidget *parent) : QAbstractButton(parent)
    {
        setText(RokuServicesStrip::emptyText());
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {240, kRowHeight}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme scheme = colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = scheme.outline;
        border.setAlphaF(0.8);
        painter.setPen(QPen(border, 1));
        painter.setBrush(isDown() ? QColor(255, 255, 255, 20) : QColor(Qt::transparent));
        // The half pixel puts the 1 wide line on pixel centres, where it is drawn sharp and not
        // cut at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        QFont small = font();
        small.setPixelSize(TextSizes::bodySmall);
        painter.setFont(small);
        painter.setPen(secondaryTextColor());
        painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
};

} // namespace

RokuChannelTile::RokuChannelTile(RokuApp channel, QString iconUrl, RokuIconCache *icons, QWidget *parent)
    : QAbstractButton(parent), m_channel(std::move(channel)), m_iconUrl(std::move(iconUrl)), m_icons(icons)
{
    setObjectName(QStringLiteral("rokuChannel_") + m_channel.id);
    setText(m_channel.name);
    setToolTip(m_channel.name);
    setAccessibleName(m_channel.name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(76, kRowHeight);
    // The cache is optional; a tile without one keeps the generic icon.
    if (m_icons)
        connect(m_icons, &RokuIconCache::iconReady, this, [this](const QString &url) {
            // The signal reaches every tile of the strip for every address, so the others are
            // filtered out here.
            if (url == m_iconUrl)
                update();
        });
}

void RokuChannelTile::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rokuKeyFill(isDown()));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);

    const QRect iconRect(16, 12, 44, 44);
    // Asking is what starts the download, so an icon is not fetched before its tile is first
    // painted. Still loading (no value), failed (null pixmap) and no cache (null pixmap) all end
    // in the generic icon.
    const std::optional<QPixmap> icon = m_icons ? m_icons->icon(m_iconUrl) : std::optional<QPixmap>(QPixmap());
    if (icon && !icon->isNull()) {
        painter.drawPixmap(iconRect.topLeft(), roundedIcon(*icon, 44, 10, devicePixelRatioF()));
    } else {
        const QPixmap generic = materialIconPixmap(QStringLiteral("apps"), 28, scheme.onSurface, devicePixelRatioF());
        // QRect's integer centre is (37, 33) here; less 14 and plus 1 gives (24, 20), which leaves
        // 8 around the 28 icon on every side of the 44 square.
        painter.drawPixmap(iconRect.center() - QPoint(14, 14) + QPoint(1, 1), generic);
    }
    QFont small = font();
    small.setPixelSize(TextSizes::labelSmall);
    painter.setFont(small);
    painter.setPen(scheme.onSurface);
    // The icon's last pixel row is 55, so the name starts at 60 and has 25 of the 88 left, with 3
    // free below.
    const QRect textRect(4, iconRect.bottom() + 5, width() - 8, height() - iconRect.bottom() - 8);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop,
                     painter.fontMetrics().elidedText(m_channel.name, Qt::ElideRight, textRect.width()));
}

QString RokuServicesStrip::emptyText()
{
    return QStringLiteral("No channels pinned yet \u2014 click to pick from this Roku");
}

RokuServicesStrip::RokuServicesStrip(QList<RokuApp> favorites, QString iconBaseUrl,
                                     std::function<void(const RokuApp &)> onLaunch, std::function<void()> onEdit,
                                     bool enabled, RokuIconCache *icons, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rokuServicesStrip"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(makeRokuCaption(QStringLiteral("MY CHANNELS"), this));
    header->addStretch(1);
    m_edit = new QPushButton(materialIcon(QStringLiteral("edit"), colorScheme().primary, 16), QStringLiteral("Edit"), this);
    m_edit->setObjectName(QStringLiteral("rokuEditChannels"));
    m_edit->setFocusPolicy(Qt::NoFocus);
    m_edit->setMinimumHeight(32);
    setButtonKind(m_edit, ButtonKind::link);
    connect(m_edit, &QPushButton::clicked, this, [onEdit] {
        if (onEdit)
            onEdit();
    });
    header->addWidget(m_edit);
    column->addLayout(header);

    if (favorites.isEmpty()) {
        m_emptyHint = new EmptyHint(this);
        m_emptyHint->setObjectName(QStringLiteral("rokuChannelsEmpty"));
        connect(m_emptyHint, &QAbstractButton::clicked, this, [onEdit] {
            if (onEdit)
                onEdit();
        });
        column->addWidget(m_emptyHint);
        // No row is made in this case, and tiles() gives an empty list.
        return;
    }
    m_row = new SidewaysScrollArea(this);
    m_row->setObjectName(QStringLiteral("rokuChannelRow"));
    m_row->setFrameShape(QFrame::NoFrame);
    m_row->setFocusPolicy(Qt::NoFocus);
    m_row->setFixedHeight(kRowHeight);
    m_row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hidden bar still holds the scroll position, which the wheel handler moves.
    m_row->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_row->setWidgetResizable(true);
    setTransparent(m_row);
    auto *tilesHost = new QWidget(m_row);
    auto *tiles = new QHBoxLayout(tilesHost);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(10);
    for (const RokuApp &channel : favorites) {
        // The id is appended without a separator, so the base address must already end where the
        // id belongs.
        auto *tile = new RokuChannelTile(channel, iconBaseUrl + channel.id, icons, tilesHost);
        // The channel is captured by value, as the loop's reference into the list does not outlive
        // the constructor.
        connect(tile, &QAbstractButton::clicked, this, [onLaunch, enabled, channel] {
            if (enabled && onLaunch)
                onLaunch(channel);
        });
        tiles->addWidget(tile);
    }
    // Takes up the spare width, so a few tiles stay together on the left.
    tiles->addStretch(1);
    m_row->setWidget(tilesHost);
    column->addWidget(m_row);
}

QList<RokuChannelTile *> RokuServicesStrip::tiles() const
{
    // The search goes through all levels, which it must, as the tiles sit in a host widget inside
    // the scroll area.
    return findChildren<RokuChannelTile *>();
}

} // namespace kelzo::roku
