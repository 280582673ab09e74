// The mDNS message reader under the DNS-SD browser: an answer of the kind
// Dante devices send reads whole, and packets that do not hold together are
// refused rather than read past their end or followed in circles.
#include "platform/mdns_message.h"

#include <QtEndian>
#include <QtTest>

using namespace kelzo::mdns;

namespace {

// Writes a name in wire form: a length byte before each label and a zero byte at the end. {"_udp",
// "local"} becomes 4 "_udp" 5 "local" 0, 12 bytes in all. Labels must stay within 63 bytes, since
// the top two bits of a length mark a pointer.
QByteArray mdnsName(const QByteArrayList &labels)
{
    QByteArray out;
    for (const QByteArray &label : labels)
        out += char(label.size()) + label;
    return out + '\0';
}

QByteArray mdnsU16(quint16 v)
{
    QByteArray out(2, '\0');
    qToBigEndian(v, out.data());
    return out;
}

// Builds one resource record. Class 0x8001 is IN with the mDNS cache-flush bit set. The length
// field is taken from rdata, so a broken record has to be broken inside its data or cut
// afterwards.
QByteArray mdnsRecord(const QByteArray &name, quint16 type, const QByteArray &rdata, quint32 ttl = 120)
{
    QByteArray ttlBytes(4, '\0');
    qToBigEndian(ttl, ttlBytes.data());
    return name + mdnsU16(type) + mdnsU16(0x8001) + ttlBytes + mdnsU16(quint16(rdata.size())) + rdata;
}

// The 12-byte header: id, flags, then four counts, of which just the answer count is set. Flags
// 0x8400 mark an authoritative response.
QByteArray mdnsHeader(quint16 answers) { return mdnsU16(0) + mdnsU16(0x8400) + mdnsU16(0) + mdnsU16(answers) + mdnsU16(0) + mdnsU16(0); }

const QByteArrayList kType{"_netaudio-chan", "_udp", "local"};
// The first label contains a space, a dot and an @, so a reader that split names at dots would not
// give this list back.
const QByteArrayList kInstance{"Out 1.A@Stage-Box", "_netaudio-chan", "_udp", "local"};

// PTR, then SRV, TXT and A with names compressed to the PTR's target.
QByteArray chanAnswer()
{
    QByteArray packet = mdnsHeader(4);
    // Offset of the PTR's data, which is the instance name: 12 header bytes, 27 for the type name,
    // then 10 for type, class, TTL and length. That is 49, so the pointer below becomes 0xC031.
    const int instanceAt = packet.size() + mdnsName(kType).size() + 10;
    packet += mdnsRecord(mdnsName(kType), PTR, mdnsName(kInstance));
    const QByteArray pointer = mdnsU16(quint16(0xC000 | instanceAt));
    packet += mdnsRecord(pointer, SRV, mdnsU16(0) + mdnsU16(0) + mdnsU16(4455) + mdnsName({"stage-box", "local"}));
    // The explicit length keeps the last zero byte, an empty string: 1+4 bytes, 1+10 bytes and 1
    // make 17. The reader is expected to leave that empty string out.
    packet += mdnsRecord(pointer, TXT, QByteArray("\x04id=1\x0arate=48000\x00", 17));
    packet += mdnsRecord(mdnsName({"stage-box", "local"}), A, QByteArray("\x0a\x00\x00\x02", 4));
    return packet;
}

} // namespace

class TestDanteMdnsMessage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsAnAnswer()
    {
        const auto message = parseMessage(chanAnswer());
        QVERIFY(message && message->response);
        QCOMPARE(message->records.size(), 4);
        QCOMPARE(message->records[0].target, kInstance);
        QCOMPARE(message->records[1].name, kInstance);
        QCOMPARE(message->records[1].port, quint16(4455));
        QCOMPARE(message->records[1].target, (QByteArrayList{"stage-box", "local"}));
        QCOMPARE(message->records[2].texts, (QByteArrayList{"id=1", "rate=48000"}));
        QCOMPARE(message->records[3].address, QHostAddress(QStringLiteral("10.0.0.2")));
        QCOMPARE(nameKey(kType), nameKey({"_NETAUDIO-CHAN", "_udp", "LOCAL"}));
    }

    void refusesBrokenPackets_data()
    {
        QTest::addColumn<QByteArray>("packet");
        const QByteArray good = chanAnswer();
        QTest::newRow("short header") << good.left(11);
        QTest::newRow("cut in a record") << good.left(good.size() - 2);
        QTest::newRow("more records than present") << mdnsHeader(5) + good.mid(12);
        // 0xC00C points to offset 12, where this very name starts, so following it would never
        // end.
        QTest::newRow("pointer to itself") << mdnsHeader(1) + mdnsRecord(mdnsU16(0xC00C), PTR, mdnsU16(0xC00C));
        QTest::newRow("pointer ahead") << mdnsHeader(1) + mdnsRecord(mdnsU16(0xC0FF), PTR, mdnsName(kType));
        // Length 63 with three bytes behind it. The literal is split because "abc" would otherwise
        // be read as more hex digits.
        QTest::newRow("label past the end") << mdnsHeader(1) + QByteArray("\x3f" "abc", 4);
        QTest::newRow("address of 3 bytes") << mdnsHeader(1) + mdnsRecord(mdnsName(kType), A, QByteArray(3, '\1'));
        QTest::newRow("TXT string past its record")
            << mdnsHeader(1) + mdnsRecord(mdnsName(kInstance), TXT, QByteArray("\x09id=1", 5));
        QByteArray longName;
        // Five labels of 61 bytes with their length make 305. Each label is legal by itself; the
        // total is what breaks the limit.
        for (int i = 0; i < 5; ++i)
            longName += char(60) + QByteArray(60, 'a');
        QTest::newRow("name over 255 bytes") << mdnsHeader(1) + mdnsRecord(longName + '\0', PTR, mdnsName(kType));
    }

    void refusesBrokenPackets()
    {
        QFETCH(QByteArray, packet);
        QVERIFY(!parseMessage(packet));
    }

    void queryAsksEachQuestion()
    {
        const QByteArray query = buildQuery({{kType, PTR}, {kInstance, SRV}});
        const auto message = parseMessage(query);
        QVERIFY(message && !message->response);
        QCOMPARE(qFromBigEndian<quint16>(query.constData() + 4), quint16(2));
        // The second question must stand in full, with class 1, although its last three labels
        // repeat the first name and could have been compressed.
        QVERIFY(query.contains(mdnsName(kInstance) + mdnsU16(SRV) + mdnsU16(1)));
    }
};

QTEST_GUILESS_MAIN(TestDanteMdnsMessage)
#include "tst_dante_mdns_message.moc"
