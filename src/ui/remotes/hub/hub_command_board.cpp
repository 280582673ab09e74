#include "ui/remotes/hub/hub_command_board.h"

#include "core/remotes/remote_key_support.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <limits>

namespace kelzo::hub {

namespace {

constexpr int kTileGap = 6;
constexpr int kSectionGap = 10;
constexpr int kSectionColumnGap = 24;
constexpr int kTitleGap = 4;

QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace

HubCommandTile::HubCommandTile(const HubCommandSpec &spec, QWidget *parent) : QAbstractButton(parent), m_spec(spec)
{
    setObjectName(QStringLiteral("hubTile_") + remoteKeyName(spec.key));
    setText(spec.label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(kMinWidth, kMinHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(spec.label);
    setCounts(0, 0, false);
}

QSize HubCommandTile::sizeHint() const
{
    return m_size;
}

void HubCommandTile::setTileSize(QSize size)
{
    if (size == m_size)
        return;
    m_size = size;
    updateGeometry();
    update();
}

QString HubCommandTile::countText() const
{
    if (m_members == 0)
        return QStringLiteral("0/0");
    return QStringLiteral("%1/%2").arg(m_supported).arg(m_members);
}

void HubCommandTile::setCounts(int supportedCount, int memberCount, bool enabled)
{
    m_supported = supportedCount;
    m_members = memberCount;
    setEnabled(enabled && supportedCount >= 1);
    setToolTip(QStringLiteral("%1 — %2 of the selected remotes take it").arg(m_spec.label, countText()));
    update();
}

void HubCommandTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void HubCommandTile::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = colorScheme();
    const bool active = isEnabled();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor background = isDown() ? scheme.primary.darker(220) : scheme.surfaceContainer.lighter(underMouse() ? 160 : 135);
    painter.setPen(QPen(active ? faded(scheme.outline, 0.6) : faded(scheme.outline, 0.25), 1));
    painter.setBrush(active ? background : faded(background, 0.45));
    painter.drawRoundedRect(box, 10, 10);

    const QColor ink = active ? scheme.onSurface : faded(scheme.onSurface, 0.35);
    const bool large = height() >= 76;
    const int iconSize = large ? 28 : 22;
    const int top = (height() - iconSize - 30) / 2;
    const QPixmap icon = materialIconPixmap(m_spec.icon, iconSize, ink, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - iconSize) / 2.0, top), icon);

    QFont labelFont = font();
    labelFont.setPixelSize(large ? TextSizes::labelLarge : TextSizes::labelMedium);
    labelFont.setWeight(QFont::DemiBold);
    painter.setFont(labelFont);
    painter.setPen(ink);
    const QRect labelRect(2, top + iconSize, width() - 4, 16);
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignVCenter,
                     QFontMetrics(labelFont).elidedText(m_spec.label, Qt::ElideRight, labelRect.width()));

    QFont countFont = monospaceFont();
    countFont.setPixelSize(TextSizes::labelSmall);
    painter.setFont(countFont);
    painter.setPen(active ? faded(scheme.onSurfaceVariant, 0.75) : faded(scheme.onSurfaceVariant, 0.40));
    painter.drawText(QRect(2, labelRect.bottom() + 1, width() - 4, 14), Qt::AlignHCenter | Qt::AlignVCenter,
                     countText());

    if (hasFocus()) {
        painter.setPen(QPen(scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 9, 9);
    }
}

const QList<HubCommandSection> &HubCommandBoard::sections()
{
    static const QList<HubCommandSection> list{
        {QStringLiteral("Power"),
         {{RemoteKey::powerOn, QStringLiteral("On"), QStringLiteral("power_settings_new")},
          {RemoteKey::powerOff, QStringLiteral("Off"), QStringLiteral("power_off")}}},
        {QStringLiteral("Navigate"),
         {{RemoteKey::home, QStringLiteral("Home"), QStringLiteral("home")},
          {RemoteKey::back, QStringLiteral("Back"), QStringLiteral("arrow_back")},
          {RemoteKey::up, QStringLiteral("Up"), QStringLiteral("expand_less")},
          {RemoteKey::down, QStringLiteral("Down"), QStringLiteral("expand_more")},
          {RemoteKey::left, QStringLiteral("Left"), QStringLiteral("chevron_left")},
          {RemoteKey::right, QStringLiteral("Right"), QStringLiteral("chevron_right")},
          {RemoteKey::select, QStringLiteral("OK"), QStringLiteral("radio_button_unchecked")}}},
        {QStringLiteral("Media"),
         {{RemoteKey::playPause, QStringLiteral("Play/Pause"), QStringLiteral("play_arrow")},
          {RemoteKey::rev, QStringLiteral("Rev"), QStringLiteral("fast_rewind")},
          {RemoteKey::fwd, QStringLiteral("Fwd"), QStringLiteral("fast_forward")}}},
        {QStringLiteral("Volume"),
         {{RemoteKey::volDown, QStringLiteral("Vol \u2212"), QStringLiteral("volume_down")},
          {RemoteKey::mute, QStringLiteral("Mute"), QStringLiteral("volume_off")},
          {RemoteKey::volUp, QStringLiteral("Vol +"), QStringLiteral("volume_up")}}},
        {QStringLiteral("Extras"),
         {{RemoteKey::info, QStringLiteral("Info"), QStringLiteral("info_outline")},
          {RemoteKey::instantReplay, QStringLiteral("Replay"), QStringLiteral("replay_10")}}},
    };
    return list;
}

HubCommandBoard::HubCommandBoard(std::function<void(RemoteKey)> onKey, QWidget *parent)
    : QWidget(parent), m_onKey(std::move(onKey))
{
    setObjectName(QStringLiteral("hubCommandBoard"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const HubCommandSection &section : sections()) {
        auto *title = new QLabel(section.title.toUpper(), this);
        title->setObjectName(QStringLiteral("hubSection_") + section.title);
        setTextRole(title, TextRole::section);
        QFont spaced = title->font();
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        title->setFont(spaced);
        m_titles << title;
        QList<HubCommandTile *> row;
        for (const HubCommandSpec &spec : section.specs) {
            auto *tile = new HubCommandTile(spec, this);
            tile->installEventFilter(this);
            connect(tile, &QAbstractButton::clicked, this, [this, key = spec.key] {
                if (m_onKey)
                    m_onKey(key);
            });
            row << tile;
            m_tiles << tile;
        }
        m_sectionTiles << row;
    }
    setInputs({}, false);
}

void HubCommandBoard::setInputs(const QList<DeviceItem> &members, bool enabled)
{
    for (HubCommandTile *tile : std::as_const(m_tiles))
        tile->setCounts(int(RemoteKeySupport::membersSupporting(members, tile->key()).size()), int(members.size()),
                        enabled);
}

HubCommandTile *HubCommandBoard::tile(RemoteKey key) const
{
    for (HubCommandTile *tile : m_tiles)
        if (tile->key() == key)
            return tile;
    return nullptr;
}

// Sections sit side by side while they fit in the width, and wrap below;
// a section wider than the width wraps its own tiles.
int HubCommandBoard::arrange(int width, bool apply) const
{
    width = qMax(width, HubCommandTile::kMinWidth);
    const QSize tileSize = tileSizeFor(width);
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (int s = 0; s < m_titles.size(); ++s) {
        QLabel *title = m_titles[s];
        const QList<HubCommandTile *> &tiles = m_sectionTiles[s];
        const int perRow = qMax(1, (width + kTileGap) / (tileSize.width() + kTileGap));
        const int columns = qMin(perRow, int(tiles.size()));
        const int rows = (int(tiles.size()) + columns - 1) / columns;
        const int sectionWidth = columns * tileSize.width() + (columns - 1) * kTileGap;
        const int titleHeight = title->sizeHint().height();
        const int sectionHeight = titleHeight + kTitleGap + rows * tileSize.height() + (rows - 1) * kTileGap;
        if (x > 0 && x + sectionWidth > width) {
            x = 0;
            y += rowHeight + kSectionGap;
            rowHeight = 0;
        }
        if (apply) {
            for (HubCommandTile *tile : tiles)
                tile->setTileSize(tileSize);
            title->setGeometry(x, y, qMax(sectionWidth, title->sizeHint().width()), titleHeight);
            for (int i = 0; i < tiles.size(); ++i) {
                const int column = i % columns;
                const int row = i / columns;
                tiles[i]->setGeometry(x + column * (tileSize.width() + kTileGap),
                                      y + titleHeight + kTitleGap + row * (tileSize.height() + kTileGap),
                                      tileSize.width(), tileSize.height());
            }
        }
        rowHeight = qMax(rowHeight, sectionHeight);
        x += sectionWidth + kSectionColumnGap;
    }
    return y + rowHeight;
}

QSize HubCommandBoard::tileSizeFor(int width)
{
    if (width >= 1300)
        return QSize(116, 84);
    if (width >= 1000)
        return QSize(100, 76);
    return QSize(84, 62);
}

int HubCommandBoard::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize HubCommandBoard::sizeHint() const
{
    const int width = 640;
    return QSize(width, heightForWidth(width));
}

QSize HubCommandBoard::minimumSizeHint() const
{
    return QSize(HubCommandTile::kMinWidth, 0);
}

void HubCommandBoard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width(), true);
    updateGeometry();
}

bool HubCommandBoard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *tile = qobject_cast<HubCommandTile *>(watched);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (tile && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
            moveFocus(tile, key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The nearest active tile in the direction of the arrow, by the tiles' centres.
void HubCommandBoard::moveFocus(HubCommandTile *from, int key)
{
    const QPoint origin = from->geometry().center();
    HubCommandTile *best = nullptr;
    qint64 bestScore = std::numeric_limits<qint64>::max();
    for (HubCommandTile *tile : std::as_const(m_tiles)) {
        if (tile == from || !tile->isEnabled() || !tile->isVisible())
            continue;
        const QPoint d = tile->geometry().center() - origin;
        qint64 along = 0;
        qint64 across = 0;
        switch (key) {
        case Qt::Key_Left:
            along = -d.x(), across = d.y();
            break;
        case Qt::Key_Right:
            along = d.x(), across = d.y();
            break;
        case Qt::Key_Up:
            along = -d.y(), across = d.x();
            break;
        default:
            along = d.y(), across = d.x();
            break;
        }
        if (along <= 0)
            continue;
        const qint64 score = along + 3 * qAbs(across);
        if (score < bestScore) {
            bestScore = score;
            best = tile;
        }
    }
    if (best)
        best->setFocus(Qt::TabFocusReason);
}

} // namespace kelzo::hub
