/*
 * Adds and edits a hub record: a display name, the remotes that belong to the hub and an optional
 * default among them. The page holds the selection, and the member section shows it and reports
 * changes through signals. Beside the selection the page keeps the membership it last took as
 * stored, and a save sends the difference between the two. Afterwards the wanted membership is
 * compared with the stored one, and the page either returns to the Home list or stays and tells
 * what differs.
 */
#include "ui/devices/add_edit/add_edit_page_remote_hub.h"

#include "core/add_edit/device_form_rules.h"
#include "core/app/app_context.h"
#include "core/catalog/catalog_order.h"
#include "core/data/device_data.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "ui/base/theme.h"
#include "ui/devices/add_edit/form_field.h"
#include "ui/devices/add_edit/hub_device_selection_section.h"
#include "ui/devices/add_edit/record_flow.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <exception>

namespace kelzo {

namespace {

const QColor kSlate = QColor::fromRgba(0xFF455A64u);

// The slate bar under the title, or the slate left border of a panel.
class SlateFrame : public QFrame
{
public:
    SlateFrame(bool leftBorder, QWidget *parent) : QFrame(parent), m_leftBorder(leftBorder) {}

protected:
    // The base class paints first, so the slate lies on top of the frame's own background. With
    // the left border it is a strip 4 pixels wide over the full height, otherwise it covers the
    // whole widget.
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.fillRect(m_leftBorder ? QRect(0, 0, 4, height()) : rect(), kSlate);
    }

private:
    const bool m_leftBorder;
};

} // namespace

HubDeviceSelectionConfig AddEditPageRemoteHub::memberConfig()
{
    HubDeviceSelectionConfig config;
    config.deviceFilter = [](const DeviceItem &record) { return hub::RemoteHubStore::isRemote(record); };
    config.title = QStringLiteral("Member Remotes");
    config.emptyText = QStringLiteral("No remotes added to this hub yet. Click \"Add Devices\" above to select existing "
                                      "remotes.");
    config.allowDefault = true;
    config.showOwningHub = true;
    return config;
}

AddEditPageRemoteHub::AddEditPageRemoteHub(AppContext &context, const QVariantMap &arguments, QWidget *parent)
    : PageScaffold(QString(), parent), m_context(context),
      m_mode(editModeOf(arguments.value(QStringLiteral("mode")).toString())),
      m_product(arguments.value(QStringLiteral("product")).value<ProductItem>())
{
    setObjectName(QStringLiteral("addEditPageRemoteHub"));
    setTitle(m_product.modelName);
    if (m_mode == EditMode::edit) {
        m_record = arguments.value(QStringLiteral("item")).value<DeviceItem>();
        m_memberIds = hub::RemoteHubStore::memberIdsOf(m_record);
        m_defaultMemberId = hub::RemoteHubStore::defaultMemberIdOf(m_record);
        // The membership is kept twice: m_memberIds and m_defaultMemberId follow the user's
        // choices, while the shown pair stays at what was loaded, as the base for the difference
        // in storeMembership.
        m_shownMemberIds = m_memberIds;
        m_shownDefaultId = m_defaultMemberId;
        m_delete = addDeleteButton(this);
        connect(m_delete, &QToolButton::clicked, this,
                [this] { detachShown(this, deleteRecord(), QStringLiteral("Deleting the hub")); });
    } else {
        m_record = newRecordFor(m_product);
        m_record.username = QString();
        m_record.password = QString();
        // A new hub's record starts with no members and no default, matching the empty shown pair,
        // so each remote picked before the first save counts as claimed.
        hub::RemoteHubStore::writeMembership(m_record, std::nullopt, {});
    }

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new SlateFrame(false, body);
    bar->setObjectName(QStringLiteral("hubAccentBar"));
    bar->setFixedHeight(3);
    column->addWidget(bar);
    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(scroll);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(10);
    m_name = new FormField(QStringLiteral("Display Name"), QStringLiteral("displayName"), FormField::Echo::plain, form);
    m_name->setText(m_record.tag.get());
    connect(m_name, &FormField::submitted, this, [this] { m_name->edit()->clearFocus(); });
    layout->addWidget(m_name);

    m_members = new HubDeviceSelectionSection(context.devices(), memberConfig(), form);
    rememberLabels();
    m_members->setSelectedIds(m_memberIds);
    m_members->setDefaultId(m_defaultMemberId);
    // A hub that is not stored yet has no id to give; storeMembership passes it on after the
    // insert.
    m_members->setCurrentHubId(m_mode == EditMode::edit ? std::optional<qint64>(m_record.id.get()) : std::nullopt);
    // The section reports a new selection and gets it back once the page holds it. The labels are
    // taken at this moment, while the chosen remotes can still be found.
    connect(m_members, &HubDeviceSelectionSection::selectedIdsChanged, this, [this](QList<qint64> ids) {
        m_memberIds = ids;
        rememberLabels();
        m_members->setSelectedIds(m_memberIds);
    });
    connect(m_members, &HubDeviceSelectionSection::defaultIdChanged, this, [this](std::optional<qint64> id) {
        m_defaultMemberId = id;
        m_members->setDefaultId(m_defaultMemberId);
    });
    layout->addWidget(m_members);

    auto *info = new SlateFrame(true, form);
    info->setObjectName(QStringLiteral("hubInfoPanel"));
    setCard(info);
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(16, 10, 12, 10);
    auto *infoText = new QLabel(QStringLiteral("Claimed remotes are managed by this hub and hidden from Home. Star a "
                                               "remote to set it as the primary default."),
                                info);
    infoText->setWordWrap(true);
    setTextRole(infoText, TextRole::panel);
    infoLayout->addWidget(infoText);
    layout->addWidget(info);
    layout->addStretch(1);
    scroll->setWidget(form);
    column->addWidget(scroll, 1);

    auto *footer = new QWidget(body);
    // Message bars stand above it, never over its buttons.
    footer->setObjectName(QStringLiteral("bottomNavigation"));
    setFooter(footer);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 8, 16, 8);
    row->addStretch(1);
    m_save = new QPushButton(QStringLiteral("Save"), footer);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setAutoDefault(false);
    setAccent(m_save);
    connect(m_save, &QPushButton::clicked, this,
            [this] { detachShown(this, save(), QStringLiteral("Saving the hub")); });
    row->addWidget(m_save);
    column->addWidget(footer);
    setBody(body);
}

// Inserts a new hub first, then applies the membership changes, then updates the record. A failed
// step skips the ones after it and the result is false.
QCoro::Task<bool> AddEditPageRemoteHub::storeMembership()
{
    DeviceData &store = m_context.devices();
    using hub::RemoteHubStore;
    // The steps write through their own copies, so the page may go while the
    // store waits: what the user saved is stored either way, and the page,
    // while it is there, takes each answer.
    QPointer<AddEditPageRemoteHub> self(this);
    DeviceItem record = m_record;
    const QList<qint64> memberIds = m_memberIds;
    const auto keep = [&self, &record] {
        if (self)
            self->m_record = record;
    };
    // Only the memberships the user changed since the page showed them: a
    // remote another hub claimed, a peer's sync moved or one deleted
    // meanwhile stays so.
    RemoteHubStore::MembershipEdit edit;
    // With 3 and 5 shown and 5 and 8 chosen, claimed gets 8 and removed gets 3. The edit does not
    // mention 5 at all.
    for (const qint64 id : memberIds)
        if (!m_shownMemberIds.contains(id))
            edit.claimed << id;
    for (const qint64 id : std::as_const(m_shownMemberIds))
        if (!memberIds.contains(id))
            edit.removed << id;
    // A cleared default also differs from the shown one and is sent as chosen, without an id. If
    // the default is unchanged, a new hub asks for firstWhenNone and an existing hub keeps the
    // edit's initial rule.
    if (m_defaultMemberId != m_shownDefaultId) {
        edit.rule = RemoteHubStore::MembershipEdit::Default::chosen;
        edit.chosen = m_defaultMemberId;
    } else if (m_mode == EditMode::add) {
        edit.rule = RemoteHubStore::MembershipEdit::Default::firstWhenNone;
    }
    bool ok = true;
    // The page's mode as the steps go on, kept here: the page may be gone
    // after any of them.
    bool editing = m_mode == EditMode::edit;
    if (!editing) {
        ok = co_await store.insertDevice(record);
        keep();
        if (!ok)
            co_return false;
        // Stored now: a retry after a failed member step must not insert it again.
        editing = true;
        if (self) {
            m_mode = EditMode::edit;
            m_members->setCurrentHubId(record.id.get());
            // The membership has not been applied yet, so the base is emptied. If the next step
            // fails, another Save claims the same remotes again, this time as an edit of the
            // stored hub.
            m_shownMemberIds.clear();
            m_shownDefaultId.reset();
        }
    }
    // The rule firstWhenNone alone does not start this step: a new hub without members or a
    // default goes straight on to the update.
    if (!edit.claimed.isEmpty() || !edit.removed.isEmpty()
        || edit.rule == RemoteHubStore::MembershipEdit::Default::chosen) {
        const RemoteHubStore::MembershipSaved saved = co_await RemoteHubStore::editMembership(store, record, edit);
        keep();
        // A false result skips the update below and leaves the shown pair alone, so the next Save
        // works out its difference from the same base.
        ok = saved.saved;
        // What the store holds now is what the page shows from here.
        if (ok && self) {
            m_shownMemberIds = RemoteHubStore::memberIdsOf(record);
            m_shownDefaultId = RemoteHubStore::defaultMemberIdOf(record);
        }
    }
    if (ok && editing) {
        ok = co_await store.updateDevice(record);
        keep();
    }
    co_return ok;
}

// Notes the label of each selected remote that can be found now. Entries are not removed here, so
// changedMeanwhile can still name a remote deleted during the save.
void AddEditPageRemoteHub::rememberLabels()
{
    for (const qint64 id : std::as_const(m_memberIds))
        if (const auto record = hub::RemoteHubStore::findById(id, m_context.devices().allDevices))
            m_labels.insert(id, memberLabel(*record));
}

// Compares the user's wishes with the membership in m_record, as storeMembership left it, and
// returns one message, or an empty string if there is nothing to tell. Wanting 7 and 9 while 7 and
// 12 are stored gives one note on why 9 is missing and, if its record exists, one that 12 was
// added.
QString AddEditPageRemoteHub::changedMeanwhile(const QList<qint64> &wanted, std::optional<qint64> wantedDefault) const
{
    using hub::RemoteHubStore;
    const QList<DeviceItem> &devices = m_context.devices().allDevices;
    const QList<qint64> stored = RemoteHubStore::memberIdsOf(m_record);
    // The label of the live record goes before the remembered one, which may be older. With
    // neither at hand, plain words stand in for the name.
    const auto named = [this, &devices](qint64 id) {
        if (const auto record = RemoteHubStore::findById(id, devices))
            return QStringLiteral("\u201c%1\u201d").arg(memberLabel(*record));
        const auto label = m_labels.constFind(id);
        return label == m_labels.cend() ? QStringLiteral("a remote") : QStringLiteral("\u201c%1\u201d").arg(*label);
    };
    QStringList notes;
    for (const qint64 id : wanted) {
        if (stored.contains(id))
            continue;
        const auto record = RemoteHubStore::findById(id, devices);
        // The cases go from the strongest reason to the weakest: no record left, a hub found that
        // owns the remote, and last a remote that exists but has no owner.
        if (!record) {
            notes << QStringLiteral("%1 was deleted").arg(named(id));
        } else if (const auto owner = RemoteHubStore::hubOwningRemote(id, devices)) {
            notes << QStringLiteral("%1 is in \u201c%2\u201d now").arg(named(id), memberLabel(*owner));
        } else {
            notes << QStringLiteral("%1 was taken out of this hub").arg(named(id));
        }
    }
    // A stored id whose record is gone is passed over, so no note speaks of a remote the user
    // cannot find.
    for (const qint64 id : stored)
        if (!wanted.contains(id) && RemoteHubStore::findById(id, devices))
            notes << QStringLiteral("%1 was added to this hub").arg(named(id));
    const std::optional<qint64> storedDefault = RemoteHubStore::defaultMemberIdOf(m_record);
    if (storedDefault != wantedDefault && storedDefault && RemoteHubStore::findById(*storedDefault, devices))
        notes << QStringLiteral("%1 is the default").arg(named(*storedDefault));
    if (notes.isEmpty())
        return QString();
    return QStringLiteral("Saved. Changed meanwhile from another window, a sync or an agent, and left so: %1. The "
                          "members below are the hub's as stored now.")
        .arg(notes.join(QStringLiteral("; ")));
}

// Replaces the user's selection with the stored membership and makes that the new base too, so
// another Save without changes finds no difference. rememberLabels reads m_memberIds and has to
// come after it is set.
void AddEditPageRemoteHub::showStoredMembers()
{
    using hub::RemoteHubStore;
    m_memberIds = RemoteHubStore::memberIdsOf(m_record);
    m_defaultMemberId = RemoteHubStore::defaultMemberIdOf(m_record);
    m_shownMemberIds = m_memberIds;
    m_shownDefaultId = m_defaultMemberId;
    rememberLabels();
    m_members->setSelectedIds(m_memberIds);
    m_members->setDefaultId(m_defaultMemberId);
}

// Checks the name, stores the hub through storeMembership and leaves the page only if the store
// ends up as wanted. m_busy turns away a second Save, and a delete, while the store is at work.
QCoro::Task<> AddEditPageRemoteHub::save()
{
    if (m_busy)
        co_return;
    setFocus();
    if (!m_name->setError(displayNameError(m_context.devices(), m_name->text(), m_record.id.get())))
        co_return;
    m_record.tag = m_name->text();
    m_record.ipaddr = QString();
    showNSnackbar(this, QStringLiteral("Saving..."));
    QPointer<AddEditPageRemoteHub> self(this);
    // Taken before the wait, so the failure text can be read afterwards without going through the
    // page, which may be gone by then.
    DeviceData &store = m_context.devices();
    // What the user saved, to say afterwards what the store holds otherwise.
    const QList<qint64> wanted = m_memberIds;
    // Both copies are made before the first wait, because the selection on the page can change
    // while the store works.
    const std::optional<qint64> wantedDefault = m_defaultMemberId;
    m_busy = true;
    bool stored = false;
    QString failure = QStringLiteral("Failed to save the device.");
    try {
        stored = co_await storeMembership();
        if (!stored && !store.lastWriteProblem().isEmpty())
            failure = store.lastWriteProblem();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_busy = false;
    if (!stored) {
        showNSnackbar(this, failure);
        co_return;
    }
    const QString meanwhile = changedMeanwhile(wanted, wantedDefault);
    if (!meanwhile.isEmpty()) {
        // The list is brought up to date before the message, which says that the members below are
        // the stored ones.
        showStoredMembers();
        showAdvice(this, meanwhile);
        co_return;
    }
    returnToHomeList(this);
}

// Does nothing while a save runs. The page returns to the Home list only if deleteFromPage reports
// the record as deleted; otherwise it stays open.
QCoro::Task<> AddEditPageRemoteHub::deleteRecord()
{
    if (m_busy)
        co_return;
    const bool deleted = co_await deleteFromPage(
        m_context.devices(), this,
        QStringLiteral("Delete this Remote Hub? Managed remotes stay in the app and reappear on Home."), m_record.id.get());
    if (deleted)
        returnToHomeList(this);
}

} // namespace kelzo
