/*
 * Draws the groups of an installation as sections of receiver tiles and turns menu picks into
 * switches. Any change signalled by the device, or a new column count after a resize, makes
 * rebuild() throw the sections away and create them again, so tiles are snapshots that are
 * replaced rather than updated. A tap or a header button opens a menu that does not block; its
 * pick ends in switchReceiverTo or switchGroupTo, which look everything up again before starting
 * the switch. That is why handlers carry ids, UnitRefs and names by value instead of pointers to
 * units, groups or tiles.
 */
#include "ui/devices/kv627/groups_page.h"

#include "ui/base/theme.h"
#include "ui/devices/kv627/group_dialogs.h"
#include "core/devices/kv627/installation_edits.h"
#include "ui/base/popup_menu.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/device_text.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/material_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace kelzo::kv627 {

namespace {

// Stands in for a group colour that is "None" or unknown, and marks the current transmitter in the
// menu.
const QColor kTileBlue(0xFF2196F3u);

QList<Unit> transmitters(const Device &device)
{
    return device.units(QStringLiteral("tx"));
}

// position counts from 0 and the shown number from 1, so an unnamed first group reads "Group 1".
QString nameOf(const UnitGroup &group, int position)
{
    return group.name.isEmpty() ? QStringLiteral("Group ") + QString::number(position + 1) : group.name;
}

// The number is the count of ids the group holds, including any whose receiver is gone: "Lobby"
// with three ids reads "Lobby (3)".
QString titleOf(const UnitGroup &group, int position)
{
    return nameOf(group, position) + QStringLiteral(" (") + QString::number(group.receivers.size()) + QLatin1Char(')');
}

// The menu of transmitters; the one the receiver follows is marked. It is the
// page's, so a redraw of the page while it is open leaves it be, and each
// entry hands over the transmitter it names, however the list moved since.
QMenu *transmitterMenu(const Device &device, int currentGroupId, QWidget *page, const std::function<void(const UnitRef &)> &pick)
{
    auto *menu = new QMenu(page);
    // Closing the menu deletes it, so menus do not pile up on the page.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Unit &tx : transmitters(device)) {
        const bool isTx = tx.type == QLatin1String("tx");
        const int groupId = tx.groupId;
        // INT_MIN means there is no current transmitter to mark; the entries are then not
        // checkable either. Otherwise an entry is marked when its group id equals the receiver's,
        // so transmitters that share an id are all marked.
        const bool current = currentGroupId != INT_MIN && groupId == currentGroupId;
        QAction *action = menu->addAction(materialIcon(isTx ? QStringLiteral("input") : QStringLiteral("tv"), current ? kTileBlue : QColor(Qt::white)),
                                          buttonText(tx.name + QStringLiteral("   G") + QString::number(groupId)));
        action->setCheckable(currentGroupId != INT_MIN);
        action->setChecked(current);
        // The callback and the transmitter's reference are copied into the handler, since this
        // function has returned long before the user picks. With the page as context, the handler
        // is dropped when the page is destroyed.
        QObject::connect(action, &QAction::triggered, page, [pick, transmitter = tx.ref()] { pick(transmitter); });
    }
    return menu;
}

} // namespace

// --- a receiver tile ---

ReceiverTile::ReceiverTile(Device *device, const UnitGroup &group, int receiverId, QWidget *parent)
    : QFrame(parent), m_device(device)
{
    setObjectName(QStringLiteral("receiverTile"));
    const QString &colorName = group.color;
    // A group without a colour still gets a blue frame, but paintEvent leaves its bottom bar
    // unfilled.
    m_noColor = colorName == QLatin1String("None");
    m_color = m_noColor ? kTileBlue : groupColor(colorName, kTileBlue);
    // Copies what the tile shows from the first receiver with this id. The tile does not follow
    // later changes to the unit; the page's next rebuild() makes a new one.
    for (const Unit &rx : device->units(QStringLiteral("rx")))
        if (rx.id == receiverId) {
            m_unit = rx.ref();
            m_known = true;
            m_receiver = rx.name;
            m_groupId = rx.groupId;
            break;
        }
    if (!m_known) {
        // A group can keep an id whose receiver is gone: say so rather than show nothing.
        m_receiver = QStringLiteral("Unknown receiver %1").arg(receiverId);
    } else {
        // A receiver follows the transmitter that has the same group id: a receiver on 4 shows the
        // name of the first transmitter on 4. Without a match the name stays empty and the tile
        // shows just the id.
        for (const Unit &tx : transmitters(*device))
            if (tx.groupId == m_groupId) {
                m_transmitter = tx.name;
                break;
            }
    }
    setToolTip(m_known ? QStringLiteral("Choose the transmitter this receiver follows") : QString());
    setCursor(m_known ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setMinimumSize(110, 74);
    // With a fixed vertical policy the height comes from sizeHint(), while the width stretches
    // with the grid column.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ReceiverTile::sizeHint() const
{
    return QSize(130, 87);
}

// Counts as a tap only when the left button is released inside the tile, so dragging off it
// cancels. A tile for an unknown receiver never emits. The position is sent in global coordinates
// because the page opens its menu there.
void ReceiverTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_device || !m_known || !rect().contains(event->position().toPoint()))
        return;
    Q_EMIT tapped(mapToGlobal(event->position().toPoint()));
}

void ReceiverTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 gives the 2 pixel pen room on all sides; half of it would be clipped
    // otherwise.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(m_color, 2));
    painter.setBrush(colorScheme().primaryContainer);
    painter.drawRoundedRect(frame, 6, 6);
    // The bar grows with the font: a font height of 16 gives a bar of 26.
    const int barHeight = fontMetrics().height() + 10;
    const QRectF bar(frame.left(), frame.bottom() - barHeight, frame.width(), barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_noColor ? QColor(Qt::transparent) : m_color);
    painter.drawRoundedRect(bar, 6, 6);
    // The receiver's name, two lines at most.
    painter.setPen(Qt::white);
    // Ends 2 pixels above the bar, so the name does not run into it.
    const QRectF top(frame.left() + 6, frame.top() + 4, frame.width() - 12, bar.top() - frame.top() - 6);
    QString shown = m_receiver;
    // Elides against the width of two lines, less 8 pixels because word wrap can leave the first
    // line short. In a tile 130 wide the text area is 116, so a name wider than 232 is cut to 224.
    if (fontMetrics().horizontalAdvance(shown) > top.width() * 2)
        shown = fontMetrics().elidedText(shown, Qt::ElideRight, int(top.width() * 2 - 8));
    painter.drawText(top, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
    // The pill with the group id, then the transmitter's name beside it.
    const QString idText = QString::number(m_groupId);
    // The pill is as wide as the id plus 6 pixels on either side, and the transmitter's name gets
    // what is left of the bar.
    const int pillWidth = fontMetrics().horizontalAdvance(idText) + 12;
    const QRectF pill(bar.right() - pillWidth - 4, bar.top() + 3, pillWidth, bar.height() - 6);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setPen(Qt::black);
    painter.drawText(pill, Qt::AlignCenter, idText);
    // Without a group colour the bar is see-through and the text sits on the tile's background,
    // hence white instead of black.
    painter.setPen(m_noColor ? QColor(Qt::white) : QColor(Qt::black));
    // Stops 4 pixels short of the pill; a longer name is elided rather than drawn under it.
    const QRectF name(bar.left() + 6, bar.top(), pill.left() - bar.left() - 10, bar.height());
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(m_transmitter, Qt::ElideRight, int(name.width())));
}

// --- the page ---

GroupsPage::GroupsPage(ServiceProvider &services, Device *device, QWidget *parent) : QWidget(parent), m_device(device)
{
    Q_UNUSED(services);
    setObjectName(QStringLiteral("kv627GroupsPage"));
    // Has to come before the first rebuild(), so that the sections are drawn from the groups as
    // this call leaves them.
    fixDuplicateReceiverIdsInGroups(*device);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_sections = new QVBoxLayout(content);
    m_sections->setSpacing(12);
    scroll->setWidget(content);
    setTransparent(scroll);
    layout->addWidget(scroll, 1);
    m_addGroup = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add group"), this);
    m_addGroup->setObjectName(QStringLiteral("addGroup"));
    setButtonKind(m_addGroup, ButtonKind::floating);
    connect(m_addGroup, &QPushButton::clicked, this, &GroupsPage::openAddGroup);
    layout->addWidget(m_addGroup, 0, Qt::AlignRight);
    // Redraws on any change the device signals, whatever its kind. The page as context ends the
    // connection when the page goes.
    connect(device, &DeviceObject::changed, this, [this] { rebuild(); });
    rebuild();
}

// The column count follows the size of the whole window, not of the page. A window of 1280 x 720
// has an aspect of 1.78 and gets 1280 / 130 = 9 columns; one of 600 x 800 gets 600 / 120 = 5. A
// height of 0 counts as aspect 1, which avoids dividing by zero.
void GroupsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize area = window() ? window()->size() : size();
    const double aspect = area.height() > 0 ? double(area.width()) / area.height() : 1.0;
    const int columns = std::max(1, area.width() / (aspect > 1.5 ? 130 : 120));
    // Rebuilds only when the count changes, not on every step of a resize. m_columns starts at 0
    // and the count is at least 1, so the first resize always rebuilds.
    if (columns != m_columns) {
        m_columns = columns;
        rebuild();
    }
}

void GroupsPage::rebuild()
{
    if (!m_device)
        return;
    // Deletion is deferred because a rebuild can start while a button or tile inside a box is
    // still handling its own signal. Hiding takes the old box off the screen until then.
    for (QWidget *box : std::as_const(m_groupBoxes)) {
        box->hide();
        box->deleteLater();
    }
    m_groupBoxes.clear();
    // takeAt() hands over the layout item, which must be deleted here; this does not delete the
    // box inside it. It also removes the stretch of the previous build, which would otherwise pile
    // up.
    while (QLayoutItem *item = m_sections->takeAt(0))
        delete item;
    const bool editing = m_device->deviceEditing;
    m_addGroup->setVisible(editing);
    QWidget *content = m_sections->parentWidget();
    // Uses 6 columns until the first resize has set a count.
    const int columns = std::max(1, m_columns > 0 ? m_columns : 6);
    // Each group adds exactly one box, so position is also the index into m_groupBoxes that
    // tiles() and headerButton() expect.
    int position = 0;
    for (const UnitGroup &group : m_device->groups()) {
        // Copied because the click handlers outlive the loop's group.
        const int groupId = group.id;
        auto *box = new QWidget(content);
        box->setObjectName(QStringLiteral("group_") + QString::number(position));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        auto *header = new QHBoxLayout;
        auto *icon = new QLabel(box);
        icon->setPixmap(materialIconPixmap(groupIconGlyph(group.icon), 24, groupColor(group.color, kTileBlue), devicePixelRatioF()));
        header->addWidget(icon);
        auto *title = plainLabel(new QLabel(titleOf(group, position), box));
        title->setObjectName(QStringLiteral("groupTitle"));
        title->setAlignment(Qt::AlignCenter);
        setTextRole(title, TextRole::titleMedium);
        header->addWidget(title, 1);
        // The object name given here is what headerButton() searches for. The lambda captures box
        // and header by reference and is used only within this loop pass.
        auto addHeaderButton = [&](const QString &name, const QString &glyph, const QString &tip) {
            auto *button = new QToolButton(box);
            button->setObjectName(name);
            button->setIcon(materialIcon(glyph));
            button->setToolTip(tip);
            button->setAutoRaise(true);
            header->addWidget(button);
            return button;
        };
        if (editing) {
            connect(addHeaderButton(QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Edit the group")),
                    &QToolButton::clicked, this, [this, groupId] { openEditGroup(groupId); });
            connect(addHeaderButton(QStringLiteral("receivers"), QStringLiteral("add"), QStringLiteral("Choose the group's receivers")),
                    &QToolButton::clicked, this, [this, groupId] { openReceiverChoice(groupId); });
        }
        // Added in both modes, since switching a group does not need device editing.
        QToolButton *txButton = addHeaderButton(QStringLiteral("transmitters"), QStringLiteral("input"),
                                                QStringLiteral("Switch the whole group to a transmitter"));
        connect(txButton, &QToolButton::clicked, this,
                [this, groupId, name = nameOf(group, position), txButton] { openGroupMenu(groupId, name, txButton); });
        column->addLayout(header);
        auto *line = new QFrame(box);
        line->setFrameShape(QFrame::HLine);
        setDivider(line);
        column->addWidget(line);
        auto *grid = new QGridLayout;
        grid->setSpacing(8);
        int cell = 0;
        for (const int member : group.receivers) {
            auto *tile = new ReceiverTile(m_device, group, member, box);
            // The handler keeps the receiver's reference and name, not the tile, which a rebuild
            // may delete while the menu is open.
            connect(tile, &ReceiverTile::tapped, this,
                    [this, receiver = tile->receiver(), name = tile->receiverName()](QPoint at) { openReceiverMenu(receiver, name, at); });
            grid->addWidget(tile, cell / columns, cell % columns);
            ++cell;
        }
        // Stretches unused columns too, so the tiles of a group with two receivers are as wide as
        // those in a full row.
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
        column->addLayout(grid);
        m_sections->addWidget(box);
        // On a redraw the parent is already visible, and a child created after that does not
        // appear at once by itself.
        box->show();
        m_groupBoxes << box;
        ++position;
    }
    m_sections->addStretch();
}

QStringList GroupsPage::groupTitles() const
{
    QStringList titles;
    for (const QWidget *box : m_groupBoxes)
        if (const auto *title = box->findChild<QLabel *>(QStringLiteral("groupTitle")))
            titles << title->text();
    return titles;
}

// Empty for an index out of range. The pointers hold only until the next rebuild(), which
// schedules the tiles for deletion.
QList<ReceiverTile *> GroupsPage::tiles(int groupIndex) const
{
    if (groupIndex < 0 || groupIndex >= m_groupBoxes.size())
        return {};
    return m_groupBoxes[groupIndex]->findChildren<ReceiverTile *>();
}

// Null for an index out of range, and for "edit" and "receivers" when the page was built outside
// editing mode.
QToolButton *GroupsPage::headerButton(int groupIndex, const QString &name) const
{
    if (groupIndex < 0 || groupIndex >= m_groupBoxes.size())
        return nullptr;
    return m_groupBoxes[groupIndex]->findChild<QToolButton *>(name);
}

void GroupsPage::openReceiverMenu(const UnitRef &receiver, const QString &name, QPoint at)
{
    if (!m_device)
        return;
    // Looked up again so that the menu marks the receiver's present group id rather than the one
    // from when the tile was made. If the receiver is gone no menu opens.
    const std::optional<Unit> rx = m_device->unit(receiver);
    if (!rx)
        return;
    QMenu *menu = transmitterMenu(*m_device, rx->groupId, this,
                                  [this, receiver, name](const UnitRef &tx) { switchReceiverTo(receiver, name, tx); });
    menu->popup(at);
}

void GroupsPage::openGroupMenu(int groupId, const QString &name, QWidget *anchor)
{
    if (!m_device)
        return;
    // INT_MIN asks for a menu without a mark, as the receivers of one group may follow different
    // transmitters.
    QMenu *menu = transmitterMenu(*m_device, INT_MIN, this, [this, groupId, name](const UnitRef &tx) { switchGroupTo(groupId, tx, name); });
    popupInWindow(menu, anchor);
}

void GroupsPage::switchReceiverTo(const UnitRef &receiver, const QString &name, const UnitRef &transmitter)
{
    if (!m_device)
        return;
    // The menu was open without blocking, so either unit may have left the installation since. The
    // receiver is checked first and gets the message if both are gone.
    if (!m_device->unit(receiver)) {
        showNSnackbar(this, name + QStringLiteral(" is no longer in this installation: nothing was switched."));
        return;
    }
    if (!m_device->unit(transmitter)) {
        showNSnackbar(this, QStringLiteral("That transmitter is no longer in this installation: nothing was switched."));
        return;
    }
    // Starts the switch and returns without waiting for its result.
    detachShown(this, switchReceiver(m_device, receiver, transmitter), QStringLiteral("switching the receiver"));
}

void GroupsPage::switchGroupTo(int groupId, const UnitRef &transmitter, const QString &name)
{
    if (!m_device)
        return;
    // The same checks as for a single receiver, with the group looked up by id. A caller that
    // gives no name gets "The group" in the message.
    if (!findGroup(*m_device, groupId)) {
        showNSnackbar(this, (name.isEmpty() ? QStringLiteral("The group") : name) + QStringLiteral(" was removed meanwhile: nothing was switched."));
        return;
    }
    if (!m_device->unit(transmitter)) {
        showNSnackbar(this, QStringLiteral("That transmitter is no longer in this installation: nothing was switched."));
        return;
    }
    detachShown(this, switchGroup(m_device, groupId, transmitter), QStringLiteral("switching the group"));
}

void GroupsPage::openAddGroup()
{
    if (!m_device)
        return;
    // The dialog writes the chosen colour into m_chosenColor, so the next new group starts with
    // the colour picked last.
    auto *dialog = new AddGroupDialog(m_device, &m_chosenColor, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and the dialog deletes itself on closing, so nothing here keeps a
    // pointer to it.
    dialog->open();
}

void GroupsPage::openEditGroup(int groupId)
{
    // The guard is required: the dialog's constructor dereferences the device. openReceiverChoice
    // needs it for the same reason.
    if (!m_device)
        return;
    auto *dialog = new EditGroupDialog(m_device, groupId, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void GroupsPage::openReceiverChoice(int groupId)
{
    if (!m_device)
        return;
    auto *dialog = new SelectReceiversDialog(m_device, groupId, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace kelzo::kv627
