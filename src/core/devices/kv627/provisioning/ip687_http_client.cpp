/*
 * Turns the unit's web pages into three calls: read the LAN page, post new LAN values, restart.
 * Each builds a URL from the bare address and hands it to the transport, which picks the local
 * card from it. Only a status of 200 counts as success, and a KelzoException from the request
 * becomes the call's failure value.
 */
#include "core/devices/kv627/provisioning/ip687_http_client.h"

#include "core/devices/kv627/provisioning/ip687_http_transport.h"
#include "core/services/http/http_service.h"

#include <QUrl>
#include <QUrlQuery>

namespace kelzo::kv627 {

namespace {

HttpOptions postOptions()
{
    const int timeout = int(Ip687HttpClient::kPostTimeout.count());
    return HttpService::createOptions(QStringLiteral("application/x-www-form-urlencoded"), {}, timeout, timeout);
}

QUrl unitUrl(const QString &address, const QString &path)
{
    return QUrl(QStringLiteral("http://") + address + path);
}

// Percent-encodes names and values, so a MAC's colons go out as %3A: MA and 00:1a become
// MA=00%3A1a.
QByteArray formEncoded(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

} // namespace

// A readable form of the posted fields, with the MAC's colons left bare; the bytes sent come from
// formEncoded().
QString Ip687LanApplyResult::formBody() const
{
    return QStringLiteral("IP=%1&MK=%2&MA=%3").arg(ip, mask, mac);
}

QString Ip687LanApplyResult::postUrl() const
{
    return QStringLiteral("http://%1/tgi/lanset.tgi").arg(host);
}

Ip687HttpClient::Ip687HttpClient(const NetworkInfo *network, std::chrono::milliseconds getTimeout)
    : m_network(network), m_getTimeout(getTimeout)
{
}

QCoro::Task<std::optional<Ip687LanSettings>> Ip687HttpClient::readLanSettings(QString address)
{
    HttpOptions options;
    options.sendTimeout_ms = int(m_getTimeout.count());
    options.receiveTimeout_ms = int(m_getTimeout.count());
    try {
        const HttpResponse response = co_await ip687HttpGet(m_network, unitUrl(address, QStringLiteral("/lanset.htm")), m_getTimeout, options);
        if (response.statusCode != 200)
            co_return std::nullopt;
        co_return Ip687LansetParser::parse(response.text());
    } catch (const KelzoException &) {
        co_return std::nullopt;
    }
}

QCoro::Task<Ip687LanApplyResult> Ip687HttpClient::applyLanSettings(QString currentAddress, QString mac, QString newAddress)
{
    Ip687LanApplyResult result;
    // Filled in before the request, so a failed result still tells what was sent and where.
    result.host = currentAddress;
    result.ip = newAddress;
    result.mac = mac;
    result.mask = kMask;
    const QByteArray body = formEncoded({{QStringLiteral("IP"), newAddress}, {QStringLiteral("MK"), kMask}, {QStringLiteral("MA"), mac}});
    try {
        const HttpResponse response = co_await ip687HttpPost(m_network, unitUrl(currentAddress, QStringLiteral("/tgi/lanset.tgi")), body, postOptions());
        const QString text = response.text();
        result.status = response.statusCode;
        // A 200 alone is not enough: the page must also hold the word wait, in any letter case.
        // The whole text is searched, not just the 120 characters kept.
        result.ok = response.statusCode == 200 && text.toLower().contains(QLatin1String("wait"));
        result.body = text.left(kBodyKept);
    } catch (const KelzoException &e) {
        result.ok = false;
        result.status.reset();
        result.body = e.message();
    }
    co_return result;
}

QCoro::Task<bool> Ip687HttpClient::restart(QString address)
{
    try {
        const HttpResponse response = co_await ip687HttpPost(m_network, unitUrl(address, QStringLiteral("/tgi/restart.tgi")), {}, postOptions());
        // False also covers a unit that drops the connection before its reply is whole, so it does
        // not prove that no restart began.
        co_return response.statusCode == 200;
    } catch (const KelzoException &) {
        co_return false;
    }
}

} // namespace kelzo::kv627
