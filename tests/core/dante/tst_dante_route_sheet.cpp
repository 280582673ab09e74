/*
 * Checks how route lists are written, read and compared. DanteRouteSheet::parse takes CSV or JSON
 * text, and most tests feed it a text and compare the routes, or the error message, with what is
 * expected. Others build a sheet from subscriptions, load a preset, or reduce two subscription
 * maps to route maps and count their differences. A pattern runs through all of them: routes
 * without a usable channel or name are dropped quietly, while a wrong structure or type is an
 * error.
 */
#include "core/dante/dante_route_diff.h"
#include "core/dante/dante_route_preset.h"
#include "core/dante/dante_route_sheet.h"

#include <QRegularExpression>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::dante;

namespace {

// The optional RX channel name comes last here, although it is the third field of the entry.
DanteRouteEntry route(const QString &rx, qint64 channel, const QString &txDevice, const QString &txChannel,
                      std::optional<QString> name = std::nullopt)
{
    return {rx, channel, std::move(name), txDevice, txChannel};
}

// Returns the message of a refused text, or "(read)" when parsing succeeds. Just the format error
// is caught, so another exception type would escape and fail the test instead of passing as a
// message.
QString parseError(const QString &text)
{
    try {
        DanteRouteSheet::parse(text);
    } catch (const DanteRouteSheetFormatError &e) {
        return e.message();
    }
    return QStringLiteral("(read)");
}

} // namespace

class TestDanteRouteSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void csvRoundTrip()
    {
        DanteRouteSheet sheet;
        // Each route strains one rule: a comma and quotes, blanks and a carriage return, formula
        // signs, and apostrophes that were there before writing.
        sheet.routes = {
            route("Stage-Box", 1, "MIC", "CH1", QStringLiteral("In 1")),
            route("Amp, left", 2, "Desk \"A\"", "Out, 2"),
            route("  padded", 10, "tx", "ch\r1"),
            route("=HYPERLINK(\"x\")", 3, "+cmd", "-1", QStringLiteral("@SUM(A1)")),
            route("'=already", 4, "'plain", "'", QStringLiteral("''+two")),
        };
        const QString csv = sheet.toCsv();
        const QStringList lines = csv.split('\n');
        QCOMPARE(lines.first(), QStringLiteral("rxDevice,rxChannelId,rxChannelName,txDevice,txChannel"));
        QCOMPARE(lines.at(1), QStringLiteral("Stage-Box,1,In 1,MIC,CH1"));
        // A missing channel name leaves an empty column, so the rows keep five columns. Fields
        // with a comma or a quote are quoted, and inner quotes are doubled.
        QCOMPARE(lines.at(2), QStringLiteral("\"Amp, left\",2,,\"Desk \"\"A\"\"\",\"Out, 2\""));
        // A field starting with =, +, - or @ gets an apostrophe in front, so that a spreadsheet
        // shows it as text and does not calculate it.
        QCOMPARE(lines.at(4), QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\",3,'@SUM(A1),'+cmd,'-1"));
        // Apostrophes that already stand before such a sign get one more: "'=already" becomes
        // "''=already". Reading can then take off exactly one and restore the original. "'plain"
        // and a lone apostrophe stay as they are, because no sign follows.
        QCOMPARE(lines.at(5), QStringLiteral("''=already,4,'''+two,'plain,'"));
        // Lines end in a bare line feed. The carriage return inside "ch\r1" is data and is
        // followed by a 1.
        QVERIFY(csv.endsWith(QStringLiteral("\n")) && !csv.contains(QStringLiteral("\r\n")));

        QList<DanteRouteEntry> expected = sheet.routes;
        expected[2].rxDevice = QStringLiteral("padded"); // unquoted edges are trimmed
        // Reads the same sheet with both kinds of line ending. The carriage return within the
        // quoted field has to survive in either.
        for (const QString &text : {csv, QString(csv).replace("\n", "\r\n")}) {
            const DanteRouteSheet read = DanteRouteSheet::parse(text);
            QCOMPARE(read.routes, expected);
            // CSV has no place for these, so the reader supplies version 1 and an export time and
            // leaves the name unset.
            QCOMPARE(read.formatVersion, 1);
            QVERIFY(!read.name);
            QVERIFY(read.exportedAt.has_value());
        }
    }

    void csvLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("read"); // one "rx|n|name|tx|ch" per route
        // With four columns there is no name column, and the third field is the TX device; from
        // five columns on, the third is the channel name.
        QTest::newRow("four columns, trimmed") << "amp1, 3 ,tx1,ch1" << QStringList{"amp1|3||tx1|ch1"};
        QTest::newRow("empty name") << "amp1,3,,tx1,ch1" << QStringList{"amp1|3||tx1|ch1"};
        QTest::newRow("extra columns") << "amp1,3,In 3,tx1,ch1,extra" << QStringList{"amp1|3|In 3|tx1|ch1"};
        QTest::newRow("snake-case header") << "rx_device,rx_channel,tx_device,tx_channel\na,1,t,c" << QStringList{"a|1||t|c"};
        // A first line whose first field begins with RxDevice is taken for column titles, whatever
        // follows, so a real device of that name would lose its route there.
        QTest::newRow("a data line naming RxDevice is a header") << "RxDevice-1,1,t,c\na,2,t,c" << QStringList{"a|2||t|c"};
        QTest::newRow("blank lines and a byte-order mark") << "\uFEFF\n\n a,1,t,c \n\n" << QStringList{"a|1||t|c"};
        // 0x1F is 31 and +7 is 7. -2 is a readable number but no channel, so that route is
        // dropped.
        QTest::newRow("hexadecimal and signed channels") << "a,0x1F,t,c\na,+7,t,c\na,-2,t,c" << QStringList{"a|31||t|c", "a|7||t|c"};
        // Channel 0, text, an empty TX device and a number too large for 64 bits each drop their
        // route without an error. Too few columns, by contrast, is an error.
        QTest::newRow("invalid routes dropped") << "a,0,t,c\na,x,t,c\na,1,,c\na,99999999999999999999,t,c" << QStringList{};
        QTest::newRow("unclosed quote runs to the end") << "a,1,t,\"c,d" << QStringList{"a|1||t|c,d"};
        // A quote in the middle of a field also starts quoting: the comma between y and z belongs
        // to the field, and both quotes vanish.
        QTest::newRow("quote inside a field") << "a,1,t,x\"y,z\"w" << QStringList{"a|1||t|xy,zw"};
        // A leading square bracket does not select JSON. It simply becomes part of the device
        // name.
        QTest::newRow("a JSON array is CSV") << "[a,1,t,c" << QStringList{"[a|1||t|c"};
    }
    void csvLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, read);
        QStringList got;
        // The loop keeps the temporary sheet alive because routes is a data member of it. With an
        // accessor that returned a reference, the sheet would be gone before the first pass.
        for (const DanteRouteEntry &r : DanteRouteSheet::parse(text).routes)
            got << QStringList{r.rxDevice, QString::number(r.rxChannelId), r.rxChannelName.value_or(QString()),
                               r.txDevice, r.txChannel}
                       .join('|');
        QCOMPARE(got, read);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << " \n\t " << "Empty route sheet";
        QTest::newRow("three fields after the header")
            << "rxDevice,rxChannelId,txDevice,txChannel\n\na,1,t" << QString("CSV line 2: need \u22654 columns");
        // An empty message column accepts any error text, since the wording here depends on the
        // JSON reader.
        QTest::newRow("not an object") << "{1}" << "";
        QTest::newRow("format") << R"({"format":"other-routes"})"
                                << R"(Unsupported route sheet format "other-routes" (expected "kelzo-dante-routes"))";
        QTest::newRow("version 2") << R"({"formatVersion":2})" << "Unsupported formatVersion 2 (max 1)";
        // Versions below 1 are refused as well, with the same message as those above the maximum.
        QTest::newRow("version 0") << R"({"formatVersion":0,"routes":[]})" << "Unsupported formatVersion 0 (max 1)";
        QTest::newRow("channel as text") << R"({"routes":[{"rxDevice":"a","rxChannelId":"1","txDevice":"t","txChannel":"c"}]})"
                                         << "\"rxChannelId\" must be a whole number, not \"1\"";
        // 3.0 is refused although its value is whole, and the message repeats it as written, so
        // the number's spelling must survive until this check.
        QTest::newRow("channel as a fraction") << R"({"routes":[{"rxDevice":"a","rxChannelId":3.0,"txDevice":"t","txChannel":"c"}]})"
                                               << "\"rxChannelId\" must be a whole number, not 3.0";
        QTest::newRow("numeric name") << R"({"name":5})" << "\"name\" must be text, not number";
        QTest::newRow("one character too many")
            << QString(DanteRouteSheet::kMaxCharacters + 1, 'x') << "Route sheet exceeds 1048576 characters";
    }
    void errors()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QString got = parseError(text);
        if (message.isEmpty())
            QVERIFY2(got != QStringLiteral("(read)") && !got.isEmpty(), qPrintable(got));
        else
            QCOMPARE(got, message);
    }

    // The text is filled to exactly the limit. (1048576 - 100) / 8 gives 131059 lines, or 1048472
    // characters, which leaves 104: six for the start of the last line and 98 for its channel
    // name. The six characters of blanks and line feeds put around it would exceed the limit if
    // the size were measured before trimming.
    void sizeLimitCountsTheTrimmedText()
    {
        const QString line = QStringLiteral("a,1,t,c\n");
        const qsizetype lines = (DanteRouteSheet::kMaxCharacters - 100) / line.size();
        QString text = line.repeated(lines);
        text += QStringLiteral("a,1,t,") + QString(DanteRouteSheet::kMaxCharacters - text.size() - 6, 'c');
        QCOMPARE(text.size(), DanteRouteSheet::kMaxCharacters);
        QCOMPARE(DanteRouteSheet::parse(QStringLiteral("  \n") + text + QStringLiteral("\n  ")).routes.size(), lines + 1);
    }

    void jsonSheets()
    {
        DanteRouteSheet sheet;
        sheet.name = QStringLiteral("Hall \u00e9");
        sheet.exportedAt = QStringLiteral("2025-01-31T09:15:02.123456Z");
        // The first name is empty rather than absent. It is not written, and so it reads back as
        // absent.
        sheet.routes = {route("amp", 1, "MIC", "CH1", QString()), route("amp", 2, "MIC", "CH2", QStringLiteral("In 2"))};
        // Pins the indented form, the order of the members and the é written as itself, not as an
        // escape. The letter is joined in as a QChar.
        QCOMPARE(sheet.toJsonString(), QStringLiteral(R"({
  "format": "kelzo-dante-routes",
  "formatVersion": 1,
  "name": "Hall )") + QChar(0xe9) + QStringLiteral(R"(",
  "exportedAt": "2025-01-31T09:15:02.123456Z",
  "routes": [
    {
      "rxDevice": "amp",
      "rxChannelId": 1,
      "txDevice": "MIC",
      "txChannel": "CH1"
    },
    {
      "rxDevice": "amp",
      "rxChannelId": 2,
      "rxChannelName": "In 2",
      "txDevice": "MIC",
      "txChannel": "CH2"
    }
  ]
})"));
        const DanteRouteSheet read = DanteRouteSheet::parse(sheet.toJsonString());
        QCOMPARE(read.name, sheet.name);
        QCOMPARE(read.exportedAt, sheet.exportedAt);
        QCOMPARE(read.routes.at(1), sheet.routes.at(1));
        QVERIFY(!read.routes.at(0).rxChannelName.has_value());

        // An empty sheet name is left out like an empty channel name, whereas an empty route list
        // is still written.
        sheet.name = QString();
        sheet.routes.clear();
        QCOMPARE(toJsonText(sheet.toJson()),
                 QStringLiteral(R"({"format":"kelzo-dante-routes","formatVersion":1,"exportedAt":"2025-01-31T09:15:02.123456Z","routes":[]})"));
    }

    void jsonRouteLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("routes");
        // The additional "confidence" member lets the same object serve as a route and as a
        // subscription; reading a route ignores it.
        const QString one = QStringLiteral(R"({"rxDevice":"a","rxChannelId":1,"txDevice":"t","txChannel":"c","confidence":"sent"})");
        // List elements that are not objects or lack members are dropped. A member of the wrong
        // type is an error instead, as the rows of errors_data show.
        QTest::newRow("bare routes") << QString(R"({"routes":[%1, 5, {"rxDevice":"a"}]})").arg(one) << 1;
        QTest::newRow("subscriptions when routes is null") << QString(R"({"routes":null,"subscriptions":[%1]})").arg(one) << 1;
        // The subscriptions are a fallback for a routes member that is null. An empty list is a
        // valid answer and stays empty.
        QTest::newRow("empty routes win over subscriptions") << QString(R"({"routes":[],"subscriptions":[%1]})").arg(one) << 0;
        // A null format or version counts as not given and passes the checks. Text in place of the
        // list yields no routes and no error.
        QTest::newRow("routes not a list") << R"({"format":null,"formatVersion":null,"routes":"x"})" << 0;
    }
    void jsonRouteLists()
    {
        QFETCH(QString, text);
        QFETCH(int, routes);
        QCOMPARE(DanteRouteSheet::parse(text).routes.size(), routes);
    }

    void sheetFromSubscriptions()
    {
        QMap<QString, DanteSubscription> subscriptions;
        for (const char *key : {"amp|2", "Amp|1", "amp|10"}) {
            const QStringList parts = QString::fromLatin1(key).split('|');
            subscriptions.insert(key, {parts[0], parts[1].toInt(), "MIC", "CH1", DanteSubConfidence::verified});
        }
        // Has no TX device, so there is nothing to route and it must be missing from the sheet.
        subscriptions.insert("amp|3", {"amp", 3, "", "CH1", DanteSubConfidence::sent});
        const DanteRouteSheet sheet = DanteRouteSheet::fromSubscriptions(subscriptions, QStringLiteral("Hall"));
        QStringList keys;
        for (const DanteRouteEntry &r : sheet.routes)
            keys << r.key();
        // Keys are ordered as text, so channel 10 comes before channel 2.
        QCOMPARE(keys, (QStringList{"Amp|1", "amp|10", "amp|2"}));
        QCOMPARE(sheet.name, QStringLiteral("Hall"));
        // The export time is in UTC, with either three or six digits of a second's fraction.
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z$)"))
                    .match(*sheet.exportedAt)
                    .hasMatch());
    }

    void presetsKeepValidRoutes()
    {
        // Channel 0 makes the second route invalid, so it is dropped on loading and not written
        // again. The empty notes are left out on writing, while savedAt passes through unchanged
        // even though "x" is no date.
        const Json stored = parseJson(R"({"name":"Show","routes":[{"rxDevice":"a","rxChannelId":1,"txDevice":"t","txChannel":"c"},
                                          {"rxDevice":"a","rxChannelId":0,"txDevice":"t","txChannel":"c"}],"savedAt":"x","notes":""})");
        const DanteRoutePreset preset = DanteRoutePreset::fromJson(stored);
        QCOMPARE(preset.routes.size(), 1);
        QCOMPARE(toJsonText(preset.toJson()),
                 QStringLiteral(R"({"name":"Show","routes":[{"rxDevice":"a","rxChannelId":1,"txDevice":"t","txChannel":"c"}],"savedAt":"x"})"));
    }

    void diff()
    {
        QMap<QString, DanteSubscription> snapshot;
        QMap<QString, DanteSubscription> grid;
        for (int n = 1; n <= 5; ++n) {
            const DanteSubscription s{"amp", n, "MIC", QStringLiteral("CH%1").arg(n), DanteSubConfidence::verified};
            snapshot.insert(s.key(), s);
            // The two sides differ in confidence alone, which is no part of a route, so these five
            // must count as unchanged.
            grid.insert(s.key(), s.copyWith(DanteSubConfidence::sent));
        }
        snapshot.insert("amp|6", {"amp", 6, "MIC", "CH6", DanteSubConfidence::verified});
        grid.insert("amp|7", {"amp", 7, "MIC", "CH7", DanteSubConfidence::unknown});
        grid.insert("amp|8", {"amp", 8, "", "", DanteSubConfidence::unknown});
        grid.insert("amp|0", {"amp", 0, "MIC", "CH1", DanteSubConfidence::unknown});

        const DanteRouteDiff diff = DanteRouteDiff::compare(DanteRouteDiff::mapFromSubscriptions(snapshot),
                                                            DanteRouteDiff::mapFromSubscriptions(grid));
        // The counts are added, removed, changed and unchanged. Channels 1 to 5 are equal and
        // channel 6 is missing from the grid. Of the three keys that only the grid has, 0, 7 and
        // 8, two count as added.
        QCOMPARE(DanteRouteDiff::summary(diff), QStringLiteral("+2 / \u22121 / ~0 / =5"));
        QCOMPARE(diff.rows.at(5).kind, DanteRouteDiffKind::removed);
        QCOMPARE(diff.rows.at(5).before->txChannel, QStringLiteral("CH6"));
        // A removed row has its old route in before and nothing in after, so after must be tested
        // before it is used.
        QVERIFY(!diff.rows.at(5).after);

        // The TX channel differs in case alone, and that is enough for a change: names are
        // compared exactly.
        QMap<QString, DanteRouteEntry> caseOnly{{"a|1", route("a", 1, "MIC", "ch1")}};
        QMap<QString, DanteRouteEntry> upper{{"a|1", route("a", 1, "MIC", "CH1", QStringLiteral("ignored"))}};
        QCOMPARE(DanteRouteDiff::summary(DanteRouteDiff::compare(caseOnly, upper)), QStringLiteral("+0 / \u22120 / ~1 / =0"));
        QCOMPARE(DanteRouteDiff::summary(DanteRouteDiff::compare({}, {})), QStringLiteral("+0 / \u22120 / ~0 / =0"));
    }
};

QTEST_GUILESS_MAIN(TestDanteRouteSheet)
#include "tst_dante_route_sheet.moc"
