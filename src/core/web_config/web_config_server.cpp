/*
 * Serves the device list over HTTP to browsers that log in, and applies the new devices and edited
 * lists they send back. start gives each route a handler; a request passes admit, which checks the
 * login under a per-address backoff, before _handleRequest picks the answer. Lists go out with
 * secrets masked and a stamp on each entry, and submit uses the stamp to tell untouched, edited
 * and outdated entries apart before it writes anything. Named clients hold the server, which
 * closes when the last one lets go. Handlers are coroutines that may outlive the server object, so
 * they test a QPointer after a wait before using members again.
 */
#include "core/web_config/web_config_server.h"

#include "core/common/error_text.h"
#include "core/common/json_read.h"
#include "core/services/service_provider.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/add_edit/device_form_rules.h"
#include "core/web_config/web_config_credentials.h"
#include "core/web_config/web_config_forms.h"
#include "core/web_config/web_config_redaction.h"
#include "core/web_config/web_config_stamp.h"
#include "platform/kelzo_exception.h"
#include "platform/platform_services.h"
#include "platform/services.h"


namespace kelzo {

namespace {

const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
const QByteArray kJson = QByteArrayLiteral("application/json; charset=utf-8");
// The JSON answers to the two posts and the 429 reply go out under this type too, not only the 404
// text.
const QByteArray kPlain = QByteArrayLiteral("text/plain; charset=utf-8");
const QByteArray kAddedReply =
    QByteArrayLiteral("{\"status\": \"success\", \"message\": \"Device added successfully.\"}");
// Pages and scripts look for this answer as it stands; what the submit did
// follows it as extra keys.
const QByteArray kSubmittedReplyHead =
    QByteArrayLiteral("{\"status\": \"success\", \"message\": \"Database updated successfully.\"");

// Addresses remembered at most; beyond it those not being held back are forgotten.
constexpr qsizetype kMaxRememberedAddresses = 1024;

// noquote keeps qInfo from wrapping the text in quotes and escaping it.
void log(const QString &line) { qInfo().noquote() << QStringLiteral("[web-config] ") + line; }

// Built through Json so that quotes and line breaks in the message are escaped; submit passes
// several lines joined by a line break.
QByteArray errorReply(const QString &message)
{
    Json reply = Json::object();
    reply["status"] = "error";
    reply["message"] = message;
    return toJsonBytes(reply);
}

Json idList(const QList<qint64> &ids)
{
    // Made as an array before the loop, so an empty list is written as [] and not as null.
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back(id);
    return list;
}

// What a submit did with its entries, for the log.
struct SubmitCounts {
    // submit fills this struct by position, so the order of these fields must match the braces in
    // its noteFor call.
    qsizetype updated = 0;
    qsizetype added = 0;
    qsizetype unchanged = 0;
    qsizetype alreadyStored = 0;
    qsizetype leftAsStored = 0;
    qsizetype deleted = 0;
};

QString noteFor(const SubmitCounts &counts)
{
    // Each arg call fills the lowest marker still left, so the calls must keep the order of the
    // numbers in the text.
    return QStringLiteral("Device list applied: %1 updated, %2 added, %3 unchanged, %4 already stored, %5 left as "
                          "stored, %6 deleted since it was read.")
        .arg(counts.updated)
        .arg(counts.added)
        .arg(counts.unchanged)
        .arg(counts.alreadyStored)
        .arg(counts.leftAsStored)
        .arg(counts.deleted);
}

// The record a submitted entry makes of `base`, the record it is applied
// over: its hidden secrets taken back from `base`, the fields it leaves out
// kept. None when it changes nothing there.
std::optional<DeviceItem> changedRecord(qint64 key, const Json &map, const DeviceItem &base, const Json &baseMap)
{
    // The restore looks stored records up by id, so the one base map is wrapped in a hash under
    // the entry's key.
    QHash<qint64, Json> stored;
    stored.insert(key, baseMap);
    const Json restored = webconfig::restoreRedactedWithStored(Json::array({map}), stored).at(0);
    // Only top-level keys are merged: an entry with just an id and tag "B" over a record with tag
    // "A" changes the tag and keeps the address, while a nested value that is given replaces the
    // stored one whole.
    Json merged = baseMap;
    for (auto it = restored.begin(); it != restored.end(); ++it)
        merged[it.key()] = it.value();
    // The id comes from the lookup, not from the entry, so the result always belongs to the record
    // it was compared with.
    merged["id"] = key;
    // The record carries what it was read from: the store writes only the
    // fields the submit changes.
    DeviceItem item = base;
    item.toItem(merged);
    // Compared as records and not as JSON, so a key that the record does not take in makes no
    // write by itself.
    if (item == base)
        return std::nullopt;
    return item;
}

// One line for each id that more than one entry names: both would be worked
// out against the same record, and the later would undo the earlier. Ids
// below 0 ask for new devices. Throws for an id that is not an integer the
// store's ids can hold.
QStringList idsNamedTwice(const Json &submitted)
{
    QHash<qint64, int> named;
    QStringList twice;
    for (const Json &map : submitted) {
        // An absent id and an explicit null both count as not given, which asks for a new device;
        // any other value that does not read as an integer throws.
        const bool given = !map.value("id", Json()).is_null();
        const std::optional<qint64> id = json::integerMember(map, "id");
        if (given && !id)
            throw KelzoException(QStringLiteral("A device's id is not an integer"));
        // Testing for exactly 2 reports an id once: three entries for device 7 give one line. A
        // negative id stops at the second test and is not counted, so a list may hold several
        // entries with -1.
        if (id && *id >= 0 && ++named[*id] == 2)
            twice << QStringLiteral("Device %1 is in this list more than once; keep one entry for it and submit again.")
                         .arg(*id);
    }
    return twice;
}

// Why an entry's stamp cannot be taken as the record the entry was read
// from: it names another record, or it is no stamp the list gives out. None
// for a stamp of the entry's own id. `stored`: a device is listed under the
// entry's id, so without the stamp the entry would be applied over it.
std::optional<QString> stampProblem(const Json &entry, const Json &stamp, bool stored)
{
    const Json id = entry.value("id", Json());
    // Only stored entries are given out with a stamp: one naming an id below
    // 0, a new entry's, is none of them.
    std::optional<qint64> owner = webconfig::stampedId(stamp);
    if (owner && *owner < 0)
        owner.reset();
    // Only the id part of the stamp is judged here; submit weighs the digest later. A stamp
    // starting "5:" on entry 5 passes, while one starting "7:" on entry 5 gives "Device 5: its
    // stamp belongs to device 7".
    if (owner && id.is_number_integer() && *owner == id.get<qint64>())
        return std::nullopt;
    // A missing or null id becomes -1, so the message speaks of a new entry and names it by its
    // tag if it has one.
    const qint64 key = id.is_number_integer() ? id.get<qint64>() : -1;
    const QString tag = jsonText(entry, "tag");
    const QString who = key >= 0        ? QStringLiteral("Device %1").arg(key)
                        : tag.isEmpty() ? QStringLiteral("A new entry")
                                        : QStringLiteral("A new entry (%1)").arg(tag);
    const QString what = owner ? QStringLiteral("its stamp belongs to device %1").arg(*owner)
                               : QStringLiteral("its stamp is not one this program gives out");
    const QString remedy = stored ? QStringLiteral("remove the stamp and the id") : QStringLiteral("remove the stamp");
    // The three texts are filled in by one arg call, so a tag that itself contains "%2" is shown
    // as typed and not taken for a marker.
    return QStringLiteral("%1: %2; get the list again, or %3 to add the entry as a new device.").arg(who, what, remedy);
}

} // namespace

// Keeps a reference to the context, which must outlive this object; nothing listens until start is
// called.
WebConfigServer::WebConfigServer(ServiceProvider &context, QObject *parent)
    : QObject(parent), m_context(context)
{
}

LoginBackoff &WebConfigServer::loginBackoff(const QHostAddress &client)
{
    // An IPv4 client on a dual-stack socket counts as its IPv4 address.
    bool isV4 = false;
    const quint32 v4 = client.toIPv4Address(&isV4);
    const QString key = isV4 ? QHostAddress(v4).toString() : client.toString();
    if (LoginBackoff *known = m_loginBackoffs.value(key))
        return *known;
    // Runs only when a new address arrives and the table is full. Addresses that have used up
    // their free failures are kept, so their counts are not lost because others connect.
    if (m_loginBackoffs.size() >= kMaxRememberedAddresses) {
        for (auto it = m_loginBackoffs.begin(); it != m_loginBackoffs.end();) {
            if (it.value()->failuresInARow() < LoginBackoff::kFreeFailures) {
                it.value()->deleteLater();
                // erase returns the entry after the removed one, so the iterator is stepped by
                // hand only in the other branch.
                it = m_loginBackoffs.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Parented to the server, which frees it unless the cleanup above or the next start does so
    // first.
    auto *backoff = new LoginBackoff(this);
    backoff->setClock(m_loginClock);
    m_loginBackoffs.insert(key, backoff);
    return *backoff;
}

void WebConfigServer::setLoginClock(LoginBackoff::Clock clock)
{
    // Kept for addresses that turn up later, since loginBackoff hands it to each new count.
    m_loginClock = std::move(clock);
    for (LoginBackoff *backoff : std::as_const(m_loginBackoffs))
        backoff->setClock(m_loginClock);
}

// Shown when no homePageBuilder is set or when the builder returns no page.
QString WebConfigServer::fixedHomePage()
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Kelzo Web Config</title></head>"
                          "<body><h1>Kelzo Web Config</h1><p>Server running. Use /devices JSON API.</p></body></html>");
}

Json WebConfigServer::_blankDeviceMap()
{
    Json map = Json::object();
    // An id below 0 marks a device that is not stored yet.
    map["id"] = -1;
    map["tag"] = "";
    // Stays in place when the form sends no address; a typed one overwrites it in addDevice.
    map["ipaddr"] = kDemoAddress;
    // Only the credentials the form gives are stored: a login nobody typed
    // would be sent to the device as if the user had chosen it.
    map["username"] = "";
    map["password"] = "";
    map["modelid"] = 0;
    map["modenamelist"] = "";
    map["portnamelist"] = "";
    map["savemodelist"] = nullptr;
    map["modelName"] = "";
    map["kvid"] = "";
    map["kvidalt"] = "";
    map["displayName"] = "";
    map["category"] = "";
    map["haspass"] = false;
    map["totalportnum"] = 0;
    map["totalmodenum"] = 0;
    // This value and those below it are placeholders that _applyProduct replaces with the
    // catalog's.
    map["mainActivity"] = "MainPageKV";
    map["addActivity"] = "AddEditPage";
    map["editActivity"] = "AddEditPage";
    map["image"] = "";
    map["data"] = "";
    return map;
}

// addDevice calls this after the form's fields are in the map, so for the keys set here the
// catalog wins over whatever the form sent. Tag, address, login and the mode and port lists are
// left alone.
void WebConfigServer::_applyProduct(Json &map, const ProductItem &product)
{
    map["displayname"] = product.displayName;
    map["modelName"] = product.modelName;
    map["modelid"] = product.id;
    map["kvidalt"] = product.kvIdAlt;
    map["haspass"] = product.haspass;
    map["category"] = product.category;
    map["totalportnum"] = product.totalPortNum;
    map["totalmodenum"] = product.totalModeNum;
    map["mainActivity"] = product.mainActivity;
    map["addActivity"] = product.addActivity;
    map["editActivity"] = product.editActivity;
    map["image"] = product.image;
    map["data"] = product.data;
}

Json WebConfigServer::statusJson() const
{
    Json status = Json::object();
    status["running"] = isRunning();
    // Null before the first start. After a failed start or a stop it holds a message instead of an
    // address, so "running" is the field to test.
    status["url"] = m_url ? Json(*m_url) : Json();
    status["port"] = m_port ? Json(*m_port) : Json();
    status["clients"] = m_clients;
    return status;
}

QString WebConfigServer::currentUrl(quint16 port) const
{
    // Remains the host when there is no network service, no Wi-Fi address, or the lookup throws;
    // the server itself listens on every IPv4 interface either way.
    QString host = QStringLiteral("0.0.0.0");
    if (auto *network = m_context.platform().get<NetworkInfo>()) {
        try {
            if (const auto wifi = network->wifiAddress(); wifi && !wifi->address.isNull())
                host = wifi->address.toString();
        } catch (const std::exception &) {
            // No address is what the status then shows.
        }
    }
    return QStringLiteral("http://%1:%2").arg(host).arg(port);
}

QCoro::Task<bool> WebConfigServer::start(const QString &client, quint16 port)
{
    if (m_server) {
        // With the server on 8080, a call with port 0 or 8080 joins it, while one with 9000
        // returns false and does not record the client.
        if (port != 0 && m_port && *m_port != port) {
            log(QStringLiteral("WebConfigServer already on %1; refusing bind to %2").arg(*m_port).arg(port));
            co_return false;
        }
        // A client is listed once however often it starts, so a single stop releases it.
        if (!m_clients.contains(client))
            m_clients.append(client);
        Q_EMIT stateChanged();
        co_return true;
    }
    if (!m_clients.contains(client))
        m_clients.append(client);
    for (LoginBackoff *backoff : std::as_const(m_loginBackoffs))
        backoff->deleteLater();
    // Emptied in the same step, so loginBackoff hands out no count that is already queued for
    // deletion.
    m_loginBackoffs.clear();

    // Held in a local until listen succeeds, so isRunning stays false if the port cannot be bound.
    auto *server = new HttpServer(this);
    server->setClientLimits(m_clientLimits);
    HttpRouteOptions small;
    small.maxBodyBytes = 64 * 1024;
    // Only "/submit" uses these options: a whole list may reach 32 MiB, so its body gets five
    // minutes to arrive, while the other routes stop at 64 KiB.
    HttpRouteOptions large;
    large.maxBodyBytes = kMaxSubmitBytes;
    large.bodyTimeout = std::chrono::seconds(300);
    server->addRoute("GET", QStringLiteral("/"), handlerFor(Route::home), small);
    server->addRoute("GET", QStringLiteral("/devices"), handlerFor(Route::devices), small);
    server->addRoute("GET", QStringLiteral("/download"), handlerFor(Route::download), small);
    server->addRoute("GET", QStringLiteral("/status"), handlerFor(Route::status), small);
    server->addRoute("POST", QStringLiteral("/add-device"), handlerFor(Route::addDevice), small);
    server->addRoute("POST", QStringLiteral("/submit"), handlerFor(Route::submit), large);
    // Unknown paths go through the login too, so a client without credentials gets 401 there and
    // not 404.
    server->setFallback(handlerFor(Route::notFound), small);

    if (!server->listen(QHostAddress::AnyIPv4, port)) {
        log(QStringLiteral("WebConfigServer failed to start: ") + server->errorString());
        // Deleted at once, since m_server was not yet set to it. The client recorded above is
        // taken off again, or it would appear to hold a server that does not run.
        delete server;
        m_clients.removeAll(client);
        m_url = QStringLiteral("Failed to start server");
        m_port.reset();
        Q_EMIT stateChanged();
        co_return false;
    }
    m_server = server;
    // Asked of the server because a request for port 0 leaves the choice to the system.
    m_port = server->serverPort();
    m_url = currentUrl(*m_port);
    log(QStringLiteral("WebConfigServer running at %1 (client=%2)").arg(*m_url, client));
    Q_EMIT stateChanged();
    co_return true;
}

QCoro::Task<bool> WebConfigServer::stop(const QString &client)
{
    // Removing a name that holds nothing has no effect, so such a call returns true while others
    // hold the server and false when nothing runs.
    m_clients.removeAll(client);
    if (!m_clients.isEmpty()) {
        log(QStringLiteral("WebConfigServer still held by %1 — not stopping").arg(m_clients.join(QStringLiteral(", "))));
        Q_EMIT stateChanged();
        co_return true;
    }
    if (!m_server)
        co_return false;
    m_server->close();
    // Closed first and deleted later from the event loop; m_server is cleared right away so that
    // isRunning and a following start see no server.
    m_server->deleteLater();
    m_server = nullptr;
    m_port.reset();
    m_url = QStringLiteral("Server stopped");
    log(QStringLiteral("WebConfigServer stopped"));
    Q_EMIT stateChanged();
    co_return false;
}

HttpHandler WebConfigServer::handlerFor(Route route)
{
    // The exchange and the route are passed by value, so the coroutine keeps its own copies in its
    // frame after this call returns.
    return [this, route](HttpExchangePtr exchange) { return _handleRequest(std::move(exchange), route); };
}

// False means that the answer, 401 or 429, has already been sent, so the caller must only return.
QCoro::Task<bool> WebConfigServer::admit(HttpExchangePtr exchange)
{
    // The stored credentials are read at each request, so a change on the
    // page applies to the next one.
    const QByteArray authorization = exchange->header("Authorization");
    const std::optional<QString> user = webconfig::storedUsername(m_context.settings());
    const std::optional<QString> digest = m_context.settings().getNow(webconfig::kPasswordKey);
    // Stays false, and so ends in the 401 below, when no header was sent or no credentials are
    // stored.
    bool accepted = false;
    // A browser's first request carries no credentials; only a guess counts.
    if (!authorization.trimmed().isEmpty() && webconfig::hasStoredCredentials(m_context.settings())) {
        // Captures copies, so the check works on one matching pair of name and digest even if the
        // settings change while it waits.
        std::function<QCoro::Task<bool>()> check = [authorization, user, digest] {
            return webconfig::checkBasicAuthorizationOffLoop(authorization, user, digest);
        };
        // The server may be gone once this wait ends, so the lines after it use only locals and no
        // members.
        const LoginBackoff::Verdict verdict = co_await loginBackoff(exchange->peerAddress()).attempt(check);
        if (verdict.outcome == LoginBackoff::Outcome::tooManyAttempts) {
            // The message and the Retry-After header are both made from the verdict's one waiting
            // time, so they agree.
            exchange->respond(429, errorReply(LoginBackoff::tooManyAttemptsText(verdict.retryAfter)), kPlain,
                              {{QByteArrayLiteral("Retry-After"),
                                QByteArray::number(LoginBackoff::retryAfterSeconds(verdict.retryAfter))}});
            co_return false;
        }
        accepted = verdict.outcome == LoginBackoff::Outcome::accepted;
    }
    // The challenge header is what makes a browser ask for a login, and its charset tells the
    // browser to encode the name and password as UTF-8.
    if (!accepted)
        exchange->respond(401, {}, {},
                          {{QByteArrayLiteral("WWW-Authenticate"),
                            QByteArrayLiteral("Basic realm=\"Kelzo Web Config\", charset=\"UTF-8\"")}});
    co_return accepted;
}

QCoro::Task<> WebConfigServer::_handleRequest(HttpExchangePtr exchange, Route route)
{
    // The exchange is held here; the server may go while the login is checked.
    const QPointer<WebConfigServer> self(this);
    // self is tested after admit because only the wait inside admit can make it null.
    if (!co_await admit(exchange) || !self)
        co_return;
    try {
        switch (route) {
        case Route::home: {
            std::optional<QString> page;
            if (homePageBuilder)
                page = homePageBuilder();
            exchange->respond(200, (page ? *page : fixedHomePage()).toUtf8(), kHtml);
            break;
        }
        case Route::devices:
            exchange->respond(200, toJsonBytes(webconfig::givenOutEntries(m_context.devices().allDevices)), kJson);
            break;
        case Route::download:
            // The body is the same as that of "/devices"; the header makes a browser save it, and
            // the saved entries keep their stamps for a later submit.
            exchange->respond(200, toJsonBytes(webconfig::givenOutEntries(m_context.devices().allDevices)), kJson,
                              {{QByteArrayLiteral("Content-Disposition"),
                                QByteArrayLiteral("attachment; filename=\"devices.json\"")}});
            break;
        case Route::status:
            exchange->respond(200, toJsonBytes(statusJson()), kJson);
            break;
        case Route::addDevice:
            co_await addDevice(exchange);
            break;
        case Route::submit:
            co_await submit(exchange);
            break;
        case Route::notFound:
            exchange->respond(404, QByteArrayLiteral("Not Found"), kPlain);
            break;
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("WebConfigServer request error: ") + errorText(e));
        // A handler may throw after it has answered, and an exchange takes one answer.
        if (!exchange->responded())
            exchange->respond(500);
    }
}

QCoro::Task<> WebConfigServer::addDevice(HttpExchangePtr exchange)
{
    const QPointer<WebConfigServer> self(this);
    // A copy taken before the wait, so the product iterator below stays valid even if the catalog
    // changes while the body arrives.
    const QList<ProductItem> products = m_context.catalog().allProducts;
    const HttpBody body = co_await exchange->readBody();
    if (!body.ok() || !self)
        co_return;
    try {
        Json map = _blankDeviceMap();
        bool addressGiven = false;
        for (const auto &[key, value] : webconfig::decodeForm(body.bytes)) {
            // Form fields overwrite the blank defaults. addressGiven has to be noted here, because
            // afterwards a typed address equal to the default could not be told from it.
            map[key.toStdString()] = value;
            addressGiven = addressGiven || key == QLatin1String("ipaddr");
        }
        const QString kvId = jsonText(map, "kvid");
        auto product = std::find_if(products.begin(), products.end(),
                                    [&](const ProductItem &p) { return p.kvId == kvId; });
        if (product == products.end())
            throw KelzoException(QStringLiteral("No product with kvid \"%1\" in the catalog").arg(kvId));
        // An address typed into the form is held to the add page's rule; a
        // model reached without one takes none.
        if (addressGiven && product->addActivity == QLatin1String("AddEditPage")) {
            const QString address = jsonText(map, "ipaddr").trimmed();
            if (!ipAddressError(address).isEmpty())
                throw KelzoException(QStringLiteral("Invalid IP address \"%1\": enter four numbers from 0 to 255 "
                                                    "separated by dots, such as 192.168.1.20")
                                         .arg(address));
            map["ipaddr"] = address;
        }
        _applyProduct(map, *product);
        DeviceItem item = DeviceItem::fromMap(map);
        const bool stored = co_await m_context.devices().insertDevice(item);
        // The insert has already run by now; only the log line and the answer are dropped, as
        // m_context is reached through this object.
        if (!self)
            co_return;
        if (!stored) {
            // The store's own reason is preferred; the general sentence serves when it gives none.
            const QString problem = m_context.devices().lastWriteProblem();
            throw KelzoException(problem.isEmpty() ? QStringLiteral("The device store did not store the device") : problem);
        }
        log(QStringLiteral("Added device %1 from a browser").arg(item.id.get()));
        exchange->respond(200, kAddedReply, kPlain);
    } catch (const std::exception &e) {
        exchange->respond(400, errorReply(errorText(e)), kPlain);
    }
}

QCoro::Task<> WebConfigServer::submit(HttpExchangePtr exchange)
{
    const QPointer<WebConfigServer> self(this);
    const HttpBody body = co_await exchange->readBody();
    if (!body.ok() || !self)
        co_return;
    try {
        const Json submitted = webconfig::parseSubmitBody(body.bytes);
        // There is no co_await from here to the insert, so nothing else on this thread can change
        // the list between one entry's check and the next.
        DeviceData &store = m_context.devices();
        // The maps supply hidden values and omitted fields, and the items are the records to
        // change. Both serve entries without a stamp; stamped ones are compared with the store
        // itself further down.
        QHash<qint64, Json> listed;
        QHash<qint64, DeviceItem> listedItems;
        for (const DeviceItem &device : store.allDevices) {
            listed.insert(device.id.get(), device.toMap());
            listedItems.insert(device.id.get(), device);
        }

        // Must run before the loop: it also throws for ids that are not integers, which the loop
        // then reads without a check.
        if (const QStringList twice = idsNamedTwice(submitted); !twice.isEmpty()) {
            exchange->respond(400, errorReply(twice.join(u'\n')), kPlain);
            co_return;
        }

        // Every entry is checked before anything is written, so a bad or
        // stale entry leaves the list as it was.
        QList<DeviceItem> writes;
        // Runs parallel to writes: whatever appends to one must append to the other.
        QList<bool> writeIsNew;
        QList<qint64> updated;
        QList<qint64> unchanged;
        QList<qint64> alreadyStored;
        QList<qint64> leftAsStored;
        QList<qint64> deleted;
        QStringList notes;
        QStringList refused;
        QStringList stale;
        // Taken by value because takeStamp removes the stamp from the map, and the submitted list
        // is const.
        for (Json map : submitted) {
            const Json id = map.value("id", Json());
            const qint64 key = id.is_null() ? -1 : id.get<qint64>();
            const std::optional<Json> stamp = webconfig::takeStamp(map);
            if (!stamp) {
                // An entry written by hand or by an older page: applied over
                // the record as listed.
                if (listedItems.contains(key)) {
                    if (std::optional<DeviceItem> item = changedRecord(key, map, listedItems.value(key), listed.value(key))) {
                        updated << key;
                        writes << *item;
                        writeIsNew << false;
                    } else {
                        unchanged << key;
                    }
                } else {
                    // There is no record to restore from, so a masked password marked by
                    // "has_password" comes out empty and is not stored as "***".
                    Json fresh = webconfig::restoreRedactedWithStored(Json::array({map}), QHash<qint64, Json>()).at(0);
                    // An id that is not listed, say 42, is not reused: the entry is added as a new
                    // device.
                    fresh["id"] = -1;
                    writes << DeviceItem::fromMap(fresh);
                    writeIsNew << true;
                }
                continue;
            }
            if (const std::optional<QString> problem = stampProblem(map, *stamp, listedItems.contains(key))) {
                refused << *problem;
                continue;
            }
            // Tested before the lookup, because a record that is not found is taken below for a
            // deleted device.
            if (!store.hasDevicesBox())
                throw KelzoException(QStringLiteral("The device list is not available; nothing was changed"));
            // stampProblem lets through only a string stamp that carries this entry's id, so the
            // conversion holds and key is not negative.
            const QString given = stamp->get<QString>();
            // Left as it was given out: whatever its record holds now stays.
            const bool asRead = given == webconfig::entryStamp(map);
            DeviceItem probe;
            probe.id = key;
            const std::optional<DeviceItem> now = store.storedRecordOf(probe);
            const QString tag = jsonText(map, "tag");
            if (!now) {
                // An untouched entry for a deleted device is only noted and the rest of the list
                // goes on; an edited one would lose its change, so it makes the whole list be
                // refused.
                if (asRead) {
                    deleted << key;
                    notes << QStringLiteral("Device %1 (%2) was deleted since this list was read and was not added "
                                            "again.")
                                 .arg(key)
                                 .arg(tag);
                } else {
                    stale << QStringLiteral("Device %1 (%2) was deleted since this list was read; it is not added "
                                            "again.")
                                 .arg(key)
                                 .arg(tag);
                }
                continue;
            }
            const Json nowMap = now->toMap();
            // The stored record is masked before it is compared, as it was when given out. A
            // secret replaced by another in the meantime does not show here, but changedRecord
            // fills "***" from the record as it is now, so the newer secret is kept.
            const bool nowAsRead = webconfig::entryStamp(webconfig::redactDeviceMap(nowMap)) == given;
            // Say the list was read with tag "A" and the store now has "B". An entry still saying
            // "A" is left as stored, one edited to "B" counts as already stored, and one edited to
            // "C" is stale.
            if (asRead) {
                if (nowAsRead) {
                    unchanged << key;
                } else {
                    leftAsStored << key;
                    notes << QStringLiteral("Device %1 (%2) changed since this list was read and was left as it is "
                                            "stored.")
                                 .arg(key)
                                 .arg(tag.isEmpty() ? now->tag.get() : tag);
                }
                continue;
            }
            // Worked out before the stale test, so that sending the same list a second time
            // succeeds and is not refused as outdated.
            const std::optional<DeviceItem> item = changedRecord(key, map, *now, nowMap);
            if (!item) {
                // What the entry asks for is what is stored: a repeat of a
                // submit that landed, or a change someone else made as well.
                (nowAsRead ? unchanged : alreadyStored) << key;
                continue;
            }
            if (!nowAsRead) {
                stale << QStringLiteral("Device %1 (%2) changed since this list was read; get the list again and "
                                        "make the change there.")
                             .arg(key)
                             .arg(tag.isEmpty() ? now->tag.get() : tag);
                continue;
            }
            updated << key;
            writes << *item;
            writeIsNew << false;
        }
        if (!refused.isEmpty() || !stale.isEmpty()) {
            log(QStringLiteral("Refused a device list: %1 entries with a stamp of another entry or none, %2 changed "
                               "or deleted since it was read")
                    .arg(refused.size())
                    .arg(stale.size()));
            // One refused stamp makes the answer 400 even beside stale entries; 409 is for lists
            // whose only trouble is staleness. The problems go out together, one to a line,
            // refused ones first.
            exchange->respond(refused.isEmpty() ? 409 : 400, errorReply((refused + stale).join(u'\n')), kPlain);
            co_return;
        }

        QList<qint64> added;
        // A list that changes nothing skips the store and is still answered as a success.
        if (!writes.isEmpty()) {
            // All records go to the store in one call, and an empty result is taken to mean that
            // none was stored.
            const QList<DeviceItem> written = co_await store.insertDevices(writes);
            if (written.isEmpty())
                throw KelzoException(QStringLiteral("The device store did not store the list; nothing was changed"));
            // Results are matched to writeIsNew by position, so insertDevices has to return
            // records in the order given; the double bound covers lists of different length.
            for (qsizetype i = 0; i < written.size() && i < writeIsNew.size(); ++i)
                if (writeIsNew.at(i))
                    added << written.at(i).id.get();
        }
        log(noteFor({updated.size(), added.size(), unchanged.size(), alreadyStored.size(), leftAsStored.size(),
                     deleted.size()}));
        // Joined by hand so that the fixed head comes first and unchanged; the values go through
        // the JSON writer and the last brace closes the object.
        const QByteArray reply = kSubmittedReplyHead + ", \"updated\": " + toJsonBytes(idList(updated))
                                 + ", \"added\": " + toJsonBytes(idList(added))
                                 + ", \"unchanged\": " + toJsonBytes(idList(unchanged))
                                 + ", \"alreadyStored\": " + toJsonBytes(idList(alreadyStored))
                                 + ", \"leftAsStored\": " + toJsonBytes(idList(leftAsStored))
                                 + ", \"deleted\": " + toJsonBytes(idList(deleted))
                                 + ", \"notes\": " + toJsonBytes(Json(notes)) + '}';
        exchange->respond(200, reply, kPlain);
    } catch (const std::exception &e) {
        // A bad id, an unavailable device list and a failed write all end here as a 400 with their
        // own text.
        exchange->respond(400, errorReply(errorText(e)), kPlain);
    }
}

} // namespace kelzo
