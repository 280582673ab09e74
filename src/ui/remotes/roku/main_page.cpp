#include "ui/remotes/roku/main_page.h"

#include "core/common/detach.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/remote_page_arguments.h"
#include "core/remotes/roku/device.h"
#include "core/remotes/roku/family.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/remotes/roku/roku_pad_settings.h"
#include "core/remotes/roku/roku_remote_controller.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/roku/roku_channel_picker.h"
#include "ui/remotes/roku/roku_graphic_pad.h"
#include "ui/remotes/roku/roku_grid_pad.h"
#include "ui/remotes/roku/roku_icon_cache.h"
#include "ui/remotes/roku/roku_keyboard_pad.h"
#include "ui/widgets/message_bars.h"

#include <QVBoxLayout>

namespace kelzo::roku {

namespace {

const QColor kAccent(0xFF6C2BD9u);

QCoro::Task<> pressByName(QPointer<MainPage> page, QPointer<RokuRemoteController> controller, QString name)
{
    if (!controller)
        co_return;
    try {
        co_await controller->sendKeypressName(name);
    } catch (const std::exception &error) {
        if (page)
            page->showRokuError(error);
    }
}

QCoro::Task<> launch(QPointer<MainPage> page, QPointer<RokuRemoteController> controller, QString appId)
{
    if (!controller)
        co_return;
    try {
        co_await controller->launchApp(appId);
    } catch (const std::exception &error) {
        if (page)
            page->showRokuError(error);
    }
}

} // namespace

MainPage::MainPage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("rokuRemotePage"));
    const auto device = std::dynamic_pointer_cast<Device>(arguments.device);

    QVariantMap routeArgs;
    if (arguments.deviceItem)
        routeArgs.insert(QStringLiteral("deviceItem"), QVariant::fromValue(*arguments.deviceItem));
    std::optional<DeviceItem> record = resolveRemoteDeviceItem(routeArgs);
    if (!record && device)
        record = resolveRemoteDeviceItem(routeArgs, [device]() -> std::optional<DeviceItem> {
            if (!device->item.ipaddr.isSet())
                return std::nullopt;
            return device->item;
        });
    if (record && !arguments.deviceItem)
        routeArgs.insert(QStringLiteral("deviceItem"), QVariant::fromValue(*record));
    if (!record)
        record = placeholderRemoteItem(QStringLiteral("Roku Remote"), QString(kKind));
    if (device)
        routeArgs.insert(QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device)));
    if (arguments.embedded)
        routeArgs.insert(QStringLiteral("embedded"), true);

    m_client = device && device->client() ? device->client()
                                          : std::make_shared<RokuEcpClient>(record->ipaddr.isSet() ? record->ipaddr.get()
                                                                                                    : QString());
    auto *controller = new RokuRemoteController(m_client);
    m_controller = controller;
    m_icons = new RokuIconCache(m_client->http(), this);
    m_revision = new RemoteRefreshNotifier(this);
    connect(&RokuPadSettings::of(pageServices(m_context)), &RokuPadSettings::revisionChanged, m_revision,
            &RemoteRefreshNotifier::notify);

    RemoteScaffoldOptions options;
    options.title = QStringLiteral("Roku Remote");
    options.accentColor = kAccent;
    options.supportsPairing = false;
    options.routeArgs = routeArgs;
    options.powerOnHint = QStringLiteral("Power on requires the Roku to be reachable on the network (standby networking).");
    options.powerOffHint = QStringLiteral("Power off");
    options.approvalTimeout = std::chrono::seconds(60);
    QPointer<MainPage> self(this);
    options.padBuilder = [self](QWidget *parent, const RemotePadBuildArgs &args) -> QWidget * {
        return self ? self->buildRokuPad(parent, args) : nullptr;
    };
    options.layoutMenuItems = [self]() -> QList<RemoteMenuEntry> {
        if (!self)
            return {};
        const RokuPadLayout layout = RokuPadSettings::of(pageServices(self->m_context)).layout();
        return {{QStringLiteral("Graphic remote"), QStringLiteral("layout-graphic"), layout == RokuPadLayout::graphic},
                {QStringLiteral("Grid (all ECP keys)"), QStringLiteral("layout-grid"), layout == RokuPadLayout::grid}};
    };
    options.onLayoutMenu = [self](const QString &value) {
        if (self)
            self->onRokuLayoutMenu(value);
    };
    options.extraListenable = m_revision;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new RemoteMainScaffold(m_context, controller, std::move(options), this);
    layout->addWidget(m_scaffold);
    setFocusProxy(m_scaffold);
}

MainPage::~MainPage() = default;

QWidget *MainPage::buildRokuPad(QWidget *parent, const RemotePadBuildArgs &args)
{
    const RokuPadSettings &settings = RokuPadSettings::of(pageServices(m_context));
    const QString iconBase = rokuIconBaseUrl(*m_client);
    QPointer<MainPage> self(this);
    const QColor accent = args.accentColor;
    const auto onType = [self, accent] {
        if (self)
            self->openKeyboard(accent);
    };
    const auto onLaunch = [self](const RokuApp &channel) {
        if (self)
            self->onLaunchApp(channel);
    };
    const auto onEdit = [self] {
        if (self)
            self->openChannelPicker();
    };
    if (settings.layout() == RokuPadLayout::grid) {
        RokuGridPadOptions grid;
        grid.onKeySpec = [self](const RokuEcpKeySpec &spec) {
            if (self)
                self->onKeypress(spec.ecp);
        };
        grid.onOpenKeyboard = onType;
        grid.favorites = settings.favoriteApps();
        grid.iconBaseUrl = iconBase;
        grid.onLaunch = onLaunch;
        grid.onEditChannels = onEdit;
        grid.enabled = args.enabled;
        grid.accentColor = accent;
        grid.icons = m_icons;
        return new RokuGridPad(std::move(grid), parent);
    }
    RokuGraphicPadOptions graphic;
    graphic.onSend = args.onSend;
    graphic.onKeypressName = [self](const QString &name) {
        if (self)
            self->onKeypress(name);
    };
    graphic.onType = onType;
    graphic.favorites = settings.favoriteApps();
    graphic.iconBaseUrl = iconBase;
    graphic.onLaunch = onLaunch;
    graphic.onEditChannels = onEdit;
    graphic.enabled = args.enabled;
    graphic.accentColor = accent;
    graphic.powerOnHint = args.powerOnHint;
    graphic.powerOffHint = args.powerOffHint;
    graphic.icons = m_icons;
    return new RokuGraphicPad(std::move(graphic), parent);
}

void MainPage::onRokuLayoutMenu(const QString &value)
{
    RokuPadSettings &settings = RokuPadSettings::of(pageServices(m_context));
    if (value == QLatin1String("layout-graphic"))
        detach(settings.setLayout(RokuPadLayout::graphic), QStringLiteral("Saving the Roku pad layout"));
    else if (value == QLatin1String("layout-grid"))
        detach(settings.setLayout(RokuPadLayout::grid), QStringLiteral("Saving the Roku pad layout"));
}

void MainPage::onKeypress(const QString &name)
{
    detach(pressByName(this, m_controller, name), QStringLiteral("Sending a Roku key"));
}

void MainPage::onLaunchApp(const RokuApp &channel)
{
    detach(launch(this, m_controller, channel.id), QStringLiteral("Launching a Roku channel"));
}

void MainPage::showRokuError(const std::exception &error)
{
    if (!isVisible())
        return;
    showNSnackbar(this, isRokuControlRefused(error) ? RokuRemoteController::controlRefusedText()
                                                    : friendlyRemoteError(error, QStringLiteral("Roku")));
}

RokuKeyboardDialog *MainPage::openKeyboard(const QColor &accentColor)
{
    QPointer<MainPage> self(this);
    return showRokuKeyboardSheet(this, m_controller, accentColor, [self](const std::exception &error) {
        if (self)
            self->showRokuError(error);
    });
}

RokuChannelPicker *MainPage::openChannelPicker()
{
    RokuPadSettings &settings = RokuPadSettings::of(pageServices(m_context));
    return showRokuChannelPicker(
        this, m_client, settings.favoriteApps(),
        [&settings](QList<RokuApp> apps) { return settings.setFavoriteApps(std::move(apps)); }, m_icons);
}

} // namespace kelzo::roku
