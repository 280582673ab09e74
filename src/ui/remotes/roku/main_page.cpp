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


namespace kelzo::roku {

namespace {

const QColor kAccent(0xFF6C2BD9u);

using Operation = std::function<QCoro::Task<>(RokuRemoteController &)>;

// The failure of a key or a launch goes to the page's message bar.
QCoro::Task<> runShown(QPointer<MainPage> page, QPointer<RokuRemoteController> controller, Operation operation)
{
    const std::function<void(const std::exception &)> failed = [page](const std::exception &error) {
        if (page)
            page->showRokuError(error);
    };
    co_await runRemoteShortcut(controller, operation, failed);
}

} // namespace

MainPage::MainPage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("rokuRemotePage"));
    const auto device = std::dynamic_pointer_cast<Device>(arguments.device);

    const RemotePageRoute route = resolveRemotePageRoute(arguments, device);
    const DeviceItem record =
        route.record ? *route.record : placeholderRemoteItem(QStringLiteral("Roku Remote"), QString(kKind));

    m_client = device && device->client()
                   ? device->client()
                   : std::make_shared<RokuEcpClient>(record.ipaddr.isSet() ? record.ipaddr.get() : QString());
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
    options.routeArgs = route.routeArgs;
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

    m_scaffold = RemoteMainScaffold::fill(this, servicesOf(m_context), controller, std::move(options));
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
    const Operation press = [name](RokuRemoteController &controller) { return controller.sendKeypressName(name); };
    detach(runShown(this, m_controller, press), QStringLiteral("Sending a Roku key"));
}

void MainPage::onLaunchApp(const RokuApp &channel)
{
    const QString appId = channel.id;
    const Operation launch = [appId](RokuRemoteController &controller) { return controller.launchApp(appId); };
    detach(runShown(this, m_controller, launch), QStringLiteral("Launching a Roku channel"));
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
