#include "ui/home/home_page.h"

#include "core/app/app_context.h"
#include "core/app/device_route_guard_state.h"
#include "core/app/startup.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/signal_latch.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/home/home_list.h"
#include "core/home/home_options.h"
#include "platform/app_paths.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/home_assets.h"
#include "ui/home/home_device_model.h"
#include "ui/home/home_device_view.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/permissions.h"

#include <QClipboard>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kelzo {

namespace {

const QString kSingleDeviceModeKey = QStringLiteral("single_device_mode_enabled");
const QString kDefaultDeviceKey = QStringLiteral("default_device_id");
constexpr int kListMaxWidth = 1000;

// The page body: the wave background under everything.
class HomeBody : public QWidget
{
public:
    HomeBody(const AppPaths &paths, QWidget *parent) : QWidget(parent), m_paths(paths) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintHomeBackground(m_paths, p, rect());
    }

private:
    const AppPaths &m_paths;
};

// A column at most `maxWidth` wide, centred in its holder.
QWidget *centred(QWidget *column, int maxWidth, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    column->setParent(holder);
    column->setMaximumWidth(maxWidth);
    row->addWidget(column);
    return holder;
}

// The notice's words with the folder that holds `file` written so that it
// wraps only after a folder sign, never inside a folder's name (its blanks
// do not break).
QString withBreakableFolder(const QString &text, const QString &file)
{
    if (file.isEmpty())
        return text;
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    const qsizetype at = text.lastIndexOf(folder);
    if (folder.isEmpty() || at < 0)
        return text;
    QString shown;
    shown.reserve(folder.size() + 16);
    for (const QChar c : folder) {
        shown += c == u' ' ? QChar(0x00A0) : c;
        if (c == u'/' || c == QDir::separator())
            shown += QChar(0x200B);
    }
    return text.left(at) + shown + text.mid(at + folder.size());
}

QScrollArea *transparentScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setTransparent(scroll);
    return scroll;
}

} // namespace

// ---- device list ----

DeviceListWidget::DeviceListWidget(HomePageController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_model(new HomeDeviceModel(controller, this)),
      m_view(new HomeDeviceView(m_model, controller->paths(), this))
{
    setObjectName(QStringLiteral("deviceList"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0);
    outer->setSpacing(8);
    auto *titleColumn = new QWidget;
    auto *titleLayout = new QVBoxLayout(titleColumn);
    titleLayout->setContentsMargins(16, 0, 16, 0);
    auto *title = new QLabel(QStringLiteral("Devices"), titleColumn);
    title->setObjectName(QStringLiteral("devicesTitle"));
    setTextRole(title, TextRole::headline);
    titleLayout->addWidget(title);
    outer->addWidget(centred(titleColumn, kListMaxWidth, this));
    outer->addWidget(m_view, 1);

    // Rows probe the device only while the home list is the page on top.
    m_model->setShouldPing([this] {
        Navigator *nav = Navigator::of(this);
        const QString route = nav ? nav->topRouteName() : QString();
        return route.isEmpty() || route == QStringLiteral("/") || route == QStringLiteral("/home");
    });
    QPointer<HomePageController> guarded = m_controller;
    m_view->setActions(
        [guarded](QWidget *context, const DeviceItem &record) {
            if (guarded)
                detachShown(context, guarded->onLogin(context, record), QStringLiteral("Opening the device"));
        },
        [this, guarded](const DeviceItem &record) {
            if (guarded)
                detachShown(this, guarded->onPressEdit(record), QStringLiteral("Editing the device"));
        },
        [this] { toggleEditMode(); },
        [this](int from, int to) { detachShown(this, dropRow(from, to), QStringLiteral("Storing the order of the devices")); });

    if (m_controller)
        connect(m_controller, &HomePageController::updated, this, [this](const QStringList &channels) {
            if (channels.contains(kDeviceListChannel))
                redraw();
        });
    redraw();
}

void DeviceListWidget::redraw()
{
    if (m_controller)
        m_model->setRecords(m_controller->homeDevices);
}

bool DeviceListWidget::editMode() const
{
    return m_view->editMode();
}

void DeviceListWidget::toggleEditMode()
{
    m_view->setEditMode(!m_view->editMode());
}

QCoro::Task<> DeviceListWidget::dropRow(int from, int to)
{
    if (!m_controller || from == to)
        co_return;
    const QList<DeviceItem> rows = dedupeDevicesById(m_controller->homeDevices);
    if (from < 0 || from >= rows.size() || to < 0 || to >= rows.size())
        co_return;
    const QList<DeviceItem> reordered = moveRow(rows, from, to);
    m_controller->homeDevices = reordered;
    m_controller->update({kDeviceListChannel});
    co_await m_controller->context().devices().applyManualHomeOrder(reordered);
}

// ---- empty home ----

EmptyHomeWidget::EmptyHomeWidget(AppContext &context, HomePageController *controller, QWidget *parent)
    : QWidget(parent), m_context(context), m_controller(controller)
{
    setObjectName(QStringLiteral("emptyHome"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 24, 16, 24);
    QScrollArea *scroll = transparentScroll(this);
    outer->addWidget(scroll);

    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(16);
    layout->addStretch(1);
    auto *logo = new QPushButton(column);
    logo->setObjectName(QStringLiteral("emptyHomeLogo"));
    logo->setFlat(true);
    logo->setToolTip(QStringLiteral("About"));
    const QPixmap mark = homeLogo(m_context.paths(), 250, colorScheme().onSurface);
    logo->setIcon(mark);
    logo->setIconSize(mark.size());
    setButtonKind(logo, ButtonKind::bare);
    connect(logo, &QPushButton::clicked, this, [this] { openAboutDialog(m_context, this); });
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(24);

    const ColorScheme c = colorScheme();
    const auto actionButton = [&](const QString &icon, const QString &label, const QString &name, auto action) {
        auto *button = new QPushButton(materialIcon(icon, c.onPrimary), label, column);
        button->setObjectName(name);
        button->setMinimumHeight(48);
        button->setIconSize(QSize(22, 22));
        button->setCursor(Qt::PointingHandCursor);
        setButtonKind(button, ButtonKind::prominent);
        connect(button, &QPushButton::clicked, this, action);
        layout->addWidget(button);
    };
    actionButton(QStringLiteral("add"), QStringLiteral("Add Device"), QStringLiteral("addDeviceButton"), [this] {
        if (m_controller)
            m_controller->onPressAdd();
    });
    actionButton(QStringLiteral("play_circle"), QStringLiteral("Run Demo"), QStringLiteral("runDemoButton"), [this] {
        if (m_controller)
            m_controller->onPressDemo();
    });
    actionButton(QStringLiteral("menu_book"), QStringLiteral("View Catalog"), QStringLiteral("viewCatalogButton"),
                 [this] { openCatalogDocument(m_context, this); });
    layout->addStretch(1);
    scroll->setWidget(centred(column, 400, scroll));
}

void EmptyHomeWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!std::exchange(m_paintMarked, true))
        startupMark(QStringLiteral("home list painted, 0 rows"));
}

// ---- page ----

MyHomePage::MyHomePage(AppContext &context, const QVariantMap &, QWidget *parent)
    : PageScaffold(QString(), parent), m_context(context), m_controller(new HomePageController(context, this))
{
    setObjectName(QStringLiteral("homePage"));
    setBackVisible(false);
    buildAppBar();

    auto *body = new HomeBody(m_context.paths(), this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBanner(body));
    column->addWidget(buildViews(body), 1);
    setBody(body);

    m_obscureHomeForSingleDeviceEntry = m_context.home().singleDeviceModeAtLaunch;
    connect(&m_context.devices().deviceListVersion, &NotifyingInt::changed, this, &MyHomePage::onDeviceListChanged);
    connect(&m_context.devices().storageFallbackMode, &NotifyingBool::changed, this, &MyHomePage::rebuild);
    connect(&m_context.devices().damagedListNoticeShown, &NotifyingBool::changed, this, &MyHomePage::rebuild);
    connect(&m_context.devices().damagedSettingsNoticeShown, &NotifyingBool::changed, this, &MyHomePage::rebuild);
    connect(m_controller, &HomePageController::updated, this, [this](const QStringList &channels) {
        if (channels.contains(kMainChannel))
            rebuild();
    });
    rebuild();
    detachShown(this, completeInitialHomeLoad(), QStringLiteral("Loading the devices"));
}

// The logo, the catalogue and add buttons and the menu of the app bar.
void MyHomePage::buildAppBar()
{
    const ColorScheme c = colorScheme();
    // The logo at the left of the app bar opens the about dialog.
    auto *logo = new QToolButton(this);
    logo->setObjectName(QStringLiteral("homeLogo"));
    logo->setAutoRaise(true);
    logo->setToolTip(QStringLiteral("About"));
    const QPixmap mark = homeLogo(m_context.paths(), 110, c.onSurface);
    logo->setIcon(mark);
    logo->setIconSize(mark.size());
    setButtonKind(logo, ButtonKind::bare);
    connect(logo, &QToolButton::clicked, this, [this] { openAboutDialog(m_context, this); });
    if (auto *bar = qobject_cast<QHBoxLayout *>(backButton()->parentWidget()->layout()))
        bar->insertWidget(1, logo);

    m_catalogButton = appBarButton(QStringLiteral("menu_book"), QStringLiteral("Catalog"), QStringLiteral("catalogButton"), this);
    connect(m_catalogButton, &QToolButton::clicked, this, [this] { openCatalogDocument(m_context, this); });
    addAction(m_catalogButton);
    m_addButton = appBarButton(QStringLiteral("add"), QStringLiteral("Add device"), QStringLiteral("addDeviceAction"), this);
    connect(m_addButton, &QToolButton::clicked, m_controller, &HomePageController::onPressAdd);
    addAction(m_addButton);

    auto *menuButton = appBarButton(QStringLiteral("more_vert"), QStringLiteral("Menu"), QStringLiteral("homeMenu"), this);
    auto *menu = new QMenu(menuButton);
    const QList<QPair<QString, QString>> entries{{QStringLiteral("About"), QStringLiteral("info")},
                                                 {QStringLiteral("Demo"), QStringLiteral("share")},
                                                 {QStringLiteral("Network Test"), QStringLiteral("wifi_find")},
                                                 {QStringLiteral("Web Config"), QStringLiteral("settings")},
                                                 {QStringLiteral("Tools"), QStringLiteral("build")},
                                                 {QStringLiteral("App Settings"), QStringLiteral("tune")}};
    for (const auto &[label, icon] : entries) {
        QAction *action = menu->addAction(label);
        connect(action, &QAction::triggered, this, [this, label] { runMenuEntry(label); });
    }
    // The entries' icons are drawn when the menu first opens, not for the
    // first paint of the page, which does not show them.
    connect(menu, &QMenu::aboutToShow, this, [menu, entries, color = c.onSurface] {
        const QList<QAction *> actions = menu->actions();
        for (qsizetype i = 0; i < actions.size() && i < entries.size(); ++i)
            if (actions.at(i)->icon().isNull())
                actions.at(i)->setIcon(materialIcon(entries.at(i).second, color));
    });
    menuButton->setMenu(menu);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    setButtonKind(menuButton, ButtonKind::bare);
    addAction(menuButton);

}

QWidget *MyHomePage::buildBanner(QWidget *body)
{
    // Why the saved list is not what it was: the store runs in memory, or a
    // damaged list was set aside (that one until the user dismisses it).
    // The box wears the banner's colour, so the button sits on it too.
    m_bannerBox = new QLabel(body);
    m_bannerBox->setObjectName(QStringLiteral("storageBannerBox"));
    setTextRole(m_bannerBox, TextRole::banner);
    auto *bannerColumn = new QVBoxLayout(m_bannerBox);
    bannerColumn->setContentsMargins(0, 0, 0, 0);
    bannerColumn->setSpacing(0);
    auto *bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(0, 0, 0, 0);
    bannerRow->setSpacing(0);
    bannerColumn->addLayout(bannerRow);
    // In the banner's black on its colour, but small and not in its bold: a
    // notice of a damaged file says what was kept and where (a long name and
    // a long path) in three lines at 800 wide.
    m_banner = new QLabel(kStorageFallbackBanner, m_bannerBox);
    m_banner->setObjectName(QStringLiteral("storageBanner"));
    m_banner->setTextFormat(Qt::PlainText);
    m_banner->setWordWrap(true);
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setContentsMargins(12, 8, 4, 8);
    QPalette onBanner = m_banner->palette();
    onBanner.setColor(QPalette::WindowText, Qt::black);
    m_banner->setPalette(onBanner);
    setTextRole(m_banner, TextRole::small);
    bannerRow->addWidget(m_banner, 1);
    // Beside the words, one above the other: dismiss, and the button that
    // shows the damaged file.
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 2, 8, 6);
    buttons->setSpacing(0);
    bannerRow->addLayout(buttons);
    m_showDamagedFile = new QPushButton(QStringLiteral("Show file"), m_bannerBox);
    m_showDamagedFile->setObjectName(QStringLiteral("showDamagedFile"));
    setButtonKind(m_showDamagedFile, ButtonKind::compact);
    connect(m_showDamagedFile, &QPushButton::clicked, this, [this] { showDamagedListFile(); });
    m_dismissBanner = new QToolButton(m_bannerBox);
    m_dismissBanner->setObjectName(QStringLiteral("dismissStorageBanner"));
    m_dismissBanner->setIcon(materialIcon(QStringLiteral("close"), QColor(Qt::black)));
    m_dismissBanner->setToolTip(QStringLiteral("Dismiss"));
    m_dismissBanner->setAutoRaise(true);
    connect(m_dismissBanner, &QToolButton::clicked, this, [this] {
        m_openFailed->hide();
        if (m_context.devices().damagedListNoticeShown.value())
            m_context.devices().dismissDamagedListNotice();
        else
            m_context.devices().dismissDamagedSettingsNotice();
    });
    buttons->addWidget(m_dismissBanner, 0, Qt::AlignRight | Qt::AlignTop);
    buttons->addStretch(1);
    buttons->addWidget(m_showDamagedFile, 0, Qt::AlignRight);
    // Under the words: why the desktop could not show the folder, and its
    // path to copy.
    m_openFailed = new QWidget(m_bannerBox);
    m_openFailed->setObjectName(QStringLiteral("damagedFileNotOpened"));
    auto *failedRow = new QHBoxLayout(m_openFailed);
    failedRow->setContentsMargins(12, 0, 8, 6);
    failedRow->setSpacing(8);
    m_openFailedText = new QLabel(m_openFailed);
    m_openFailedText->setObjectName(QStringLiteral("damagedFileNotOpenedText"));
    m_openFailedText->setTextFormat(Qt::PlainText);
    m_openFailedText->setWordWrap(true);
    m_openFailedText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_openFailedText->setPalette(onBanner);
    setTextRole(m_openFailedText, TextRole::small);
    failedRow->addWidget(m_openFailedText, 1);
    auto *copyPath = new QPushButton(QStringLiteral("Copy path"), m_openFailed);
    copyPath->setObjectName(QStringLiteral("copyDamagedFilePath"));
    setButtonKind(copyPath, ButtonKind::compact);
    connect(copyPath, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_openFailedPath);
        showNSnackbar(this, QStringLiteral("Path copied."));
    });
    failedRow->addWidget(copyPath, 0, Qt::AlignVCenter);
    m_openFailed->hide();
    bannerColumn->addWidget(m_openFailed);
    return m_bannerBox;
}

// The views the page switches between: the single-device placeholder, the
// spinner, the empty home and the list.
QWidget *MyHomePage::buildViews(QWidget *body)
{
    const ColorScheme c = colorScheme();
    auto *views = new QWidget(body);
    m_views = new QStackedLayout(views);

    m_placeholder = new QWidget(views);
    m_placeholder->setObjectName(QStringLiteral("singleDevicePlaceholder"));
    {
        auto *layout = new QVBoxLayout(m_placeholder);
        layout->addStretch(1);
        auto *spin = new BusySpinner(m_placeholder, c.primary);
        spin->setFixedSize(36, 36);
        layout->addWidget(spin, 0, Qt::AlignHCenter);
        auto *text = new QLabel(QStringLiteral("Opening device…"), m_placeholder);
        setTextRole(text, TextRole::body);
        layout->addWidget(text, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }
    m_spinner = new QWidget(views);
    m_spinner->setObjectName(QStringLiteral("homeSpinner"));
    {
        auto *layout = new QVBoxLayout(m_spinner);
        auto *spin = new BusySpinner(m_spinner, c.primary);
        spin->setFixedSize(36, 36);
        layout->addWidget(spin, 0, Qt::AlignCenter);
    }
    m_emptyHolder = new QWidget(views);
    new QVBoxLayout(m_emptyHolder);
    m_emptyHolder->layout()->setContentsMargins(0, 0, 0, 0);
    m_listHolder = new QWidget(views);
    new QVBoxLayout(m_listHolder);
    m_listHolder->layout()->setContentsMargins(0, 0, 0, 0);
    m_views->addWidget(m_placeholder);
    m_views->addWidget(m_spinner);
    m_views->addWidget(m_emptyHolder);
    m_views->addWidget(m_listHolder);
    return views;
}

MyHomePage::~MyHomePage()
{
    disconnect(&m_context.devices().deviceListVersion, nullptr, this, nullptr);
    disconnect(&m_context.devices().storageFallbackMode, nullptr, this, nullptr);
    disconnect(&m_context.devices().damagedListNoticeShown, nullptr, this, nullptr);
    disconnect(&m_context.devices().damagedSettingsNoticeShown, nullptr, this, nullptr);
}

void MyHomePage::hideEvent(QHideEvent *event)
{
    // A failed open's advice belongs to that open: once another page covers
    // the list it is stale (a minimised window keeps it).
    if (!event->spontaneous())
        clearNSnackBar(this);
    PageScaffold::hideEvent(event);
}

HomeListGate MyHomePage::listGate() const
{
    if (m_obscureHomeForSingleDeviceEntry)
        return HomeListGate::none;
    if (m_initialLoadDone || (!m_controller->homeDevices.isEmpty() && !m_controller->products.isEmpty()))
        return m_controller->homeDevices.isEmpty() ? HomeListGate::emptyState : HomeListGate::none;
    return HomeListGate::spinner;
}

bool MyHomePage::showsContent() const
{
    return m_views->currentWidget() != m_spinner;
}

void MyHomePage::rebuild()
{
    rebuildViews();
    if (!m_contentShown && showsContent()) {
        m_contentShown = true;
        Q_EMIT contentShown();
    }
}

void MyHomePage::rebuildViews()
{
    const bool hasDevices = !m_controller->homeDevices.isEmpty();
    const DeviceData &devices = m_context.devices();
    const bool inMemory = devices.storageFallbackMode.value();
    // A damaged list's notice first; once dismissed, a damaged settings box's.
    const bool listDamaged = !inMemory && devices.damagedListNoticeShown.value();
    const bool damaged = listDamaged || (!inMemory && devices.damagedSettingsNoticeShown.value());
    m_shownDamagedFile = listDamaged ? devices.damagedListFile : damaged ? devices.damagedSettingsFile : QString();
    if (inMemory)
        m_banner->setText(devices.storageFallbackReason.isEmpty() ? kStorageFallbackBanner : devices.storageFallbackReason);
    else if (damaged)
        m_banner->setText(withBreakableFolder(listDamaged ? devices.damagedListNotice : devices.damagedSettingsNotice,
                                              m_shownDamagedFile));
    m_banner->setVisible(inMemory || damaged);
    m_bannerBox->setVisible(inMemory || damaged);
    m_showDamagedFile->setVisible(damaged && !m_shownDamagedFile.isEmpty());
    m_dismissBanner->setVisible(damaged);
    if (!damaged || m_shownDamagedFile.isEmpty())
        m_openFailed->hide();
    m_catalogButton->setVisible(hasDevices);
    m_addButton->setVisible(hasDevices);

    if (m_obscureHomeForSingleDeviceEntry) {
        m_views->setCurrentWidget(m_placeholder);
        return;
    }
    switch (listGate()) {
    case HomeListGate::spinner:
        m_views->setCurrentWidget(m_spinner);
        return;
    case HomeListGate::emptyState:
        delete m_deviceList;
        if (!m_empty) {
            m_empty = new EmptyHomeWidget(m_context, m_controller, m_emptyHolder);
            m_emptyHolder->layout()->addWidget(m_empty);
        }
        m_views->setCurrentWidget(m_emptyHolder);
        return;
    case HomeListGate::none:
        break;
    }
    if (!hasDevices) {
        m_views->setCurrentWidget(m_spinner);
        return;
    }
    delete m_empty;
    if (!m_deviceList) {
        // A new list view starts outside the edit mode.
        m_deviceList = new DeviceListWidget(m_controller, m_listHolder);
        m_listHolder->layout()->addWidget(m_deviceList);
    }
    m_views->setCurrentWidget(m_listHolder);
}

// The folder that holds the damaged file, in the desktop's file manager;
// where that cannot be done, why, and its path to copy.
void MyHomePage::showDamagedListFile()
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(m_shownDamagedFile).absolutePath());
    const auto cannotOpen = [this, folder](const QString &why) {
        m_openFailedPath = folder;
        m_openFailedText->setText(
            QStringLiteral("The folder could not be opened: %1. Open it yourself at %2").arg(why, folder));
        m_openFailed->show();
    };
    m_openFailed->hide();
    auto *opener = m_context.platform().get<UrlOpener>();
    if (!opener) {
        cannotOpen(QStringLiteral("no program to open folders is known"));
        return;
    }
    opener->openUrlAndTell(QUrl::fromLocalFile(folder).toString(), this, [cannotOpen](std::optional<QString> failure) {
        if (failure)
            cannotOpen(*failure);
    });
}

QCoro::Task<> MyHomePage::reloadDeviceList()
{
    if (m_controller)
        co_await m_controller->init();
}

void MyHomePage::onDeviceListChanged()
{
    refreshDeviceList();
}

void MyHomePage::refreshDeviceList()
{
    QList<DeviceItem> visible;
    try {
        m_context.devices().sortAllDevicesByListOrder();
        visible = homeVisibleDevices(m_context.devices().allDevices, m_context.storeHooks());
    } catch (const std::exception &e) {
        qWarning().noquote() << "home _refreshDeviceList failed: " + errorText(e);
        return;
    }
    m_controller->homeDevices = visible;
    const QString signature = homeListSignature(visible);
    if (m_lastListSignature == signature)
        return;
    m_lastListSignature = signature;
    m_controller->update({kMainChannel, kDeviceListChannel});
}

QCoro::Task<> MyHomePage::completeInitialHomeLoad()
{
    QPointer<MyHomePage> self(this);
    co_await m_controller->init();
    if (!self)
        co_return;
    startupMark(QStringLiteral("home list loaded"));
    const QString modeKey = kSingleDeviceModeKey;
    const bool mode = co_await m_context.settings().getBool(modeKey);
    if (!self)
        co_return;
    if (mode != m_obscureHomeForSingleDeviceEntry) {
        m_obscureHomeForSingleDeviceEntry = mode;
        rebuild();
    }
    co_await tryAutoLaunchSingleDevice();
    if (!self)
        co_return;
    m_obscureHomeForSingleDeviceEntry = false;
    m_initialLoadDone = true;
    rebuild();
}

QCoro::Task<> MyHomePage::tryAutoLaunchSingleDevice()
{
    QPointer<MyHomePage> self(this);
    if (m_autoLaunchAttempted)
        co_return;
    const QString modeKey = kSingleDeviceModeKey;
    const bool mode = co_await m_context.settings().getBool(modeKey);
    if (!mode || !self)
        co_return;
    const QString idKey = kDefaultDeviceKey;
    const std::optional<QString> idText = co_await m_context.settings().get(idKey);
    if (!self || !idText || idText->trimmed().isEmpty())
        co_return;
    bool number = false;
    const qint64 id = idText->trimmed().toLongLong(&number);
    if (!number)
        co_return;
    co_await m_controller->init();
    if (!self)
        co_return;
    const auto found = std::find_if(m_controller->homeDevices.cbegin(), m_controller->homeDevices.cend(),
                                    [id](const DeviceItem &d) { return d.id.get() == id; });
    if (found == m_controller->homeDevices.cend())
        co_return;
    const DeviceItem record = *found;
    m_autoLaunchAttempted = true;
    m_autoLaunchAbandoned = false;

    // Whichever ends first: the open flow, or the time limit after which the
    // list shows and a late login opens nothing.
    auto finished = std::make_shared<SignalLatch>();
    QTimer::singleShot(m_context.home().autoLaunchLimitMs, this, [this, finished] {
        m_autoLaunchAbandoned = true;
        finished->release();
    });
    auto open = [](QPointer<MyHomePage> page, DeviceItem device, std::shared_ptr<SignalLatch> done) -> QCoro::Task<> {
        try {
            std::function<bool()> stillActive = [page] { return page && !page->m_autoLaunchAbandoned; };
            QWidget *context = page.data();
            co_await page->m_controller->openDeviceFromHome(context, device, stillActive);
        } catch (const std::exception &e) {
            qWarning().noquote() << "home auto-launch failed: " + errorText(e);
        }
        done->release();
    };
    detach(open(self, record, finished), QStringLiteral("Opening the device at launch"));
    if (!finished->isReleased())
        co_await qCoro(finished.get(), &SignalLatch::released);
}

void MyHomePage::runMenuEntry(const QString &label)
{
    if (label == QLatin1String("About"))
        openAboutDialog(m_context, this);
    else if (label == QLatin1String("Demo"))
        m_controller->onPressDemo();
    else if (label == QLatin1String("Network Test"))
        detachShown(this, networkTest(), QStringLiteral("Testing the network"));
    else if (label == QLatin1String("Web Config"))
        detachShown(this, openRouteThenReload(QStringLiteral("/WebConfigPage"), false), QStringLiteral("Opening web configuration"));
    else if (label == QLatin1String("Tools"))
        detachShown(this, openRouteThenReload(QStringLiteral("/tools"), false), QStringLiteral("Opening the tools"));
    else if (label == QLatin1String("App Settings"))
        detachShown(this, openRouteThenReload(QStringLiteral("/AppSettingsPage"), true), QStringLiteral("Opening App Settings"));
}

QCoro::Task<> MyHomePage::networkTest()
{
    QPointer<MyHomePage> self(this);
    const QString answer = co_await triggerLocalNetworkPermission();
    if (!self)
        co_return;
    if (answer == QLatin1String("success"))
        showNSnackbar(this, QStringLiteral("Local network connected"));
    else
        showPermissionSnackBar(kNetworkAccessNeeded, this);
}

QCoro::Task<> MyHomePage::openRouteThenReload(QString route, bool refreshGuard)
{
    QPointer<MyHomePage> self(this);
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    co_await nav->pushNamedForResult(route);
    if (!self)
        co_return;
    if (refreshGuard) {
        co_await m_context.routeGuard().refresh();
        if (!self)
            co_return;
    }
    co_await m_controller->init();
}

} // namespace kelzo
