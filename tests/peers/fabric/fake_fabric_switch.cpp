/*
 * Answers HTTP requests from the state of one pretend switch and applies set commands to it. The
 * peer in m_http hands each parsed request to answer(), which serves the two read paths through
 * read(), settles a reboot itself and passes all else to write(). Both read() and write() may run
 * long after the request came, when held replies are released, and they work on ports, vlans and
 * the flags as they are then. Counts and lists of requests are worked out afresh from the records
 * in m_http, so clearRequests() resets them all but leaves ports and VLANs as they are.
 */
#include "peers/fabric/fake_fabric_switch.h"

#include <QUrl>

namespace kelzo::test {

namespace {

// Compared with the whole request target, byte for byte, so the order of the query fields matters.
// A "get" spelled differently is not a read here: it falls through to write() and ends in a 404.
const QByteArray kPortsPath = "/switch.cgi?cmd=get&target=ports&select=all";
const QByteArray kVlanPath = "/switch.cgi?cmd=get&target=vlan&select=all";
const QByteArray kRebootPath = "/protected/enResetCfg.do?applyChanges=1";
const QByteArray kSavePath = "/protected/enCurrentCfgFile.do?applyChanges=1";

QByteArray quoted(const QString &text)
{
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
    // before each quote would be doubled too and the string would end early.
    return '"' + text.toUtf8().replace('\\', "\\\\").replace('"', "\\\"") + '"';
}

} // namespace

FakeFabricSwitch::FakeFabricSwitch(int inputs, int firstVlan, QObject *parent) : QObject(parent)
{
    // With 4 inputs and firstVlan 100, ports 1 to 4 get PVIDs 100 to 103, ports 5 to 8 the same
    // PVIDs again, and ports 9 and 10 PVID 1. The VLAN list, which starts as {1}, gains 100 to
    // 103.
    for (int k = 0; k < inputs; ++k) {
        ports.append({k + 1, QString(), QStringLiteral("access"), firstVlan + k});
        vlans.append(firstVlan + k);
    }
    for (int k = 0; k < inputs; ++k)
        ports.append({inputs + k + 1, QString(), QStringLiteral("hybrid"), firstVlan + k});
    for (int k = 1; k <= 2; ++k)
        ports.append({2 * inputs + k, QString(), QStringLiteral("access"), 1});
    m_http.setHandler([this](const HttpPeerRequest &request) { return answer(request); });
}

bool FakeFabricSwitch::listen(const QString &address)
{
    // Kept whether or not the bind succeeds; the journal lines begin with it.
    m_address = address;
    return m_http.listen(QHostAddress(address), 80);
}

QList<QByteArray> FakeFabricSwitch::targets() const
{
    QList<QByteArray> all;
    for (const HttpPeerRequest &request : m_http.requests())
        all << request.target;
    return all;
}

QList<QByteArray> FakeFabricSwitch::readRequests() const
{
    QList<QByteArray> reads;
    // Matched on "cmd=get" alone, so a read with an unknown target is listed too.
    for (const QByteArray &target : targets())
        if (target.contains("cmd=get"))
            reads << target;
    return reads;
}

// Counts what was asked for, not what was done: a request is recorded before it is answered, so a
// refused reboot counts as well.
int FakeFabricSwitch::reboots() const
{
    return int(targets().count(kRebootPath));
}

int FakeFabricSwitch::saves() const
{
    return int(targets().count(kSavePath));
}

QList<QUrlQuery> FakeFabricSwitch::setRequests() const
{
    QList<QUrlQuery> sets;
    for (const QByteArray &target : targets())
        if (target.contains("cmd=set"))
            sets << QUrlQuery(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
    return sets;
}

QStringList FakeFabricSwitch::pvidWrites() const
{
    QStringList writes;
    // A set command without a PVID still gives an entry, with nothing after the sign: select 3
    // with pvid 101 gives "3=101", select 3 with only a mode gives "3=".
    for (const QUrlQuery &query : setRequests())
        writes << query.queryItemValue(QStringLiteral("select")) + u'=' + query.queryItemValue(QStringLiteral("pvid"));
    return writes;
}

QByteArray FakeFabricSwitch::portsBody() const
{
    QByteArray body = "{\"ports\": [";
    // The commas after linkUp, after each port and after the list are what a strict JSON parser
    // rejects, so a client has to tolerate them to read this.
    for (const Port &port : ports)
        body += "{\"portNumber\": " + QByteArray::number(port.number) + ", \"portAlias\": " + quoted(port.alias)
                + ", \"mode\": " + quoted(port.mode) + ", \"pvid\": \"" + QByteArray::number(port.pvid)
                + "\", \"jumboFrameSize\": 9000, \"taggedVlanIds\": [], \"linkUp\": true,},\n";
    return body + "],}";
}

QByteArray FakeFabricSwitch::vlansBody() const
{
    QByteArray body = "{\"vlans\": [";
    for (const int vlan : vlans)
        body += "{\"vlanId\": " + QByteArray::number(vlan) + ", \"vlanAlias\": \"V" + QByteArray::number(vlan)
                + "\", \"untaggedMembers\": [], \"taggedMembers\": [],},";
    return body + "]}";
}

HttpPeerReply FakeFabricSwitch::read(const QByteArray &target) const
{
    // The first two modes replace the body on both read paths; NotFoundJson keeps the full,
    // correct body and changes only the status to 404.
    if (reads == Reads::NotJson)
        return HttpPeerReply::text(200, "<html><body>Busy</body></html>", "text/html");
    if (reads == Reads::OtherJson)
        return HttpPeerReply::text(200, "{\"model\": \"another device\", \"status\": \"ok\"}", "application/json");
    const QByteArray body = target == kPortsPath ? portsBody() : vlansBody();
    return HttpPeerReply::text(reads == Reads::NotFoundJson ? 404 : 200, body, "application/json");
}

HttpPeerReply FakeFabricSwitch::answer(const HttpPeerRequest &request)
{
    const QByteArray &target = request.target;
    if (target == kPortsPath || target == kVlanPath) {
        // The target is captured by copy because the request is gone by the time the reply is
        // made. The mode in `reads` is looked up at release, so a test can change it while the
        // read is held.
        if (holdsReads)
            return HttpPeerReply::held([this, target] { return read(target); });
        return read(target);
    }
    // Settled before the journal and the hold, so a reboot is neither journaled nor delayed by
    // holdsWrites.
    if (target == kRebootPath)
        return refusesReboot ? HttpPeerReply::text(500, "busy") : HttpPeerReply::text(200, "{\"result\": \"ok\"}", "application/json");
    // Written on arrival, while "end" is written by write(). Two held commands on switches sharing
    // a journal therefore show as start, start, end, end, which proves that they overlapped.
    if (journal)
        journal->append(QStringLiteral("start ") + described(target));
    if (holdsWrites)
        return HttpPeerReply::held([this, target] { return write(target); });
    return write(target);
}

// "<address> save", or "<address> <target>=<select>" and the other fields of
// a set command in the order sent.
QString FakeFabricSwitch::described(const QByteArray &target) const
{
    if (target == kSavePath)
        return m_address + QStringLiteral(" save");
    // A query of cmd=set&target=vlan&select=101 becomes "<address> vlan=101".
    const QUrlQuery query(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
    QStringList parts{m_address, query.queryItemValue(QStringLiteral("target")) + u'=' + query.queryItemValue(QStringLiteral("select"))};
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        if (key != QLatin1String("cmd") && key != QLatin1String("target") && key != QLatin1String("select"))
            parts << key + u'=' + value;
    return parts.join(u' ');
}

HttpPeerReply FakeFabricSwitch::write(const QByteArray &target)
{
    // Each return in write() passes through this, so refused and unknown commands also get the
    // "end" that matches their "start".
    const auto answered = [this, &target](HttpPeerReply reply) {
        if (journal)
            journal->append(QStringLiteral("end ") + described(target));
        return reply;
    };
    const HttpPeerReply ok = HttpPeerReply::text(200, "{\"result\": \"ok\"}", "application/json");
    if (target == kSavePath)
        return answered(ok);
    const QUrlQuery query(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
    if (!target.startsWith("/switch.cgi?") || query.queryItemValue(QStringLiteral("cmd")) != QLatin1String("set"))
        return answered(HttpPeerReply::text(404, "not found"));
    // A missing or non-numeric select becomes 0, a number the constructor gives to no port, so
    // such a port command ends in the last 404.
    const int select = query.queryItemValue(QStringLiteral("select")).toInt();
    if (query.queryItemValue(QStringLiteral("target")) == QLatin1String("vlan")) {
        // Checked before the list is touched, so a refusal leaves vlans as it was; it also applies
        // to a VLAN that already exists.
        if (refusedVlans.contains(select))
            return answered(HttpPeerReply::text(500, "{\"error\": \"vlan table full\"}", "application/json"));
        if (!vlans.contains(select))
            vlans.append(select);
        return answered(ok);
    }
    for (Port &port : ports) {
        if (port.number != select)
            continue;
        // Only the fields present are changed, and one command may carry several. The PVID is not
        // compared with vlans.
        if (query.hasQueryItem(QStringLiteral("pvid")))
            port.pvid = query.queryItemValue(QStringLiteral("pvid")).toInt();
        if (query.hasQueryItem(QStringLiteral("mode")))
            port.mode = query.queryItemValue(QStringLiteral("mode"));
        // The default decoding leaves some escapes, such as %25, in place; the alias needs the
        // full text.
        if (query.hasQueryItem(QStringLiteral("portAlias")))
            port.alias = query.queryItemValue(QStringLiteral("portAlias"), QUrl::FullyDecoded);
        return answered(ok);
    }
    return answered(HttpPeerReply::text(404, "{\"error\": \"no such port\"}", "application/json"));
}

} // namespace kelzo::test
