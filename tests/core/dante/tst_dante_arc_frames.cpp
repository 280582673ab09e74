/*
 * Pins down the bytes DanteSubscriptionClient builds for channel queries, subscriptions and
 * clears, and how the arc functions read the replies. Frames come in two framings with headers of
 * 10 and 8 bytes, and one client numbers them all from a single running sequence. The reply side
 * is checked with hand-made byte arrays: channel counts, name searches and the confidence derived
 * from them. No test opens a socket.
 */
#include "core/dante/dante_arc_frames.h"
#include "core/dante/dante_subscription_client.h"
#include "platform/kelzo_exception.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::dante;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

quint16 u16(const QByteArray &bytes, int offset)
{
    // Reads big-endian, so 00 0C gives 12. The quint8 casts keep a byte above 7F from being
    // sign-extended where char is signed.
    return quint16((quint8(bytes.at(offset)) << 8) | quint8(bytes.at(offset + 1)));
}

// Wraps replies in an exchange result whose request is just two placeholder bytes, for tests that
// look at the replies.
DanteArcExchangeResult answered(QList<QByteArray> replies)
{
    return {QByteArray("\x28\x30", 2), std::move(replies), DanteArcFraming::wrap2830};
}

QString thrownBy(const std::function<void()> &call)
{
    try {
        call();
    } catch (const KelzoException &e) {
        return e.message();
    }
    // A call that does not throw gives a null string, which fails the comparison with any expected
    // message.
    return QString();
}

} // namespace

class TestDanteArcFrames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void countQueriesAreByteExact()
    {
        DanteSubscriptionClient client;
        // Bytes 2-3 hold the length of the whole frame, 00 0C for 12 bytes here and 00 0A for 10
        // in the legacy frame. Bytes 4-5 hold the sequence number, which runs on as 1, 2, 3 over
        // both framings.
        QCOMPARE(client.buildQueryChannelCount(DanteArcFraming::wrap2830), hex("28 30 00 0C 00 01 10 00 00 00 00 00"));
        QCOMPARE(client.buildQueryChannelCount(DanteArcFraming::legacy27ff), hex("27 FF 00 0A 00 02 10 00 00 00"));
        QCOMPARE(client.buildQueryRxChannels(DanteArcFraming::wrap2830, 4),
                 hex("28 30 00 13 00 03 30 00 00 00 00 00 00 01 00 04 10 00 00"));
    }

    void sequenceWrapsAfter65535()
    {
        DanteSubscriptionClient client;
        // Uses up the numbers 1 to 65534, so the next frame carries 65535 and the one after wraps
        // to 0. The number 0 is not skipped, and changing the framing does not restart the count.
        for (int i = 1; i < 65535; ++i)
            client.buildQueryChannelCount(DanteArcFraming::wrap2830);
        QCOMPARE(u16(client.buildQueryChannelCount(DanteArcFraming::wrap2830), 4), quint16(65535));
        QCOMPARE(u16(client.buildQueryChannelCount(DanteArcFraming::legacy27ff), 4), quint16(0));
        QCOMPARE(u16(client.buildQueryChannelCount(DanteArcFraming::legacy27ff), 4), quint16(1));
    }

    void subscriptionFrames_data()
    {
        QTest::addColumn<int>("framingValue");
        QTest::addColumn<int>("versionValue");
        QTest::addColumn<int>("makeSize");
        QTest::addColumn<int>("channelAt");
        QTest::addColumn<int>("clearSize");
        QTest::addColumn<QByteArray>("prefix");
        const int longV = int(DanteProtocolVersion::v4_4_1_3);
        const int shortV = int(DanteProtocolVersion::v4_2_1_3);
        const int wide = int(DanteArcFraming::wrap2830);
        const int legacy = int(DanteArcFraming::legacy27ff);
        const QByteArray longPrefix = hex("00 00 00 00 00 00 08 00 20 01 00 03 00 03");
        const QByteArray shortPrefix = hex("10 01 00 03");
        // The names take 8 bytes and close the frame: 276 + 8 = 284. A clear has no names and
        // stays at 276. The legacy header is 2 bytes shorter, which gives 282 and 274, while the
        // stated name position stays 276.
        QTest::newRow("long prefix, 10-byte header") << wide << longV << 284 << 276 << 276 << longPrefix;
        QTest::newRow("long prefix, 8-byte header") << legacy << longV << 282 << 276 << 274 << longPrefix;
        QTest::newRow("short prefix, 10-byte header") << wide << shortV << 340 << 332 << 332 << shortPrefix;
        QTest::newRow("short prefix, 8-byte header") << legacy << shortV << 338 << 332 << 330 << shortPrefix;
    }
    void subscriptionFrames()
    {
        QFETCH(int, framingValue);
        QFETCH(int, versionValue);
        const auto framing = DanteArcFraming(framingValue);
        const auto version = DanteProtocolVersion(versionValue);
        QFETCH(int, makeSize);
        QFETCH(int, channelAt);
        QFETCH(int, clearSize);
        QFETCH(QByteArray, prefix);
        DanteSubscriptionClient client;
        const int header = framing == DanteArcFraming::wrap2830 ? 10 : 8;
        const QByteArray opcode = DanteProtocolVersionX::opcode(version);

        const QByteArray make = client.buildMakeSubscription(framing, 3, QStringLiteral("CH1"), QStringLiteral(" MIC "), version);
        QCOMPARE(make.size(), makeSize);
        QCOMPARE(int(u16(make, 2)), makeSize);
        QCOMPARE(make.mid(6, 2), opcode);
        QCOMPARE(make.mid(header, prefix.size()), prefix);
        // The positions count from a 10-byte header, whichever header goes out.
        const int positionsAt = header + prefix.size();
        QCOMPARE(int(u16(make, positionsAt)), channelAt);
        // "CH1" with its terminator takes 4 bytes, so the device name starts 4 after the channel
        // name.
        QCOMPARE(int(u16(make, positionsAt + 2)), channelAt + 4);
        // The blanks around " MIC " are trimmed before the name is written.
        QCOMPARE(make.right(8), QByteArray("CH1\0MIC\0", 8));
        // Everything between the two positions and the names is zero. With the long prefix of 14
        // bytes that is 276 - 10 - 14 - 4 = 248 bytes.
        QCOMPARE(make.mid(positionsAt + 4, channelAt - 10 - prefix.size() - 4), QByteArray(channelAt - 10 - prefix.size() - 4, '\0'));

        const QByteArray clear = client.buildClearSubscription(framing, 3, version);
        QCOMPARE(clear.size(), clearSize);
        QCOMPARE(clear.mid(6, 2), opcode);
        QCOMPARE(clear.mid(header, prefix.size()), prefix);
        // A clear is the header and prefix followed by zeros only, with neither positions nor
        // names.
        QCOMPARE(clear.mid(header + prefix.size()), QByteArray(clearSize - header - prefix.size(), '\0'));
    }

    void badNamesFailBeforeANumberIsTaken_data()
    {
        QTest::addColumn<QString>("txChannel");
        QTest::addColumn<QString>("txDevice");
        QTest::addColumn<QString>("message");
        // Both names are bad here, and the message is about the device, so the device is checked
        // first. Its two blanks count as empty after trimming.
        QTest::newRow("empty device first") << "\u00e9" << "  " << "txDevice must not be empty";
        QTest::newRow("device above 126") << "CH1" << "Mic\u00e9" << "txDevice must be printable ASCII";
        QTest::newRow("channel with a control") << "CH\t1" << "MIC" << "txChannel must be printable ASCII";
        QTest::newRow("empty channel") << "" << "MIC" << "txChannel must not be empty";
    }
    void badNamesFailBeforeANumberIsTaken()
    {
        QFETCH(QString, txChannel);
        QFETCH(QString, txDevice);
        QFETCH(QString, message);
        DanteSubscriptionClient client;
        QCOMPARE(thrownBy([&] {
                     client.buildMakeSubscription(DanteArcFraming::wrap2830, 1, txChannel, txDevice,
                                                  DanteProtocolVersion::v4_4_1_3);
                 }),
                 message);
        // The first good frame still carries 1: the refused call used up no sequence number.
        QCOMPARE(u16(client.buildQueryChannelCount(DanteArcFraming::wrap2830), 4), quint16(1));
    }

    void channelCount_data()
    {
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<int>("count");
        // These 15 bytes stop just short of the count, which is the 16th byte of the reply.
        const QByteArray head = hex("28 30 00 10 00 01 10 00 00 00 00 00 00 00 00");
        QTest::newRow("40 channels") << QList<QByteArray>{head + char(40)} << 40;
        // A count of 0, a count of 129 and a reply one byte too short are passed over. Then 128 is
        // accepted, and the 2 behind it is not looked at.
        QTest::newRow("first plausible reply wins")
            << QList<QByteArray>{head + char(0), head + char(129), head.left(14) + char(8), head + char(128), head + char(2)} << 128;
        // Bytes 6-7 are 30 00 and not 10 00, so the 8 at the end is not taken as a channel count.
        QTest::newRow("other command") << QList<QByteArray>{hex("28 30 00 10 00 01 30 00 00 00 00 00 00 00 00 08")} << -1;
        QTest::newRow("nothing") << QList<QByteArray>{} << -1;
    }
    void channelCount()
    {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(int, count);
        QCOMPARE(arc::parseRxChannelCount(replies).value_or(-1), count);
    }

    void asciiSearch_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("found");
        QTest::newRow("a run of its own, any case") << QByteArray("\x00Stage-Box\x00", 11) << " stage-box " << true;
        QTest::newRow("after a printable length byte") << QByteArray("\x00\x05MIC\x00", 6) << "mic" << true;
        // The byte C9 is a capital É in Latin-1, but it does not match the needle's small é, since
        // only ASCII letters ignore case.
        QTest::newRow("A-Z only are folded") << QByteArray("\x00\xc9X\x00", 4) << "\u00e9x" << false;
        QTest::newRow("missing") << QByteArray("\x00MIC\x00", 5) << "CH1" << false;
        // The needle is empty once trimmed, and an empty needle counts as not found although it
        // would fit anywhere.
        QTest::newRow("blank needle") << QByteArray("  ", 2) << "  " << false;
    }
    void asciiSearch()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, needle);
        QFETCH(bool, found);
        // A reply without any text comes first, so the search has to go on to the later ones.
        QCOMPARE(arc::repliesContainAscii({QByteArray("\x01\x02", 2), reply}, needle), found);
    }

    void asciiRuns()
    {
        // The single letter 41 is dropped because a run needs at least two characters. The last
        // run counts although no zero byte ends it.
        QCOMPARE(arc::extractAsciiStrings(hex("41 00 42 43 00 44 45 46")), (QStringList{"BC", "DEF"}));
    }

    void confidence_data()
    {
        QTest::addColumn<bool>("make");
        QTest::addColumn<QList<QByteArray>>("writeReplies");
        QTest::addColumn<QList<QByteArray>>("queryReplies");
        QTest::addColumn<QString>("oldChannel");
        QTest::addColumn<int>("confidence");
        // The literal is split after the zero byte because "\x00C" would be read as one longer hex
        // escape. The explicit size of 9 keeps the embedded zeros.
        const QByteArray both("\x00" "CH1\x00MIC\x00", 9);
        const QByteArray channelOnly("\x00" "CH1\x00", 5);
        const QByteArray ack("\x00\x01", 2);
        using C = DanteSubConfidence;
        QTest::newRow("make, nothing back") << true << QList<QByteArray>{} << QList<QByteArray>{} << "CH1" << int(C::sent);
        QTest::newRow("make, names in status") << true << QList<QByteArray>{ack} << QList<QByteArray>{both} << "CH1" << int(C::verified);
        // A make is verified only when both names come back; with one of them it stays at replied.
        QTest::newRow("make, one name only") << true << QList<QByteArray>{ack} << QList<QByteArray>{channelOnly} << "CH1" << int(C::replied);
        QTest::newRow("clear, names still there") << false << QList<QByteArray>{ack} << QList<QByteArray>{both} << "CH1" << int(C::mismatch);
        // For a clear, a status reply without the old device name is proof enough that the route
        // is gone. Both names together mean it is still there.
        QTest::newRow("clear, channel name only") << false << QList<QByteArray>{} << QList<QByteArray>{channelOnly} << "CH1" << int(C::verified);
        QTest::newRow("clear, only the clear answered") << false << QList<QByteArray>{ack} << QList<QByteArray>{} << "CH1" << int(C::replied);
        // Without the old channel name there is nothing to look for, so the reply can show neither
        // success nor mismatch.
        QTest::newRow("clear, old names unknown") << false << QList<QByteArray>{} << QList<QByteArray>{both} << "" << int(C::replied);
        QTest::newRow("clear, nothing back") << false << QList<QByteArray>{} << QList<QByteArray>{} << "CH1" << int(C::sent);
    }
    void confidence()
    {
        QFETCH(bool, make);
        QFETCH(QList<QByteArray>, writeReplies);
        QFETCH(QList<QByteArray>, queryReplies);
        QFETCH(QString, oldChannel);
        QFETCH(int, confidence);
        const DanteArcExchangeResult write = answered(writeReplies);
        // The query result is always present here; "nothing back" means an empty reply list, not a
        // missing result.
        const std::optional<DanteArcExchangeResult> query = answered(queryReplies);
        const std::optional<QString> channel = oldChannel.isEmpty() ? std::nullopt : std::optional<QString>(oldChannel);
        const DanteSubConfidence got = make ? arc::confidenceForMake(query, QStringLiteral("CH1"), QStringLiteral("MIC"), write)
                                            : arc::confidenceForClear(channel, QStringLiteral("MIC"), query, write);
        QCOMPARE(int(got), confidence);
    }

    void debugHex()
    {
        // One byte more than the 48 that are printed: 48 bytes give 96 hex digits, and the
        // ellipsis stands for the 49th.
        DanteArcExchangeResult result{QByteArray(49, '\x01'), {}, DanteArcFraming::wrap2830};
        QCOMPARE(result.debugHex(), QString(QString(96, '0').replace(QStringLiteral("00"), QStringLiteral("01")) + "\u2026 \u2192 no reply"));
        result.request = hex("28 30");
        result.replies = {hex("ab"), hex("cd"), hex("ef")};
        // Only the first reply is printed in full, and the other two are counted as (+2).
        QCOMPARE(result.debugHex(), QStringLiteral("2830 \u2192 ab (+2)"));
    }
};

QTEST_GUILESS_MAIN(TestDanteArcFrames)
#include "tst_dante_arc_frames.moc"
