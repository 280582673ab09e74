/*
 * Builds the panel content for a remote's record by finding the family page registered under the
 * remote's route. buildPanel first prepares the release step, then asks buildRemoteMainPage for
 * the page and puts it on a navigator of its own, or falls back to a text note when there is no
 * page. Both results carry the same release, so the pooled controller is let go either way.
 */
#include "ui/layout/panel/remote_device_panel_adapter.h"

#include "core/devices/framework/page_lifecycle.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "ui/base/navigator.h"
#include "ui/devices/framework/device_page.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Normalized here because familyPageFor normalizes the other side too; comparing a raw route with
// a normalized one could miss a page. A remote without a main activity gives an empty string.
QString routeOfRemote(const DeviceItem &record)
{
    const std::optional<QString> route = hub::RemoteHubStore::mainActivityForRemote(record);
    return route ? Navigator::normalizeRouteName(*route) : QString();
}

// The builder of the route's page among the pages of this build.
DevicePageBuilder familyPageFor(const QString &route)
{
    // An empty route means no page; without this test it could match a page whose own route
    // normalizes to empty.
    if (route.isEmpty())
        return {};
    const QList<FamilyPage> pages = collectedFamilyPages();
    for (const FamilyPage &page : pages)
        if (Navigator::normalizeRouteName(page.route) == route)
            return page.build;
    return {};
}

} // namespace

RemoteDevicePanelAdapter::RemoteDevicePanelAdapter(AppContext &context, hub::RemoteControllerPool *pool)
    : m_context(context), m_pool(pool)
{
}

bool RemoteDevicePanelAdapter::supports(const DeviceItem &record) const
{
    return hub::RemoteHubStore::isRemote(record);
}

QWidget *RemoteDevicePanelAdapter::buildRemoteMainPage(DeviceObjectPtr device, const DeviceItem &record) const
{
    const DevicePageBuilder build = familyPageFor(routeOfRemote(record));
    if (!build)
        return nullptr;
    DevicePageArguments arguments;
    arguments.deviceItem = record;
    arguments.device = std::move(device);
    arguments.embedded = true;
    QWidget *page = build(m_context, arguments);
    // A page in the device frame keeps its menu; the panel's header names
    // the device and closes it.
    if (auto *framed = qobject_cast<DevicePage *>(page)) {
        framed->scaffold()->setBackVisible(false);
        framed->scaffold()->titleLabel()->hide();
    }
    return page;
}

QCoro::Task<DevicePanelBuildResult> RemoteDevicePanelAdapter::buildPanel(DeviceObjectPtr device, DeviceItem record,
                                                                         std::function<void()> onClose)
{
    Q_UNUSED(onClose);
    // A record without an id goes on as -1, both to the pool's release and into the stack's object
    // name.
    const qint64 id = record.id.isSet() ? record.id.get() : -1;
    const QPointer<hub::RemoteControllerPool> pool = m_pool;
    // The closure holds a QPointer and the id rather than this, so it does not depend on the
    // adapter's life and does nothing once the pool is gone.
    DevicePanelRelease release = [pool, id]() -> QCoro::Task<> {
        if (pool)
            co_await pool->release(id);
    };
    // device is moved away here but record is not: the note's text, the route and the navigator's
    // arguments still read it.
    QWidget *page = buildRemoteMainPage(std::move(device), record);
    if (!page) {
        const QString kvId = record.kvId.isSet() ? record.kvId.get() : QString();
        auto *note = new QWidget;
        note->setObjectName(QStringLiteral("remotePanelWithoutPage"));
        auto *column = new QVBoxLayout(note);
        column->setContentsMargins(16, 16, 16, 16);
        auto *text = new QLabel(QStringLiteral("No panel UI for remote kvId ") + kvId, note);
        text->setObjectName(QStringLiteral("remotePanelWithoutPageText"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text, 1);
        co_return DevicePanelBuildResult{note, std::move(release)};
    }
    // The page's own navigator: what it opens stays inside the panel.
    auto *stack = new QStackedWidget;
    stack->setObjectName(QStringLiteral("device-panel-nav-") + QString::number(id));
    auto *navigator = new Navigator(m_context, stack, stack);
    const QString route = routeOfRemote(record);
    QVariantMap arguments{{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                          {QStringLiteral("embedded"), true}};
    navigator->push(page, route, arguments);
    co_return DevicePanelBuildResult{stack, std::move(release)};
}

} // namespace kelzo::layout
