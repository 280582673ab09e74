/*
 * Shows one unit as a card and turns mouse actions on it into picking, assigning and editing. The
 * constructor works out tone, icons and text lines once from the unit and the device; after that
 * the card keeps only a reference to the unit and hands it to the device's functions. Cards are
 * linked through the device's selectedReceivers: a tap on a receiver toggles its pick, and a tap
 * on a transmitter then starts the assignment for the picked ones. The chip is a widget of its own
 * that shows the group ID and whether the opposite side uses it too.
 */
#include "ui/devices/kv627/unit_card.h"

#include "core/services/service_provider.h"
#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"
#include "ui/base/theme.h"
#include "ui/devices/kv627/edit_unit_dialog.h"
#include "core/devices/kv627/installation_edits.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/device_text.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kelzo::kv627 {

namespace {

constexpr int kLongPress_ms = 500;
const QColor kDeepOrange(0xFFE65100u);
const QColor kOrange(0xFFFF9800u);
const QColor kBadgeBlue(0xFF2196F3u);

// The two picking tones are half transparent (alpha 128 of 255), so what lies behind the card
// shows through. The switch has no default, and the final return covers a value outside the
// enumeration.
QColor toneColor(TileTone tone)
{
    const ColorScheme scheme = colorScheme();
    QColor color;
    switch (tone) {
    case TileTone::groupIdConflict: return scheme.error;
    case TileTone::transmitterWhilePicking:
        color = scheme.primary;
        color.setAlpha(128);
        return color;
    case TileTone::selectedReceiver:
        color = scheme.onPrimaryContainer;
        color.setAlpha(128);
        return color;
    case TileTone::normal: return scheme.primaryContainer;
    }
    return scheme.primaryContainer;
}

QLabel *iconLabel(const QString &name, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(materialIconPixmap(name, 18, color, parent->devicePixelRatioF()));
    label->setObjectName(name);
    return label;
}

// A group ID of -1 means no group. Without the first test, two units without a group would count
// as sharing one. The list is kept in a local so that begin and end belong to the same container.
bool sharesGroupWith(const Device &device, const QString &otherList, int groupId)
{
    if (groupId == -1)
        return false;
    const QList<Unit> others = device.units(otherList);
    return std::any_of(others.begin(), others.end(), [groupId](const Unit &u) { return u.groupId == groupId; });
}

} // namespace

// The badge means that a unit of the opposite type has the same group ID: a transmitter in group 7
// gets it once some receiver is in group 7, and a lone one shows plain text. A conflict needs the
// badge as well, so a conflicting ID without a counterpart is not marked on the chip. All of this
// is fixed at construction and does not follow later changes.
GroupIdDisplayChip::GroupIdDisplayChip(const Device &device, const Unit &unit, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("groupIdChip"));
    const int groupId = unit.groupId;
    if (groupId != -1) {
        m_text = QLatin1Char('G') + addLeadingZeros(groupId);
        if (unit.type == QLatin1String("tx"))
            m_badge = sharesGroupWith(device, QStringLiteral("rx"), groupId);
        else if (unit.type == QLatin1String("rx"))
            m_badge = sharesGroupWith(device, QStringLiteral("tx"), groupId);
        m_conflict = m_badge && device.groupIdConflicts.contains(groupId);
    }
    setToolTip(m_text.isEmpty() ? QStringLiteral("No group ID") : QStringLiteral("Group ID ") + QString::number(groupId));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The fixed size policy makes this the real size. The 28 is the 22 pixel icon plus the 3 pixel
// margin on both sides that paintEvent uses, so the two have to change together.
QSize GroupIdDisplayChip::sizeHint() const
{
    if (m_text.isEmpty())
        return QSize(28, 28);
    return QSize(fontMetrics().horizontalAdvance(m_text) + 16, fontMetrics().height() + 8);
}

void GroupIdDisplayChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_text.isEmpty()) {
        const QPixmap icon = materialIconPixmap(QStringLiteral("link_off"), 22, Qt::white, devicePixelRatioF());
        painter.drawPixmap(QRect(QPoint(3, 3), QSize(22, 22)), icon);
        return;
    }
    if (m_badge) {
        // A conflict badge sits on a card of the same colour: its white edge keeps it apart.
        painter.setPen(m_conflict ? QPen(Qt::white, 1) : QPen(Qt::NoPen));
        painter.setBrush(m_conflict ? colorScheme().error : kBadgeBlue);
        painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 6, 6);
    }
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

TxRxListViewCard::TxRxListViewCard(ServiceProvider &services, Device *device, const Unit &unit, int position, QWidget *parent)
    : QFrame(parent), m_services(services), m_device(device), m_unit(unit.ref())
{
    setObjectName(QStringLiteral("unitCard"));
    // The timer separates a hold from a tap: if it runs out at 500 ms the hold acts at once,
    // without waiting for the release, and the release then finds it stopped.
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(kLongPress_ms);
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        m_held = true;
        longPress();
    });

    // The colour first: it refills the conflicts that the lines and the chip read.
    m_tone = device->getListTileTone(unit, m_unit.type);
    const QString &name = unit.name;
    const QString &ip = unit.ip;
    const bool defaultName = hasDefaultName(unit);
    const bool defaultAddress = hasDefaultAddress(unit);
    const bool polling = device->scanOptions().polling;
    // The two marks need opposite values of connected, so they never appear together. A lost link
    // is marked only while polling is on. The default name and address lines further down do not
    // depend on the connection, so they can appear without the warning icon.
    m_linkOff = unit.connected == false && polling;
    m_warning = unit.connected == true && (defaultName || defaultAddress);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(10);
    auto *lead = new QVBoxLayout;
    lead->setSpacing(2);
    auto *number = new QLabel(QString::number(position + 1), this);
    number->setObjectName(QStringLiteral("position"));
    number->setAlignment(Qt::AlignCenter);
    lead->addWidget(number, 0, Qt::AlignHCenter);
    if (m_linkOff)
        lead->addWidget(iconLabel(QStringLiteral("link_off"), colorScheme().error, this), 0, Qt::AlignHCenter);
    if (m_warning)
        lead->addWidget(iconLabel(QStringLiteral("warning"), kOrange, this), 0, Qt::AlignHCenter);
    lead->addStretch();
    row->addLayout(lead);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = plainLabel(new QLabel(this));
    m_title->setObjectName(QStringLiteral("unitName"));
    // Only the label's text is cut, at 240 pixels. The tooltip keeps the whole name, and title()
    // reads it from there, so the tooltip must stay the bare name.
    m_title->setText(fontMetrics().elidedText(name, Qt::ElideRight, 240));
    m_title->setToolTip(name);
    setTextRole(m_title, TextRole::strong);
    setTextColor(m_title, defaultName ? kDeepOrange : QColor(Qt::white));
    texts->addWidget(m_title);
    // Lines are added to the layout and to m_subtitles together, so subtitles() returns them in
    // the order they are seen, the address first.
    auto addLine = [&](const QString &text, const QColor &color, bool italic) {
        auto *line = new QLabel(text, this);
        setTextColor(line, color);
        if (italic) {
            QFont font = line->font();
            font.setItalic(true);
            line->setFont(font);
        }
        texts->addWidget(line);
        m_subtitles << line;
    };
    addLine(ip, defaultAddress ? kDeepOrange : QColor(Qt::white), false);
    // Only transmitters get this line; on a receiver's card the conflict shows through the chip.
    if (m_unit.type == QLatin1String("tx") && device->groupIdConflicts.contains(unit.groupId))
        addLine(QStringLiteral("Group ID conflict"), colorScheme().onError, true);
    if (defaultName)
        addLine(QStringLiteral("Default name"), colorScheme().error, true);
    if (defaultAddress)
        addLine(QStringLiteral("Default IP"), colorScheme().error, true);
    row->addLayout(texts, 1);

    m_chip = new GroupIdDisplayChip(*device, unit, this);
    row->addWidget(m_chip, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click to pick or assign; hold or right-click to edit"));
}

QString TxRxListViewCard::title() const
{
    return m_title->toolTip();
}

QStringList TxRxListViewCard::subtitles() const
{
    QStringList lines;
    for (const QLabel *line : m_subtitles)
        lines << line->text();
    return lines;
}

// A receiver is looked up first, so one that has left the installation since the card was drawn is
// not picked. A transmitter needs at least one picked receiver and otherwise only shows the hint.
// A unit of another type does nothing.
void TxRxListViewCard::tap()
{
    Device *device = m_device;
    if (!device)
        return;
    if (m_unit.type == QLatin1String("rx")) {
        if (device->unit(m_unit))
            togglePickedReceiver(*device, m_unit);
    } else if (m_unit.type == QLatin1String("tx")) {
        if (device->selectedReceivers.isEmpty()) {
            showNSnackbar(this, QStringLiteral("Please select a receiver first"));
            return;
        }
        // The task holds the poll and outlives this card, which the redraw replaces.
        detachShown(this, assignPickedReceivers(m_device, m_unit), QStringLiteral("assigning the group ID"));
    }
}

// Reached by holding and by the context menu, so the lock is checked here for both. The picks are
// cleared only after that check: a refused edit leaves them as they were.
void TxRxListViewCard::longPress()
{
    Device *device = m_device;
    if (!device || !checkUserLock(m_services, device->item, QStringLiteral("portEdit")))
        return;
    device->selectedReceivers.clear();
    detachShown(this, openEditUnitDialog(m_services, this, m_device, m_unit), QStringLiteral("editing the unit"));
}

void TxRxListViewCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_held = false;
        m_holdTimer.start();
    }
    QFrame::mousePressEvent(event);
}

// A running timer is what makes a release a tap: let go after 300 ms it still runs and tap
// follows, after 700 ms it has already fired and nothing more happens. It is stopped first, or the
// editor would open as well at 500 ms. A release outside the card stops it without a tap.
void TxRxListViewCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_holdTimer.isActive()) {
        m_holdTimer.stop();
        if (rect().contains(event->position().toPoint()))
            tap();
    }
    QFrame::mouseReleaseEvent(event);
}

void TxRxListViewCard::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    longPress();
}

// The rounded background goes first, so that the frame's own painting lies on top of it.
void TxRxListViewCard::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toneColor(m_tone));
    painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 8, 8);
    QFrame::paintEvent(event);
}

} // namespace kelzo::kv627
