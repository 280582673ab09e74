/*
 * Checks how a matrix's status reply becomes a record, family by family, and the text that goes
 * the other way: status URLs, command lines and session cookies. The reply tests look up a
 * family's dialect, which lists its groups, trailers and names, build bytes from it with
 * buildSxStatus or statusReply, and hand both to parseStatus. The result holds a record or an
 * error, so the record is tested before its groups and names are read. The names are optional
 * within the record, since one family gives its groups without them. Records read from stored JSON
 * are held to the same byte range.
 */
#include "core/devices/kinds/status_matrix/status_dialect.h"
#include "core/devices/kinds/status_matrix/status_record_json.h"
#include "peers/sxmatrix/sx_status_frame.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::sxmatrix;

// Lets the family travel through the data tables as a QVariant. The macro has to stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(kelzo::sxmatrix::SxFamily)

class TestSxStatusParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The first two families ask for four fields and end in a bare slash; the others ask for five
    // and end in the number given to statusUrl, here 1234.
    void familyFrames_data()
    {
        QTest::addColumn<SxFamily>("family");
        QTest::addColumn<QString>("routeGroup");
        QTest::addColumn<int>("groupSize");
        QTest::addColumn<QString>("url");
        QTest::newRow("633") << SxFamily::kv633 << "video_mx" << 4 << "http://10.0.0.9/binary" + QString("12345678,").repeated(4) + ".get/";
        QTest::newRow("645") << SxFamily::kv645 << "out_souece" << 4 << "http://10.0.0.9/binary" + QString("12345678,").repeated(4) + ".get/";
        QTest::newRow("676") << SxFamily::kv676 << "source_mx" << 16 << "http://10.0.0.9/binary" + QString("12345678,").repeated(5) + ".get1234";
        QTest::newRow("684") << SxFamily::kv684 << "source_mx" << 16 << "http://10.0.0.9/binary" + QString("12345678,").repeated(5) + ".get1234";
        QTest::newRow("722") << SxFamily::kv722 << "source_mx" << 4 << "http://10.0.0.9/binary" + QString("12345678,").repeated(5) + ".get1234";
        QTest::newRow("742") << SxFamily::kv742 << "source_mx" << 8 << "http://10.0.0.9/binary" + QString("12345678,").repeated(5) + ".get1234";
    }
    // Every family's reply comes back as it was built: groups from the first
    // non-zero byte after the first "WEB" (or the fixed skip), names from the window.
    void familyFrames()
    {
        QFETCH(SxFamily, family);
        QFETCH(QString, routeGroup);
        QFETCH(int, groupSize);
        QFETCH(QString, url);
        const SxDialect &d = dialect(family);
        QCOMPARE(statusUrl(d, QStringLiteral("10.0.0.9"), 1234), url);

        QList<int> route;
        for (int i = 0; i < groupSize; ++i)
            route.append((i + 1) % groupSize);  // starts with 0: only the offset keeps it from being skipped
        // For four outputs the loop gives 1, 2, 3, 0 and this line turns it into 0, 2, 3, 0, so
        // the group begins with a zero that belongs to the data.
        route[0] = 0;
        // The first name holds the marker text itself: a parser that looked for the last "WEB"
        // would start reading among the names.
        const QStringList inputs{QStringLiteral("Cam WEB"), QStringLiteral("PC"), QStringLiteral("Blu-ray"),
                                 QStringLiteral("Stage")};
        const auto frame = test::buildSxStatus(d, {{routeGroup, route}, {QStringLiteral("in_port_status"), {1, 0, 1, 0}}},
                                               {{QStringLiteral("inputs"), inputs}});
        const SxParseResult parsed = parseStatus(d, frame.bytes);
        QVERIFY2(parsed.record, qPrintable(parsed.error));
        // A keepPerGroup of 0 keeps the whole group. Otherwise the record holds just that many
        // values from its start, and the expected route is cut to match.
        QCOMPARE(parsed.record->group(routeGroup).mid(0, groupSize), route.mid(0, d.keepPerGroup ? d.keepPerGroup : groupSize));
        // The record has an entry for every group and trailer of the dialect, also for those the
        // frame was given no values for.
        QCOMPARE(parsed.record->groups.size(), qsizetype(d.groups.size() + d.trailers.size()));
        if (!d.trailers.empty())
            QCOMPARE(parsed.record->group(QStringLiteral("in_port_status")), (QList<int>{1, 0, 1, 0}));
        QVERIFY(parsed.record->names);
        QCOMPARE(parsed.record->names->value(QStringLiteral("inputs")).mid(0, 4), inputs);
        // No presets or edids were passed in, so the builder's own filling shows: the key and a
        // position counted from 1, which makes index 7 "presets8".
        QCOMPARE(parsed.record->names->value(QStringLiteral("presets")).value(7), QStringLiteral("presets8"));
        QCOMPARE(parsed.record->names->value(QStringLiteral("edids")).value(0), QStringLiteral("edids1"));
    }

    void statusReplyReadsBack_data()
    {
        QTest::addColumn<SxFamily>("family");
        QTest::newRow("633") << SxFamily::kv633;
        QTest::newRow("645") << SxFamily::kv645;
        QTest::newRow("676") << SxFamily::kv676;
        QTest::newRow("684") << SxFamily::kv684;
        QTest::newRow("722, data a fixed skip after the marker") << SxFamily::kv722;
    }
    // The reply a demo unit sends is read back as the record it was made from;
    // an empty name goes as a blank, so the names behind it keep their place.
    void statusReplyReadsBack()
    {
        QFETCH(SxFamily, family);
        const SxDialect &d = dialect(family);
        SxStatusRecord record;
        for (const SxGroup &g : d.groups) {
            QList<int> values;
            // Gives 1, 4, 0, 3, 6, 2, 5 and then repeats. The first value is not 0, so a search
            // for the first non-zero byte stops at the start of the data, and none is large enough
            // for the value offset to apply.
            for (int i = 0; i < g.size; ++i)
                values << (i * 3 + 1) % 7;
            record.groups.append({QLatin1String(g.name), values});
        }
        // Trailers go behind the groups because the records are compared as whole lists, order
        // included.
        for (const SxTrailer &t : d.trailers)
            record.groups.append({QLatin1String(t.name), {1, 0, 2, 5}});
        QMap<QString, QStringList> names;
        // The second name of each list is left empty on purpose; the others are the key and their
        // index, so a name that slipped by one place would show.
        for (const SxNameList &list : d.names)
            for (int i = 0; i < list.count; ++i)
                names[QLatin1String(list.key)] << (i == 1 ? QString() : QStringLiteral("%1 %2").arg(QLatin1String(list.key)).arg(i));
        record.names = names;

        const SxParseResult parsed = parseStatus(d, statusReply(d, record));
        QVERIFY2(parsed.record, qPrintable(parsed.error));
        QCOMPARE(parsed.record->groups, record.groups);
        QVERIFY(parsed.record->names);
        for (const SxNameList &list : d.names) {
            QStringList expected = names.value(QLatin1String(list.key));
            // The blank that was sent for the empty name is read back as a single space, not as an
            // empty string. This needs at least two names in every list.
            expected[1] = QStringLiteral(" ");
            QCOMPARE(parsed.record->names->value(QLatin1String(list.key)), expected);
        }
    }

    // From a family's threshold upwards the threshold is taken off: 128 for the 633, so 200 reads
    // as 72 and 128 as 0; 160 for the 676 and 742, so 200 reads as 40 and 255 as 95. Anything
    // below it stays, as 127 and 159 show.
    void valueOffset_data()
    {
        QTest::addColumn<SxFamily>("family");
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("read");
        QTest::newRow("633 200") << SxFamily::kv633 << 200 << 72;
        QTest::newRow("633 127") << SxFamily::kv633 << 127 << 127;
        QTest::newRow("633 128") << SxFamily::kv633 << 128 << 0;
        QTest::newRow("676 200") << SxFamily::kv676 << 200 << 40;
        QTest::newRow("676 159") << SxFamily::kv676 << 159 << 159;
        QTest::newRow("676 127") << SxFamily::kv676 << 127 << 127;
        QTest::newRow("742 255") << SxFamily::kv742 << 255 << 95;
    }
    void valueOffset()
    {
        QFETCH(SxFamily, family);
        QFETCH(int, raw);
        QFETCH(int, read);
        const SxDialect &d = dialect(family);
        auto frame = test::buildSxStatus(d, {}, {});
        // The second value is patched, so the first byte, from which the start of the data may be
        // found, stays as built. Where char is signed, 200 is stored as -56, and the parser has to
        // read it as unsigned to get 72.
        frame.bytes[frame.dataStart + 1] = static_cast<char>(raw);
        const SxParseResult parsed = parseStatus(d, frame.bytes);
        QVERIFY2(parsed.record, qPrintable(parsed.error));
        QCOMPARE(parsed.record->value(QLatin1String(d.groups[0].name), 1), read);
    }

    // Replies that cannot be read give no record, so the caller keeps its last state.
    void unreadable_data()
    {
        QTest::addColumn<SxFamily>("family");
        QTest::addColumn<int>("keep");  // bytes kept of the built reply; -1 drops the marker
        QTest::addColumn<bool>("markerMissing");
        QTest::newRow("633 without WEB") << SxFamily::kv633 << -1 << true;
        QTest::newRow("676 without WEB") << SxFamily::kv676 << -1 << true;
        QTest::newRow("633 shorter than its trailers") << SxFamily::kv633 << 35 << false;
        QTest::newRow("633 cut inside the names") << SxFamily::kv633 << 60 << false;
        QTest::newRow("684 cut inside the groups") << SxFamily::kv684 << 20 << false;
        QTest::newRow("722 cut before its fixed skip ends") << SxFamily::kv722 << 300 << false;
        // The marker is still within these 15 bytes, but with no non-zero byte behind it there is
        // no start of data, which is reported as a missing marker too.
        QTest::newRow("742 only zeros after WEB") << SxFamily::kv742 << 15 << true;
    }
    void unreadable()
    {
        QFETCH(SxFamily, family);
        QFETCH(int, keep);
        QFETCH(bool, markerMissing);
        const SxDialect &d = dialect(family);
        QByteArray bytes = test::buildSxStatus(d, {}, {}).bytes;
        // The replacement is as long as the marker, so nothing else moves, and it changes every
        // occurrence, so a later one cannot be found instead.
        if (keep < 0)
            bytes.replace("WEB", "WEX");
        else
            bytes.truncate(keep);
        const SxParseResult parsed = parseStatus(d, bytes);
        QVERIFY(!parsed.record);
        QCOMPARE(parsed.markerMissing, markerMissing);
        QVERIFY(!parsed.error.isEmpty());
    }

    // A stored record holds what a status reply can: a value that is no
    // status byte (0 to 255) reads as 0, as one that is no integer does.
    void storedValues_data()
    {
        // The column is JSON text put into the array as it stands, so the quoted 7 arrives as a
        // string and not as a number.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("value");
        QTest::newRow("a byte") << "7" << 7;
        QTest::newRow("the largest byte") << "255" << 255;
        QTest::newRow("past a byte") << "256" << 0;
        QTest::newRow("the largest int") << "2147483647" << 0;
        // This is 2^32 + 1: cut down to 32 bits it would become 1 and pass for a byte, so the
        // range has to be checked on the full value.
        QTest::newRow("past an int") << "4294967297" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("text") << "\"7\"" << 0;
    }

    void storedValues()
    {
        QFETCH(QString, stored);
        QFETCH(int, value);
        const Json json = parseJson(QStringLiteral(R"({"source_mx": [%1, 3], "name": {}})").arg(stored).toUtf8());
        const std::optional<SxStatusRecord> record = statusRecordFromJson(json, "source_mx");
        QVERIFY(record);
        // A refused value becomes 0 in its own place; dropping it would move the 3 to another
        // output.
        QCOMPARE(record->group(QStringLiteral("source_mx")), (QList<int>{value, 3}));
    }

    void groupAtReplyEnd()
    {
        // The unit that keeps its names when too few arrive still reads its groups, and a
        // group cut by the end of the reply comes out short.
        const SxDialect &d = dialect(SxFamily::kv742);
        const auto frame = test::buildSxStatus(d, {}, {});
        // The group starts 7 * 16 = 112 bytes into the data. Cutting at 120 leaves it 8 values,
        // cutting at 119 leaves 7, and both cuts lose the names without losing the record.
        const SxParseResult whole = parseStatus(d, frame.bytes.left(frame.dataStart + 7 * 16 + 8));
        QVERIFY(whole.record);
        QVERIFY(!whole.record->names);
        QCOMPARE(whole.record->group(QStringLiteral("audio_analog_src")).size(), 8);
        const SxParseResult shortOne = parseStatus(d, frame.bytes.left(frame.dataStart + 7 * 16 + 7));
        QVERIFY(shortOne.record);
        QCOMPARE(shortOne.record->group(QStringLiteral("audio_analog_src")).size(), 7);
    }

    void commandLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "Stage Left 2" << true;
        QTest::newRow("symbols") << "A/B (x)=1" << true;
        // A semicolon ends a command, so this name would turn one line into two.
        QTest::newRow("semicolon") << "Cam;#video_d out0 matrix=1" << false;
        QTest::newRow("hash") << "#1" << false;
        QTest::newRow("carriage return") << "Cam\r#name" << false;
        QTest::newRow("line feed") << "Cam\n" << false;
        QTest::newRow("tab") << "A\tB" << false;
        QTest::newRow("accent") << "Caf\u00e9" << false;
    }
    void commandLines()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        // The chain runs to its end even when the name is refused; the line remembers the problem,
        // and ok() is asked once at the end.
        const SxCommandLine line = SxCommandLine(QStringLiteral("#name4")).name(QStringLiteral("str"), name).terminate();
        QCOMPARE(line.ok(), accepted);
        if (accepted)
            QCOMPARE(line.text(), "#name4 str=" + name + ";");
        else
            QVERIFY(line.problem()->contains(QStringLiteral("name")));
        // Parameters appear in the order they were set, and without terminate() the text has no
        // closing semicolon.
        QCOMPARE(SxCommandLine(QStringLiteral("#video_d out3")).set(QStringLiteral("matrix"), 2).set(QStringLiteral("onoff"), 1).text(),
                 QStringLiteral("#video_d out3 matrix=2 onoff=1"));
    }

    // An empty cookie column means that no cookie is made. The 633 percent-encodes the plain text;
    // the 645 applies Base64 first, so "x" becomes "eA==" and then "eA%3D%3D".
    void cookies_data()
    {
        QTest::addColumn<SxFamily>("family");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("cookie");
        QTest::newRow("633 plain") << SxFamily::kv633 << "admin" << "admin" << "sx_login_name=admin; sx_login_pwd=admin";
        QTest::newRow("633 separators encoded") << SxFamily::kv633 << "a b" << "p;w=1" << "sx_login_name=a%20b; sx_login_pwd=p%3Bw%3D1";
        QTest::newRow("645 coded") << SxFamily::kv645 << "admin" << "x" << "sx_login_name=YWRtaW4%3D; sx_login_pwd=eA%3D%3D";
        // A line break would end the header line the cookie is sent in, so the credentials are
        // refused as a whole, not stripped or encoded.
        QTest::newRow("633 line break refused") << SxFamily::kv633 << "admin" << "pw\r\nX-Evil: 1" << "";
        QTest::newRow("742 line break refused") << SxFamily::kv742 << "ad\nmin" << "pw" << "";
    }
    void cookies()
    {
        QFETCH(SxFamily, family);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, cookie);
        QCOMPARE(sessionCookie(dialect(family), user, password).value_or(QString()), cookie);
    }
};

// Runs with a core application only, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSxStatusParser)
#include "tst_sx_status_parser.moc"
