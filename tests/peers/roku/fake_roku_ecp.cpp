/*
 * Puts Roku answers on top of an HttpPeer: the constructor installs reply() as its handler,
 * start() binds it, and reply() then works from the public fields a test sets. GETs are answered
 * from channels and the query statuses; POSTs pick a status, emit commandReceived and count as in
 * flight until their answer is made. The request log lives in m_peer, so log() and commands() are
 * rebuilt from it on each call.
 */
#include "peers/roku/fake_roku_ecp.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QRandomGenerator>
#include <QUrl>

namespace kelzo::test {

FakeRokuEcp::FakeRokuEcp(QObject *parent) : QObject(parent)
{
    // The first four take the default type "appl". The "tvin" entry appears in the apps list, but
    // reply() gives it no icon.
    channels = {{QStringLiteral("12"), QStringLiteral("Netflix")},
                {QStringLiteral("837"), QStringLiteral("YouTube")},
                {QStringLiteral("2285"), QStringLiteral("Hulu")},
                {QStringLiteral("13"), QStringLiteral("Prime Video")},
                {QStringLiteral("tvinput.hdmi1"), QStringLiteral("HDMI 1"), QStringLiteral("tvin")}};
    m_peer.setHandler([this](const HttpPeerRequest &request) { return reply(request); });
}

bool FakeRokuEcp::start()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QRandomGenerator *random = QRandomGenerator::global();
        const QString address = QStringLiteral("127.%1.%2.%3")
                                    .arg(random->bounded(1, 255))
                                    .arg(random->bounded(0, 256))
                                    .arg(random->bounded(2, 255));
        if (m_peer.listen(QHostAddress(address), 8060)) {
            m_address = address;
            return true;
        }
    }
    return false;
}

QStringList FakeRokuEcp::log() const
{
    QStringList lines;
    for (const HttpPeerRequest &request : m_peer.requests())
        lines << QString::fromLatin1(request.method + ' ' + request.target);
    return lines;
}

QStringList FakeRokuEcp::commands() const
{
    QStringList paths;
    // Goes by the method alone, so a POST to an unknown path, answered 404, is listed too.
    for (const HttpPeerRequest &request : m_peer.requests())
        if (request.method == "POST")
            paths << QString::fromLatin1(request.target);
    return paths;
}

QByteArray FakeRokuEcp::appsXml(const QList<FakeRokuChannel> &channels)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<apps>\n";
    // Only the name is escaped; id, type and version must already be fit for an XML attribute.
    for (const FakeRokuChannel &c : channels)
        xml += "  <app id=\"" + c.id.toUtf8() + "\" type=\"" + c.type.toUtf8() + "\" version=\"" + c.version.toUtf8()
               + "\">" + c.name.toHtmlEscaped().toUtf8() + "</app>\n";
    return xml + "</apps>\n";
}

QByteArray FakeRokuEcp::deviceInfoXml()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<device-info>\n"
           "  <serial-number>X00400ABCDEF</serial-number>\n  <model-name>Roku Ultra</model-name>\n"
           "  <user-device-name>Living Room</user-device-name>\n</device-info>\n";
}

QByteArray FakeRokuEcp::iconPng(const QString &id)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    // The remainder keeps the hue within 0 to 359, and one id keeps its colour for the whole run.
    image.fill(QColor::fromHsv(int(qHash(id) % 360), 160, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

HttpPeerReply FakeRokuEcp::reply(const HttpPeerRequest &request)
{
    const QString path = QString::fromLatin1(request.target);
    if (request.method == "GET") {
        const auto later = [this](std::function<HttpPeerReply()> make) {
            return queryDelay_ms > 0 ? HttpPeerReply::after(queryDelay_ms, make) : make();
        };
        // Answered with the state the fake has when the answer is due.
        if (path == QLatin1String("/query/device-info"))
            return later([this] {
                return HttpPeerReply::text(deviceInfoStatus, deviceInfoStatus == 200 ? deviceInfoXml() : QByteArray(),
                                           "text/xml; charset=\"utf-8\"");
            });
        if (path == QLatin1String("/query/apps"))
            return later([this] {
                return HttpPeerReply::text(appsStatus, appsStatus == 200 ? appsXml(channels) : QByteArray(),
                                           "text/xml; charset=\"utf-8\"");
            });
        if (path.startsWith(QLatin1String("/query/icon/"))) {
            // The prefix is 12 characters long, so "/query/icon/837" leaves "837". "tvinput.hdmi1"
            // is found as well, but its type turns the answer into 404.
            const QString id = QUrl::fromPercentEncoding(path.mid(12).toLatin1());
            const bool known = std::any_of(channels.begin(), channels.end(),
                                           [&id](const FakeRokuChannel &c) { return c.id == id && c.type != "tvin"; });
            return known ? HttpPeerReply::text(200, iconPng(id), "image/png") : HttpPeerReply::text(404, QByteArray());
        }
        return HttpPeerReply::text(404, QByteArray());
    }
    if (request.method != "POST")
        return HttpPeerReply::text(405, QByteArray());

    int status = path.startsWith(QLatin1String("/launch/")) ? launchStatus
                 : path.startsWith(QLatin1String("/keypress/")) ? keypressStatus
                                                                  : 404;
    // The whole path is the key: an entry for "/keypress/Home" leaves "/keypress/Up" at
    // keypressStatus. An entry also replaces the 404 of an unknown path.
    status = statusFor.value(path, status);
    // A directly connected slot runs before the hold and delay fields are read, so it can still
    // change them for this command, but no longer its status.
    Q_EMIT commandReceived(path);
    ++m_inFlight;
    m_maxInFlight = std::max(m_maxInFlight, m_inFlight);
    // The status is captured by value: a held command answers with the one chosen on arrival,
    // while delayed queries read theirs when due.
    const auto answer = [this, status] {
        --m_inFlight;
        return HttpPeerReply::text(status, QByteArray());
    };
    // Holding wins over commandDelay_ms when both are set.
    if (holdCommands)
        return HttpPeerReply::held(answer);
    if (commandDelay_ms > 0)
        return HttpPeerReply::after(commandDelay_ms, answer);
    return answer();
}

} // namespace kelzo::test
