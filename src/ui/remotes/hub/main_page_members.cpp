// The hub page's membership and member operations: adding remotes (existing,
// new through their add page, by address, found KV-751 decoders), removing
// them, forgetting a pairing, the default member and a member's own pad.
#include "ui/remotes/hub/main_page.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/devices/framework/login_switch.h"
#include "core/remote_hub/remote_hub.h"
#include "core/web_config/web_config_credentials.h"
#include "ui/base/navigator.h"
#include "ui/remotes/hub/hub_add_existing_dialog.h"
#include "ui/remotes/hub/hub_batch_add_dialog.h"
#include "ui/remotes/hub/hub_member_rail.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/base/popup_menu.h"
#include "ui/widgets/standard_dialog_buttons.h"
#include "ui/base/theme.h"
#include "ui/remotes/hub/hub_dialog_column.h"
#include "ui/remotes/hub/hub_group_editor_dialog.h"
#include "ui/remotes/hub/hub_ip694_find_dialog.h"
#include "ui/remotes/hub/hub_manage_groups_dialog.h"
#include "ui/remotes/hub/hub_tuning_dialog.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace kelzo::hub {

namespace {

// Messages for the page while it lives.
HubShowMessage pageMessages(QPointer<MainPage> page)
{
    return [page](const QString &text) {
        if (page)
            page->showMessage(text);
    };
}

// Holds the page busy for one operation and lets it go however the operation
// ends, unless the page has gone.
class HubBusySection
{
public:
    explicit HubBusySection(MainPage *page) : m_page(page) { page->setBusy(true); }
    ~HubBusySection()
    {
        if (m_page)
            m_page->setBusy(false);
    }
    HubBusySection(const HubBusySection &) = delete;
    HubBusySection &operator=(const HubBusySection &) = delete;

private:
    QPointer<MainPage> m_page;
};

qint64 hubRecordId(const DeviceItem &record)
{
    return record.id.isSet() ? record.id.get() : -1;
}

QString hubText(const RequiredField<QString> &field)
{
    return field.isSet() ? field.get() : QString();
}

int countStored(const QList<DeviceItem> &records)
{
    int count = 0;
    for (const DeviceItem &record : records)
        if (hubRecordId(record) >= 0)
            ++count;
    return count;
}

// The entry the user picks from the menu, or none when it closes otherwise.
QCoro::Task<std::optional<QString>> chooseFromMenu(QMenu *menu, QWidget *anchor)
{
    QPointer<QMenu> guard(menu);
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(menu, &QMenu::triggered, menu,
                     [chosen](QAction *action) { *chosen = action->data().toString(); });
    popupInWindow(menu, anchor);
    if (menu->isVisible())
        co_await qCoro(menu, &QMenu::aboutToHide);
    // A picked entry is triggered just after the menu hides.
    QTimer settle;
    settle.setSingleShot(true);
    settle.start(0);
    co_await settle;
    if (guard)
        guard->deleteLater();
    co_return *chosen;
}

// Asks before a member's pairing goes; true only for "Forget pairing".
class HubForgetPairingDialog : public QDialog
{
public:
    HubForgetPairingDialog(const QString &label, QWidget *parent) : QDialog(parent)
    {
        QVBoxLayout *column =
            hubDialogColumn(this, QStringLiteral("hubForgetPairingDialog"), QStringLiteral("Forget pairing?"));
        auto *text = new QLabel(QStringLiteral("This deletes the saved pairing credentials for \"") + label
                                    + QStringLiteral("\". You will need to pair this TV again before controlling it."),
                                this);
        text->setObjectName(QStringLiteral("messageText"));
        text->setWordWrap(true);
        text->setMinimumWidth(360);
        column->addWidget(text);
        const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Forget pairing"),
                                                       QStringLiteral("Cancel"), DialogTone::destructive);
        buttons.accept->setObjectName(QStringLiteral("forgetButton"));
        connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);
    }
};

} // namespace

void MainPage::buildMenus()
{
    m_addMenu = new QMenu(this);
    m_addMenu->setObjectName(QStringLiteral("hubAddMenu"));
    auto entry = [](QMenu *menu, const QString &text, const QString &value, std::function<void()> run) {
        QAction *action = menu->addAction(text);
        action->setData(value);
        QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    };
    entry(m_addMenu, QStringLiteral("Add existing"), QStringLiteral("existing"),
          [this] { runOperation(addExisting(), QStringLiteral("[hub] adding existing remotes")); });
    entry(m_addMenu, QStringLiteral("Add new remote"), QStringLiteral("new"),
          [this] { runOperation(addNewAndClaim(), QStringLiteral("[hub] adding a new remote")); });
    entry(m_addMenu, QStringLiteral("Find & add KV-IP694TR…"), QStringLiteral("findIp694"),
          [this] { runOperation(findAndAddIp694(), QStringLiteral("[hub] finding KV-IP694TR units")); });
    entry(m_addMenu, QStringLiteral("Batch add…"), QStringLiteral("batch"),
          [this] { runOperation(addBatch(), QStringLiteral("[hub] adding remotes by address")); });
    m_settingsMenu = new QMenu(this);
    m_settingsMenu->setObjectName(QStringLiteral("hubSettingsMenu"));
    entry(m_settingsMenu, QStringLiteral("Manage groups…"), QStringLiteral("groups"),
          [this] { runOperation(openManageGroups(), QStringLiteral("[hub] managing groups")); });
    entry(m_settingsMenu, QStringLiteral("Hub tuning…"), QStringLiteral("tuning"),
          [this] { runOperation(openTuning(), QStringLiteral("[hub] hub tuning")); });
    connect(m_add, &QToolButton::clicked, this, [this] { popupInWindow(m_addMenu, m_add); });
    connect(m_settings, &QToolButton::clicked, this, [this] { popupInWindow(m_settingsMenu, m_settings); });
}

void MainPage::runOperation(QCoro::Task<> operation, const QString &what)
{
    detach(std::move(operation), what, failureNotice());
}

void MainPage::showSaveFailure()
{
    showMessage(hubSaveFailedMessage(m_provider.devices().lastWriteProblem()));
}

QCoro::Task<> MainPage::addExisting()
{
    if (m_busy)
        co_return;
    QPointer<MainPage> self(this);
    const QList<DeviceItem> candidates = RemoteHubStore::unclaimedRemotes(m_provider.devices().allDevices);
    if (candidates.isEmpty()) {
        showMessage(QStringLiteral("No unclaimed remotes. Add a new remote first."));
        co_return;
    }
    QPointer<HubAddExistingDialog> dialog = new HubAddExistingDialog(candidates, window());
    QList<qint64> ids;
    connect(dialog, &QDialog::finished, dialog, [&ids, dialog](int result) {
        if (dialog && result == QDialog::Accepted)
            ids = dialog->pickedIds();
    });
    co_await execAsync(dialog);
    if (!self || ids.isEmpty() || m_busy)
        co_return;
    HubBusySection busy(this);
    refreshHubFromStore();
    const bool saved = co_await RemoteHubStore::claimRemotes(m_provider.devices(), m_hub, ids);
    if (!self)
        co_return;
    co_await reload();
    if (!self)
        co_return;
    if (saved)
        showMessage(QStringLiteral("Added %1 remote(s)").arg(ids.size()));
    else
        showSaveFailure();
}

QCoro::Task<> MainPage::addNewAndClaim()
{
    if (m_busy)
        co_return;
    QPointer<MainPage> self(this);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("hubBrandMenu"));
    for (const HubBrandChoice &choice : hubBrandChoices())
        menu->addAction(choice.label)->setData(choice.kvId);
    const std::optional<QString> kvId = co_await chooseFromMenu(menu, m_add);
    if (!self || !kvId || m_busy)
        co_return;
    std::optional<ProductItem> product;
    for (const ProductItem &candidate : m_provider.catalog().allProducts) {
        if (candidate.kvId == *kvId) {
            product = candidate;
            break;
        }
    }
    Navigator *navigator = Navigator::of(this);
    if (!product || !navigator)
        co_return;

    DeviceItem record;
    record.id = -1;
    record.listorder = 0;
    record.tag = QString();
    record.kvId = product->kvId;
    record.kvIdAlt = product->kvIdAlt;
    record.displayName = product->displayName;
    record.ipaddr = QString();
    record.username = product->haspass ? webconfig::deviceDefaultUsername(m_provider.settings()) : QString();
    record.password = product->haspass ? webconfig::deviceDefaultPassword(m_provider.settings()) : QString();
    record.modelid = product->id;
    record.modenamelist = QString();
    record.portnamelist = QString();
    record.savemodelist = QString();
    record.data = QString();
    record.layoutData = QString();
    const QVariantMap arguments{{QStringLiteral("item"), QVariant::fromValue(record)},
                                {QStringLiteral("product"), QVariant::fromValue(*product)},
                                {QStringLiteral("mode"), QStringLiteral("add")},
                                {QStringLiteral("hasPass"), product->haspass},
                                {QStringLiteral("returnToCaller"), true}};
    const QVariant result = co_await navigator->pushNamedForResult(product->addActivity, arguments);
    if (!self || m_busy)
        co_return;
    HubBusySection busy(this);
    bool saved = true;
    if (result.canConvert<DeviceItem>()) {
        DeviceItem added = result.value<DeviceItem>();
        if (hubRecordId(added) < 0) {
            // Found again by kind, name and address: the newest such record.
            for (const DeviceItem &stored : m_provider.devices().allDevices)
                if (hubText(stored.kvId) == hubText(added.kvId) && hubText(stored.tag) == hubText(added.tag)
                    && hubText(stored.ipaddr) == hubText(added.ipaddr) && hubRecordId(stored) > hubRecordId(added))
                    added = stored;
        }
        if (hubRecordId(added) >= 0) {
            refreshHubFromStore();
            const QList<qint64> ids{hubRecordId(added)};
            saved = co_await RemoteHubStore::claimRemotes(m_provider.devices(), m_hub, ids);
            if (!self)
                co_return;
        }
    }
    co_await reload();
    if (self && !saved)
        showSaveFailure();
}

QCoro::Task<> MainPage::addBatch()
{
    if (m_busy)
        co_return;
    QPointer<MainPage> self(this);
    QPointer<HubBatchAddDialog> dialog = new HubBatchAddDialog(m_provider.devices(), window());
    std::optional<HubBatchAddResult> request;
    connect(dialog, &QDialog::finished, dialog, [&request, dialog] {
        if (dialog)
            request = dialog->result();
    });
    co_await execAsync(dialog);
    if (!self || !request || m_busy)
        co_return;
    HubBusySection busy(this);
    try {
        refreshHubFromStore();
        const RemoteHubStore::NewRemotes created = co_await RemoteHubStore::createRemotesForHub(
            m_provider.devices(), m_provider.catalog(), m_hub, request->addresses, request->kvId);
        if (!self)
            co_return;
        co_await reload();
        if (!self)
            co_return;
        const int added = countStored(created.stored);
        const int wanted = int(request->addresses.size());
        const QStringList &storedMeanwhile = created.storedMeanwhile;
        const QString meanwhile = storedMeanwhile.isEmpty()
            ? QString()
            : QStringLiteral("%1 already in the device list (stored meanwhile from another window or by an agent), "
                             "so not added again")
                  .arg(storedMeanwhile.join(QStringLiteral(", ")));
        if (added == wanted)
            showMessage(QStringLiteral("Added %1 remote(s) — open each to complete pairing").arg(added));
        else if (added > 0)
            showMessage(QStringLiteral("Added %1 of %2 remote(s)").arg(added).arg(wanted)
                        + (meanwhile.isEmpty() ? QString() : QStringLiteral(": ") + meanwhile));
        else if (!meanwhile.isEmpty())
            showMessage(QStringLiteral("No remote added: ") + meanwhile);
        else
            showMessage(QStringLiteral("Could not add remotes — check product catalog and IPs"));
    } catch (const std::exception &error) {
        if (self)
            showMessage(QStringLiteral("Batch add failed: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> MainPage::findAndAddIp694()
{
    if (m_busy)
        co_return;
    QPointer<MainPage> self(this);
    const std::optional<QList<FoundIp694Decoder>> found = co_await showIp694FindAddSheet(this, m_provider);
    if (!self || !found || found->isEmpty())
        co_return;
    co_await addFoundIp694(*found);
}

QCoro::Task<> MainPage::addFoundIp694(QList<FoundIp694Decoder> found)
{
    if (m_busy || found.isEmpty())
        co_return;
    QPointer<MainPage> self(this);
    HubBusySection busy(this);
    try {
        refreshHubFromStore();
        const RemoteHubStore::NewRemotes created = co_await RemoteHubStore::createIp694RemotesForHub(
            m_provider.devices(), m_provider.catalog(), m_hub, std::move(found));
        if (!self)
            co_return;
        co_await reload();
        if (!self)
            co_return;
        const int claimed = countStored(created.stored);
        const QString meanwhile = created.storedMeanwhile.isEmpty()
            ? QString()
            : QStringLiteral(": %1 already in the device list (stored meanwhile from another window or by an agent), "
                             "so not added again")
                  .arg(created.storedMeanwhile.join(QStringLiteral(", ")));
        showMessage((claimed > 0 ? QStringLiteral("Claimed %1 KV-IP694TR unit(s) — set sources below").arg(claimed)
                                 : QStringLiteral("No KV-IP694TR units claimed"))
                    + meanwhile);
    } catch (const std::exception &error) {
        if (self)
            showMessage(QStringLiteral("Find & add failed: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> MainPage::removeSelected()
{
    if (m_busy || !m_services)
        co_return;
    QList<qint64> ids;
    for (const DeviceItem &member : m_selection.targetPool(members()))
        ids << memberIdOf(member);
    if (ids.isEmpty())
        co_return;
    QPointer<MainPage> self(this);
    QPointer<RemoteHub> services = m_services;
    HubBusySection busy(this);
    refreshHubFromStore();
    for (const qint64 id : std::as_const(ids)) {
        co_await services->pool().release(id);
        if (!self || !services)
            co_return;
        m_marks.forget(id);
        m_sendOutcomes.forget(id);
    }
    const bool saved = co_await RemoteHubStore::removeMembers(m_provider.devices(), m_hub, ids);
    if (!self)
        co_return;
    if (saved)
        showMessage(QStringLiteral("Removed %1 remote(s) from hub").arg(ids.size()));
    else
        showSaveFailure();
    m_selection.clear();
    refreshHubFromStore();
    m_selection.syncToMembers(members());
    rebuild();
}

QCoro::Task<> MainPage::removeMember(DeviceItem member)
{
    if (m_busy || !m_services)
        co_return;
    const qint64 id = memberIdOf(member);
    QPointer<MainPage> self(this);
    QPointer<RemoteHub> services = m_services;
    HubBusySection busy(this);
    co_await services->pool().release(id);
    if (!self)
        co_return;
    refreshHubFromStore();
    const QList<qint64> ids{id};
    const bool saved = co_await RemoteHubStore::removeMembers(m_provider.devices(), m_hub, ids);
    if (!self)
        co_return;
    m_marks.forget(id);
    m_sendOutcomes.forget(id);
    refreshHubFromStore();
    m_selection.syncToMembers(members());
    if (!saved)
        showSaveFailure();
}

QCoro::Task<> MainPage::forgetPairing(DeviceItem member)
{
    if (m_busy || !m_services)
        co_return;
    QPointer<MainPage> self(this);
    const QString label = HubMemberRow::labelOf(member);
    const int answer = co_await execAsync(new HubForgetPairingDialog(label, window()));
    if (!self || answer != QDialog::Accepted || m_busy || !m_services)
        co_return;
    HubBusySection busy(this);
    const QList<qint64> ids{memberIdOf(member)};
    const bool saved = co_await RemoteHubStore::clearPairingFor(m_provider.devices(), m_services->pool(), ids);
    if (!self)
        co_return;
    const QString problem = m_provider.devices().lastWriteProblem();
    showMessage(saved ? QStringLiteral("Pairing cleared for ") + label
                      : QStringLiteral("Could not save the cleared pairing of ") + label
                            + (problem.isEmpty() ? QStringLiteral(" — the device list could not be written. Try again.")
                                                 : QStringLiteral(": ") + problem));
}

QCoro::Task<> MainPage::setDefault(DeviceItem member)
{
    if (m_busy)
        co_return;
    QPointer<MainPage> self(this);
    HubBusySection busy(this);
    refreshHubFromStore();
    const bool saved = co_await RemoteHubStore::setDefaultMember(m_provider.devices(), m_hub, memberIdOf(member));
    if (!self)
        co_return;
    refreshHubFromStore();
    if (!saved)
        showSaveFailure();
}

QCoro::Task<> MainPage::openPad(DeviceItem member)
{
    if (m_busy || !m_services)
        co_return;
    const std::optional<QString> route = RemoteHubStore::mainActivityForRemote(member);
    if (!route)
        co_return;
    const qint64 id = memberIdOf(member);
    QPointer<MainPage> self(this);
    HubBusySection busy(this);
    std::exception_ptr failure;
    co_await markPadOpen(id);
    if (!self)
        co_return;
    try {
        const LoginResult login = co_await loginSwitch(m_provider, member);
        if (!self)
            co_return;
        Navigator *navigator = Navigator::of(this);
        if (login.result != ConnResult::success || !navigator) {
            showMessage(QStringLiteral("Could not open ") + HubMemberRow::labelOf(member));
        } else {
            const QVariantMap arguments{{QStringLiteral("deviceItem"), QVariant::fromValue(member)},
                                        {QStringLiteral("device"), QVariant::fromValue(login.device)}};
            co_await navigator->pushNamedForResult(*route, arguments);
            if (self)
                co_await reload();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The page's own marks go with the page when it has closed meanwhile.
    if (self)
        co_await markPadClosed(id);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> MainPage::openManageGroups()
{
    if (m_busy)
        co_return;
    QPointer<MainPage> self(this);
    refreshHubFromStore();
    const auto rebuildPage = [self] {
        if (self)
            self->rebuild();
    };
    co_await showHubManageGroupsSheet(this, m_provider.devices(), m_hub, members(), rebuildPage, pageMessages(self));
    if (self)
        co_await reload();
}

QCoro::Task<> MainPage::openTuning()
{
    if (!m_services)
        co_return;
    co_await execAsync(new HubTuningDialog(m_services->settings(), window()));
}

QCoro::Task<> MainPage::saveSelectionAsGroup()
{
    if (m_busy)
        co_return;
    QSet<qint64> ids;
    for (const DeviceItem &member : m_selection.targetPool(members()))
        ids.insert(memberIdOf(member));
    if (ids.isEmpty())
        co_return;
    QPointer<MainPage> self(this);
    refreshHubFromStore();
    const std::optional<RemoteHubGroup> group = co_await showHubSaveSelectionAsGroupSheet(
        this, m_provider.devices(), m_hub, members(), ids, pageMessages(self));
    if (!self || !group)
        co_return;
    applyGroup(*group);
    showMessage(QStringLiteral("Saved group \u201c%1\u201d").arg(group->name));
}

} // namespace kelzo::hub
