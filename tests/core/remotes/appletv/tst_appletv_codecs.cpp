// OPACK, TLV8 and the stored credentials: the encodings' vectors, the
// decoder's back-references and its refusals of malformed or hostile input.
#include "core/remotes/appletv/hap_credentials.h"
#include "core/remotes/appletv/hap_tlv.h"
#include "core/remotes/appletv/opack.h"

#include <QtTest>

using namespace kelzo::appletv;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

class TestAppleTvCodecs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void packHidRequest()
    {
        const QByteArray packed = Opack::pack(OpackMap{{QStringLiteral("_i"), QStringLiteral("_hidC")}, {QStringLiteral("_t"), 2}});
        QCOMPARE(packed, bytesOf({0xE2, 0x42}) + "_i" + bytesOf({0x45}) + "_hidC" + bytesOf({0x42}) + "_t" + bytesOf({0x0A}));
    }

    void packValues_data()
    {
        QTest::addColumn<OpackValue>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("true") << OpackValue(true) << hex("01");
        QTest::newRow("false") << OpackValue(false) << hex("02");
        QTest::newRow("null") << OpackValue() << hex("04");
        QTest::newRow("-1") << OpackValue(-1) << hex("07");
        QTest::newRow("0") << OpackValue(0) << hex("08");
        QTest::newRow("39") << OpackValue(39) << hex("2f");
        QTest::newRow("40") << OpackValue(40) << hex("3028");
        QTest::newRow("-2") << OpackValue(-2) << hex("30fe");
        QTest::newRow("128") << OpackValue(128) << hex("318000");
        QTest::newRow("-32769") << OpackValue(-32769) << hex("32ff7fffff");
        QTest::newRow("int32 max") << OpackValue(qint64(2147483647)) << hex("32ffffff7f");
        QTest::newRow("int32 max + 1") << OpackValue(qint64(2147483648LL)) << hex("330000008000000000");
        QTest::newRow("double") << OpackValue(1.5) << hex("36000000000000f83f");
        QTest::newRow("empty text") << OpackValue(QString()) << hex("40");
        QTest::newRow("text 32") << OpackValue(QString(32, QLatin1Char('a'))) << hex("60") + QByteArray(32, 'a');
        QTest::newRow("text 33") << OpackValue(QString(33, QLatin1Char('a'))) << hex("6121") + QByteArray(33, 'a');
        QTest::newRow("text 256") << OpackValue(QString(256, QLatin1Char('a'))) << hex("620001") + QByteArray(256, 'a');
        QTest::newRow("text 70000") << OpackValue(QString(70000, QLatin1Char('t'))) << hex("6470110100") + QByteArray(70000, 't');
        QTest::newRow("text utf-8") << OpackValue(QStringLiteral("é")) << hex("42c3a9");
        QTest::newRow("bytes 32") << OpackValue(QByteArray(32, '\1')) << hex("90") + QByteArray(32, '\1');
        QTest::newRow("bytes 33") << OpackValue(QByteArray(33, '\1')) << hex("9121") + QByteArray(33, '\1');
        QTest::newRow("bytes 70000") << OpackValue(QByteArray(70000, '\2')) << hex("9370110100") + QByteArray(70000, '\2');
        QTest::newRow("list") << OpackValue(OpackValue::List{1, QStringLiteral("a")}) << hex("d20941" "61");
        OpackValue::List fifteen(15, OpackValue(0));
        QTest::newRow("list 15") << OpackValue(fifteen) << hex("df") + QByteArray(15, '\x08') + hex("03");
    }
    void packValues()
    {
        QFETCH(OpackValue, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(Opack::packValue(value).toHex(), expected.toHex());
        // What the encoder writes, the decoder reads back.
        QCOMPARE(Opack::unpack(expected), value);
    }

    void mapTerminator_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstByte");
        QTest::addColumn<bool>("terminated");
        QTest::newRow("14 entries") << 14 << 0xEE << false;
        QTest::newRow("15 entries") << 15 << 0xEF << true;
    }
    void mapTerminator()
    {
        QFETCH(int, count);
        QFETCH(int, firstByte);
        QFETCH(bool, terminated);
        OpackMap map;
        for (int i = 0; i < count; ++i)
            map.insert(QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')), i);
        const QByteArray packed = Opack::pack(map);
        QCOMPARE(quint8(packed.front()), quint8(firstByte));
        QCOMPARE(packed.back() == '\x03', terminated);
        QCOMPARE(Opack::unpackMap(packed), map);
    }

    void unpackValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<OpackValue>("expected");
        QTest::newRow("int16 -1") << hex("31ffff") << OpackValue(-1);
        QTest::newRow("int64 all ones") << hex("06ffffffffffffffff") << OpackValue(qint64(-1));
        QTest::newRow("uuid bytes") << hex("05") + QByteArray(16, '\7') << OpackValue(QByteArray(16, '\7'));
        QTest::newRow("float32") << hex("350000c03f") << OpackValue(1.5);
        QTest::newRow("16-byte integer keeps its low 8 bytes") << hex("34") + hex("0100000000000000") + QByteArray(8, '\xff')
                                                              << OpackValue(1);
        QTest::newRow("trailing bytes ignored") << hex("0908") << OpackValue(1);
        QTest::newRow("open list") << hex("df090a03") << OpackValue(OpackValue::List{1, 2});
        QTest::newRow("text length in 4 bytes") << hex("640100000061") << OpackValue(QStringLiteral("a"));
        QTest::newRow("bytes length in 8 bytes") << hex("94010000000000000061") << OpackValue(QByteArray("a"));
        // The key text is object 0; equal texts are kept once, so "b" is object 1.
        OpackValue::Pairs pairs{{QStringLiteral("a"), QStringLiteral("a")}};
        QTest::newRow("back-reference") << hex("e14161a0") << OpackValue(pairs);
        OpackValue::Pairs twice{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("a"), QStringLiteral("b")}};
        QTest::newRow("equal texts kept once") << hex("e2416141624161a1") << OpackValue(twice);
        OpackValue::Pairs byIndex{{QStringLiteral("a"), QByteArray("x")}, {QByteArray("x"), QByteArray("x")}};
        QTest::newRow("byte arrays always kept") << hex("e2416171787178c102") << OpackValue(byIndex);
    }
    void unpackValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(OpackValue, expected);
        QCOMPARE(Opack::unpack(bytes), expected);
    }

    void unpackMapKeys()
    {
        const OpackMap map = Opack::unpackMap(hex("e2" "0a41" "62" "4178" "09"));
        QCOMPARE(map.entries().size(), size_t(2));
        QCOMPARE(map.entries()[0].first, QStringLiteral("2"));
        QCOMPARE(map.find(QStringLiteral("x"))->toInteger(), 1);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Unexpected end of OPACK data");
        QTest::newRow("terminator as value") << hex("03") << QStringLiteral("Unsupported OPACK tag 0x3");
        QTest::newRow("unknown tag") << hex("c5") << QStringLiteral("Unsupported OPACK tag 0xc5");
        QTest::newRow("not a map") << hex("d0") << QStringLiteral("Expected OPACK map, got List<dynamic>");
        QTest::newRow("text past the end") << hex("e14561") << QStringLiteral("OPACK value runs past the end");
        QTest::newRow("huge length") << hex("e1416194ffffffffffffffff") << QStringLiteral("OPACK value runs past the end");
        QTest::newRow("int past the end") << hex("e1416133ff") << QStringLiteral("OPACK value runs past the end");
        QTest::newRow("counted list cut short") << hex("e14161d3") << QStringLiteral("Unexpected end of OPACK data");
        QTest::newRow("open map never closed") << hex("ef416109") << QStringLiteral("Unexpected end of OPACK data");
        QTest::newRow("reference before any object") << hex("e1a008") << QStringLiteral("back-reference 0 out of range");
        QTest::newRow("reference past the list") << hex("e14161c20001") << QStringLiteral("back-reference 256 out of range");
        QTest::newRow("invalid utf-8") << hex("e141ff09") << QStringLiteral("Invalid UTF-8");
        QTest::newRow("100 nested lists") << hex("e14161") + QByteArray(100, '\xd1') + hex("08")
                                          << QStringLiteral("OPACK nesting deeper than 64 levels");
        QTest::newRow("nested open maps") << QByteArray(100000, '\xef') << QStringLiteral("OPACK nesting deeper than 64 levels");
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            Opack::unpackMap(bytes);
            QFAIL("decoded");
        } catch (const OpackError &error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    void nestingLimit()
    {
        // 64 levels are read; the 65th is refused.
        auto nested = [](int depth) { return QByteArray(depth, '\xd1') + hex("08"); };
        QCOMPARE(Opack::unpack(nested(64)).kind(), OpackValue::Kind::list);
        QVERIFY_THROWS_EXCEPTION(OpackError, Opack::unpack(nested(65)));
    }

    void manyDistinctKeys()
    {
        // A large map decodes in one pass: every key is new to the object list.
        OpackMap map;
        for (int i = 0; i < 40000; ++i)
            map.insert(QString::number(i, 36), i);
        QCOMPARE(Opack::unpackMap(Opack::pack(map)).size(), 40000);
    }

    void tlvWrite()
    {
        QCOMPARE(HapTlv::write({{6, hex("01")}, {3, QByteArray(32, '\x55')}}), hex("0601010320") + QByteArray(32, '\x55'));
        QCOMPARE(HapTlv::write({{1, QByteArray()}}), hex("0100"));
        QCOMPARE(HapTlv::write({{5, QByteArray(255, 'x')}}), hex("05ff") + QByteArray(255, 'x'));
        const QByteArray long600 = HapTlv::write({{5, QByteArray(600, 'y')}});
        QCOMPARE(long600, hex("05ff") + QByteArray(255, 'y') + hex("05ff") + QByteArray(255, 'y') + hex("055a")
                              + QByteArray(90, 'y'));
    }

    void tlvRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("fragments joined") << HapTlv::write({{5, QByteArray(300, 'z')}}) << 5 << QByteArray(300, 'z');
        QTest::newRow("trailing byte ignored") << hex("06010105") << 6 << hex("01");
        QTest::newRow("apart fragments joined") << hex("0501610601010501" "62") << 5 << QByteArray("ab");
    }
    void tlvRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, type);
        QFETCH(QByteArray, value);
        QCOMPARE(HapTlv::read(bytes).value(quint8(type)), value);
    }

    void tlvTruncated()
    {
        try {
            HapTlv::read(hex("060501"));
            QFAIL("read");
        } catch (const HapTlvError &error) {
            QCOMPARE(error.message(), QStringLiteral("Truncated TLV8 value for tag 6"));
        }
    }

    void credentialsParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::newRow("four parts") << QStringLiteral("aa:bb:cc:dd") << true;
        QTest::newRow("upper case") << QStringLiteral("AA:bb:cc:dd") << true;
        QTest::newRow("three parts") << QStringLiteral("aa:bb:cc") << false;
        QTest::newRow("five parts") << QStringLiteral("aa:bb:cc:dd:ee") << false;
        QTest::newRow("odd digits") << QStringLiteral("aaa:bb:cc:dd") << false;
        QTest::newRow("not hex") << QStringLiteral("zz:bb:cc:dd") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void credentialsParse()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        const std::optional<HapCredentials> parsed = HapCredentials::tryParse(text);
        QCOMPARE(parsed.has_value(), parses);
        if (parses)
            QCOMPARE(parsed->toStorageString(), text.toLower());
    }

    void credentialsRoundTrip()
    {
        const HapCredentials credentials{QByteArray(32, '\1'), QByteArray(32, '\2'), QByteArray("ATV-ID"),
                                         QByteArray("5c1e7d2a-0000-4000-8000-abcdefabcdef")};
        QCOMPARE(HapCredentials::tryParse(credentials.toStorageString()), credentials);
        QVERIFY(!HapCredentials::tryParse(std::nullopt));
        QVERIFY_THROWS_EXCEPTION(HexFormatError, HapCredentials::hexDecode(QStringLiteral("abc")));
    }
};

QTEST_GUILESS_MAIN(TestAppleTvCodecs)
#include "tst_appletv_codecs.moc"
