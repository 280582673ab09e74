/*
 * Plays the web side of a managed PoE switch and builds the stored records that describe such
 * switches. Requests reach handle(), which deals with the login form first, then asks for the
 * cookie, and only then looks at the path. The forms write to poeState and vlanMasks, and the
 * pages are built from those same members when asked for, so a later page shows what an earlier
 * form or the test itself changed. poeSettings() and poePorts() use none of this state and work
 * from a list of switch setups alone.
 */
#include "peers/poe/fake_poe_switch.h"

#include <QUrl>
#include <QUrlQuery>
#include <array>

namespace kelzo::test {

namespace {

// Takes one byte at a time through a table. The register starts with all bits set and is inverted
// at the end, so empty input gives 0 and the text 123456789 gives 0xCBF43926.
quint32 poeCrc32(const QByteArray &data)
{
    // Built on the first call and shared by later ones; t[n] is the remainder of the single byte n
    // after eight shifts, low bit first.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Lowest byte first, as gzip stores its trailer numbers: 0x12345678 is appended as 78 56 34 12.
void poeAppend32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Splits each pair at its first '=', so a=b=c gives the key a and the value b=c. Decoding comes
// after the split, which lets an encoded %26 or %3D stay inside a value. A pair with no '=' is
// dropped, a repeated key keeps its last value, and a '+' stays a plus sign.
QMap<QString, QString> poeForm(const QByteArray &body)
{
    QMap<QString, QString> fields;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            continue;
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(eq))),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    return fields;
}

HttpPeerReply poeHtml(const QByteArray &page)
{
    // The Content-Encoding header has to go with the compressed body; without it a client would
    // take the gzip bytes for page text.
    HttpPeerReply reply = HttpPeerReply::text(200, poeGzip(page), "text/html");
    reply.headers.append(QPair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    return reply;
}

} // namespace

QByteArray poeGzip(const QByteArray &data)
{
    // qCompress gives a length, the zlib header, the deflate data and a checksum.
    const QByteArray zlib = qCompress(data, 6);
    // The length is given because the header holds zero bytes, at which a plain C string would
    // end.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    // Drops 4 bytes of length and 2 of zlib header in front, and 4 of checksum behind: of 50
    // bytes, the 40 from index 6 remain. The gzip trailer that replaces the checksum is the CRC
    // first, then the uncompressed size.
    out.append(zlib.mid(6, zlib.size() - 10));
    poeAppend32(out, poeCrc32(data));
    poeAppend32(out, quint32(data.size()));
    return out;
}

FakePoeSwitch::FakePoeSwitch(int ports, QObject *parent) : QObject(parent), portCount(ports)
{
    // One entry per port in each list. They do not follow a later change of portCount, so a test
    // that changes it has to resize them as well.
    for (int n = 0; n < portCount; ++n) {
        poeState << QStringLiteral("1");
        powerInfo << QStringLiteral("0");
        priority << QStringLiteral("0");
        legacy << QStringLiteral("0");
    }
    m_peer.setHandler([this](const HttpPeerRequest &request) { return handle(request); });
}

// Compares the whole target, query included, so a VLAN page is found only under its path with act
// and VID.
QList<HttpPeerRequest> FakePoeSwitch::requestsTo(const QString &path) const
{
    QList<HttpPeerRequest> found;
    for (const HttpPeerRequest &request : m_peer.requests())
        if (QString::fromLatin1(request.target) == path)
            found << request;
    return found;
}

// Bodies stay percent-encoded as posted, and their indexes match those of requestsTo().
QStringList FakePoeSwitch::bodiesTo(const QString &path) const
{
    QStringList bodies;
    for (const HttpPeerRequest &request : requestsTo(path))
        bodies << QString::fromUtf8(request.body);
    return bodies;
}

// List entries go into the script unquoted and unchecked against portCount: 1, 0, 1 in poeState
// becomes new Array(1,0,1).
QByteArray FakePoeSwitch::summaryPage() const
{
    QByteArray page = "<html><head><script language=\"javascript\">\n";
    page += "var InitportArray = new Array(" + QByteArray::number(portCount) + ");\n";
    page += "var port_poe_state = new Array(" + poeState.join(u',').toUtf8() + ");\n";
    page += "var port_poe_power_info = new Array(" + powerInfo.join(u',').toUtf8() + ");\n";
    page += "var port_poe_priority = new Array(" + priority.join(u',').toUtf8() + ");\n";
    page += "var port_poe_legacy_en = new Array(" + legacy.join(u',').toUtf8() + ");\n";
    page += "var MaxPortNo = " + QByteArray::number(portCount) + ";\n";
    page += "var SoftwareVersion = \"01.00.09\";\n";
    page += "function init() {}\n</script></head><body onload=\"init()\"></body></html>";
    return page;
}

bool FakePoeSwitch::cookieAccepted(const HttpPeerRequest &request) const
{
    QString name;
    QString pass;
    // Without these flags a missing cookie item would read as empty text and pass for a switch
    // whose user or password is set empty.
    bool hasName = false;
    bool hasPass = false;
    for (const QByteArray &part : request.header("Cookie").split(';')) {
        const QByteArray item = part.trimmed();
        // Both prefixes are 9 characters long, hence mid(9) in either branch.
        if (item.startsWith("userName=")) {
            name = QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(9)));
            hasName = true;
        } else if (item.startsWith("password=")) {
            pass = QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(9)));
            hasPass = true;
        }
    }
    return hasName && hasPass && name == user && pass == password;
}

HttpPeerReply FakePoeSwitch::handle(const HttpPeerRequest &request)
{
    const QString target = QString::fromLatin1(request.target);
    if (target == QLatin1String("/en/login_cookie.htm")) {
        if (request.method == "GET") // the browser's logout: the empty cookie is no login
            return HttpPeerReply::text(logoutStatus, "login required", "text/html");
        // Answers before the form is read, so a set loginStatus holds for right and wrong
        // credentials alike.
        if (loginStatus)
            return HttpPeerReply::text(loginStatus, "", "text/html");
        const QMap<QString, QString> form = poeForm(request.body);
        // Nothing is remembered of a login: cookieAccepted() compares the credentials afresh on
        // each request, so changing user or password here also makes older cookies fail.
        const bool ok = form.value(QStringLiteral("userName")) == user && form.value(QStringLiteral("password")) == password;
        return HttpPeerReply::text(ok ? 200 : 401, ok ? "<html>ok</html>" : "<html>denied</html>", "text/html");
    }
    if (!cookieAccepted(request))
        return HttpPeerReply::text(401, "login required", "text/html");
    if (target == QLatin1String("/en/poe_summary.htm"))
        return poeHtml(summaryPage());
    if (target.startsWith(QLatin1String("/en/vlan.cgi?act=modify&VID="))) {
        // The search starts at index 20 to pass the '=' after act (index 16) and find the one
        // after VID (index 27). VID=105 gives 105; text that is no number gives 0.
        const int vid = target.mid(target.indexOf(u'=', 20) + 1).toInt();
        if (onlyKnownVlans && !vlanMasks.contains(vid))
            return poeHtml("<html><body><script>alert(\"The VLAN does not exist. Please try again.\");</script></body></html>");
        // An id without an entry reads as a VLAN with both masks 0, unless onlyKnownVlans has
        // already turned it away.
        const QPair<QString, QString> masks = vlanMasks.value(vid, {QStringLiteral("0"), QStringLiteral("0")});
        QByteArray page = "<script LANGUAGE=\"JavaScript\" TYPE=\"text/javascript\">\n";
        page += "var VID = " + QByteArray::number(vid) + ";\n";
        page += "var PortMask = new Array(\"" + masks.first.toUtf8() + "\",\"" + masks.second.toUtf8() + "\");\n";
        page += "function init() {}\n</script>";
        return poeHtml(page);
    }
    if (target == QLatin1String("/en/poe_set.cgi") && request.method == "POST") {
        const QMap<QString, QString> form = poeForm(request.body);
        // Only the value 1 switches ports on; a missing or different value switches them off.
        const QString state = form.value(QStringLiteral("PortPoeState")) == QLatin1String("1") ? QStringLiteral("1")
                                                                                             : QStringLiteral("0");
        for (const QString &port : form.value(QStringLiteral("port_list")).split(u',')) {
            const int n = port.toInt();
            // Port numbers count from 1: the list 3,5 changes entries 2 and 4. Text that is no
            // number becomes 0 and is skipped, like a port beyond the list.
            if (n >= 1 && n <= poeState.size())
                poeState[n - 1] = state;
        }
        return HttpPeerReply::text(200, "<html>ok</html>", "text/html");
    }
    if (target == kVlanCreatePath && request.method == "POST") {
        const QMap<QString, QString> form = poeForm(request.body);
        const int vid = form.value(QStringLiteral("VID")).toInt();
        // Any createStatus but 200 is a scripted failure, and no VLAN is stored then. With 200, an
        // id below 1 gets 400.
        if (createStatus != 200 || vid < 1)
            return HttpPeerReply::text(createStatus == 200 ? 400 : createStatus, "", "text/html");
        // toUInt() gives 0 for text it cannot read, so a missing mask creates a VLAN with mask 0,
        // where the modify form answers 400.
        const quint32 low = form.value(QStringLiteral("MskLow")).remove(QStringLiteral("0x")).toUInt(nullptr, 16);
        const quint32 high = form.value(QStringLiteral("MskHi")).remove(QStringLiteral("0x")).toUInt(nullptr, 16);
        vlanMasks.insert(vid, {QString::number(low), QString::number(high)});
        return HttpPeerReply::text(200, "<html>ok</html>", "text/html");
    }
    if (target == kVlanModifyPath && request.method == "POST") {
        // The masks as the form writes them ("0x" and hex digits), kept as decimal text.
        const QMap<QString, QString> form = poeForm(request.body);
        const int vid = form.value(QStringLiteral("VID")).toInt();
        bool lowOk = false;
        bool highOk = false;
        const quint32 low = form.value(QStringLiteral("MskLow")).remove(QStringLiteral("0x")).toUInt(&lowOk, 16);
        const quint32 high = form.value(QStringLiteral("MskHi")).remove(QStringLiteral("0x")).toUInt(&highOk, 16);
        if (vid < 1 || !lowOk || !highOk)
            return HttpPeerReply::text(400, "bad form", "text/html");
        // Replaces both masks, or adds the VLAN if the id was not there: 0x0000000A is stored as
        // 10.
        vlanMasks.insert(vid, {QString::number(low), QString::number(high)});
        return HttpPeerReply::text(200, "<html>ok</html>", "text/html");
    }
    // Only the status is played; the PoE and VLAN state outlives the reboot.
    if (target == QLatin1String("/en/reset.asp") && request.method == "POST")
        return HttpPeerReply::text(rebootStatus, "", "text/html");
    if (target == QLatin1String("/en/save_config.cgi") && request.method == "POST")
        return HttpPeerReply::text(200, "", "text/html");
    // Also reached by a known form path asked with another method, such as a GET of the PoE form.
    return HttpPeerReply::text(404, "not found", "text/html");
}

Json poeSettings(const QList<PoeSwitchSetup> &switches, bool routing)
{
    // Made as arrays from the start, so that a setup without ports gives [] and not null.
    Json inputs = Json::array();
    Json outputs = Json::array();
    Json s = Json::object();
    for (qsizetype i = 0; i < switches.size(); ++i) {
        const PoeSwitchSetup &sw = switches[i];
        const QString id = QString::number(i + 1);
        Json own = {{"inputs", Json::array()}, {"outputs", Json::array()}};
        for (int port : sw.inputs) {
            // The position is the size of the common list before the entry is added, so it runs on
            // across switches. With inputs 1, 2 on the first switch and 3 on the second, positions
            // are 0, 1, 2 and VLAN ids 101, 102, 203. The ids stay distinct while port numbers are
            // below 100.
            Json entry = {{"portNumber", port}, {"position", inputs.size()}, {"vid", (i + 1) * 100 + port},
                          {"switchId", id}, {"type", "Tx"}, {"inputs", Json::array()}, {"outputs", Json::array()}};
            inputs.push_back(entry);
            own["inputs"].push_back(entry);
        }
        for (int port : sw.outputs) {
            Json entry = {{"portNumber", port}, {"position", outputs.size()}, {"vid", (i + 1) * 100 + port},
                          {"switchId", id}, {"type", "Rx"}, {"inputs", Json::array()}, {"outputs", Json::array()}};
            outputs.push_back(entry);
            own["outputs"].push_back(entry);
        }
        Json poe = Json::object();
        for (const char *list : {"port_poe_state", "port_poe_legacy_en", "port_poe_priority", "port_poe_power_info"}) {
            poe[list] = Json::array();
            for (int n = 0; n < sw.portCount; ++n)
                poe[list].push_back(QByteArrayView(list) == "port_poe_power_info" ? Json(false) : Json(0));
        }
        s[id.toStdString()] = {{"settings",
                                {{"switchId", id},
                                 {"switchPortCount", sw.portCount},
                                 {"switchIp", sw.address},
                                 {"username", sw.username},
                                 {"password", sw.password},
                                 {"inputCount", sw.inputs.size()},
                                 {"outputCount", sw.outputs.size()},
                                 {"linkPortCount", 0},
                                 {"inputs", own["inputs"]},
                                 {"outputs", own["outputs"]},
                                 {"linkPorts", Json::array()}}},
                               {"/en/poe_summary.htm", poe}};
    }
    // Written after the loop because it needs the totals of all switches. Switch ids are digits,
    // so none can clash with this key.
    s["settings"] = {{"lastViewed", "poe"},
                     {"routingEnabled", routing},
                     {"switchCount", switches.size()},
                     {"inputCount", inputs.size()},
                     {"outputCount", outputs.size()},
                     {"linkPortCount", 0},
                     {"inputs", inputs},
                     {"outputs", outputs},
                     {"linkPorts", Json::array()}};
    return s;
}

// Walks the ports in ascending order, while poeSettings() follows the order of the lists. Inputs
// given as 5, 3 therefore get positions 1 and 0 here but 0 and 1 there; keep the lists ascending
// where the two maps must agree.
Json poePorts(const QList<PoeSwitchSetup> &switches)
{
    Json ports = Json::object();
    int key = 0;
    int inputPosition = 0;
    int outputPosition = 0;
    for (qsizetype i = 0; i < switches.size(); ++i) {
        const PoeSwitchSetup &sw = switches[i];
        for (int n = 1; n <= sw.portCount; ++n) {
            Json port = {{"switchId", QString::number(i + 1)}, {"portNumber", n}, {"position", nullptr},
                         {"type", nullptr}, {"name", QString::number((i + 1) * 100 + n)}, {"vid", (i + 1) * 100 + n},
                         {"inputs", Json::array()}, {"outputs", Json::array()}, {"poeEnabled", false},
                         {"powerDraw", false}, {"isFavorite", false}};
            if (sw.inputs.contains(n)) {
                port["type"] = "Tx";
                // The position counts from 0 and the name from 1, so it is stored before the
                // increment: position 0 is Input 1.
                port["position"] = inputPosition;
                port["name"] = QStringLiteral("Input %1").arg(++inputPosition);
            } else if (sw.outputs.contains(n)) {
                port["type"] = "Rx";
                port["position"] = outputPosition;
                port["name"] = QStringLiteral("Output %1").arg(++outputPosition);
            }
            // Keys run on across switches: with 24 ports each, port 3 of the second switch has key
            // 27.
            ports[std::to_string(++key)] = port;
        }
    }
    return ports;
}

} // namespace kelzo::test
