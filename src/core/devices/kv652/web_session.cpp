#include "core/devices/kv652/web_session.h"

#include "core/common/error_text.h"
#include "core/common/value_helpers.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/login_problem.h"
#include "core/services/http/http_service.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>

namespace kelzo::kv652 {

namespace {

// The switch's pages are made for a browser; they are asked for as one.
// Qt chooses "Accept-Encoding" itself (and only then unpacks the reply) and
// writes "Host" with the port, so neither is set here.
constexpr char kAccept[] = "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8";
constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/91.0.4472.124 Safari/537.36";
constexpr char kLogoutAgent[] = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                "Chrome/125.0.0.0 Safari/537.36 Edg/125.0.0.0";

QString origin(const QString &address)
{
    return QStringLiteral("http://") + address;
}

HttpHeaders browserHeaders(const SwitchAccess &access, const char *refererPath)
{
    const QByteArray from = origin(access.address).toUtf8();
    return {
        {"Connection", "keep-alive"},
        {"Accept", kAccept},
        {"Accept-Language", "en-US,en;q=0.9"},
        {"Cache-Control", "max-age=0"},
        {"Origin", from},
        {"Referer", from + refererPath},
        {"Upgrade-Insecure-Requests", "1"},
        {"User-Agent", kUserAgent},
        {"Cookie", loginCookie(access)},
    };
}

bool cookieSafe(const QString &text)
{
    return !text.contains(u';') && !text.contains(u'\r') && !text.contains(u'\n');
}

// An operation of several exchanges may outlive its device: each exchange
// asks first whether the device, and so its transport, is still there.
using Client = QPointer<DeviceObject>;

QCoro::Task<HttpResponse> kv652Send(Client client, QByteArray method, QString url, QString body, HttpOptions options)
{
    if (!client)
        throw KelzoException(QStringLiteral("The device was closed"));
    const QByteArray bytes = body.toUtf8();
    const HttpResponse reply = co_await client->transport().send(method, url, bytes, options);
    co_return reply;
}

} // namespace

QString accessProblem(const DeviceObject &device, const SwitchAccess &access)
{
    if (!device.transport().reachesIpv4(access.address))
        return QStringLiteral("\"%1\" is not a valid IPv4 address. Edit the device and enter the switch's address.")
            .arg(access.address);
    if (!cookieSafe(access.username) || !cookieSafe(access.password))
        return QStringLiteral("The user name or password of the switch at %1 contains \";\" or a line break, which "
                              "its login cannot carry. Change it on the switch and in the device.")
            .arg(access.address);
    return QString();
}

QByteArray loginCookie(const SwitchAccess &access)
{
    return "userName=" + QUrl::toPercentEncoding(access.username) + "; password="
           + QUrl::toPercentEncoding(access.password);
}

namespace {

QCoro::Task<ConnResult> kv652Login(Client client, SwitchAccess access, QString *why)
{
    if (!client)
        co_return ConnResult::failed;
    if (const QString problem = accessProblem(*client, access); !problem.isEmpty()) {
        qInfo().noquote() << QStringLiteral("login error: ") + problem;
        if (why)
            *why = problem;
        co_return ConnResult::failed;
    }
    const QString body = QStringLiteral("cookie_exist=true&userName=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(access.username))
                         + QStringLiteral("&password=") + QString::fromLatin1(QUrl::toPercentEncoding(access.password));
    HttpOptions options =
        HttpService::createOptions(QStringLiteral("application/x-www-form-urlencoded"), browserHeaders(access, "/en/login.htm"));
    options.totalTimeout_ms = access.loginTotal_ms;
    try {
        const QByteArray post("POST");
        const QString url = origin(access.address) + QStringLiteral("/en/login_cookie.htm");
        const HttpResponse reply = co_await kv652Send(client, post, url, body, options);
        if (reply.statusCode == 200)
            co_return ConnResult::success;
        if (reply.statusCode == 401 || reply.statusCode == 403) {
            if (why)
                *why = QStringLiteral("The switch at %1 did not accept the user name and password. Check them in the "
                                      "device's settings.")
                           .arg(access.address);
            co_return ConnResult::nameOrPassError;
        }
        // Any other status (no login page at that path) is not a KV-652 answering.
        qInfo().noquote() << QStringLiteral("login: the switch at %1 answered with status %2")
                                 .arg(access.address)
                                 .arg(reply.statusCode);
        if (why)
            *why = loginProblemMessage(LoginProblem::refused, access.address);
        co_return ConnResult::failed;
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("login error: ") + errorText(error);
        const PeerFailure failure = peerFailureOf(error);
        if (why && loginProblemOf(error) == LoginProblem::busy)
            *why = loginProblemMessage(error, access.address);
        else if (why && failure != PeerFailure::none)
            *why = peerFailureText(failure, QStringLiteral("The switch at ") + access.address, access.address,
                                   access.address);
        else if (why)
            *why = QStringLiteral("The switch at %1 could not be reached: %2. Check that it is on and its address.")
                       .arg(access.address, errorText(error));
    }
    co_return ConnResult::failed;
}

QCoro::Task<WebReply> kv652Request(Client client, SwitchAccess access, QByteArray method, QString path, QString body)
{
    WebReply result;
    if (!client)
        co_return result;
    if (const QString problem = accessProblem(*client, access); !problem.isEmpty()) {
        qInfo().noquote() << QStringLiteral("authenticatedRequest error: ") + problem;
        co_return result;
    }
    const QString url = origin(access.address) + path;
    qInfo().noquote() << QStringLiteral("authenticatedRequest: ") + url;
    const HttpOptions options = HttpService::createOptions(QString(), browserHeaders(access, "/en/login_cookie.htm"));
    try {
        if (method != "GET" && method != "POST")
            throw KelzoException(QStringLiteral("Invalid method"));
        const QString sent = method == "POST" ? body : QString();
        const HttpResponse reply = co_await kv652Send(client, method, url, sent, options);
        result.statusCode = reply.statusCode;
        result.data = reply.text();
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("authenticatedRequest error: ") + errorText(error);
        result = WebReply();
    }
    co_return result;
}

} // namespace

QCoro::Task<ConnResult> webLogin(DeviceObject &device, SwitchAccess access, QString *why)
{
    const Client client(&device);
    const ConnResult result = co_await kv652Login(client, access, why);
    co_return result;
}

QCoro::Task<WebReply> webRequest(DeviceObject &device, SwitchAccess access, QByteArray method, QString path, QString body)
{
    const Client client(&device);
    const WebReply reply = co_await kv652Request(client, access, method, path, body);
    co_return reply;
}

QCoro::Task<WebReply> authenticatedRequest(DeviceObject &device, SwitchAccess access, QByteArray method, QString path,
                                           QString body)
{
    const Client client(&device);
    const ConnResult login = co_await kv652Login(client, access, nullptr);
    if (login != ConnResult::success) {
        qInfo().noquote() << QStringLiteral("authenticatedRequest error: Login failed");
        co_return WebReply();
    }
    const WebReply reply = co_await kv652Request(client, access, method, path, body);
    co_return reply;
}

QCoro::Task<ConnResult> webLogout(DeviceObject &device, QString address)
{
    const SwitchAccess access{address, QString(), QString()};
    if (const QString problem = accessProblem(device, access); !problem.isEmpty()) {
        qInfo().noquote() << QStringLiteral("logout error: ") + problem;
        co_return ConnResult::failed;
    }
    const Client client(&device);
    const QByteArray from = origin(address).toUtf8();
    const HttpHeaders headers{
        {"Connection", "keep-alive"},
        {"Accept", kAccept},
        {"Accept-Language", "en-US,en;q=0.9"},
        {"Referer", from + "/en/redirect_login_cookie.htm"},
        {"Upgrade-Insecure-Requests", "1"},
        {"User-Agent", kLogoutAgent},
        {"Cookie", "globalLangCode=en; vldcode=; userName=; password="},
    };
    for (int attempt = 1; attempt <= 3; ++attempt) {
        try {
            const QByteArray get("GET");
            const QString url = origin(address) + QStringLiteral("/en/login_cookie.htm");
            const HttpOptions options = HttpService::createOptions(QString(), headers);
            const HttpResponse reply = co_await kv652Send(client, get, url, QString(), options);
            co_return reply.statusCode == 401 ? ConnResult::success : ConnResult::failed;
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("logout error: ") + errorText(error);
        }
    }
    co_return ConnResult::failed;
}

QCoro::Task<WebReply> vlanCreateRequest(DeviceObject &device, SwitchAccess access, QString body, QByteArray formCookie)
{
    const Client client(&device);
    WebReply result;
    const ConnResult login = co_await kv652Login(client, access, nullptr);
    if (login != ConnResult::success) {
        qInfo().noquote() << QStringLiteral("authenticatedRequest error: Login failed");
        co_return result;
    }
    const QByteArray from = origin(access.address).toUtf8();
    const QByteArray cookie = "ItemName=undefined; UserNameUrl=admin; SelectMenu=pic_network; " + loginCookie(access)
                              + "; globalLangCode=en; vldcode=; BeforeTimeoutUrl=en/vlan_create.htm; " + formCookie;
    const HttpHeaders headers{
        {"Accept", kAccept},
        {"Accept-Language", "en-US,en;q=0.9"},
        {"Cache-Control", "max-age=0"},
        {"Connection", "keep-alive"},
        {"Origin", from},
        {"Referer", from + "/clientcookie/vlan.cgi?act=create"},
        {"Cookie", cookie},
        {"Upgrade-Insecure-Requests", "1"},
        {"User-Agent", kUserAgent},
    };
    const HttpOptions options = HttpService::createOptions(QStringLiteral("application/x-www-form-urlencoded"), headers);
    const QString url = origin(access.address) + QStringLiteral("/clientcookie/vlan_create.cgi");
    qInfo().noquote() << QStringLiteral("authenticatedRequest: ") + url;
    try {
        const QByteArray post("POST");
        const HttpResponse reply = co_await kv652Send(client, post, url, body, options);
        result.statusCode = reply.statusCode;
        result.data = reply.text();
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("Error: ") + errorText(error);
        result = WebReply();
    }
    co_return result;
}

} // namespace kelzo::kv652
