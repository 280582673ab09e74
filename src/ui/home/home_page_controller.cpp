/*
 * Loads the device records and the catalog for the home screen, and opens, edits, adds and probes
 * devices on its behalf. Every load goes through init, which queues callers so that two loads
 * never overlap, and ends in an update naming the channels that changed. Opening a device reloads
 * first, then logs in, then pushes the page of its catalog entry, and reloads again when that page
 * is done. A generation number decides which open still owns isOpening and the messages on screen.
 * Nearly every step is a coroutine that can outlive the page, so members are touched after a wait
 * only once a QPointer to the controller has been checked.
 */
#include "ui/home/home_page_controller.h"

#include "core/common/error_text.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/app/app_context.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/common/signal_latch.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/home/device_login.h"
#include "core/home/home_list.h"
#include "core/home/home_options.h"
#include "core/net/reachability.h"
#include "core/remotes/hub/remote_member_reachability.h"
#include "ui/base/navigator.h"
#include "ui/demo/demo_home_page.h"
#include "ui/widgets/web_link_launcher.h"
#include "ui/widgets/conn_result_message.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <exception>

namespace kelzo {

namespace {

// Both values travel by value inside the map, so the page keeps what it was given even if
// currentDevice changes later.
QVariantMap deviceRouteArguments(const DeviceItem &record, const DeviceObjectPtr &device)
{
    return {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
            {QStringLiteral("device"), QVariant::fromValue(device)}};
}

} // namespace

// One caller's place in the load queue; its release lets the next caller in init start.
struct HomePageController::LoadStep : SignalLatch {
};

// The page is both the QObject parent and the widget from which the Navigator is looked up. The
// controller therefore dies with the page, possibly while one of its coroutines is suspended.
HomePageController::HomePageController(AppContext &context, QWidget *page)
    : QObject(page), m_context(context), m_page(page)
{
}

HomePageController::~HomePageController() = default;

const AppPaths &HomePageController::paths() const
{
    return m_context.paths();
}

void HomePageController::update(const QStringList &channels)
{
    Q_EMIT updated(channels);
}

// Runs one full load after all earlier ones have ended. With calls A, B and C in quick succession,
// B waits for A's step and C for B's, because each call makes its own step the tail before it
// waits. Callers are not merged: each gets a load that began after its call. A failed load is
// logged and not passed on, so callers continue with the lists as they stand.
QCoro::Task<> HomePageController::init()
{
    QPointer<HomePageController> self(this);
    std::shared_ptr<LoadStep> previous = m_loadTail;
    auto mine = std::make_shared<LoadStep>();
    m_loadTail = mine;
    // A step that is already released will not signal again, so waiting for it would hang. The
    // local shared pointer keeps the step alive during the wait, although m_loadTail has moved on.
    if (previous && !previous->isReleased())
        co_await qCoro(previous.get(), &SignalLatch::released);
    if (self) {
        try {
            co_await initBody();
        } catch (const std::exception &e) {
            qWarning().noquote() << "HomePageController._initBody failed: " + errorText(e) + QLatin1Char('\n');
        }
    }
    // Released even when the controller is gone or the load failed; otherwise everyone queued
    // behind this step would wait for good.
    mine->release();
}

QCoro::Task<> HomePageController::initBody()
{
    QPointer<HomePageController> self(this);
    ProductData &catalog = m_context.catalog();
    // The catalog is read while the records are: a long list is read on the
    // pool, and the catalog's turn of the loop then costs the list nothing.
    QCoro::Task<bool> catalogLoad = catalog.getAllProduct();
    bool devicesLoaded = false;
    // The error is held back until the catalog read has ended too. Rethrowing at once would let
    // init release its step, and the next load could start while this catalog read was still
    // running.
    std::exception_ptr devicesError;
    try {
        devicesLoaded = co_await m_context.devices().getAllDevice();
    } catch (...) {
        devicesError = std::current_exception();
    }
    const bool catalogLoaded = co_await std::move(catalogLoad);
    if (devicesError)
        std::rethrow_exception(devicesError);
    if (!self)
        co_return;
    if (devicesLoaded && catalogLoaded && !catalog.allProducts.isEmpty()) {
        // The rows show before the catalog check, which reads every record and
        // may repair some: its repairs reach the rows when it ends.
        m_context.devices().sortAllDevicesByListOrder();
        sortProductsByKvIdText(catalog.allProducts);
        homeDevices = homeVisibleDevices(m_context.devices().allDevices, m_context.storeHooks());
        products = catalog.allProducts;
        update({kMainChannel, kDeviceListChannel});
        // A zero sleep gives the event loop a turn, so that the rows just announced can be drawn
        // before the check begins.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return;
        // The check gets the full record list, including records that homeVisibleDevices leaves
        // off the home screen.
        co_await m_context.devices().checkDbEntries(m_context.devices().allDevices, catalog.allProducts);
        if (!self)
            co_return;
        // homeDevices and products are lists of their own, so repairs appear in them only after
        // sorting and filling them again.
        m_context.devices().sortAllDevicesByListOrder();
        sortProductsByKvIdText(catalog.allProducts);
        // Without a usable catalog there is nothing to check the records against, so they are
        // shown as read. If the records could not be read, homeDevices keeps its previous content.
        homeDevices = homeVisibleDevices(m_context.devices().allDevices, m_context.storeHooks());
    } else if (devicesLoaded) {
        m_context.devices().sortAllDevicesByListOrder();
        homeDevices = homeVisibleDevices(m_context.devices().allDevices, m_context.storeHooks());
    }
    if (catalogLoaded)
        products = catalog.allProducts;
    update({kMainChannel, kDeviceListChannel});
}

// Ignores a press while an open is in progress. isOpening turns true only after the reload inside
// openDeviceFromHome, so a second press during that reload passes; its higher generation then
// stops the first. The empty function means that no outside condition can end the open.
QCoro::Task<> HomePageController::onLogin(QWidget *context, DeviceItem record)
{
    if (isOpening)
        co_return;
    const std::function<bool()> alwaysActive;
    co_await openDeviceFromHome(context, std::move(record), alwaysActive);
}

// Opens the record in the order reload, login, device page. stillActive is the caller's own
// condition and may be empty. The coroutine ends only after the device page is done and the list
// has been reloaded, so isOpening stays true while the page is up.
QCoro::Task<> HomePageController::openDeviceFromHome(QWidget *widget, DeviceItem record, std::function<bool()> stillActive)
{
    QPointer<HomePageController> self(this);
    QPointer<QWidget> context(widget);
    // A cancelled open (its overlay's Cancel) stops at the next check point;
    // by then a newer open may own isOpening, so only the current one resets it.
    const quint64 open = ++m_openGeneration;
    const auto current = [&self, open] { return self && self->m_openGeneration == open; };
    const auto active = [&stillActive, &current] { return current() && (!stillActive || stillActive()); };
    const auto finish = [&self, &current] {
        if (current())
            self->isOpening = false;
    };

    // isOpening is not yet set here, so leaving after this wait needs no finish.
    co_await init();
    if (!self || !active() || !context)
        co_return;

    isOpening = true;
    currentDevice = record;
    // What an earlier open advised is not about this device.
    clearNSnackBar(context);
    const QString kvId = record.kvId.get();

    // Kinds that offer a web link are handed to the launcher without a login or a catalog lookup.
    if (kindOffers(kvId, FamilyOffer::webLink)) {
        if (active()) {
            closeAllSnackbars();
            WebLinkLauncher::openDevice(m_context, context, record);
            update({kMainChannel});
        }
        finish();
        co_return;
    }
    if (!active()) {
        finish();
        co_return;
    }

    // The progress stays until the attempts end, however long they take.
    const QString name = record.tag.get().isEmpty() ? record.ipaddr.get() : record.tag.get();
    // Cancel also ends the login's requests and connections on the wire.
    HttpCancelToken cancelLogin;
    // The token lives in this coroutine's frame, while the overlay's callback may be called later.
    // The pointer turns null when the token is destroyed, so a late Cancel finds nothing to
    // cancel.
    const QPointer<HttpCancelToken> cancelling(&cancelLogin);
    QPointer<QWidget> progress = showProgressOverlay(connectingText(name, 0), [self, open, cancelling] {
        if (!self || self->m_openGeneration != open)
            return;
        // Raising the generation is what stops the open: if it holds 5, the counter becomes 6 and
        // its current() is false from then on. isOpening is cleared here because that open can no
        // longer do it, and a new press is accepted at once.
        ++self->m_openGeneration;
        self->isOpening = false;
        qInfo().noquote() << "HomePageController.openDeviceFromHome: open cancelled";
        if (cancelling)
            cancelling->cancel();
    });
    // Attempt 0 is skipped because the overlay was created with that text.
    const auto progressStep = [&progress, &name](int attempt) {
        if (attempt > 0 && progress)
            setProgressMessage(progress, connectingText(name, attempt));
    };
    const DeviceLoginOutcome outcome =
        co_await logInAsOpening(m_context, currentDevice, m_context.home().loginRetryDelayMs, active, progressStep,
                                cancelling);
    if (!self)
        co_return;
    if (!outcome.ended) {
        // Messages are closed only by the current open; after a newer one has begun, those on
        // screen may be its own.
        if (current())
            closeAllSnackbars();
        finish();
        co_return;
    }
    if (!current())
        co_return;
    // Stored only after the generation check, so a superseded login cannot overwrite the result of
    // a newer one.
    lastLogin = outcome.login;
    if (!active()) {
        closeAllSnackbars();
        finish();
        co_return;
    }
    if (context) {
        closeAllSnackbars();
        // The family's own words for a refused login name the cause and what to do.
        if (!outcome.failure.isEmpty())
            showAdvice(context, outcome.failure);
    }
    if (lastLogin.result == ConnResult::success) {
        // An exception from the page is caught here so that the update and finish below still run.
        try {
            co_await openDevicePage(context, stillActive, lastLogin.device);
        } catch (const std::exception &e) {
            qWarning().noquote() << "HomePageController.openDeviceFromHome: " + errorText(e);
        }
    }
    if (!self)
        co_return;
    update({kMainChannel});
    finish();
}

// Attempt 0 for "Lamp" gives "Connecting to Lamp...", and any other number adds "(second try)".
QString HomePageController::connectingText(const QString &name, int attempt)
{
    return attempt == 0 ? QStringLiteral("Connecting to %1...").arg(name)
                        : QStringLiteral("Connecting to %1... (second try)").arg(name);
}

// Finds the page through the catalog entry for currentDevice's kvId; its mainActivity is the
// route. Without an entry or a route it logs and returns, and the login result goes unused.
QCoro::Task<> HomePageController::openDevicePage(QPointer<QWidget> context, std::function<bool()> stillActive,
                                                 DeviceObjectPtr device)
{
    QPointer<HomePageController> self(this);
    const QString kvId = currentDevice.kvId.get();
    const std::optional<ProductItem> product = singleProductForKvId(products, kvId);
    if (!product) {
        QStringList kinds;
        // The kinds are collected for the log alone: a count of 0 means the catalog lacks this
        // kvId, a higher one that it is listed but did not resolve to a product.
        for (const ProductItem &p : std::as_const(products))
            kinds.append(p.kvId);
        qWarning().noquote() << "HomePageController.openDeviceFromHome: no product for kvId=" + kvId;
        qWarning().noquote() << "HomePageController.openDeviceFromHome: kvIds: [" + kinds.join(QStringLiteral(", ")) + "]";
        qWarning().noquote() << QStringLiteral("HomePageController.openDeviceFromHome: %1 catalog entries for kvId=%2")
                                    .arg(kinds.count(kvId))
                                    .arg(kvId);
        co_return;
    }
    qInfo().noquote() << "HomePageController.openDeviceFromHome: kvId=" + kvId + ", mainActivity=" + product->mainActivity;
    if (product->mainActivity.isEmpty()) {
        qWarning().noquote() << "HomePageController.openDeviceFromHome: mainActivity empty for kvId=" + kvId;
        co_return;
    }
    if ((stillActive && !stillActive()) || !context)
        co_return;
    Navigator *nav = Navigator::of(context);
    if (!nav)
        co_return;
    const QString route = product->mainActivity;
    const QVariantMap arguments = deviceRouteArguments(currentDevice, device);
    // The reference is taken before the wait because the controller may be gone when the page
    // returns, and the next step still needs the context.
    AppContext &appContext = m_context;
    co_await nav->pushNamedForResult(route, arguments);
    // A write left pending by the closing page must end before init reads the records, or the list
    // could show the old values.
    co_await awaitPendingStandardDisposeWrite(appContext);
    if (self)
        co_await init();
}

// Only the id of the given record is used. The list is reloaded first and the record looked up
// again, so the edit page starts from the current data and not from what the row held when it was
// pressed.
QCoro::Task<> HomePageController::onPressEdit(DeviceItem given)
{
    QPointer<HomePageController> self(this);
    co_await init();
    if (!self)
        co_return;
    const qint64 id = given.id.get();
    const auto row = std::find_if(homeDevices.cbegin(), homeDevices.cend(),
                                  [id](const DeviceItem &d) { return d.id.get() == id; });
    if (row == homeDevices.cend()) {
        // The record went away while the list reloaded (deleted or taken into a hub).
        qWarning().noquote() << QStringLiteral("HomePageController.onPressEdit: no record with id=%1").arg(id);
        co_return;
    }
    // Copied out of homeDevices, which later loads replace.
    const DeviceItem record = *row;
    const QString kvId = record.kvId.get();
    const auto product = std::find_if(products.cbegin(), products.cend(),
                                      [&kvId](const ProductItem &p) { return p.kvId == kvId; });
    if (product == products.cend()) {
        qWarning().noquote() << "HomePageController.onPressEdit: no product for kvId=" + kvId;
        co_return;
    }
    currentDevice = record;
    // The catalog's password flag decides whether the page asks for credentials.
    const QVariantMap arguments{{QStringLiteral("item"), QVariant::fromValue(record)},
                                {QStringLiteral("modelid"), record.id.get()},
                                {QStringLiteral("product"), QVariant::fromValue(*product)},
                                {QStringLiteral("mode"), QStringLiteral("edit")},
                                {QStringLiteral("hasPass"), product->haspass}};
    // The edit runs detached, so this coroutine ends once the page has been requested and does not
    // wait for the user to finish.
    detachShown(m_page, editAndReload(product->addActivity, arguments), QStringLiteral("Editing the device"));
}

// Reloads however the page was left, as its result is not looked at. The arguments are taken by
// value because they must survive the wait.
QCoro::Task<> HomePageController::editAndReload(QString route, QVariantMap arguments)
{
    QPointer<HomePageController> self(this);
    Navigator *nav = Navigator::of(m_page);
    if (!nav)
        co_return;
    co_await nav->pushNamedForResult(route, arguments);
    if (self)
        setMode();
}

void HomePageController::onPressAdd()
{
    detachShown(m_page, addAndReload(), QStringLiteral("Adding a device"));
}

QCoro::Task<> HomePageController::addAndReload()
{
    QPointer<HomePageController> self(this);
    Navigator *nav = Navigator::of(m_page);
    if (!nav)
        co_return;
    const QString route = QStringLiteral("/CategoryPage");
    co_await nav->pushNamedForResult(route);
    if (self)
        setMode();
}

// Starts a reload without waiting for it; init queues it behind any load already running.
void HomePageController::setMode()
{
    detachShown(m_page, init(), QStringLiteral("Loading the devices"));
}

// Unlike editing and adding, the demo is not followed by a reload.
void HomePageController::onPressDemo()
{
    if (Navigator *nav = Navigator::of(m_page))
        nav->push(new DemoHomePage(m_context), QStringLiteral("DemoHomePage"));
}

// Records that may not show the mark give false without any network access. A probe set in the
// home options replaces the port check entirely.
QCoro::Task<bool> HomePageController::refreshOnlineStatus(DeviceItem record)
{
    if (!mayShowOnlineMark(record))
        co_return false;
    const QString address = record.ipaddr.get();
    if (const auto &probe = m_context.home().probe)
        co_return co_await probe(address);
    // Online means the device's own service answers, as its page will need:
    // a refused connect only shows that some host has the address.
    QList<quint16> ports = hub::RemoteMemberReachability::probePortsOf(record);
    // The record's own ports come first, then the testPorts of the home options, then
    // kDefaultProbePorts. With no ports of its own and testPorts of {8080}, only 8080 is tried.
    if (ports.isEmpty())
        ports = m_context.home().testPorts.isEmpty() ? kDefaultProbePorts : m_context.home().testPorts;
    co_return co_await probeDevice(address, ports) == Reach::service;
}

} // namespace kelzo
