/*
 * Runs the sheet that lists a hub's groups and lets the user add, edit or delete them. A button or
 * row event starts a task through detach; the task turns the controls off, asks the user, has the
 * change stored through RemoteHubStore or editHubGroupOn, then reloads. A reload reads the groups
 * again from the shared hub record, tells the page and builds the rows anew. Tasks can outlast the
 * sheet, so they hold a QPointer to it and check it after a wait before touching any member.
 * Messages go to the sheet while it is visible and to the page otherwise.
 */
#include "ui/remotes/hub/hub_manage_groups_dialog.h"

#include "core/data/device_data.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::hub {

namespace {

// "Delete group?" with the group's name; true only for "Delete".
QCoro::Task<bool> askDeleteHubGroup(QWidget *parent, QString name)
{
    QPointer<QDialog> dialog(new QDialog(parent));
    dialog->setObjectName(QStringLiteral("hubDeleteGroupDialog"));
    dialog->setWindowTitle(QStringLiteral("Delete group?"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    auto *title = new QLabel(QStringLiteral("Delete group?"), dialog);
    title->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(title, TextRole::titleLarge);
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral("Remove “") + name + QStringLiteral("”?"), dialog);
    text->setObjectName(QStringLiteral("questionText"));
    text->setWordWrap(true);
    // The group name is free text. With the default format QLabel would guess, and a name that
    // contains tags would be rendered instead of shown as typed.
    text->setTextFormat(Qt::PlainText);
    column->addWidget(text);
    const DialogButtons buttons =
        addDialogButtons(dialog, column, QStringLiteral("Delete"), QStringLiteral("Cancel"), DialogTone::destructive);
    buttons.accept->setObjectName(QStringLiteral("confirmButton"));
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    QCoro::Task<int> asking = execAsync(dialog);
    // After the wait only the answer is used, not the dialog, which its parent may have deleted
    // meanwhile. Escape or closing the window counts as Rejected and so gives false.
    const int answer = co_await std::move(asking);
    co_return answer == QDialog::Accepted;
}

// There is no special case for one or none: 1 gives "1 remote(s)" and 0 gives "0 remote(s)".
QString remotesCountText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" remote(s)");
}

} // namespace

// The hub record is put behind a shared pointer because editHubGroupOn is handed that pointer: the
// group editor and this sheet then work on one record, and a reload after an edit reads what the
// editor left there.
HubManageGroupsDialog::HubManageGroupsDialog(DeviceData &store, DeviceItem hub, QList<DeviceItem> members,
                                             std::function<void()> onChanged, HubShowMessage showMessage,
                                             QWidget *parent)
    : QDialog(parent), m_store(store), m_hub(std::make_shared<DeviceItem>(std::move(hub))),
      m_members(std::move(members)), m_onChanged(std::move(onChanged)), m_showMessage(std::move(showMessage))
{
    setObjectName(QStringLiteral("hubManageGroups"));
    setWindowTitle(QStringLiteral("Hub groups"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Hub groups"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(title, TextRole::titleLarge);
    header->addWidget(title, 1);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("hubAddGroup"));
    m_add->setIcon(materialIcon(QStringLiteral("add"), colorScheme().primary, 24));
    m_add->setIconSize(QSize(24, 24));
    m_add->setToolTip(QStringLiteral("Add group"));
    m_add->setAccessibleName(QStringLiteral("Add group"));
    setButtonKind(m_add, ButtonKind::bare);
    m_add->setEnabled(!m_members.isEmpty());
    connect(m_add, &QToolButton::clicked, this,
            [this] { detach(addGroup(), QStringLiteral("[hub] adding a group"), failureHere()); });
    header->addWidget(m_add);
    column->addLayout(header);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("hubGroupList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    m_list = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("hubGroupsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    setTextRole(m_empty, TextRole::secondary);
    // The wording is settled once, by whether the hub has members; rebuildRows later switches only
    // the label's visibility. Without members the add button is off too, so the text names the
    // step that comes first.
    m_empty->setText(m_members.isEmpty()
                         ? QStringLiteral("Add remotes before creating groups.")
                         : QStringLiteral("No groups yet.\nSave a selection as a group for one-click aiming."));
    column->addWidget(m_empty, 1);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("hubGroupsNotice"));
    m_notice->setWordWrap(true);
    setTextRole(m_notice, TextRole::error);
    m_notice->hide();
    column->addWidget(m_notice);

    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Close"), QString());
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);

    // This has to come after all widgets exist: rebuildRows uses the list, the scroll area, the
    // empty label and the add button, and a failed prune may write to the notice. reload() is not
    // used, so opening the sheet does not call m_onChanged.
    refresh();
    rebuildRows();
}

// Sizes the sheet on every show from the parent's window, within limits. A window of 800 x 600
// gives 640 x 330, as 720 is cut to the maximum width; one of 360 x 400 gives 360 x 260, as both
// 324 and 220 fall below the minimum. Without a parent the size is left to Qt.
void HubManageGroupsDialog::showEvent(QShowEvent *event)
{
    // A sheet over the lower part of the window: 55 % of its height.
    if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr)
        resize(qBound(360, int(host->width() * 0.9), 640), qMax(260, int(host->height() * 0.55)));
    QDialog::showEvent(event);
}

// Finds the row by the object name that rebuildRows gives it, for example hubGroupRow_7 for id 7,
// so the two formats must change together. Null when the group has no row.
QWidget *HubManageGroupsDialog::row(qint64 groupId) const
{
    return m_list->findChild<QWidget *>(QStringLiteral("hubGroupRow_%1").arg(groupId));
}

QToolButton *HubManageGroupsDialog::deleteButton(qint64 groupId) const
{
    return m_list->findChild<QToolButton *>(QStringLiteral("hubGroupDelete_%1").arg(groupId));
}

QString HubManageGroupsDialog::notice() const
{
    // isVisibleTo asks whether the notice would show if the sheet did, so the text is also
    // returned while the sheet itself is hidden.
    return m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}

// Former members leave the groups; a change this makes is saved without waiting.
void HubManageGroupsDialog::refresh()
{
    // Tried on a copy first: the result tells whether there is anything to prune, and the sheet's
    // own record stays untouched until the store has taken the change. With nothing to prune, no
    // write is made.
    DeviceItem probe = *m_hub;
    if (RemoteHubStore::pruneGroupsToMembers(probe)) {
        const HubShowMessage tell = notifier();
        // Pruned in the record as stored, at once; the sheet's record takes
        // what was stored, or stays as it was when the store refused it.
        const DeviceData::DeviceEdit prune = [](DeviceItem &stored) { RemoteHubStore::pruneGroupsToMembers(stored); };
        QCoro::Task<bool> pruning = RemoteHubStore::editHub(m_store, *m_hub, prune);
        // Read right after the write was started and before any wait, since a later write could
        // replace the text.
        const QString problem = m_store.lastWriteProblem();
        // The coroutine lambda captures nothing and gets its values as parameters. Parameters are
        // copied into the coroutine's frame, while captures would die with the temporary lambda at
        // the first suspension.
        detach(
            [](QCoro::Task<bool> saving, HubShowMessage tell, QString problem) -> QCoro::Task<> {
                const bool saved = co_await std::move(saving);
                if (!saved)
                    tell(hubSaveFailedMessage(problem));
            }(std::move(pruning), tell, problem),
            QStringLiteral("[hub] saving the pruned groups"), tell);
    }
    m_groups = RemoteHubStore::visibleGroupsOf(*m_hub);
}

void HubManageGroupsDialog::reload()
{
    // Comes first so that the record is pruned and m_groups is current before the page callback
    // and the rows rely on them.
    refresh();
    if (m_onChanged)
        m_onChanged();
    rebuildRows();
}

void HubManageGroupsDialog::rebuildRows()
{
    // takeAt hands over the layout item, so it is deleted here; the final stretch is an item
    // without a widget.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Detached at once because deletion comes later: a new row may have the same object
            // name, and row() or deleteButton() would otherwise find the old one. deleteLater also
            // lets a click or key handler of the old row that is still running finish.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    for (const RemoteHubGroup &group : std::as_const(m_groups)) {
        auto *row = new QFrame(m_list);
        row->setObjectName(QStringLiteral("hubGroupRow_%1").arg(group.id));
        // eventFilter knows a group row by this property and takes the id from it.
        row->setProperty("groupId", group.id);
        row->setFocusPolicy(Qt::StrongFocus);
        row->setCursor(Qt::PointingHandCursor);
        row->setAccessibleName(group.name);
        row->installEventFilter(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 4, 6);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(group.name, row);
        name->setObjectName(QStringLiteral("hubGroupName"));
        name->setTextFormat(Qt::PlainText);
        setTextRole(name, TextRole::body);
        auto *count = new QLabel(remotesCountText(RemoteHubStore::liveMemberIds(group, *m_hub).size()), row);
        count->setObjectName(QStringLiteral("hubGroupCount"));
        setTextRole(count, TextRole::small);
        texts->addWidget(name);
        texts->addWidget(count);
        line->addLayout(texts, 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("hubGroupDelete_%1").arg(group.id));
        remove->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error, 22));
        remove->setIconSize(QSize(22, 22));
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setAccessibleName(QStringLiteral("Delete ") + group.name);
        setButtonKind(remove, ButtonKind::bare);
        // Captures a copy of the group, as m_groups is replaced by the next refresh while the
        // button may still be there.
        connect(remove, &QToolButton::clicked, this, [this, group] {
            detach(deleteGroup(group), QStringLiteral("[hub] deleting a group"), failureHere());
        });
        line->addWidget(remove);
        m_rows->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay together at the top.
    m_rows->addStretch(1);
    m_scroll->setVisible(!m_groups.isEmpty());
    m_empty->setVisible(m_groups.isEmpty());
    // Applies the current state again, so a rebuild in the middle of a change does not turn the
    // controls back on.
    setWorking(m_working);
}

// Opens the editor for a row on a left-button release, Return, Enter or Space. A left click on the
// row's delete button is handled by that button and does not arrive here as a click on the row.
// Rows count as disabled while m_list is, which blocks this path during a change.
bool HubManageGroupsDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *rowWidget = qobject_cast<QWidget *>(watched);
    const QVariant id = rowWidget ? rowWidget->property("groupId") : QVariant();
    if (id.isValid() && rowWidget->isEnabled()) {
        bool open = false;
        if (event->type() == QEvent::MouseButtonRelease)
            open = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            open = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        }
        if (open) {
            for (const RemoteHubGroup &group : std::as_const(m_groups))
                if (group.id == id.toLongLong()) {
                    detach(editGroup(group), QStringLiteral("[hub] editing a group"), failureHere());
                    // Leave the loop at once: editGroup starts running inside the call, and if it
                    // finishes without suspending, its reload has already replaced the list being
                    // walked. The group itself was passed by value.
                    break;
                }
            // The event stops here; a Return passed on to QDialog could press its default button
            // and close the sheet.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A sheet that exists but is not visible, as during construction, sends its text to the page. With
// no page callback either, the text is dropped.
void HubManageGroupsDialog::notify(const QString &text)
{
    if (isVisible()) {
        m_notice->setText(text);
        m_notice->show();
    } else if (m_showMessage) {
        m_showMessage(text);
    }
}

// Messages of work that may end after the sheet has gone reach the page.
HubShowMessage HubManageGroupsDialog::notifier()
{
    // The page callback is copied into the closure, so it can still be called once the sheet and
    // its m_showMessage are gone.
    return [self = QPointer<HubManageGroupsDialog>(this), page = m_showMessage](const QString &text) {
        if (self)
            self->notify(text);
        else if (page)
            page(text);
    };
}

// Given to detach for adding, editing and deleting. A task that ends by an exception skips its own
// setWorking(false), so the controls are turned back on here; otherwise the sheet would stay
// locked.
FailureNotice HubManageGroupsDialog::failureHere()
{
    return [self = QPointer<HubManageGroupsDialog>(this), tell = notifier()](const QString &message) {
        if (self)
            self->setWorking(false);
        tell(message);
    };
}

// One change at a time: the rows and buttons are off while one runs.
void HubManageGroupsDialog::setWorking(bool working)
{
    m_working = working;
    m_add->setEnabled(!working && !m_members.isEmpty());
    // Disabling the container disables every row and delete button in it. The Close button is left
    // on, so the sheet can be closed while a save is still under way.
    m_list->setEnabled(!working);
}

QCoro::Task<> HubManageGroupsDialog::addGroup()
{
    RemoteHubGroup fresh;
    fresh.id = -1;
    // editGroup does the m_working check for this path too. No member is touched after the wait,
    // so no QPointer is needed here.
    QCoro::Task<> editing = editGroup(std::move(fresh));
    co_await std::move(editing);
}

// A group with a negative id stands for a new one.
QCoro::Task<> HubManageGroupsDialog::editGroup(RemoteHubGroup group)
{
    if (m_working)
        co_return;
    QPointer<HubManageGroupsDialog> self(this);
    setWorking(true);
    m_notice->hide();
    std::optional<RemoteHubGroup> existing;
    // An id of -1 leaves `existing` empty, which asks the editor for a new group; 0 and above pass
    // the group to change.
    if (group.id >= 0)
        existing = group;
    QCoro::Task<bool> editing = editHubGroupOn(this, m_store, m_hub, m_members, existing, notifier());
    // The result is not looked at: the sheet reloads whether the edit was stored or given up, and
    // the editor reports problems through the notifier it was given.
    co_await std::move(editing);
    if (!self)
        co_return;
    setWorking(false);
    reload();
}

QCoro::Task<> HubManageGroupsDialog::deleteGroup(RemoteHubGroup group)
{
    if (m_working)
        co_return;
    QPointer<HubManageGroupsDialog> self(this);
    // The controls stay off from the question to the end of the save, and each way out below that
    // finds the sheet alive turns them on again.
    setWorking(true);
    m_notice->hide();
    QCoro::Task<bool> asking = askDeleteHubGroup(this, group.name);
    const bool confirmed = co_await std::move(asking);
    if (!self)
        co_return;
    if (!confirmed) {
        setWorking(false);
        co_return;
    }
    // Only this group leaves the groups as stored; a refusal leaves the record as it was.
    const qint64 id = group.id;
    // Works on the groups in the stored record, not on m_groups, so changes made there since the
    // list was read are kept. With ids 3, 5 and 8 stored, deleting 5 writes back 3 and 8; an id
    // that is already gone changes nothing.
    const DeviceData::DeviceEdit remove = [id](DeviceItem &stored) {
        QList<RemoteHubGroup> kept = RemoteHubStore::groupsOf(stored);
        kept.removeIf([id](const RemoteHubGroup &g) { return g.id == id; });
        RemoteHubStore::writeGroups(stored, kept);
    };
    QCoro::Task<bool> saving = RemoteHubStore::editHub(m_store, *m_hub, remove);
    const QString problem = m_store.lastWriteProblem();
    const bool saved = co_await std::move(saving);
    if (!self)
        co_return;
    setWorking(false);
    // On a refusal the rows stay as they are, since the record did not change and there is nothing
    // to reload.
    if (!saved) {
        notify(hubSaveFailedMessage(problem));
        co_return;
    }
    reload();
}

// Finishes when the sheet closes and returns no result: edits and deletions are stored while it is
// open, so closing it neither confirms nor undoes them.
QCoro::Task<> showHubManageGroupsSheet(QWidget *parent, DeviceData &store, DeviceItem hub, QList<DeviceItem> members,
                                       std::function<void()> onChanged, HubShowMessage showMessage)
{
    auto *dialog = new HubManageGroupsDialog(store, std::move(hub), std::move(members), std::move(onChanged),
                                             std::move(showMessage), parent);
    QCoro::Task<int> showing = execAsync(dialog);
    co_await std::move(showing);
}

} // namespace kelzo::hub
