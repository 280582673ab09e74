/*
 * Lets the user edit a working copy of a device's port groups and hands the full list back on
 * save. The page makes one card for each group, in the same order; a card reads its record through
 * a raw pointer and reports edits by signals, and the page alone changes the list. Ports are
 * picked in a modal dialog that keeps its own selection until it is accepted. Since the pointers
 * lead into the list's storage, the cards must be rebound whenever the list grows, shrinks or is
 * replaced. Typed names stay in their fields until a save has checked them.
 */
#include "ui/devices/kv746/group_edit_page.h"

#include "core/common/error_text.h"
#include "core/devices/kv746/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kv746/group_pages.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace kelzo::kv746 {

namespace {

const QColor kEditCardBorder(0x61, 0x61, 0x61);
// Index 0 is inputs and 1 is outputs in the dialog's per-side arrays too. The texts also start the
// widgets' object names, such as "inputsBox3".
const char *const kPortSides[2] = {"inputs", "outputs"};

// Anything but "outputs" counts as inputs, so the result is always a valid index of 0 or 1.
int portSideOf(const QString &kind)
{
    return kind == QLatin1String("outputs") ? 1 : 0;
}

QSet<int> numberSet(const QList<int> &numbers)
{
    return QSet<int>(numbers.begin(), numbers.end());
}

// A QSet has no fixed order, so the numbers are sorted to give the same list for the same choice:
// {5, 1, 3} becomes 1, 3, 5.
QList<int> ascendingList(const QSet<int> &numbers)
{
    QList<int> list(numbers.begin(), numbers.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// ---------------------------------------------------------------------------

EditGroupPortsModal::EditGroupPortsModal(std::shared_ptr<Device> device, const PortGroup &group, QWidget *parent)
    : QDialog(parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("editGroupPortsModal"));
    setModal(true);
    const QString title = QStringLiteral("Edit Ports for Group: ") + group.name;
    setWindowTitle(title);
    // Both sides are filled before a column is built, because buildPortColumn reads m_available
    // for its boxes and m_selected for their ticks. A number in the group that the device does not
    // list stays in m_selected without a box, until All or None replaces the selection.
    for (int side = 0; side < 2; ++side) {
        m_selected[side] = numberSet(side == 0 ? group.inputs : group.outputs);
        for (const AudioPort &port : m_device->audioPorts(side == 0 ? AudioSide::inputs : AudioSide::outputs)) {
            // A port numbered -1 gets no box and so cannot be chosen here.
            if (port.number == -1)
                continue;
            // A nameless port is shown by its side and number, as in "Input 3".
            m_available[side].append(
                {port.number, port.name.isEmpty() ? (side == 0 ? QStringLiteral("Input ") : QStringLiteral("Output "))
                                                        + QString::number(port.number)
                                                  : port.name});
        }
        std::stable_sort(m_available[side].begin(), m_available[side].end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    }

    const QWidget *host = parent ? parent->window() : nullptr;
    const QSize window = host ? host->size() : QSize(800, 600);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    setTextRole(heading, TextRole::titleMedium);
    layout->addWidget(heading);

    auto *content = new QWidget(this);
    const int height = int(window.height() * 0.6);
    content->setFixedHeight(height);
    // From 450 pixels up the columns stand side by side. Below that they are stacked and split the
    // height less 16 pixels: a window 400 wide and 800 high gives 480 for the content and 232 for
    // each column.
    const bool sideBySide = window.width() >= 450;
    QBoxLayout *columns = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(content))
                                     : static_cast<QBoxLayout *>(new QVBoxLayout(content));
    columns->setContentsMargins(0, 0, 0, 0);
    for (int side = 0; side < 2; ++side) {
        if (side == 1) {
            auto *rule = new QFrame(content);
            setDivider(rule);
            if (sideBySide)
                rule->setFrameShape(QFrame::VLine);
            columns->addWidget(rule);
        }
        QWidget *column = buildPortColumn(side);
        column->setParent(content);
        if (!sideBySide)
            column->setFixedHeight((height - 16) / 2);
        columns->addWidget(column, 1);
    }
    layout->addWidget(content);
    // The window's width less 40, held between 280 and 560: a window of 800 gives 560, 390 gives
    // 350 and 300 gives 280.
    setMinimumWidth(std::min(560, std::max(280, window.width() - 40)));

    const DialogButtons buttons = addDialogButtons(this, layout, QStringLiteral("Save"), QStringLiteral("Cancel"));
    buttons.accept->setObjectName(QStringLiteral("saveButton"));
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);
}

// Builds one side's header and its scrolling list of boxes. The boxes are appended to m_boxes in
// the order of m_available, and showSelection and box() rely on equal positions in the two lists,
// so neither may be sorted or filtered alone.
QWidget *EditGroupPortsModal::buildPortColumn(int side)
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("%1Column").arg(QLatin1String(kPortSides[side])));
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(4, 0, 4, 0);
    auto *header = new QHBoxLayout;
    auto *label = new QLabel(side == 0 ? QStringLiteral("Inputs") : QStringLiteral("Outputs"), column);
    setTextRole(label, TextRole::strong);
    header->addWidget(label);
    header->addStretch(1);
    m_all[side] = new QPushButton(QStringLiteral("All"), column);
    m_all[side]->setObjectName(QStringLiteral("%1All").arg(QLatin1String(kPortSides[side])));
    setButtonKind(m_all[side], ButtonKind::compact);
    m_none[side] = new QPushButton(QStringLiteral("None"), column);
    m_none[side]->setObjectName(QStringLiteral("%1None").arg(QLatin1String(kPortSides[side])));
    setButtonKind(m_none[side], ButtonKind::compact);
    header->addWidget(m_all[side]);
    header->addWidget(m_none[side]);
    rows->addLayout(header);
    // All and None change the set first and then bring the boxes in line with it. All takes just
    // the listed ports, so a selected number without a box is dropped.
    connect(m_all[side], &QPushButton::clicked, this, [this, side] {
        QSet<int> all;
        for (const auto &[number, name] : std::as_const(m_available[side]))
            all.insert(number);
        m_selected[side] = all;
        showSelection(side);
    });
    connect(m_none[side], &QPushButton::clicked, this, [this, side] {
        m_selected[side].clear();
        showSelection(side);
    });

    auto *scroll = new QScrollArea(column);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    setTransparent(scroll);
    auto *list = new QWidget(scroll);
    auto *boxes = new QVBoxLayout(list);
    boxes->setContentsMargins(0, 0, 0, 0);
    for (const auto &[number, name] : std::as_const(m_available[side])) {
        auto *box = new QCheckBox(name, list);
        box->setObjectName(QStringLiteral("%1Box%2").arg(QLatin1String(kPortSides[side])).arg(number));
        box->setChecked(m_selected[side].contains(number));
        // A click changes only the dialog's own set; the group stays as it was, so a cancel has
        // nothing to undo.
        connect(box, &QCheckBox::toggled, this, [this, side, number = number](bool on) {
            if (on)
                m_selected[side].insert(number);
            else
                m_selected[side].remove(number);
        });
        boxes->addWidget(box);
        m_boxes[side] << box;
    }
    boxes->addStretch(1);
    scroll->setWidget(list);
    rows->addWidget(scroll, 1);
    return column;
}

void EditGroupPortsModal::showSelection(int side)
{
    for (qsizetype at = 0; at < m_boxes[side].size(); ++at) {
        QCheckBox *box = m_boxes[side].at(at);
        const bool on = m_selected[side].contains(m_available[side].at(at).first);
        if (box->isChecked() != on) {
            // Without the blocker, setChecked would emit toggled and write to m_selected again,
            // although the set is already right.
            const QSignalBlocker quiet(box);
            box->setChecked(on);
        }
    }
}

// Gives null when no listed port of that side has the number.
QCheckBox *EditGroupPortsModal::box(const QString &kind, int number) const
{
    const int side = portSideOf(kind);
    for (qsizetype at = 0; at < m_available[side].size(); ++at)
        if (m_available[side].at(at).first == number)
            return m_boxes[side].at(at);
    return nullptr;
}

QPushButton *EditGroupPortsModal::allButton(const QString &kind) const
{
    return m_all[portSideOf(kind)];
}

QPushButton *EditGroupPortsModal::noneButton(const QString &kind) const
{
    return m_none[portSideOf(kind)];
}

// ---------------------------------------------------------------------------

GroupEditCard::GroupEditCard(std::shared_ptr<Device> device, PortGroup *group, bool first, QWidget *parent)
    : QFrame(parent), m_device(std::move(device)), m_group(group)
{
    setCard(this);
    // The grid gives the width: the columns share the page.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(4);
    // The first card is built without the id line, the delete button and the port button, so its
    // group can be neither removed nor given other ports from the card. This is why redraw tests
    // m_id before using it.
    if (!first) {
        auto *top = new QHBoxLayout;
        m_id = new QLabel(this);
        m_id->setObjectName(QStringLiteral("groupIdLine"));
        setTextRole(m_id, TextRole::secondary);
        top->addWidget(m_id);
        top->addStretch(1);
        m_delete = new QToolButton(this);
        m_delete->setObjectName(QStringLiteral("deleteGroupButton"));
        m_delete->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error));
        m_delete->setToolTip(QStringLiteral("Delete Group"));
        m_delete->setAccessibleName(QStringLiteral("Delete Group"));
        m_delete->setAutoRaise(true);
        connect(m_delete, &QToolButton::clicked, this, &GroupEditCard::deleteRequested);
        top->addWidget(m_delete);
        rows->addLayout(top);
    }
    m_name = new QLineEdit(m_group->name, this);
    m_name->setObjectName(QStringLiteral("groupNameField"));
    rows->addWidget(labelledField(QStringLiteral("Group Name"), m_name, this));
    connect(m_name, &QLineEdit::textEdited, this, &GroupEditCard::nameEdited);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("groupNameError"));
    setTextRole(m_error, TextRole::fieldError);
    // The line keeps its place while empty, so a message does not squeeze the card.
    m_error->setMinimumHeight(m_error->fontMetrics().height());
    rows->addWidget(m_error);
    m_inputs = new QLabel(this);
    m_inputs->setObjectName(QStringLiteral("groupInputsLine"));
    m_outputs = new QLabel(this);
    m_outputs->setObjectName(QStringLiteral("groupOutputsLine"));
    // With an ignored width a long port list cannot widen the card; elide cuts the text to
    // whatever width the line gets.
    for (QLabel *line : {m_inputs, m_outputs}) {
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        rows->addWidget(line);
    }
    rows->addStretch(1);
    if (!first) {
        m_editPorts = new QPushButton(QStringLiteral("Edit Ports"), this);
        m_editPorts->setObjectName(QStringLiteral("editPortsButton"));
        connect(m_editPorts, &QPushButton::clicked, this, &GroupEditCard::openPorts);
        rows->addWidget(m_editPorts, 0, Qt::AlignLeft);
    }
    redraw();
}

// Points the card at its record's new address. Once the page's list has moved, this must come
// before the next redraw, which reads through the pointer. The name field is left alone, so a
// typed name survives the rebinding.
void GroupEditCard::setGroup(PortGroup *group)
{
    m_group = group;
    redraw();
}

void GroupEditCard::setErrors(const QSet<QString> &errors)
{
    m_errors = errors;
    redraw();
}

// Gives one message even when several errors are set, in the order empty, format, duplicate. An
// empty result also tells paintEvent that the card is not marked.
QString GroupEditCard::errorText() const
{
    if (m_errors.contains(QStringLiteral("name_empty")))
        return QStringLiteral("Name cannot be empty");
    if (m_errors.contains(QStringLiteral("name_format")))
        return QStringLiteral("Invalid characters in name");
    if (m_errors.contains(QStringLiteral("name_duplicate")))
        return QStringLiteral("Name must be unique");
    return QString();
}

// Joins the names in the order of the ids and makes gaps visible: with port 1 named "Mic", port 2
// nameless and port 9 unknown to the device, the inputs 1, 2, 9 read "Mic, Input 2, ID 9?".
QString GroupEditCard::portNames(const QList<int> &ids, const QString &kind) const
{
    if (ids.isEmpty())
        return QStringLiteral("None");
    const AudioSide side = kind == QLatin1String("inputs") ? AudioSide::inputs : AudioSide::outputs;
    QStringList parts;
    for (const int id : ids) {
        const std::optional<AudioPort> port = m_device->audioPort(side, id);
        if (!port) {
            parts << QStringLiteral("ID %1?").arg(id);
            continue;
        }
        const QString &name = port->name;
        parts << (!name.isEmpty() ? name
                                  : (kind == QLatin1String("inputs") ? QStringLiteral("Input %1") : QStringLiteral("Output %1")).arg(id));
    }
    return parts.join(QStringLiteral(", "));
}

// Rebuilds the lines from the record and the current errors. The update is needed as well, because
// the card paints its own border and the colour and width follow the error state.
void GroupEditCard::redraw()
{
    if (m_id)
        m_id->setText(QStringLiteral("Group ID: ") + (m_group->idText.isEmpty() ? QStringLiteral("null") : m_group->idText));
    const QString error = errorText();
    m_error->setText(error);
    m_inputsText = QStringLiteral("Inputs: ") + portNames(m_group->inputs, QStringLiteral("inputs"));
    m_outputsText = QStringLiteral("Outputs: ") + portNames(m_group->outputs, QStringLiteral("outputs"));
    elide();
    update();
}

void GroupEditCard::elide()
{
    // The full texts are kept apart from the labels, so a card that grows can show more again. The
    // floor of 40 pixels covers a label that has hardly any width yet.
    for (const auto &[line, text] : {std::pair{m_inputs, m_inputsText}, std::pair{m_outputs, m_outputsText}}) {
        line->setText(line->fontMetrics().elidedText(text, Qt::ElideRight, std::max(line->width(), 40)));
        line->setToolTip(text);
    }
}

void GroupEditCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    elide();
}

void GroupEditCard::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool marked = !errorText().isEmpty();
    const qreal width = marked ? 2.0 : 1.0;
    painter.setPen(QPen(marked ? colorScheme().error : kEditCardBorder, width));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its outline, so the frame moves in by half the pen: 1 pixel for the
    // marked border and 0.5 for the plain one. Otherwise the outer half would be cut off at the
    // card's edge.
    const qreal inset = width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
}

// Shows the dialog and reports an accepted choice through portsChanged. The sets are copied at the
// moment of acceptance, so nothing is read from the dialog after the wait; after a cancel `chosen`
// stays empty and no signal is sent.
void GroupEditCard::openPorts()
{
    auto *dialog = new EditGroupPortsModal(m_device, *m_group, window());
    auto chosen = std::make_shared<std::optional<std::pair<QSet<int>, QSet<int>>>>();
    connect(dialog, &QDialog::accepted, dialog,
            [dialog, chosen] { *chosen = std::pair{dialog->selectedInputs(), dialog->selectedOutputs()}; });
    QPointer<GroupEditCard> self(this);
    // The coroutine takes its values as parameters, not captures: parameters are copied into its
    // frame, while captures would die with the temporary lambda. The guarded pointer is needed
    // because the card can be deleted during the wait.
    detachShown(this,
                [](QPointer<GroupEditCard> self, QDialog *dialog,
                   std::shared_ptr<std::optional<std::pair<QSet<int>, QSet<int>>>> chosen) -> QCoro::Task<> {
                    co_await execAsync(dialog);
                    if (self && *chosen)
                        Q_EMIT self->portsChanged((*chosen)->first, (*chosen)->second);
                }(self, dialog, chosen),
                QStringLiteral("Edit Ports"));
}

// ---------------------------------------------------------------------------

GroupEditPage::GroupEditPage(std::shared_ptr<Device> device, QWidget *parent) : QWidget(parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("groupEditPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Group Edit"), this);
    outer->addWidget(m_scaffold);
    const auto action = [this](const QString &icon, const QString &tip, const QString &name) {
        auto *button = new QToolButton(m_scaffold);
        button->setObjectName(name);
        button->setIcon(materialIcon(icon, colorScheme().onSurface));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setAutoRaise(true);
        m_scaffold->addAction(button);
        return button;
    };
    m_addAction = action(QStringLiteral("add"), QStringLiteral("Add Group"), QStringLiteral("addGroupAction"));
    m_saveAction = action(QStringLiteral("save"), QStringLiteral("Save Changes"), QStringLiteral("saveChangesAction"));
    m_resetAction = action(QStringLiteral("refresh"), QStringLiteral("Reset Fields"), QStringLiteral("resetFieldsAction"));
    connect(m_addAction, &QToolButton::clicked, this, &GroupEditPage::addGroup);
    connect(m_saveAction, &QToolButton::clicked, this, &GroupEditPage::saveChanges);
    connect(m_resetAction, &QToolButton::clicked, this, &GroupEditPage::refreshState);

    auto *scroll = new QScrollArea(m_scaffold);
    scroll->setObjectName(QStringLiteral("groupEditCards"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    auto *holder = new QWidget(scroll);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    m_grid = new QWidget(holder);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(12);
    column->addWidget(m_grid);
    m_addButton = new QPushButton(QStringLiteral("Add Group"), holder);
    m_addButton->setObjectName(QStringLiteral("addGroupButton"));
    m_addButton->setIcon(materialIcon(QStringLiteral("add"), colorScheme().onSurface));
    connect(m_addButton, &QPushButton::clicked, this, &GroupEditPage::addGroup);
    column->addWidget(m_addButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(holder);
    m_scaffold->setBody(scroll);

    // Comes last, since it needs the grid to hold the cards and the save action to disable.
    initializeState();
}

GroupEditPage::~GroupEditPage()
{
    // The cards point into the working records: they go first.
    qDeleteAll(m_cards);
    m_cards.clear();
}

// Drops unsaved edits and starts again from the device's groups. The cards go before the list they
// point into. If the device reports no groups, its groups are cleared and the page starts without
// cards; addGroup then makes the first one.
void GroupEditPage::initializeState()
{
    qDeleteAll(m_cards);
    m_cards.clear();
    m_groups.clear();
    if (m_device->hasGroups())
        m_groups = m_device->groups();
    else
        m_device->clearGroups();
    for (qsizetype index = 0; index < m_groups.size(); ++index)
        m_cards << makeCard(int(index));
    setHasChanges(false);
    placeCards();
}

// The index serves only to find the record and to tell the first card. The handlers look up the
// card's position when a signal arrives, since a deletion shifts the later cards; a card that is
// not in the list gives -1, which the receivers ignore.
GroupEditCard *GroupEditPage::makeCard(int index)
{
    auto *card = new GroupEditCard(m_device, &m_groups[index], index == 0, m_grid);
    card->setObjectName(QStringLiteral("groupEditCard"));
    // Connected after the card has filled its field, so building a card does not count as a
    // change.
    connect(card->nameField(), &QLineEdit::textChanged, this, [this] { setHasChanges(true); });
    connect(card, &GroupEditCard::nameEdited, this, [this, card] {
        setHasChanges(true);
        // The card's message goes at the first keystroke; other cards keep theirs until the next save.
        if (!card->errors().isEmpty())
            card->setErrors({});
    });
    connect(card, &GroupEditCard::deleteRequested, this, [this, card] { deleteGroup(int(m_cards.indexOf(card))); });
    connect(card, &GroupEditCard::portsChanged, this, [this, card](const QSet<int> &inputs, const QSet<int> &outputs) {
        handlePortsChanged(int(m_cards.indexOf(card)), inputs, outputs);
    });
    return card;
}

// Takes the address of each record afresh, so that card i points to record i again. The non-const
// index also detaches a list that shares its data with another copy, so the pointers lead into the
// page's own storage.
void GroupEditPage::rebindCards()
{
    for (qsizetype index = 0; index < m_cards.size(); ++index)
        m_cards.at(index)->setGroup(&m_groups[index]);
}

void GroupEditPage::setHasChanges(bool changes)
{
    m_hasChanges = changes;
    m_saveAction->setEnabled(changes);
}

void GroupEditPage::addGroup()
{
    PortGroup record;
    // The group added to an empty list is "All" with id 0. Later ones count from 1 and so never
    // take that id.
    if (m_groups.isEmpty()) {
        record.id = 0;
        record.name = QStringLiteral("All");
        for (int n = 1; n <= int(m_device->audioPorts(AudioSide::inputs).size()); ++n)
            record.inputs << n;
        for (int n = 1; n <= int(m_device->audioPorts(AudioSide::outputs).size()); ++n)
            record.outputs << n;
    } else {
        // The smallest free id, so that a freed one is given out again.
        QSet<int> ids;
        for (const PortGroup &group : std::as_const(m_groups))
            if (group.id)
                ids.insert(*group.id);
        // With the ids 0, 1 and 3 in use this stops at 2 and the group is called "New Group 2". A
        // clash with a name the user has typed elsewhere shows up only at the save.
        int id = 1;
        while (ids.contains(id))
            ++id;
        record.id = id;
        record.name = QStringLiteral("New Group %1").arg(id);
    }
    record.idText = QString::number(*record.id);
    m_groups << record;
    // Appending may move the list's storage, so the older cards get new pointers before anything
    // reads through them. There is one card fewer than records at this point; the new card is
    // bound when it is made.
    rebindCards();
    m_cards << makeCard(int(m_groups.size() - 1));
    setHasChanges(true);
    placeCards();
}

void GroupEditPage::deleteGroup(int index)
{
    if (index < 0 || index >= m_groups.size())
        return;
    // Record and card leave at the same index, which keeps the two lists parallel. The later
    // records move up by one, so their cards must be bound again: after index 1 is deleted, the
    // card that was at 2 reads record 1.
    m_groups.removeAt(index);
    delete m_cards.takeAt(index);
    rebindCards();
    setHasChanges(true);
    placeCards();
}

void GroupEditPage::handlePortsChanged(int index, const QSet<int> &inputs, const QSet<int> &outputs)
{
    if (index < 0 || index >= m_groups.size())
        return;
    PortGroup &group = m_groups[index];
    const QSet<int> currentInputs = numberSet(group.inputs);
    const QSet<int> currentOutputs = numberSet(group.outputs);
    // Compared as sets, so order and repeats do not count: a stored 3, 1 and a choice of 1 and 3
    // are equal, and the page is not marked as changed.
    if (inputs == currentInputs && outputs == currentOutputs) {
        qInfo().noquote() << QStringLiteral("No port changes detected for group index %1.").arg(index);
        return;
    }
    group.inputs = ascendingList(inputs);
    group.outputs = ascendingList(outputs);
    setHasChanges(true);
    qInfo().noquote() << QStringLiteral("Port changes applied for group index %1.").arg(index);
    m_cards.at(index)->redraw();
}

// Checks all names, then builds the complete list of records, and only then calls the device, so
// one bad name or missing id means that nothing is saved.
void GroupEditPage::saveChanges()
{
    // Focus is cleared only when it lies inside this page; a widget elsewhere keeps it.
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();

    // Every name is checked, so that every card shows what is wrong with it.
    const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9_\\-\\s]+$"));
    QList<QSet<QString>> errors(m_cards.size());
    QSet<QString> seen;
    bool failed = false;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const QString text = m_cards.at(i)->nameField()->text().trimmed();
        if (text.isEmpty()) {
            errors[i].insert(QStringLiteral("name_empty"));
            failed = true;
            // An empty name skips the other tests, so two empty names are not reported as
            // duplicates of each other.
            continue;
        }
        if (!allowed.match(text).hasMatch()) {
            errors[i].insert(QStringLiteral("name_format"));
            failed = true;
        }
        // Names that differ only in case or outer spaces count as equal. A name with forbidden
        // characters is compared too, so a card can carry both errors.
        const QString lower = text.toLower();
        if (seen.contains(lower)) {
            errors[i].insert(QStringLiteral("name_duplicate"));
            // Marks the first earlier card with this name as well. With "Bar", "bar" and "BAR",
            // the second card marks itself and the first, and the third marks itself and the first
            // again, so all three are marked although the search stops at one match.
            for (qsizetype j = 0; j < i; ++j) {
                if (m_cards.at(j)->nameField()->text().trimmed().toLower() == lower) {
                    errors[j].insert(QStringLiteral("name_duplicate"));
                    break;
                }
            }
            failed = true;
        } else {
            seen.insert(lower);
        }
    }
    // Cards without errors get an empty set, which clears the marks of an earlier attempt.
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        m_cards.at(i)->setErrors(errors.at(i));
    if (failed) {
        if (isVisible())
            openMessageDialog(this, QStringLiteral("Invalid Input"),
                              QStringLiteral("Please correct the invalid inputs marked in red before saving."));
        return;
    }

    try {
        QList<PortGroup> records;
        for (qsizetype i = 0; i < m_groups.size(); ++i) {
            PortGroup record = m_groups.at(i);
            // The field is the source of the name, since typing does not change the record.
            const QString name = m_cards.at(i)->nameField()->text().trimmed();
            if (!record.id) {
                qInfo().noquote() << QStringLiteral("Error saving group: Invalid or missing ID for group data at index %1: ").arg(i)
                                         + (record.idText.isEmpty() ? QStringLiteral("null") : record.idText);
                if (isVisible())
                    openMessageDialog(this, QStringLiteral("Save Error"),
                                      QStringLiteral("Failed to save group \"%1\": Invalid ID found.").arg(name));
                return;
            }
            record.name = name;
            records << record;
        }
        // If this throws, the working records and the change flag stay as they are, and the save
        // action remains enabled for another try.
        m_device->setGroups(records);
        // The assignment replaces the storage the cards point into, so they are bound again at
        // once.
        m_groups = records;
        rebindCards();
        if (isVisible())
            openMessageDialog(this, QStringLiteral("Success"), QStringLiteral("Group configuration saved successfully."));
        setHasChanges(false);
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("Error saving groups: ") + errorText(error);
        if (isVisible())
            openMessageDialog(this, QStringLiteral("Error"), QStringLiteral("An error occurred while saving: ") + errorText(error));
    }
}

void GroupEditPage::refreshState()
{
    initializeState();
    showRSnackbar(QStringLiteral("Fields reset to last saved state."), 4);
}

// Picks the columns and the common card height from the window's size. Widths above 600 give three
// columns, above 400 two, else one; a window at least as wide as high uses 16:9 cards, a taller
// one 0.8.
void GroupEditPage::placeCards()
{
    const QWidget *frame = window();
    const QSize size = frame ? frame->size() : this->size();
    const int columns = size.width() > 600 ? 3 : size.width() > 400 ? 2 : 1;
    const double ratio = size.width() >= size.height() ? 16.0 / 9.0 : 0.8;
    const int spacing = m_gridLayout->spacing();
    const int available = std::max(m_grid->width(), 1);
    // The gaps between the columns are taken off first. In a window of 800 by 600 with a grid 776
    // wide, (776 - 24) / 3 gives cards 250 wide and 140 high.
    const int cardWidth = std::max((available - spacing * (columns - 1)) / columns, 1);
    // The cards keep their proportion unless their content needs more height; all are alike.
    int height = int(cardWidth / ratio);
    for (GroupEditCard *card : std::as_const(m_cards))
        height = std::max(height, card->minimumSizeHint().height());
    // The height is set only where it differs, so a pass that changes nothing does not set off
    // another layout.
    for (GroupEditCard *card : std::as_const(m_cards))
        if (card->height() != height || card->minimumHeight() != height)
            card->setFixedHeight(height);
    // The grid is laid out again only when its cards or its columns changed.
    QList<QWidget *> placed;
    for (int at = 0; at < m_gridLayout->count(); ++at)
        placed << m_gridLayout->itemAt(at)->widget();
    QList<QWidget *> wanted(m_cards.begin(), m_cards.end());
    if (placed == wanted && columns == m_columns)
        return;
    m_columns = columns;
    // This deletes the layout items, not the cards, which stay children of the grid widget and are
    // added again below.
    while (QLayoutItem *item = m_gridLayout->takeAt(0))
        delete item;
    for (qsizetype index = 0; index < m_cards.size(); ++index) {
        GroupEditCard *card = m_cards.at(index);
        m_gridLayout->addWidget(card, int(index / columns), int(index % columns));
        // A child created after its parent was shown stays hidden until it is shown itself.
        card->show();
    }
    // All three columns are set, so that after a change from three to two the third gives up its
    // share of the width.
    for (int column = 0; column < 3; ++column)
        m_gridLayout->setColumnStretch(column, column < columns ? 1 : 0);
}

// Places the cards twice: at once for the new column count, and again from the event loop, when
// the grid's own width is up to date.
void GroupEditPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCards();
    // The grid takes its new width once laid out; the cards' heights follow it.
    QMetaObject::invokeMethod(this, [self = QPointer<GroupEditPage>(this)] {
        if (self)
            self->placeCards();
    }, Qt::QueuedConnection);
}

} // namespace kelzo::kv746
