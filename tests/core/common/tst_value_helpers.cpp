/*
 * Pins the exact results of the small JSON, address, text and byte helpers, odd inputs included.
 * Decoding is lenient about commas and white space outside strings but must leave the text inside
 * them alone. Decoding, encoding and address parsing report bad input as KelzoException, while
 * several text helpers drop or keep what they cannot use.
 */
#include "core/common/value_helpers.h"
#include "platform/kelzo_exception.h"

#include <QtTest>

using namespace kelzo;

class TestValueHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lenientDecode_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trailing commas") << "{\"a\": [1, 2, ], }" << "{\"a\":[1,2]}";
        // Input with nothing in it decodes to an empty JSON string rather than an error.
        QTest::newRow("white space only") << " \n\t " << "\"\"";
        QTest::newRow("space inside value kept") << "{ \"name\" : \"Living Room\" }" << "{\"name\":\"Living Room\"}";
        // The escaped quote must not be taken for the end of the string, or the spaces after it
        // would be stripped.
        QTest::newRow("escaped quote keeps following spaces")
            << "{\"a\": \"x \\\"b c\\\" d\"}" << "{\"a\":\"x \\\"b c\\\" d\"}";
        QTest::newRow("comma before bracket inside text kept") << "[\"a,]\", \"b, }\"]" << "[\"a,]\",\"b, }\"]";
        QTest::newRow("integer and real stay apart") << "{\"i\": 2, \"r\": 2.0}" << "{\"i\":2,\"r\":2.0}";
        QTest::newRow("key order kept") << "{\"z\":1,\"a\":2,\"m\":3}" << "{\"z\":1,\"a\":2,\"m\":3}";
        QTest::newRow("unicode spaces and BOM") << QString(QChar(0xFEFF)) + "[1,\u00a02]" << "[1,2]";
    }
    void lenientDecode()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(jsonDecode(input).dump()), expected);
    }

    void decodeErrorsAndPassThrough()
    {
        try {
            jsonDecode(QStringLiteral("{a:1}"));
            QFAIL("no exception");
        } catch (const KelzoException &e) {
            QVERIFY(e.message().startsWith("Failed to decode JSON: "));
        }
        const Json map = {{"k", "v w"}};
        QCOMPARE(jsonDecode(map), map);
    }

    void encodeRoundTripAndErrors()
    {
        const char *text = "{\"b\":1,\"a\":2.0,\"s\":\"x \\\"y\\\"\"}";
        const Json value = Json::parse(text);
        QCOMPARE(jsonEncode(value), QString::fromLatin1(text));
        QCOMPARE(jsonDecode(jsonEncode(value)), value);
        const auto expectEncodeError = [](const Json &bad) {
            try {
                jsonEncode(bad);
                return false;
            } catch (const KelzoException &e) {
                return e.message().startsWith("Failed to encode JSON: ");
            }
        };
        QVERIFY(expectEncodeError(Json{{"bad", std::string("\xff\xfe")}}));
        // JSON has no form for NaN, so encoding has to refuse it instead of writing something
        // else.
        QVERIFY(expectEncodeError(Json{{"nan", std::nan("")}}));
    }

    void addressConversions()
    {
        // The LL suffix matters: 192 shifted by 24 is 3221225472, more than a 32-bit int holds.
        QCOMPARE(intToIp((192LL << 24) | (168 << 16) | (1 << 8) | 10), QStringLiteral("192.168.1.10"));
        QCOMPARE(ipToHex("192.168.1.10"), QStringLiteral("c0a8010a"));
        QCOMPARE(ipToHex(""), QString());
        // Two digits per part is a minimum: 300 becomes 12c, which makes nine characters in all.
        QCOMPARE(ipToHex("1.2.3.300"), QStringLiteral("01020312c"));
        // Parts after the fourth are dropped, while fewer than four throw.
        QCOMPARE(getIPList("10.0.0.7.9"), (QList<int>{10, 0, 0, 7}));
        QVERIFY_THROWS_EXCEPTION(KelzoException, getIPList("10.0.0"));
        QVERIFY_THROWS_EXCEPTION(KelzoException, ipToHex("10.x.0.1"));
    }

    void textHelpers()
    {
        // Values go in by position, not by the name in the brackets; a marker without a value
        // stays as it is.
        QCOMPARE(replacePlaceholder("a %(x) b %(y) c %(z)", {"1", "2"}), QStringLiteral("a 1 b 2 c %(z)"));
        // The second value looks like a marker itself. It is neither replaced again nor counted as
        // a missing parameter.
        QCOMPARE(replacePlaceholder("a %(x) b %(y)", {"1", "%(y)"}, MissingParameter::refuse), QStringLiteral("a 1 b %(y)"));
        QVERIFY_THROWS_EXCEPTION(KelzoException,
                                 replacePlaceholder("a %(x) b %(y)", {"1"}, MissingParameter::refuse));
        QCOMPARE(parseCcToTc("userLockMap"), QStringLiteral("User Lock Map"));
        QCOMPARE(parseCcToTc("HTTPServer"), QStringLiteral("Httpserver"));
        // The digit is dropped, and a run of capitals is not split.
        QCOMPARE(parseCcToTc("ABC def2"), QStringLiteral("ABC Def"));
        QCOMPARE(addLeadingZeros(5), QStringLiteral("05"));
        QCOMPARE(addLeadingZeros(123), QStringLiteral("123"));
        // The null, the percent signs and the accented letter all part the text, and a run of them
        // yields no empty entries.
        QCOMPARE(filterAsciiAndSymbols(QString("ab") + QChar(0) + "cd%%%ef\u00e9"), (QStringList{"ab", "cd", "ef"}));
        QCOMPARE(removeNullCharacters(QString("a") + QChar(0) + "b"), QStringLiteral("ab"));
        // The literal is split so that it cannot be read as a trigraph. Its three bytes give Pz8+
        // in Base64, and the plus is then percent-encoded.
        QCOMPARE(base64UrlEncode("?" "?>"), QStringLiteral("Pz8%2B"));
        QCOMPARE(base64UrlEncode("a"), QStringLiteral("YQ%3D%3D"));
        // Only quoted values with no space after the colon are found, and the later of two equal
        // keys wins.
        const auto pairs = extractKeyValuePairs(R"({"a":"1","b": "2","c":3,"a":"4"})");
        QCOMPARE(pairs.value("a"), QStringLiteral("4"));
        QVERIFY(!pairs.contains("b"));
        QVERIFY(!pairs.contains("c"));
        QCOMPARE(symbols().size(), 29);
        // A lone surrogate has no UTF-8 form and becomes the three bytes of U+FFFD.
        QCOMPARE(utf8Encode(QString(QChar(0xD800))), QByteArray("\xEF\xBF\xBD"));
    }

    void byteSlices()
    {
        const QByteArray ten("0123456789");
        // The end index is inclusive: 2 to 9 gives eight bytes, and 2 to 4 below gives three. An
        // end past the last byte is cut to the array.
        QCOMPARE(getBytesFromByteArray(ten, 2, 9), QByteArray("23456789"));
        QCOMPARE(getBytesFromByteArray(ten, 2, 10), QByteArray("23456789"));
        QCOMPARE(getBytesFromByteArray(ten, 2), QByteArray("23456789"));
        QCOMPARE(getBytesFromByteArray(ten, 2, 4), QByteArray("234"));
    }
};

QTEST_GUILESS_MAIN(TestValueHelpers)
#include "tst_value_helpers.moc"
