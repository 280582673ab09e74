/*
 * Shows modal dialogs that collect a group's name and members, and turns a confirmed answer into a
 * change of the hub's stored groups. The coroutines around them wait for the dialog, copy the
 * answer out while the dialog still exists, check it, and pass RemoteHubStore::editHub a function
 * that changes the groups of the record it is given. Parent and dialog are held through QPointer,
 * because either can be destroyed during a wait. A rejected answer or a refused save ends without
 * a stored group.
 */
#include "ui/remotes/hub/hub_group_editor_dialog.h"

#include "core/data/device_data.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "ui/base/theme.h"
#include "ui/remotes/hub/hub_member_rail.h"
#include "ui/remotes/hub/hub_page_state.h"
#include "ui/remotes/hub/hub_tick_row.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::hub {

namespace {

const QString kNeedsName = QStringLiteral("Group needs a name");

QLabel *addGroupDialogTitle(QDialog *dialog, QVBoxLayout *column, const QString &text)
{
    dialog->setWindowTitle(text);
    auto *title = new QLabel(text, dialog);
    title->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(title, TextRole::titleLarge);
    column->addWidget(title);
    return title;
}

QLineEdit *addGroupNameField(QDialog *dialog, QVBoxLayout *column)
{
    auto *caption = new QLabel(QStringLiteral("Name"), dialog);
    setTextRole(caption, TextRole::fieldCaption);
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("hubGroupName"));
    field->setPlaceholderText(QStringLiteral("Lobby wall"));
    caption->setBuddy(field);
    column->addWidget(caption);
    column->addWidget(field);
    return field;
}

// The keyboard starts on `start` once the dialog is first active (before
// that, the window's activation would move the focus to its first field).
void focusWhenShown(QWidget *start)
{
    // A one-shot event filter. The widget it focuses is its parent, so it goes away with the
    // dialog even if the dialog never becomes active.
    class FirstActivation : public QObject
    {
    public:
        explicit FirstActivation(QWidget *target) : QObject(target), m_target(target) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::WindowActivate) {
                m_target->setFocus(Qt::ActiveWindowFocusReason);
                // Deleted later because the filter is still running its own eventFilter here. Once
                // it is gone, further activations leave the focus where the user put it.
                deleteLater();
            }
            // False lets the window handle the activation as usual.
            return false;
        }

    private:
        QWidget *m_target;
    };
    // The start widget must already sit inside the dialog: for a widget without a parent, window()
    // is the widget itself, and the filter would watch the wrong object. Both constructors
    // therefore call this last.
    start->window()->installEventFilter(new FirstActivation(start));
}

QList<qint64> idsOfMembers(const QList<DeviceItem> &members)
{
    QList<qint64> ids;
    for (const DeviceItem &member : members)
        ids << memberIdOf(member);
    return ids;
}

} // namespace

QString hubSaveFailedMessage(const QString &problem)
{
    return problem.isEmpty() ? QStringLiteral("Could not save the hub — the device list could not be written. Try again.")
                             : problem;
}

HubGroupEditorDialog::HubGroupEditorDialog(const QList<DeviceItem> &members,
                                           const std::optional<RemoteHubGroup> &existing, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("hubGroupEditor"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    addGroupDialogTitle(this, column, existing ? QStringLiteral("Edit group") : QStringLiteral("New group"));
    m_name = addGroupNameField(this, column);
    if (existing)
        m_name->setText(existing->name);

    auto *heading = new QLabel(QStringLiteral("Members"), this);
    setTextRole(heading, TextRole::section);
    column->addSpacing(8);
    column->addWidget(heading);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("hubGroupMembers"));
    scroll->setFixedHeight(240);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // A new group starts with an empty list, so each row begins unticked.
    const QList<qint64> start = existing ? existing->memberIds : QList<qint64>();
    for (const DeviceItem &member : members) {
        auto *row = new HubTickRow(HubMemberRow::labelOf(member), RemoteHubStore::brandLabel(member), list);
        row->setProperty("memberId", memberIdOf(member));
        row->setTicked(start.contains(memberIdOf(member)));
        rows->addWidget(row);
        // m_rows and m_ids grow together, one entry each per member. row() and tickedIds() pair
        // them by index, so an entry added to one list needs its partner in the other.
        m_rows << row;
        m_ids << memberIdOf(member);
    }
    // Keeps the rows at the top when they fill less than the fixed height.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll);

    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Save"));
    m_save = buttons.accept;
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(420);
    // Editing starts on "Save": the name is often kept as it is.
    focusWhenShown(existing ? static_cast<QWidget *>(m_save) : m_name);
}

HubTickRow *HubGroupEditorDialog::row(qint64 memberId) const
{
    // With ids 7, 9 and 12, row(9) finds index 1 and returns the second row; an id without a row
    // gives -1 and so a null pointer.
    const qsizetype at = m_ids.indexOf(memberId);
    return at < 0 ? nullptr : m_rows.at(at);
}

QString HubGroupEditorDialog::name() const
{
    // A name made only of blanks becomes empty here, which the coroutines below treat as no name.
    return m_name->text().trimmed();
}

QList<qint64> HubGroupEditorDialog::tickedIds() const
{
    QList<qint64> ids;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->isTicked())
            ids << m_ids[i];
    return ids;
}

HubGroupNameDialog::HubGroupNameDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("hubSaveAsGroup"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    addGroupDialogTitle(this, column, QStringLiteral("Save as group"));
    m_name = addGroupNameField(this, column);
    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Save"));
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(360);
    focusWhenShown(m_name);
}

QString HubGroupNameDialog::name() const
{
    return m_name->text().trimmed();
}

QCoro::Task<bool> editHubGroupOn(QWidget *parent, DeviceData &store, std::shared_ptr<DeviceItem> hub,
                                 QList<DeviceItem> members, std::optional<RemoteHubGroup> existing,
                                 HubShowMessage showMessage)
{
    // Cleared by Qt if the parent is destroyed while the dialog or the save is awaited; the
    // messages below are skipped then.
    QPointer<QWidget> caller(parent);
    QPointer<HubGroupEditorDialog> dialog(new HubGroupEditorDialog(members, existing, parent));
    QCoro::Task<int> showing = execAsync(dialog);
    const int answer = co_await std::move(showing);
    // The dialog is deleted on the next turn of the loop, not before.
    if (answer != QDialog::Accepted || !dialog)
        co_return false;
    // Name and ids are copied out before the next co_await, since the dialog may be gone after it.
    const QString name = dialog->name();
    const QList<qint64> ids = groupMemberIdsFrom(dialog->tickedIds(), idsOfMembers(members));
    // If both the name and the members are missing, the message about the name is the one shown.
    // The dialog has closed by then, so the input is not kept for another try.
    if (name.isEmpty() || ids.isEmpty()) {
        if (caller && showMessage)
            showMessage(name.isEmpty() ? kNeedsName : QStringLiteral("Pick at least one remote"));
        co_return false;
    }
    // The one group, in the groups as stored: the groups another writer
    // changed meanwhile stay. A refusal leaves the record as it was.
    const std::optional<qint64> editedId = existing ? std::optional<qint64>(existing->id) : std::nullopt;
    // Captures by value, so the edit does not depend on the dialog. The group list comes from the
    // record passed in, not from the one the dialog was opened with.
    const DeviceData::DeviceEdit edit = [editedId, name, ids](DeviceItem &stored) {
        QList<RemoteHubGroup> groups = RemoteHubStore::groupsOf(stored);
        if (!editedId) {
            // The new id is worked out from the same list the group is appended to, so groups
            // added while the dialog was open are taken into account.
            groups << RemoteHubGroup{nextGroupId(groups), name, ids};
        } else {
            // Matched by id, not by position or name. If no stored group has that id any more, the
            // list is written back unchanged and the group is not created again.
            for (RemoteHubGroup &group : groups)
                if (group.id == *editedId) {
                    group = group.copyWith(ids, name);
                    break;
                }
        }
        RemoteHubStore::writeGroups(stored, groups);
    };
    QCoro::Task<bool> saving = RemoteHubStore::editHub(store, *hub, edit);
    // A QCoro task starts running when it is called, so editHub has already run up to its first
    // wait. The reason is read before this coroutine waits itself, because another write to the
    // same store could replace the text meanwhile.
    const QString problem = store.lastWriteProblem();
    const bool saved = co_await std::move(saving);
    if (!saved && caller && showMessage)
        showMessage(hubSaveFailedMessage(problem));
    co_return saved;
}

QCoro::Task<> showHubEditGroupSheet(QWidget *parent, DeviceData &store, DeviceItem hub, QList<DeviceItem> members,
                                    std::optional<RemoteHubGroup> existing, HubShowMessage showMessage)
{
    // The sheet gets the hub by value; the shared pointer gives editHubGroupOn a record that lives
    // across its waits.
    auto record = std::make_shared<DeviceItem>(std::move(hub));
    QCoro::Task<bool> editing =
        editHubGroupOn(parent, store, record, std::move(members), std::move(existing), std::move(showMessage));
    co_await std::move(editing);
}

QCoro::Task<std::optional<RemoteHubGroup>> showHubSaveSelectionAsGroupSheet(QWidget *parent, DeviceData &store,
                                                                            DeviceItem hub, QList<DeviceItem> members,
                                                                            QSet<qint64> selectedIds,
                                                                            HubShowMessage showMessage)
{
    // Without a selection no dialog opens and no message is shown.
    if (selectedIds.isEmpty())
        co_return std::nullopt;
    QPointer<QWidget> caller(parent);
    QPointer<HubGroupNameDialog> dialog(new HubGroupNameDialog(parent));
    QCoro::Task<int> showing = execAsync(dialog);
    const int answer = co_await std::move(showing);
    if (answer != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    const QString name = dialog->name();
    if (name.isEmpty()) {
        if (caller && showMessage)
            showMessage(kNeedsName);
        co_return std::nullopt;
    }
    // A QSet has no defined order, so the list made from it has none either; the members' ids are
    // passed along as the reference.
    const QList<qint64> ids =
        groupMemberIdsFrom(QList<qint64>(selectedIds.cbegin(), selectedIds.cend()), idsOfMembers(members));
    // None of the selected ids led to a group member, so the sheet ends without storing and
    // without a message.
    if (ids.isEmpty())
        co_return std::nullopt;
    // Carries the group out of the edit function, since its id is known only once the edit has
    // seen the stored groups. Both the lambda and this coroutine hold the pointer, so the target
    // exists whenever the edit runs.
    auto group = std::make_shared<RemoteHubGroup>();
    const DeviceData::DeviceEdit edit = [group, name, ids](DeviceItem &stored) {
        QList<RemoteHubGroup> groups = RemoteHubStore::groupsOf(stored);
        *group = RemoteHubGroup{nextGroupId(groups), name, ids};
        groups << *group;
        RemoteHubStore::writeGroups(stored, groups);
    };
    QCoro::Task<bool> saving = RemoteHubStore::editHub(store, hub, edit);
    const QString problem = store.lastWriteProblem();
    const bool saved = co_await std::move(saving);
    // The edit may have filled the group already, but after a failed save it is not handed out as
    // if it existed.
    if (!saved) {
        if (caller && showMessage)
            showMessage(hubSaveFailedMessage(problem));
        co_return std::nullopt;
    }
    co_return *group;
}

} // namespace kelzo::hub
