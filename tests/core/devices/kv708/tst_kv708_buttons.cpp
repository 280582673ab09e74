/*
 * Checks the parts of the presentation unit's code that need no unit to answer: address
 * conversion, reading of #button lines, merging of the connected devices with the sharing lines,
 * the state of a new Device and the filling of command placeholders. The input tests build a
 * settings tree with settingsWith(), pass it to parseInputs() and reduce the result with
 * placesOf() to short strings that compare easily. A slot ending in _data supplies the rows for
 * the slot it is named after, which Qt Test then runs once per row.
 */
#include "core/common/value_helpers.h"
#include "core/devices/kv708/button_list.h"
#include "core/devices/kv708/device.h"
#include "peers/presentation/presentation_rig.h"
#include "support/sandbox.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv708;
using test::presentationButton;
using test::sharingLine;

namespace {

// Starts from the defaults and replaces just the two entries that the inputs are built from: the
// list of connected devices and the sharing lines of the command line.
Json settingsWith(const Json &connected, const QStringList &lines)
{
    Json settings = defaultSettings();
    settings["/system/buttons"]["connectedDevs"] = connected;
    settings["queries"]["button listsharing"] = lines;
    return settings;
}

// "name:position" per input, position "-" when not sharing.
QStringList placesOf(const Json &ports)
{
    QStringList places;
    for (const Json &input : ports["inputs"]) {
        // Missing keys fall back to "not sharing" and a null position, so an incomplete input
        // still yields a place instead of throwing.
        const bool sharing = input.value("sharing", false);
        const Json position = input.value("position", Json());
        QString place = input.value("name", QString()) + QLatin1Char(':');
        // An input must have a position exactly when it shares. One that shares without a number
        // comes out as "A:inconsistent-", which no expected row matches.
        if (sharing != position.is_number())
            place += QStringLiteral("inconsistent");
        place += position.is_number() ? QString::number(position.get<int>()) : QStringLiteral("-");
        places << place;
    }
    return places;
}

} // namespace

class TestKv708Buttons : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    void addresses()
    {
        // The address arrives as a signed 32-bit number: -1062720759 + 4294967296 = 3232246537 =
        // 0xC0A82B09, whose bytes are 192, 168, 43 and 9.
        QCOMPARE(intToIp(-1062720759), QStringLiteral("192.168.43.9"));
        QCOMPARE(ipToHex(QStringLiteral("192.168.43.152")), QStringLiteral("c0a82b98"));
        // An empty address stays empty and does not turn into eight zeros.
        QCOMPARE(ipToHex(QString()), QString());
    }

    // The records are compared as text, so the order of the keys matters as much as their values.
    void buttonLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected"); // the record as JSON; "{}" when unreadable

        // The third word is split at its commas. The three flags after the reserved field become
        // booleans, the reserved field itself stays text, and times that the line lacks become
        // empty strings.
        QTest::newRow("with timestamp")
            << "#button 1513849033 c0a82b98,ec3dfd3a9c2c,V2.0.5C.A1009,-1,1,1,1,ScreenShare"
            << R"({"timestamp":"1513849033","ip":"192.168.43.152","mac":"ec3dfd3a9c2c","softwareVersion":"V2.0.5C.A1009","reserved":"-1","connected":true,"sharing":true,"readyToShare":true,"name":"ScreenShare","blank":"","connectedTime":"","disconnectedTime":"","startShareTime":""})";
        // Without the "#button" prefix the whole line, less its line feed, lands in the timestamp.
        // There is no "blank" field in this form, so the ninth field is already the connected
        // time.
        QTest::newRow("without timestamp, times shifted, upper-case hex")
            << "C0A82B98,aa,V1,1,0,0,1,Pad,11,22,33\n"
            << R"({"timestamp":"C0A82B98,aa,V1,1,0,0,1,Pad,11,22,33","ip":"192.168.43.152","mac":"aa","softwareVersion":"V1","reserved":"1","connected":false,"sharing":false,"readyToShare":true,"name":"Pad","connectedTime":"11","disconnectedTime":"22","startShareTime":"33"})";
        // Blanks separate the words of the line, so just the part of the name before its first
        // blank survives.
        QTest::newRow("name with a blank is cut, trailing OK dropped")
            << "#button 1 c0a82b85,m,V,1,1,1,0,Meeting Room OK"
            << R"({"timestamp":"1","ip":"192.168.43.133","mac":"m","softwareVersion":"V","reserved":"1","connected":true,"sharing":true,"readyToShare":false,"name":"Meeting","blank":"","connectedTime":"","disconnectedTime":"","startShareTime":""})";
        // The trailing OK is removed as plain text, even when it belongs to the name: "BOOK"
        // becomes "BO".
        QTest::newRow("name ending in OK loses it")
            << "#button 1 c0a82b85,m,V,1,1,1,0,BOOK" << R"({"timestamp":"1","ip":"192.168.43.133","mac":"m","softwareVersion":"V","reserved":"1","connected":true,"sharing":true,"readyToShare":false,"name":"BO","blank":"","connectedTime":"","disconnectedTime":"","startShareTime":""})";
        // The name is the eighth field and is required; the times after it are not.
        QTest::newRow("seven fields") << "#button 1 c0a82b85,m,V,1,1,1,0" << "{}";
        QTest::newRow("short address") << "#button 1 c0a82b,m,V,1,1,1,0,N" << "{}";
        QTest::newRow("address not hexadecimal") << "#button 1 c0a8zz98,m,V,1,1,1,0,N" << "{}";
        QTest::newRow("blank without a second word") << "#button 1 " << "{}";
        QTest::newRow("acknowledgement") << "OK" << "{}";
    }
    void buttonLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(toJsonText(parseButtonData(line)), expected);
    }

    void inputList_data()
    {
        QTest::addColumn<Json>("connected");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("places");

        const Json abcn = Json::array({presentationButton("A", "192.168.43.152"), presentationButton("B", "192.168.43.133"),
                                       presentationButton("C", "192.168.43.134"), presentationButton("N", "192.168.43.135")});
        // The position is the 1-based place of a button's line in the sharing list: C comes first
        // and gets 1, A gets 2. The inputs themselves keep the order of the connected devices.
        QTest::newRow("sharing order gives the panes")
            << abcn << QStringList{sharingLine("c0a82b86", "C"), sharingLine("c0a82b98", "A"), "OK"}
            << QStringList{"A:2", "B:-", "C:1", "N:-"};
        // The second line for A removes the first, so the list becomes B, A and B moves up to 1.
        QTest::newRow("a button listed twice keeps its last line, at the end")
            << abcn
            << QStringList{sharingLine("c0a82b98", "A"), sharingLine("c0a82b85", "B"), sharingLine("c0a82b98", "A")}
            << QStringList{"A:2", "B:1", "C:-", "N:-"};
        // X matches no connected device, yet it occupies place 1. B therefore keeps 2; the numbers
        // are not closed up.
        QTest::newRow("a line for an unknown address keeps its number")
            << abcn << QStringList{sharingLine("0a000001", "X"), sharingLine("c0a82b85", "B")}
            << QStringList{"A:-", "B:2", "C:-", "N:-"};
        // The first line is readable, but its sharing flag, the sixth field, is 0.
        QTest::newRow("lines that do not share are skipped")
            << abcn << QStringList{"#button 1 c0a82b98,m,V,1,1,0,1,A", "garbage", ""}
            << QStringList{"A:-", "B:-", "C:-", "N:-"};
        // The address is the same as before, but given as text it makes the record for B
        // unreadable. Neither this record nor the bare string may stop the rest of the list.
        Json unreadable = abcn;
        unreadable[1]["ip"] = "192.168.43.133";
        unreadable.push_back("not an object");
        QTest::newRow("unreadable records are left out, the others stay")
            << unreadable << QStringList{sharingLine("c0a82b86", "C")} << QStringList{"A:-", "C:1", "N:-"};
        // Inputs come from the connected devices alone; a sharing line never creates one.
        QTest::newRow("no connected devices") << Json::array() << QStringList{sharingLine("c0a82b86", "C")}
                                              << QStringList{};
    }
    void inputList()
    {
        QFETCH(Json, connected);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, places);
        QCOMPARE(placesOf(parseInputs(settingsWith(connected, lines))), places);
    }

    // Checks the conversion of single fields: the address becomes dotted text, the times become
    // numbers, and an empty or absent time becomes 0.
    void inputRecordFields()
    {
        Json button = presentationButton("A", "192.168.43.9");
        button["connectedTime"] = "";
        button["disconnectedTime"] = "1701380180";
        Json untimed = presentationButton("B", "192.168.43.10");
        untimed.erase("startShareTime");
        const Json inputs =
            parseInputs(settingsWith(Json::array({button, untimed}), {sharingLine("c0a82b09", "A")}))["inputs"];
        QCOMPARE(inputs.size(), size_t(2));
        const Json &record = inputs[0];
        QCOMPARE(record["ip"].get<QString>(), QStringLiteral("192.168.43.9"));
        QCOMPARE(record["connectedTime"].get<qint64>(), 0);
        QCOMPARE(record["disconnectedTime"].get<qint64>(), 1701380180);
        QCOMPARE(record["startShareTime"].get<qint64>(), 1701386508);
        // The unit's own keys first, in its order; the position after them.
        QCOMPARE(QString::fromStdString(record.items().begin().key()), QStringLiteral("canShare"));
        QCOMPARE(QString::fromStdString((--record.end()).key()), QStringLiteral("position"));
        // A record without a time still makes the list.
        QCOMPARE(inputs[1]["startShareTime"].get<qint64>(), 0);
    }

    // The demo's installation comes from its unit (tst_kv708_demo).
    void initialState()
    {
        Device fresh(m_sandbox.context());
        QVERIFY(fresh.settings.empty());
        QCOMPARE(toJsonText(fresh.ports), QStringLiteral(R"({"inputs":[],"outputs":[]})"));
        QCOMPARE(fresh.screenLayoutId, 1);
        // The optional holds a value, false, from the start; it is not empty.
        QCOMPARE(fresh.pauseTimer, std::optional<bool>(false));

        Device device(m_sandbox.context());
        device.item = test::presentationRecord(QStringLiteral("192.168.1.30"), QStringLiteral("1"), QStringLiteral("708"));
        // Fills the settings that the constructor leaves empty. The checks below describe what can
        // be read before the first poll.
        device.initSettings();
        QCOMPARE(device.typeId(), QStringLiteral("708"));
        QCOMPARE(device.screenLayoutId, 1);
        QVERIFY(device.settings["queries"]["button listsharing"].empty());
        QCOMPARE(toJsonText(device.settings["queries"]["volume ?"]), QStringLiteral(R"(["volume unmute 100"])"));
        QVERIFY(device.settings["/system/buttons"]["connectedDevs"].empty());
        QVERIFY(device.settings["/system/buttons"]["pairedDevs"].empty());
        QVERIFY(device.presenters().isEmpty());
        QVERIFY(device.settings.contains("/display/homeDisplaysInfo"));
        QVERIFY(screenLayoutById(device.screenLayoutId));
    }

    // Each %(d) takes the next value in order. Surplus values are ignored, but a missing one is an
    // error.
    void fillCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected"); // empty: the values run out
        QTest::newRow("share") << "button share %(d)\n" << QStringList{"c0a82b98"} << "button share c0a82b98\n";
        QTest::newRow("mute") << "mute %(d)\n" << QStringList{"on"} << "mute on\n";
        QTest::newRow("no place") << "home\n" << QStringList{} << "home\n";
        QTest::newRow("left over ignored") << "volume %(d)\n" << QStringList{"30", "40"} << "volume 30\n";
        QTest::newRow("too few") << "%(d) and %(d)" << QStringList{"one"} << QString();
    }
    void fillCommand()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        if (expected.isEmpty()) {
            try {
                fillCommandVars(command, values);
                // QFAIL returns from the test, so the only way to pass is through the exception
                // and its message, which must quote the unfilled command.
                QFAIL("no error for too few values");
            } catch (const KelzoException &error) {
                QCOMPARE(error.message(), QStringLiteral("Not enough values provided for command: ") + command);
            }
            return;
        }
        QCOMPARE(fillCommandVars(command, values), expected);
    }
};

QTEST_GUILESS_MAIN(TestKv708Buttons)
#include "tst_kv708_buttons.moc"
