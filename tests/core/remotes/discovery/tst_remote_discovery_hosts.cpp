// The rules of LAN discovery that need no network: how a host reads, how a
// new sighting merges with what is known, the order of a list, the reading
// of SSDP replies and Samsung labels, the bounded probe runner, and the seed
// list built from the cache and the device list.
#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/remotes/discovery/discovery_state.h"
#include "core/remotes/discovery/remote_discovery_cache.h"
#include "core/remotes/hub/hub_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoro/QCoroTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::discovery;
using test::waitTask;

namespace {

using Sources = RemoteDiscoverySources;
using Src = RemoteDiscoverySource;

// Only the arguments given are set; port, serial, model, sources and lastSeen keep the struct's
// defaults. The kind is fixed to -10, so a test about another kind must overwrite kvId itself. For
// the tag, nullopt and an engaged empty string are different inputs, and several rows depend on
// that.
RemoteDiscoveredHost make(const QString &ip, std::optional<QString> name = std::nullopt,
                          std::optional<bool> reachable = std::nullopt, std::optional<QString> addedTag = std::nullopt)
{
    RemoteDiscoveredHost h;
    h.kvId = QStringLiteral("-10");
    h.ip = ip;
    h.name = std::move(name);
    h.reachable = reachable;
    h.addedTag = std::move(addedTag);
    return h;
}

// Reduces a list to what the user reads, so an order check fails with readable strings. A host
// made without a name appears here by its address.
QStringList labels(const QList<RemoteDiscoveredHost> &hosts)
{
    QStringList out;
    for (const RemoteDiscoveredHost &h : hosts)
        out << h.displayLabel();
    return out;
}

} // namespace

class TestRemoteDiscoveryHosts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a host with its label and its subtitle. The subtitle joins the parts that are
    // present in a fixed order: address with port, serial, model, tag, and a last word for the
    // state.
    void hostReadsAsItsParts_data()
    {
        QTest::addColumn<RemoteDiscoveredHost>("host");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("subtitle");

        // Reachability is left undetermined here, which is why the cached source decides the last
        // word: "recent".
        RemoteDiscoveredHost cached = make("10.0.0.1");
        cached.port = 8060;
        cached.sources = Src::cached;
        QTest::newRow("cached, port only") << cached << "10.0.0.1" << "10.0.0.1:8060 \u00b7 recent";
        // Passing true settles reachability, and the last word changes from "recent" to
        // "reachable" although the cached flag is still set.
        RemoteDiscoveredHost probed = cached.copyWith(true, {.sources = Src::cached | Src::probed});
        QTest::newRow("cached, then probed") << probed << "10.0.0.1" << "10.0.0.1:8060 \u00b7 reachable";

        // The blanks around the name and the serial must be gone in the result. No port is set, so
        // the address stands alone, and a reachability of false gives "not responding" even though
        // the host also comes from the cache.
        RemoteDiscoveredHost full = make("10.0.0.2", QStringLiteral(" Den "), false, QStringLiteral("Den TV"));
        full.serial = QStringLiteral(" S1 ");
        full.model = QStringLiteral("4K");
        full.sources = Src::ssdp | Src::cached;
        QTest::newRow("everything") << full << "Den" << "10.0.0.2 \u00b7 S1 \u00b7 4K \u00b7 in app as Den TV \u00b7 not responding";

        // A name made only of blanks counts as no name, so the label falls back to the model,
        // trimmed to "Ultra". The subtitle prints the model with its blanks, hence the two spaces
        // after the dot.
        RemoteDiscoveredHost modelOnly = make("10.0.0.3", QStringLiteral("  "));
        modelOnly.model = QStringLiteral(" Ultra ");
        // An engaged but empty tag must read like no tag: no "in app as" part appears, and
        // isAlreadyAdded is false.
        modelOnly.addedTag = QString();
        QTest::newRow("model when the name is blank") << modelOnly << "Ultra" << "10.0.0.3 \u00b7  Ultra ";
        // The label already says "Box", so the subtitle leaves the model out and only the address
        // remains.
        RemoteDiscoveredHost sameModel = make("10.0.0.4", QStringLiteral("Box"));
        sameModel.model = QStringLiteral("Box");
        QTest::newRow("model equal to the name is not repeated") << sameModel << "Box" << "10.0.0.4";
    }
    void hostReadsAsItsParts()
    {
        QFETCH(RemoteDiscoveredHost, host);
        QFETCH(QString, label);
        QFETCH(QString, subtitle);
        QCOMPARE(host.displayLabel(), label);
        QCOMPARE(host.subtitle(), subtitle);
        // The expected value is worked out from the field, so the rule is checked on each row: a
        // tag must be both present and not empty to count as added.
        QCOMPARE(host.isAlreadyAdded(), host.addedTag && !host.addedTag->isEmpty());
    }

    // The first argument of copyWith is not a "keep if unset" field like those in the second one.
    // A caller that wants to keep the old reachability has to pass it again.
    void copyWithAlwaysReplacesReachability()
    {
        RemoteDiscoveredHost h = make("10.0.0.1", QStringLiteral("Den"), true, QStringLiteral("Den"));
        h.port = 1;
        // Reachability goes from true to undetermined because nullopt is passed, the name becomes
        // "Hall", and the port and the tag, left out of the braces, are copied from the original.
        const RemoteDiscoveredHost copy = h.copyWith(std::nullopt, {.name = QStringLiteral("Hall")});
        QCOMPARE(copy.reachable, std::nullopt);
        QCOMPARE(copy.name, QStringLiteral("Hall"));
        QCOMPARE(copy.port, 1);
        QCOMPARE(copy.addedTag, QStringLiteral("Den"));
    }

    // Each row gives what the index knows, the new sighting, and the full host expected from the
    // merge. Expected hosts start as copies of the known one, so the lines after each copy are
    // exactly the fields the merge changes.
    void mergeByAddress_data()
    {
        QTest::addColumn<std::optional<RemoteDiscoveredHost>>("old");
        QTest::addColumn<RemoteDiscoveredHost>("fresh");
        QTest::addColumn<RemoteDiscoveredHost>("merged");

        // This sighting has neither port nor model, which lets the second row show that a gap in a
        // new sighting does not erase a known value.
        RemoteDiscoveredHost probed = make("10.0.0.1", QStringLiteral("Den"), true, QStringLiteral("new tag"));
        probed.sources = Src::ssdp | Src::probed;
        QTest::newRow("first sighting stored as it is") << std::optional<RemoteDiscoveredHost>() << probed << probed;

        RemoteDiscoveredHost known = make("10.0.0.1", QStringLiteral("Old"), false, QStringLiteral("Lounge"));
        known.port = 8060;
        known.model = QStringLiteral("M1");
        known.sources = Src::saved | Src::cached;
        known.lastSeen = QDateTime::currentDateTimeUtc();
        // Port 8060 and model M1 survive from the known host, the tag stays "Lounge" although the
        // sighting says "new tag", and the sources become the union of both sets.
        RemoteDiscoveredHost merged = known;
        merged.name = QStringLiteral("Den");
        merged.reachable = true;
        merged.sources = Src::saved | Src::cached | Src::ssdp | Src::probed;
        // The known host had a time here and the sighting has none; the merged host must not carry
        // the old time on.
        merged.lastSeen = std::nullopt;
        QTest::newRow("new fields win, the old tag stays") << std::optional(known) << probed << merged;

        // This sighting says nothing about reachability, so the known false has to survive, and so
        // does the name "Old". Only the ssdp flag is added and the time dropped.
        RemoteDiscoveredHost unknownReach = make("10.0.0.1");
        unknownReach.sources = Src::ssdp;
        unknownReach.addedTag = QStringLiteral("other");
        RemoteDiscoveredHost keptReach = known;
        keptReach.sources = known.sources | Src::ssdp;
        keptReach.lastSeen = std::nullopt;
        QTest::newRow("unknown reachability keeps the old one") << std::optional(known) << unknownReach << keptReach;

        // Here the known host has no tag at all, the one case in these rows where the tag of the
        // sighting is taken over by the merge.
        RemoteDiscoveredHost untagged = known;
        untagged.addedTag = std::nullopt;
        RemoteDiscoveredHost tagged = untagged;
        tagged.addedTag = QStringLiteral("other");
        tagged.sources = known.sources | Src::ssdp;
        tagged.lastSeen = std::nullopt;
        QTest::newRow("the new tag when the old has none") << std::optional(untagged) << unknownReach << tagged;
    }
    void mergeByAddress()
    {
        QFETCH(std::optional<RemoteDiscoveredHost>, old);
        QFETCH(RemoteDiscoveredHost, fresh);
        QFETCH(RemoteDiscoveredHost, merged);
        DiscoveredHostIndex index;
        // An unrelated host takes the first place, so the check on position means something: the
        // merged host has to be second, whether it replaced a known entry or was appended as a
        // first sighting.
        index.put(QStringLiteral("10.0.0.9"), make("10.0.0.9"));
        if (old)
            index.put(old->ip, *old);
        // The whole host is compared, so a field that the merge touches by mistake fails the row
        // as well.
        QCOMPARE(index.mergeByAddress(QStringLiteral("-10"), fresh), merged);
        // The merged host keeps its place.
        QCOMPARE(index.hosts().size(), 2);
        QCOMPARE(index.hosts()[1], merged);
    }

    void mergeChannelKeepsTheRealAddress_data()
    {
        QTest::addColumn<QString>("oldIp");
        QTest::addColumn<QString>("newIp");
        QTest::addColumn<QString>("ip");
        QTest::newRow("factory answer keeps the known address") << "10.0.0.5" << "192.168.0.200" << "10.0.0.5";
        QTest::newRow("a real new address wins") << "10.0.0.5" << "10.0.0.6" << "10.0.0.6";
        QTest::newRow("factory to factory") << "192.168.0.200" << "192.168.0.200" << "192.168.0.200";
        QTest::newRow("known without address") << "" << "192.168.0.200" << "192.168.0.200";
    }
    // Hosts of kind -18 are matched by the channel in their serial and not by address, since the
    // address is the very thing that may differ between two sightings.
    void mergeChannelKeepsTheRealAddress()
    {
        QFETCH(QString, oldIp);
        QFETCH(QString, newIp);
        QFETCH(QString, ip);
        RemoteDiscoveredHost old = make(oldIp, QStringLiteral("Lobby"));
        old.kvId = QStringLiteral("-18");
        // The two serials differ only in letter case and must still give one entry; the size check
        // below would show 2 if the case counted.
        old.serial = QStringLiteral("AA-BB-CC-DD-EE-FF-00-00");
        old.addedTag = QStringLiteral("Lobby");
        RemoteDiscoveredHost fresh = make(newIp, std::nullopt, true);
        fresh.kvId = QStringLiteral("-18");
        fresh.serial = QStringLiteral("aa-bb-cc-dd-ee-ff-00-00");
        fresh.model = QStringLiteral("KV-IP694TR");
        fresh.sources = Src::zuze;
        DiscoveredHostIndex index;
        // The entry is stored under the key the cache computes, because mergeChannel has to find
        // it there. An entry put under its address would not be a fair starting point for this
        // merge.
        index.put(RemoteDiscoveryCache::mergeKey(QStringLiteral("-18"), old), old);
        const std::optional<RemoteDiscoveredHost> merged = index.mergeChannel(fresh);
        QVERIFY(merged);
        QCOMPARE(index.hosts().size(), 1);
        QCOMPARE(merged->ip, ip);
        // Neither host was given a port, so 13003 is filled in by the merge for this kind.
        QCOMPARE(merged->port, 13003);
        QCOMPARE(merged->name, QStringLiteral("Lobby"));
        // The serial is taken from the new sighting, in its lower-case spelling, while the name
        // and the tag come from the known host because the sighting has none.
        QCOMPARE(merged->serial, QStringLiteral("aa-bb-cc-dd-ee-ff-00-00"));
        QCOMPARE(merged->addedTag, QStringLiteral("Lobby"));
        QCOMPARE(merged->reachable, true);

        // A second channel of the same unit is a host of its own; no address, no host.
        RemoteDiscoveredHost second = fresh;
        // Only the last pair differs, 00-02 against 00-00, and the address is the same. Matching
        // by address would fold the two channels into one host.
        second.serial = QStringLiteral("aa-bb-cc-dd-ee-ff-00-02");
        QVERIFY(index.mergeChannel(second));
        // A host name is not accepted as an address: the merge returns nothing and the index must
        // stay at two hosts, although the serial is a new one.
        second.ip = QStringLiteral("unit.local");
        second.serial = QStringLiteral("aa-bb-cc-dd-ee-ff-00-03");
        QVERIFY(!index.mergeChannel(second));
        QCOMPARE(index.hosts().size(), 2);
    }

    void sortedOrder_data()
    {
        QTest::addColumn<QList<RemoteDiscoveredHost>>("hosts");
        QTest::addColumn<QStringList>("order");
        // The labels run against the expected order on purpose: a plain sort by label would give
        // a, b, c, so this row passes only if reachability is compared first.
        QTest::newRow("reachable, undetermined, not")
            << QList<RemoteDiscoveredHost>{make("1.1.1.1", "a", false), make("1.1.1.2", "b"), make("1.1.1.3", "c", true)}
            << QStringList{"c", "b", "a"};
        // Both "z" and "a" are reachable. "z" goes first since its empty tag counts as not added,
        // and "m" is last because its reachability is undetermined, new or not.
        QTest::newRow("new before in the app, among equals")
            << QList<RemoteDiscoveredHost>{make("1.1.1.1", "a", true, QStringLiteral("Den")),
                                           make("1.1.1.2", "z", true, QString()), make("1.1.1.3", "m")}
            << QStringList{"z", "a", "m"};
        QTest::newRow("labels lower-cased, by code units")
            << QList<RemoteDiscoveredHost>{make("1.1.1.1", "beta"), make("1.1.1.2", "Alpha"), make("10.0.0.9"),
                                           make("10.0.0.10"), make("1.1.1.3", "\u00c9cole")}
            << QStringList{"10.0.0.10", "10.0.0.9", "Alpha", "beta", "\u00c9cole"};
    }
    void sortedOrder()
    {
        QFETCH(QList<RemoteDiscoveredHost>, hosts);
        QFETCH(QStringList, order);
        QCOMPARE(labels(RemoteBrandDiscovery::sorted(hosts)), order);
    }

    // Text that is missing or blank gives no label at all, never an empty one, so callers can fall
    // back on the optional alone.
    void samsungLabels_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<QString>>("label");
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("blank") << std::optional<QString>("  ") << std::optional<QString>();
        // The text is trimmed, each plus becomes a space and the escapes are decoded as bytes of
        // UTF-8: %20 is a space and %E2%9C%93 are the three bytes of U+2713.
        QTest::newRow("plus and percent") << std::optional<QString>(" [TV]+Living%20Room+%E2%9C%93 ")
                                          << std::optional<QString>("[TV] Living Room \u2713");
        // The percent sign is followed by a space and not by two hex digits. The text then comes
        // back undecoded, only trimmed, instead of being lost.
        QTest::newRow("malformed escape") << std::optional<QString>(" 100% Den ") << std::optional<QString>("100% Den");
        // %FF is a well-formed escape, but the byte FF cannot occur in UTF-8, so the undecoded
        // text is kept.
        QTest::newRow("not UTF-8") << std::optional<QString>("Den%FF") << std::optional<QString>("Den%FF");
    }
    void samsungLabels()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<QString>, label);
        QCOMPARE(RemoteBrandDiscovery::decodeSamsungLabel(text), label);
    }

    void samsungAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("model");
        using O = std::optional<QString>;
        // The name goes through the label decoding, which turns the plus into a space, and
        // modelName is preferred to type when both are present.
        QTest::newRow("name and modelName")
            << QByteArray(R"({"device":{"name":"[TV]+Den","modelName":"QN90","type":"Samsung SmartTV"}})") << O("[TV] Den") << O("QN90");
        // With neither first key present, deviceName supplies the name and type supplies the
        // model.
        QTest::newRow("fallback keys") << QByteArray(R"({"device":{"deviceName":"Den","type":"Samsung SmartTV"}})")
                                       << O("Den") << O("Samsung SmartTV");
        // The fallback depends on the key being absent, not on its value being usable: "name" is
        // there but blank, so deviceName is not looked at.
        QTest::newRow("no fallback for a blank first key")
            << QByteArray(R"({"device":{"name":" ","deviceName":"Den"}})") << O() << O();
        // This is valid JSON of the wrong shape, and the next row is no JSON at all. Both must end
        // as two empty optionals, not as an error.
        QTest::newRow("not an object") << QByteArray("[1]") << O() << O();
        QTest::newRow("not JSON") << QByteArray("<html>") << O() << O();
    }
    void samsungAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, model);
        const auto [n, m] = RemoteBrandDiscovery::samsungNameAndModel(body);
        QCOMPARE(n, name);
        QCOMPARE(m, model);
    }

    void ssdpRequestAndHeaders()
    {
        // The request is compared byte for byte: each line ends with CR LF, and an empty line
        // closes the header block.
        QCOMPARE(RemoteSsdpClient::buildRequest(QStringLiteral("roku:ecp")),
                 QByteArray("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\n"
                            "ST: roku:ecp\r\nMX: 2\r\n\r\n"));
        // The reply is untidy on purpose: blanks around a name and a value, a space before a
        // colon, one line ended by LF alone, a header given twice, and values that contain colons
        // themselves.
        const QString text = QStringLiteral("HTTP/1.1 200 OK\r\n  location:  http://10.0.0.7/desc.xml \r\n"
                                            "SERVER : wrong\r\nServer: Roku/9.4 UPnP/1.0\nST: roku:ecp\r\nst: second\r\n"
                                            "USN: uuid:roku:ecp:X1\r\n\r\n");
        // Names match without regard to case, and only the first colon separates the name from the
        // value; otherwise the URL would be cut after "http".
        QCOMPARE(RemoteSsdpClient::headerValue(text, QStringLiteral("LOCATION")), QStringLiteral("http://10.0.0.7/desc.xml"));
        // The line "SERVER : wrong" comes first but is passed over because of the space before its
        // colon, so the value is that of the next line.
        QCOMPARE(RemoteSsdpClient::headerValue(text, QStringLiteral("server")), QStringLiteral("Roku/9.4 UPnP/1.0"));
        // When a header is repeated, the first one counts, and "second" is ignored.
        QCOMPARE(RemoteSsdpClient::headerValue(text, QStringLiteral("ST")), QStringLiteral("roku:ecp"));
        QCOMPARE(RemoteSsdpClient::headerValue(text, QStringLiteral("EXT")), std::nullopt);

        // Host and port are read from the LOCATION header. The second argument is the port to use
        // when the URL states none.
        const std::optional<SsdpReply> reply = RemoteSsdpClient::parseReply(text, 8060);
        QVERIFY(reply);
        QCOMPARE(reply->host, QStringLiteral("10.0.0.7"));
        QCOMPARE(reply->port, 8060); // no port stated: the caller's, not 80
        QCOMPARE(reply->usn, QStringLiteral("uuid:roku:ecp:X1"));
        QCOMPARE(RemoteSsdpClient::parseReply(QStringLiteral("LOCATION: http://10.0.0.7:49152/x"), 1)->port, 49152);
        // Without a LOCATION, or with one that names no host as in the next line, there is nothing
        // to connect to and the whole reply is dropped.
        QVERIFY(!RemoteSsdpClient::parseReply(QStringLiteral("ST: roku:ecp\r\n"), 1));
        QVERIFY(!RemoteSsdpClient::parseReply(QStringLiteral("LOCATION: /desc.xml\r\n"), 1));
        // Bytes that are not UTF-8 are replaced and the rest still reads.
        QCOMPARE(RemoteSsdpClient::parseReply(QString::fromUtf8("SERVER: \xff\xfe\r\nLOCATION: http://10.0.0.8:8060/\r\n"), 1)->host,
                 QStringLiteral("10.0.0.8"));
    }

    void ssdpRepliesPerKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("st");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("roku") << "-10" << "Roku/9.4" << "roku:ecp" << true;
        // Neither the server text nor the search target mentions roku, which is what this kind
        // looks for.
        QTest::newRow("no roku in the text") << "-10" << "Linux UPnP/1.0" << "upnp:rootdevice" << false;
        // The server text says nothing about the brand, yet a DIAL target is enough for this kind.
        // Sets of other makers pass this filter too, and it is left to the probe to sort them out.
        QTest::newRow("samsung takes any DIAL") << "-11" << "Linux" << "urn:dial-multiscreen-org:service:dial:1" << true;
        QTest::newRow("samsung receiver") << "-11" << "x" << "urn:samsung.com:device:RemoteControlReceiver:1" << true;
        QTest::newRow("lg second screen") << "-12" << "WebOS/4.1" << "urn:lge-com:service:webos-second-screen:1" << true;
        QTest::newRow("lg rejects a light") << "-12" << "GUPnP/1.6" << "urn:schemas-upnp-org:device:DimmableLight:1" << false;
        QTest::newRow("google takes anything") << "-16" << "GUPnP/1.6" << "upnp:rootdevice" << true;
    }
    void ssdpRepliesPerKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, server);
        QFETCH(QString, st);
        QFETCH(bool, accepted);
        // Host, port and location are the same in each row and the USN is missing, so the verdict
        // can rest only on the kind, the server text and the search target.
        const SsdpReply reply{QStringLiteral("10.0.0.1"), 80, QStringLiteral("http://10.0.0.1/"), server, std::nullopt, st};
        QCOMPARE(RemoteBrandDiscovery::acceptSsdp(kind, reply), accepted);
    }

    void kindTable()
    {
        // The order of the targets is part of the check, since lists compare element by element.
        QCOMPARE(RemoteBrandDiscovery::searchTargets(QStringLiteral("-11")),
                 (QStringList{"urn:dial-multiscreen-org:service:dial:1", "urn:samsung.com:device:RemoteControlReceiver:1",
                              "ssdp:all"}));
        // A port of 0 means that none was found. Kind -10 then uses 8060 but respects a stated
        // 9000, kind -12 answers 3001 even when given 1234, and kind -21 has no port to fall back
        // on.
        QCOMPARE(RemoteBrandDiscovery::controlPort(QStringLiteral("-10"), 0), 8060);
        QCOMPARE(RemoteBrandDiscovery::controlPort(QStringLiteral("-10"), 9000), 9000);
        QCOMPARE(RemoteBrandDiscovery::controlPort(QStringLiteral("-12"), 1234), 3001);
        QCOMPARE(RemoteBrandDiscovery::controlPort(QStringLiteral("-21"), 0), 0);
        QCOMPARE(RemoteBrandDiscovery::brandLabel(QStringLiteral("-18")), QStringLiteral("KV-IP694TR units"));
        // A kind without a name of its own gets a general word instead of an empty label.
        QCOMPARE(RemoteBrandDiscovery::brandLabel(QStringLiteral("-5")), QStringLiteral("devices"));
        // Finding and waking are separate abilities: kind -21 has the second without the first.
        QVERIFY(!RemoteBrandDiscovery::supportsFind(QStringLiteral("-21")));
        QVERIFY(RemoteBrandDiscovery::supportsWakeOnLan(QStringLiteral("-21")));
        QVERIFY(!RemoteBrandDiscovery::supportsWakeOnLan(QStringLiteral("-17")));
    }

    // Thirteen items are two full rounds of six and one more, enough to show both the limit and
    // that a freed place is filled again.
    void probesRunSixAtATimeInOrder()
    {
        // Plain integers are enough as counters, because the coroutines resume on this thread's
        // event loop and never run at the same moment.
        int inFlight = 0;
        int most = 0;
        QList<int> items;
        for (int i = 0; i < 13; ++i)
            items << i;
        const QList<int> results = waitTask(detail::mapConcurrent<int, int>(items, [&](int i) -> QCoro::Task<int> {
            most = std::max(most, ++inFlight);
            // Later items sleep less: item 0 waits 5 + 13 * 3 = 44 ms and item 12 only 8 ms. Items
            // therefore finish out of order, and results gathered by time of completion would fail
            // the check below.
            co_await QCoro::sleepFor(std::chrono::milliseconds(5 + (13 - i) * 3));
            --inFlight;
            co_return i * 10;
        }));
        QCOMPARE(most, 6);
        QCOMPARE(results.size(), 13);
        for (int i = 0; i < 13; ++i)
            QCOMPARE(results[i], i * 10);

        // A failure ends its worker only; the rest finish before it is raised.
        int finished = 0;
        try {
            // The lambda captures locals by reference. That holds because waitTask returns or
            // throws only when the whole run is over, while those locals are still alive.
            waitTask(detail::mapConcurrent<int, int>(items, [&](int i) -> QCoro::Task<int> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(2));
                if (i == 0)
                    throw std::runtime_error("probe 0");
                ++finished;
                co_return i;
            }));
            QFAIL("the failure was not raised");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("probe 0"));
        }
        // Item 0 throws before it is counted, so 12 stands for items 1 to 12. A smaller number
        // would mean that the exception was raised while probes were still pending.
        QCOMPARE(finished, 12);
    }

    void seedListsCacheAndDeviceListWithoutTraffic()
    {
        // The sandbox supplies the context whose settings and device list this test fills. The
        // device database has to be set up before the first record is stored.
        test::Sandbox sandbox;
        AppContext &context = sandbox.context();
        waitTask(context.devices().initDatabase());
        // The kind is written into the host because make gives each one -10, and the Apple TV
        // entry belongs to -17.
        const auto remember = [&](const QString &kind, RemoteDiscoveredHost h) {
            h.kvId = kind;
            waitTask(RemoteDiscoveryCache::remember(context.settings(), kind, {h}));
        };
        RemoteDiscoveredHost rokuCached = make("10.0.0.5", QStringLiteral("Den Roku"));
        rokuCached.port = 8061;
        remember("-10", rokuCached);
        remember("-10", make("10.0.0.6", QStringLiteral("Spare")));
        RemoteDiscoveredHost atvCached = make("10.0.0.7", QStringLiteral("Living"));
        atvCached.port = 49153;
        remember("-17", atvCached);
        test::storeRecord(context, test::hubRecord("-10", QString(), " 10.0.0.5 "));
        test::storeRecord(context, test::hubRecord("-10", "Office", "10.0.0.8"));
        // This record and the next must not appear in the -10 list: the first has a host name
        // where an address is needed, the second belongs to another kind.
        test::storeRecord(context, test::hubRecord("-10", "Named host", "roku.local"));
        test::storeRecord(context, test::hubRecord("-12", "Other kind", "10.0.0.9"));
        // The record states its own port, 7000, against the cached 49153. The port of the record
        // wins, while the cached name "Living" is kept over "Lounge".
        test::storeRecord(context, test::hubRecord("-17", "Lounge", "10.0.0.7", R"({"appleTvPort":7000})"));
        test::storeRecord(context, test::hubRecord("-18", "", "10.0.0.10", R"({"decoderChannel":"AABBCCDDEEFF"})"));

        // Seeding gets by without network information, so a null pointer is enough here.
        RemoteBrandDiscovery discovery(context.devices(), context.settings(), nullptr);
        const QList<RemoteDiscoveredHost> rokus = waitTask(discovery.seed(QStringLiteral("-10")));
        // None of the three has been probed, so the tag decides first: "Spare" is not in the app
        // and leads. The other two follow by label, "den roku" before "office".
        QCOMPARE(labels(rokus), (QStringList{"Spare", "Den Roku", "Office"}));
        QCOMPARE(rokus[0].sources, Sources(Src::cached));
        QCOMPARE(rokus[1].addedTag, QStringLiteral("saved"));
        // The record of this host states no port, so the cached 8061 stays; "Office" has no cached
        // port either and gets 8060, the default of its kind.
        QCOMPARE(rokus[1].port, 8061);
        QCOMPARE(rokus[1].sources, Src::cached | Src::saved);
        QCOMPARE(rokus[2].port, 8060);
        QCOMPARE(rokus[2].sources, Sources(Src::saved));
        QCOMPARE(rokus[2].subtitle(), QStringLiteral("10.0.0.8:8060 \u00b7 in app as Office"));

        const QList<RemoteDiscoveredHost> atvs = waitTask(discovery.seed(QStringLiteral("-17")));
        QCOMPARE(atvs.size(), 1);
        QCOMPARE(atvs[0].port, 7000);
        QCOMPARE(atvs[0].name, QStringLiteral("Living"));

        const QList<RemoteDiscoveredHost> decoders = waitTask(discovery.seed(QStringLiteral("-18")));
        QCOMPARE(decoders.size(), 1);
        QCOMPARE(decoders[0].serial, QStringLiteral("AABBCCDDEEFF"));
        // The serial stays as the record spells it; only the key is normalised, to lower-case
        // pairs padded with 00-00. That is how a bare "AABBCCDDEEFF" meets the eight-pair serial a
        // unit reports.
        QCOMPARE(RemoteDiscoveryCache::mergeKey(QStringLiteral("-18"), decoders[0]), QStringLiteral("ch:aa-bb-cc-dd-ee-ff-00-00"));
        QCOMPARE(decoders[0].port, 13003);

        // Nothing was stored for this kind, so the seed is empty, and probing an empty list gives
        // an empty list back.
        QCOMPARE(waitTask(discovery.seed(QStringLiteral("-16"))), QList<RemoteDiscoveredHost>());
        QCOMPARE(waitTask(discovery.probeKnown(QStringLiteral("-16"), {})), QList<RemoteDiscoveredHost>());
    }
};

// The guiless main still creates a QCoreApplication, whose event loop the timers and the awaited
// tasks need. The moc file is included below because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestRemoteDiscoveryHosts)
#include "tst_remote_discovery_hosts.moc"
