#include "ui/devices/dante/main_page.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/dante/dante_routing_model.h"
#include "core/data/device_data.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/remote_page_arguments.h"
#include "platform/kelzo_exception.h"
#include "ui/base/theme.h"
#include "ui/devices/dante/dante_page_looks.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::dante {

namespace {

DeviceObjectPtr deviceFrom(ServiceProvider &services, const DevicePageArguments &arguments)
{
    return pageDevice<Device>(services, arguments,
                              {.placeholder = placeholderRemoteItem(QStringLiteral("Dante"), QString::fromLatin1(kDanteKind))});
}

QString tagOf(const DeviceItem &item)
{
    return item.tag.isSet() ? item.tag.get() : QString();
}

QString countText(qsizetype n, const QString &word)
{
    return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : DevicePage(services, deviceFrom(services, arguments), parent),
      m_device(std::static_pointer_cast<Device>(deviceObject()))
{
    setObjectName(QStringLiteral("danteMainPage"));
    const QString tag = tagOf(m_device->item);
    scaffold()->setTitle(tag.isEmpty() ? QStringLiteral("Dante") : tag);
    menuButton()->setToolTip(QStringLiteral("Protocol / actions"));

    m_stopBulk = new QPushButton(scaffold());
    m_stopBulk->setObjectName(QStringLiteral("bulkStop"));
    setButtonKind(m_stopBulk, ButtonKind::link);
    connect(m_stopBulk, &QPushButton::clicked, this, &MainPage::requestBulkStop);
    m_add = new QToolButton(scaffold());
    m_add->setObjectName(QStringLiteral("addManual"));
    m_add->setIcon(materialIcon(QStringLiteral("add")));
    m_add->setAutoRaise(true);
    m_add->setToolTip(QStringLiteral("Add device manually"));
    connect(m_add, &QToolButton::clicked, this,
            [this] { detachShown(this, _addManual(), QStringLiteral("Add Dante device")); });
    // App bar, left to right: the bulk run's "Stop", the actions menu, add.
    scaffold()->addAction(m_stopBulk);
    scaffold()->addAction(m_add);
    for (QHBoxLayout *row : scaffold()->findChildren<QHBoxLayout *>()) {
        const int at = row->indexOf(menuButton());
        if (at < 0)
            continue;
        row->removeWidget(m_stopBulk);
        row->insertWidget(at, m_stopBulk);
        break;
    }
    buildBanner();
    startUp(arguments);
    setTabs({{QStringLiteral("Devices"), QStringLiteral("speaker_group"),
              [this](QWidget *parent) { return makeDevicesTab(parent); }},
             {QStringLiteral("Routing"), QStringLiteral("alt_route"),
              [this](QWidget *parent) { return makeRoutingTab(parent); }}});
    rebuild();
}

MainPage::~MainPage()
{
    disconnect(m_devicesEvents);
    disconnect(m_phaseEvents);
    // Discovery stops browsing first, then the ARC client closes its socket.
    detach([](std::shared_ptr<Device> device) -> QCoro::Task<> { co_await device->dispose(); }(m_device),
           QStringLiteral("Closing Dante discovery"));
}

void MainPage::startUp(const DevicePageArguments &arguments)
{
    Q_UNUSED(arguments);
    // The store writes into the device's own record, so the frame's save on
    // close carries the same session document.
    m_store = std::make_shared<DanteSessionStore>(std::shared_ptr<DeviceItem>(m_device, &m_device->item),
                                                  DanteRecordAccess::of(services().devices()));
    m_favorites = m_store->loadFavorites();
    m_optimistic = m_store->loadOptimisticSubs();
    m_lastKnown = m_store->loadLastKnownSubs();
    m_presets = m_store->loadPresets();
    m_version = m_store->loadProtocolVersion();
    m_device->protocolVersion = m_version;
    m_filter = m_store->loadNameFilter();
    const QList<DanteDiscoveredDevice> manuals = m_store->loadManualDevices();
    for (const DanteDiscoveredDevice &manual : manuals)
        m_storedManuals << manual.manualEntry();
    m_device->discovery().seedManualDevices(manuals);
    m_devices = m_device->discovery().devices();
    _maybeAutoDialect(m_devices);

    m_devicesEvents = connect(&m_device->discovery(), &DanteDiscovery::devicesChanged, this,
                              [this](const QList<DanteDiscoveredDevice> &devices) { onDevices(devices); });
    m_phaseEvents = connect(&m_device->discovery(), &DanteDiscovery::phaseChanged, this,
                            [this](DanteDiscoveryPhase phase) {
                                m_phase = phase;
                                m_discoveryError = m_device->discovery().error();
                                rebuild();
                            });
    QTimer::singleShot(0, this, [this] {
        if (m_store->isCorrupt())
            _snack(QStringLiteral("Dante session data was corrupt and was not loaded. Avoid saving until you "
                                  "re-import or reset session data."));
        detachShown(this, _startDiscovery(), QStringLiteral("Start Dante discovery"));
    });
}

void MainPage::onDevices(const QList<DanteDiscoveredDevice> &devices)
{
    m_devices = devices;
    _maybeAutoDialect(m_devices);
    rebuild();
    detach(_persistManuals(), QStringLiteral("Saving manual Dante devices"));
}

void MainPage::_snack(const QString &text)
{
    showNSnackbar(this, text);
}

// ---- discovery ---------------------------------------------------------

QCoro::Task<> MainPage::_startDiscovery()
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    try {
        co_await device->discovery().start();
        if (!self)
            co_return;
        m_devices = device->discovery().devices();
        rebuild();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_phase = DanteDiscoveryPhase::error;
        m_discoveryError = friendlyRemoteError(e);
        rebuild();
    }
}

QCoro::Task<> MainPage::_stopDiscovery()
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    co_await device->discovery().stop();
    if (!self)
        co_return;
    m_phase = device->discovery().phase();
    rebuild();
}

QCoro::Task<> MainPage::_refreshDiscovery()
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    try {
        co_await device->discovery().refresh();
        if (!self)
            co_return;
        m_devices = device->discovery().devices();
        rebuild();
    } catch (const std::exception &e) {
        if (self)
            _snack(QStringLiteral("Refresh failed: ") + friendlyRemoteError(e));
    }
}

bool MainPage::isDemo() const
{
    return m_device->item.isDemo();
}

bool MainPage::scanningShown() const
{
    return !isDemo() && (m_phase == DanteDiscoveryPhase::starting || m_phase == DanteDiscoveryPhase::scanning);
}

QString MainPage::phaseLabel() const
{
    // The demo's devices are there at once and its browse never ends: it says what it is, not that it scans.
    if (isDemo())
        return QStringLiteral("Sample devices; nothing is scanned or sent on the network.");
    switch (m_phase) {
    case DanteDiscoveryPhase::idle: return QStringLiteral("Idle \u2014 start discovery or add a device manually.");
    case DanteDiscoveryPhase::starting: return QStringLiteral("Starting mDNS browsers\u2026");
    case DanteDiscoveryPhase::scanning: return QStringLiteral("Scanning for _netaudio-* services\u2026");
    case DanteDiscoveryPhase::stopped: return QStringLiteral("Discovery stopped. Device list kept.");
    case DanteDiscoveryPhase::error:
        return QStringLiteral("Discovery error: ") + m_discoveryError.value_or(QStringLiteral("unknown"));
    }
    return QString();
}

// ---- dialect and probe -------------------------------------------------

QCoro::Task<> MainPage::_setVersion(DanteProtocolVersion version)
{
    std::shared_ptr<DanteSessionStore> store = m_store;
    m_version = version;
    m_device->protocolVersion = version;
    m_versionPinned = true;
    rebuild();
    co_await store->saveProtocolVersion(version);
}

void MainPage::_maybeAutoDialect(const QList<DanteDiscoveredDevice> &devices)
{
    if (m_versionPinned)
        return;
    for (const DanteDiscoveredDevice &device : devices) {
        const std::optional<DanteProtocolVersion> implied = DanteProtocolVersionX::fromRouterVers(device.routerVers);
        if (!implied || *implied == m_version)
            continue;
        m_version = *implied;
        m_device->protocolVersion = *implied;
        std::shared_ptr<DanteSessionStore> store = m_store;
        detach([](std::shared_ptr<DanteSessionStore> keep, DanteProtocolVersion v) -> QCoro::Task<> {
            co_await keep->saveProtocolVersion(v);
        }(store, *implied), QStringLiteral("Saving the Dante dialect"));
        return;
    }
}

QCoro::Task<> MainPage::_probeArcFraming()
{
    const auto target = std::find_if(m_devices.cbegin(), m_devices.cend(),
                                      [](const DanteDiscoveredDevice &d) { return d.hasAddress(); });
    if (target == m_devices.cend()) {
        _snack(QStringLiteral("Need a device with an IP to probe ARC."));
        co_return;
    }
    const DanteDiscoveredDevice probed = *target;
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    m_probing = true;
    rebuild();
    try {
        const QHostAddress address = parseDanteAddress(*probed.ip);
        QCoro::Task<std::optional<DanteArcFraming>> probe = device->client().probeFraming(address);
        const std::optional<DanteArcFraming> framing = co_await std::move(probe);
        if (self) {
            if (!framing) {
                _snack(QStringLiteral("No ARC reply from ") + probed.name
                       + QStringLiteral(" (tried 2830 + 27ff). Check LAN / Local Network permission."));
            } else {
                _snack(QStringLiteral("ARC reply from ") + probed.name + QStringLiteral(" via ")
                       + (*framing == DanteArcFraming::wrap2830 ? QStringLiteral("2830") : QStringLiteral("27ff"))
                       + QStringLiteral(" framing."));
                rebuild();
            }
        }
    } catch (const std::exception &e) {
        if (self)
            _snack(QStringLiteral("Probe failed: ") + friendlyRemoteError(e));
    }
    if (!self)
        co_return;
    m_probing = false;
    rebuild();
}

// ---- devices -------------------------------------------------------------

QList<DanteDiscoveredDevice> MainPage::filtered() const
{
    const QString q = m_filter.trimmed().toLower();
    QList<DanteDiscoveredDevice> shown;
    for (const DanteDiscoveredDevice &device : m_devices) {
        if (!q.isEmpty()) {
            const bool hit = device.name.toLower().contains(q) || (device.ip && device.ip->contains(q))
                             || (device.model && device.model->toLower().contains(q));
            if (!hit)
                continue;
        }
        shown << device;
    }
    std::stable_sort(shown.begin(), shown.end(), [this](const DanteDiscoveredDevice &a, const DanteDiscoveredDevice &b) {
        const bool favA = m_favorites.contains(a.name);
        const bool favB = m_favorites.contains(b.name);
        if (favA != favB)
            return favA;
        return a.name.toLower() < b.name.toLower();
    });
    return shown;
}

QCoro::Task<> MainPage::_onFilterChanged(QString text)
{
    std::shared_ptr<DanteSessionStore> store = m_store;
    m_filter = text;
    rebuild();
    QCoro::Task<bool> save = store->saveNameFilter(text.trimmed());
    co_await std::move(save);
}

QCoro::Task<> MainPage::_toggleFavorite(QString name)
{
    QPointer<MainPage> self(this);
    std::shared_ptr<DanteSessionStore> store = m_store;
    const bool favorite = !m_favorites.contains(name);
    if (favorite)
        m_favorites.insert(name);
    else
        m_favorites.remove(name);
    rebuild();
    // The one name, into the favourites as stored: those another writer set stay.
    QCoro::Task<bool> save = store->setFavorite(name, favorite);
    const bool saved = co_await std::move(save);
    if (!self || !saved)
        co_return;
    m_favorites = store->loadFavorites();
    rebuild();
}

QCoro::Task<> MainPage::_addManual()
{
    QPointer<MainPage> self(this);
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("danteAddDialog"));
    dialog->setWindowTitle(QStringLiteral("Add device"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    auto *title = new QLabel(QStringLiteral("Add device"), dialog);
    setTextRole(title, TextRole::titleMedium);
    column->addWidget(title);
    auto *name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("manualName"));
    column->addWidget(labelledField(QStringLiteral("Dante device name"), name, dialog));
    auto *help = new QLabel(QStringLiteral("Exact name as shown in Dante Controller"), dialog);
    setTextRole(help, TextRole::caption);
    column->addWidget(help);
    auto *ip = new QLineEdit(dialog);
    ip->setObjectName(QStringLiteral("manualIp"));
    ip->setInputMethodHints(Qt::ImhPreferNumbers);
    column->addWidget(labelledField(QStringLiteral("IP address"), ip, dialog));
    DialogButtons buttons = addDialogButtons(dialog, column, QStringLiteral("Add"));
    buttons.accept->setObjectName(QStringLiteral("addButton"));
    connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    // Enter in the name field moves on to the address.
    keepEnterKey(name, ip);
    name->setFocus();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // execAsync deletes the dialog; read the fields before it does.
    auto texts = std::make_shared<std::pair<QString, QString>>();
    connect(dialog, &QDialog::finished, dialog, [texts, name, ip] { *texts = {name->text(), ip->text()}; });
    const int answer = co_await execAsync(dialog);
    if (answer != QDialog::Accepted || !self)
        co_return;
    const QString deviceName = texts->first.trimmed();
    const QString address = texts->second.trimmed();
    if (deviceName.isEmpty() || address.isEmpty()) {
        _snack(QStringLiteral("Name and IP are required."));
        co_return;
    }
    m_device->discovery().upsertManual(deviceName, address);
    m_devices = m_device->discovery().devices();
    rebuild();
    co_await _persistManuals();
    if (self)
        _snack(QStringLiteral("Added ") + deviceName);
}

QCoro::Task<> MainPage::_removeDevice(DanteDiscoveredDevice device)
{
    if (!device.manual) {
        _snack(QStringLiteral("Only manually added devices can be removed. Stop/refresh clears mDNS entries."));
        co_return;
    }
    m_device->discovery().remove(device.name);
    m_devices = m_device->discovery().devices();
    rebuild();
    co_await _persistManuals();
}

QCoro::Task<> MainPage::_persistManuals()
{
    std::shared_ptr<DanteSessionStore> store = m_store;
    QList<DanteDiscoveredDevice> manuals;
    QList<DanteManualEntry> forms;
    for (const DanteDiscoveredDevice &device : m_device->discovery().devices()) {
        if (!device.manual)
            continue;
        manuals << device;
        forms << device.manualEntry();
    }
    // A scan sends many device-list events; only a change of the manual
    // devices themselves is written.
    if (forms == m_storedManuals)
        co_return;
    // Only the devices added, changed or removed here: those another writer
    // stored meanwhile stay.
    QList<DanteDiscoveredDevice> changed;
    for (const DanteDiscoveredDevice &device : std::as_const(manuals))
        if (!m_storedManuals.contains(device.manualEntry()))
            changed << device;
    QStringList removed;
    for (const DanteManualEntry &entry : std::as_const(m_storedManuals))
        if (std::none_of(forms.cbegin(), forms.cend(), [&entry](const DanteManualEntry &f) { return f.name == entry.name; }))
            removed << entry.name;
    m_storedManuals = forms;
    ++m_manualWrites;
    QCoro::Task<bool> save = store->changeManualDevices(changed, removed);
    co_await std::move(save);
}

// ---- menu and app bar -------------------------------------------------------

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    const auto entry = [](int group, const char *name, QString label, std::function<QCoro::Task<>()> run,
                          std::optional<bool> checked = std::nullopt) {
        MenuEntry e{std::move(label), QString(), std::move(run), QString::fromLatin1(name), checked};
        e.group = group;
        return e;
    };
    return {
        entry(0, "v44", QStringLiteral("Dialect 4.4.1.3"), [this] { return _setVersion(DanteProtocolVersion::v4_4_1_3); },
              m_version == DanteProtocolVersion::v4_4_1_3),
        entry(0, "v42", QStringLiteral("Dialect 4.2.1.3"), [this] { return _setVersion(DanteProtocolVersion::v4_2_1_3); },
              m_version == DanteProtocolVersion::v4_2_1_3),
        entry(0, "probe", QStringLiteral("Probe ARC framing"), [this] { return _probeArcFraming(); }),
        entry(0, "debug", QStringLiteral("Show ARC debug hex"),
              [this]() -> QCoro::Task<> {
                  m_showArcDebug = !m_showArcDebug;
                  rebuild();
                  co_return;
              },
              m_showArcDebug),
        entry(1, "save_preset", QStringLiteral("Save routes as preset"), [this] { return _savePresetFromCurrent(); }),
        entry(1, "apply_preset", QStringLiteral("Apply / delete preset"), [this] { return _applyPresetFlow(); }),
        entry(1, "reapply", QStringLiteral("Re-apply current sheet"), [this] { return _reapplyCurrentSheet(); }),
        entry(1, "clear_all", QStringLiteral("Clear all visible RX"), [this] { return _clearAllVisibleRx(); }),
        entry(2, "export", QStringLiteral("Export routes\u2026"), [this] { return _exportRoutes(); }),
        entry(2, "import", QStringLiteral("Import routes\u2026"), [this] { return _importRoutes(); }),
        entry(2, "snapshot", QStringLiteral("Snapshot as last-known"), [this] { return _snapshotLastKnown(); }),
        entry(2, "diff", QStringLiteral("Diff vs last-known"), [this] { return _showDiffVsLastKnown(); }),
        entry(3, "refresh", QStringLiteral("Refresh discovery"), [this] { return _refreshDiscovery(); }),
        entry(3, "start", QStringLiteral("Start discovery"), [this] { return _startDiscovery(); }),
        entry(3, "stop", QStringLiteral("Stop discovery"), [this] { return _stopDiscovery(); }),
    };
}

void MainPage::requestBulkStop()
{
    if (!m_bulkProgress)
        return;
    m_bulkStop = true;
    rebuild();
}

void MainPage::updateAppBar()
{
    m_stopBulk->setVisible(m_bulkProgress.has_value());
    m_stopBulk->setText(m_bulkStop ? QStringLiteral("Stopping\u2026") : QStringLiteral("Stop"));
    m_stopBulk->setEnabled(!m_bulkStop);
}

// ---- banner ----------------------------------------------------------------

void MainPage::buildBanner()
{
    auto *holder = new QWidget(body());
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(4);
    auto *strip = new QFrame(holder);
    strip->setObjectName(QStringLiteral("accentStrip"));
    strip->setFixedHeight(3);
    setAccentBar(strip);
    column->addWidget(strip);

    auto *banner = new QFrame(holder);
    banner->setObjectName(QStringLiteral("danteBanner"));
    setCard(banner);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 8, 8, 8);
    m_bannerSpinner = new BusySpinner(banner, danteAccent(), 2);
    m_bannerSpinner->setFixedSize(18, 18);
    row->addWidget(m_bannerSpinner, 0, Qt::AlignVCenter);
    auto *icon = new QLabel(banner);
    icon->setObjectName(QStringLiteral("bannerIcon"));
    icon->setFixedSize(18, 18);
    m_bannerIcon = icon;
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *first = new QLabel(isDemo() ? QStringLiteral("Dante demo")
                                      : QStringLiteral("Experimental \u00B7 unofficial Dante control"),
                             banner);
    first->setObjectName(QStringLiteral("bannerTitle"));
    setTextRole(first, TextRole::strong);
    texts->addWidget(first);
    m_bannerLine = new QLabel(banner);
    m_bannerLine->setObjectName(QStringLiteral("bannerPhase"));
    m_bannerLine->setWordWrap(true);
    setTextRole(m_bannerLine, TextRole::muted);
    texts->addWidget(m_bannerLine);
    row->addLayout(texts, 1);
    m_bannerButton = new QPushButton(banner);
    m_bannerButton->setObjectName(QStringLiteral("bannerButton"));
    setButtonKind(m_bannerButton, ButtonKind::link);
    connect(m_bannerButton, &QPushButton::clicked, this, [this] {
        if (m_phase == DanteDiscoveryPhase::starting || m_phase == DanteDiscoveryPhase::scanning)
            detachShown(this, _stopDiscovery(), QStringLiteral("Stop Dante discovery"));
        else
            detachShown(this, _startDiscovery(), QStringLiteral("Start Dante discovery"));
    });
    row->addWidget(m_bannerButton, 0, Qt::AlignVCenter);
    column->addWidget(banner);
    m_banner = banner;
    static_cast<QVBoxLayout *>(body()->layout())->insertWidget(0, holder);
}

void MainPage::updateBanner()
{
    const bool running = scanningShown();
    const ColorScheme scheme = colorScheme();
    m_bannerSpinner->setVisible(running);
    m_bannerIcon->setVisible(!running);
    if (!running) {
        const bool failed = m_phase == DanteDiscoveryPhase::error;
        static_cast<QLabel *>(m_bannerIcon)
            ->setPixmap(materialIconPixmap(failed ? QStringLiteral("error") : QStringLiteral("info"), 18,
                                           failed ? scheme.error : danteAccent(), devicePixelRatioF()));
    }
    m_bannerLine->setText(phaseLabel() + QStringLiteral(" \u00B7 dialect ") + DanteProtocolVersionX::label(m_version)
                          + (m_versionPinned ? QString() : QStringLiteral(" \u00B7 auto")));
    m_bannerButton->setText(running ? QStringLiteral("Stop") : QStringLiteral("Scan"));
    m_bannerButton->setVisible(!isDemo());
}

void MainPage::rebuild()
{
    updateBanner();
    updateAppBar();
    updateCountLine();
    // The lists are made again once per turn of the loop: a scan sends a
    // device-list event per advert, and each would otherwise remake every card.
    if (m_listsQueued)
        return;
    m_listsQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_listsQueued = false;
        fillDevices();
        fillRouting();
    });
}

void MainPage::updateCountLine()
{
    if (!m_countLine)
        return;
    QString count = countText(filtered().size(), QStringLiteral("device"));
    if (!m_favorites.isEmpty())
        count += QStringLiteral(" \u00B7 ") + QString::number(m_favorites.size()) + QStringLiteral(" favorite");
    m_countLine->setText(count);
}

// ---- Devices tab ------------------------------------------------------------

QWidget *MainPage::makeDevicesTab(QWidget *parent)
{
    auto *tab = new QWidget(parent);
    tab->setObjectName(QStringLiteral("devicesTab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 4, 0, 0);
    auto *field = new QLineEdit(m_filter, tab);
    field->setObjectName(QStringLiteral("deviceFilter"));
    field->setClearButtonEnabled(true);
    field->addAction(materialIcon(QStringLiteral("search"), colorScheme().onSurfaceVariant, 18),
                     QLineEdit::LeadingPosition);
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != m_filter)
            detachShown(this, _onFilterChanged(text), QStringLiteral("Filter devices"));
    });
    column->addWidget(labelledField(QStringLiteral("Filter devices"), field, tab));
    auto *count = new QLabel(tab);
    count->setObjectName(QStringLiteral("deviceCount"));
    setTextRole(count, TextRole::muted);
    column->addWidget(count);
    m_countLine = count;
    auto *scroll = new QScrollArea(tab);
    scroll->setObjectName(QStringLiteral("deviceScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("deviceList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 8);
    rows->setSpacing(8);
    scroll->setWidget(list);
    setTransparent(scroll);
    column->addWidget(scroll, 1);
    m_devicesList = list;
    fillDevices();
    return tab;
}

void MainPage::fillDevices()
{
    if (!m_devicesList)
        return;
    const QList<DanteDiscoveredDevice> shown = filtered();
    updateCountLine();
    auto *rows = static_cast<QVBoxLayout *>(m_devicesList->layout());
    clearDanteLayout(rows);
    if (shown.isEmpty()) {
        auto *empty = new QLabel(isDemo() ? QStringLiteral("No sample device matches the filter.")
                                 : m_phase == DanteDiscoveryPhase::scanning
                                     ? QStringLiteral("Waiting for mDNS advertisements\u2026")
                                     : QStringLiteral("No devices yet. Click Scan or Add to enter name + IP."),
                                 m_devicesList);
        empty->setObjectName(QStringLiteral("devicesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        setTextRole(empty, TextRole::muted);
        rows->addSpacing(24);
        rows->addWidget(empty);
        empty->show();
    }
    for (const DanteDiscoveredDevice &device : shown) {
        QWidget *card = deviceCard(device, m_devicesList);
        rows->addWidget(card);
        // Shown now, not on a later turn of the loop, so the list never blinks empty.
        card->show();
    }
    rows->addStretch(1);
    rows->activate();
}

QWidget *MainPage::deviceCard(const DanteDiscoveredDevice &device, QWidget *parent)
{
    const ColorScheme scheme = colorScheme();
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("deviceCard_") + device.name);
    setCard(card);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 8, 8);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(materialIconPixmap(device.manual ? QStringLiteral("edit_location") : QStringLiteral("speaker_group"),
                                       24, device.hasAddress() ? danteAccent() : QColor(Qt::gray),
                                       devicePixelRatioF()));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = new QLabel(device.name, card);
    title->setObjectName(QStringLiteral("deviceTitle"));
    setTextRole(title, TextRole::strong);
    texts->addWidget(title);
    QStringList parts;
    if (device.ip && !device.ip->isEmpty())
        parts << *device.ip;
    if (device.routerVers && !device.routerVers->isEmpty())
        parts << QStringLiteral("fw ") + *device.routerVers;
    if (device.model && !device.model->isEmpty())
        parts << *device.model;
    if (device.manufacturer && !device.manufacturer->isEmpty())
        parts << *device.manufacturer;
    if (!device.channels.isEmpty())
        parts << QString::number(device.channels.size()) + QStringLiteral(" ch");
    if (device.manual)
        parts << QStringLiteral("manual");
    auto *subtitle = new QLabel(parts.isEmpty() ? QStringLiteral("No IP yet") : parts.join(QStringLiteral(" \u00B7 ")),
                                card);
    subtitle->setObjectName(QStringLiteral("deviceSubtitle"));
    setTextRole(subtitle, TextRole::secondary);
    texts->addWidget(subtitle);
    head->addLayout(texts, 1);

    const bool favorite = m_favorites.contains(device.name);
    auto *star = new QToolButton(card);
    star->setObjectName(QStringLiteral("favorite"));
    star->setAutoRaise(true);
    star->setIcon(materialIcon(favorite ? QStringLiteral("star") : QStringLiteral("star_border"), danteAccent()));
    star->setToolTip(favorite ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite"));
    connect(star, &QToolButton::clicked, this,
            [this, name = device.name] { detachShown(this, _toggleFavorite(name), QStringLiteral("Favorite")); });
    head->addWidget(star, 0, Qt::AlignTop);
    if (device.manual) {
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("removeManual"));
        remove->setAutoRaise(true);
        remove->setIcon(materialIcon(QStringLiteral("delete"), scheme.error));
        remove->setToolTip(QStringLiteral("Remove manual device"));
        connect(remove, &QToolButton::clicked, this, [this, device] {
            detachShown(this, _removeDevice(device), QStringLiteral("Remove manual device"));
        });
        head->addWidget(remove, 0, Qt::AlignTop);
    }
    const bool expanded = m_expanded.contains(device.name);
    auto *expand = new QToolButton(card);
    expand->setObjectName(QStringLiteral("expand"));
    expand->setAutoRaise(true);
    expand->setIcon(materialIcon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                 scheme.onSurface));
    expand->setToolTip(expanded ? QStringLiteral("Hide channels") : QStringLiteral("Show channels"));
    connect(expand, &QToolButton::clicked, this, [this, name = device.name] {
        if (!m_expanded.remove(name))
            m_expanded.insert(name);
        fillDevices();
    });
    head->addWidget(expand, 0, Qt::AlignTop);
    column->addLayout(head);

    if (expanded) {
        auto *channels = new QWidget(card);
        channels->setObjectName(QStringLiteral("channels"));
        auto *list = new QVBoxLayout(channels);
        list->setContentsMargins(36, 0, 0, 0);
        list->setSpacing(2);
        const auto addRow = [&](const QString &name, const QString &second) {
            auto *line = new QLabel(name, channels);
            setTextRole(line, TextRole::body);
            list->addWidget(line);
            auto *detail = new QLabel(second, channels);
            setTextRole(detail, TextRole::small);
            list->addWidget(detail);
        };
        if (device.channels.isEmpty())
            addRow(QStringLiteral("No CHAN advertisements yet"),
                   QStringLiteral("Routing needs CHAN channel ids \u2014 keep scanning or check LAN"));
        for (const DanteChannel &channel : device.channels) {
            QStringList second{channel.id ? QStringLiteral("id ") + QString::number(*channel.id)
                                          : QStringLiteral("no id (not routable as RX)")};
            if (channel.sampleRate)
                second << QString::number(*channel.sampleRate) + QStringLiteral(" Hz");
            addRow(channel.name, second.join(QStringLiteral(" \u00B7 ")));
        }
        column->addWidget(channels);
    }
    return card;
}

} // namespace kelzo::dante
