// What the commands tab lists: the device's and the stored commands gathered
// and ordered by the display order (repeated and dangling entries, a stored
// command over a library command), their sections, the name filter, and the
// short texts of a row (target and port, payload preview, one-line summary).
#include "core/layout/commands/command_list_contents.h"
#include "core/layout/commands/command_summary.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Without a name the id serves as one. Target and port stay unset, so the summaries below show
// just what a test sets itself.
LayoutCommand stored(const QString &id, std::optional<QString> folderId = std::nullopt, const QString &name = QString())
{
    LayoutCommand command = LayoutCommand::custom(id, name.isEmpty() ? id : name, Protocol::tcp, QStringLiteral("x"),
                                                  PayloadFormat::string, std::nullopt, std::nullopt);
    command.folderId = std::move(folderId);
    return command;
}

LayoutCommand library(const QString &id)
{
    return LayoutCommand::device(id, id, id);
}

// Turns the pointer lists into ids so that a failed comparison prints readable text. It reads
// through the pointers and takes no ownership of them.
QStringList ids(const QList<const LayoutCommand *> &commands)
{
    QStringList result;
    for (const LayoutCommand *command : commands)
        result << command->id;
    return result;
}

} // namespace

// Most slots build a CommandListContents from two inputs, the device's commands and a layout with
// the stored ones, and compare what it returns; the later slots call the free text functions on a
// single command.
class TestCommandsTabList : public QObject
{
    Q_OBJECT

private slots:
    void ordering_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("expected");
        // The default order behind the other rows too: ordering() passes the library commands d1
        // and d2 and stores a, b and c.
        QTest::newRow("no order: library first, then stored") << QStringList{} << QStringList{"d1", "d2", "a", "b", "c"};
        // The three entries place c, d2 and a; d1 and b have no entry and follow in their default
        // order. An entry can name a library command as well as a stored one.
        QTest::newRow("entries first, in entry order") << QStringList{"c:c", "c:d2", "c:a"}
                                                       << QStringList{"c", "d2", "a", "d1", "b"};
        QTest::newRow("repeated entry counts once, at its first place")
            << QStringList{"c:b", "c:a", "c:b"} << QStringList{"b", "a", "d1", "d2", "c"};
        // No command has the id "gone", "f:" marks a folder, "x:" is no known prefix and "c:" has
        // no id. Just c:c places something, so a stays where the default order puts it.
        QTest::newRow("dangling and foreign entries passed over")
            << QStringList{"c:gone", "f:nofolder", "x:a", "c:", "c:c"} << QStringList{"c", "d1", "d2", "a", "b"};
    }
    void ordering()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, expected);
        LayoutCommandLibrary layout;
        layout.commands = {stored("a"), stored("b"), stored("c")};
        layout.commandOrder = order;
        const CommandListContents contents({library("d1"), library("d2")}, layout);
        QCOMPARE(ids(contents.orderedCommands()), expected);
    }

    void storedCommandTakesLibraryPlace()
    {
        LayoutCommandLibrary layout;
        // Shares its id with a library command and comes after "a" in the layout, yet has to show
        // up in the library command's place.
        LayoutCommand over = stored("d2", std::nullopt, QStringLiteral("Stored name"));
        layout.commands = {stored("a"), over};
        const CommandListContents contents({library("d1"), library("d2"), library("d3")}, layout);
        QCOMPARE(ids(contents.orderedCommands()), (QStringList{"d1", "d2", "d3", "a"}));
        QCOMPARE(contents.command("d2")->name, QString("Stored name"));
        // Name and type come from the stored command, while isDeviceCommand() below still says
        // yes: it tells whether the device offers the id, not which type the command has.
        QCOMPARE(contents.command("d2")->type, CommandType::custom);
        QVERIFY(contents.isDeviceCommand("d2"));
        QVERIFY(!contents.isDeviceCommand("a"));
        // Five commands go in and four ids come out, since d2 counts once.
        QCOMPARE(contents.commandsById().size(), 4);
    }

    void folderOrder_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("list order without entries") << QStringList{} << QStringList{"f1", "f2", "f3"};
        // f3 and f1 are placed by their entries; the command entry, the repeat and the unknown
        // folder are passed over, and f2 follows as the one left.
        QTest::newRow("entries first, each once") << QStringList{"f:f3", "c:a", "f:f3", "f:gone", "f:f1"}
                                                  << QStringList{"f3", "f1", "f2"};
    }
    void folderOrder()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, expected);
        LayoutCommandLibrary layout;
        layout.commandFolders = {{"f1", "One"}, {"f2", "Two"}, {"f3", "Three"}};
        layout.commandOrder = order;
        const CommandListContents contents({}, layout);
        QStringList folders;
        for (const CommandFolder &folder : contents.orderedFolders())
            folders << folder.id;
        QCOMPARE(folders, expected);
    }

    void sections()
    {
        LayoutCommandLibrary layout;
        layout.commandFolders = {{"f1", "One"}, {"f2", "Two"}};
        // One command for each case: a and e in a real folder, b with an empty folder id, c in a
        // folder that doesn't exist, and d with none set.
        layout.commands = {stored("a", "f1"), stored("b", QString()), stored("c", "lost"), stored("d"),
                           stored("e", "f1")};
        layout.commandOrder = {"c:e", "f:f1", "c:a"};
        const CommandListContents contents({library("lib")}, layout);
        // A section keeps the display order: e comes before a because of its earlier entry, though
        // a is stored first. The folder entry between them makes no difference.
        QCOMPARE(ids(contents.commandsForFolder("f1")), (QStringList{"e", "a"}));
        QVERIFY(contents.commandsForFolder("f2").isEmpty());
        // An empty folder id is no folder reference at all.
        QCOMPARE(ids(contents.uncategorizedCommands()), (QStringList{"lib", "b", "d"}));
        // A command whose folder is gone is listed apart and does not slip in among the
        // uncategorized ones, so it can't be taken for one without a folder.
        QCOMPARE(ids(contents.orphanedFolderCommands()), QStringList{"c"});
        QCOMPARE(contents.existingFolderIds(), (QSet<QString>{"f1", "f2"}));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("filterText");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("passes");
        QTest::newRow("empty filter") << "" << "Power on" << true;
        QTest::newRow("blank filter") << "   " << "Power on" << true;
        // The blank in front is dropped and the case ignored, so " POW" finds "Power on".
        QTest::newRow("blanks and other case") << " POW" << "Power on" << true;
        // A blank inside the filter counts as a character to match.
        QTest::newRow("inside the name") << "r o" << "Power on" << true;
        QTest::newRow("no match") << "off" << "Power on" << false;
        // filter() gives the command the id cmd7, so this row would pass if ids were searched too.
        QTest::newRow("id is not searched") << "cmd7" << "Power on" << false;
    }
    void filter()
    {
        QFETCH(QString, filterText);
        QFETCH(QString, name);
        QFETCH(bool, passes);
        const LayoutCommand command = stored(QStringLiteral("cmd7"), std::nullopt, name);
        // The filter text is normalized before the check, which gets the query in that form.
        QCOMPARE(commandPassesNameFilter(command, normalizedSearchQuery(filterText)), passes);
    }

    void targetAndPort_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QString>("expected");
        const qint64 none = -1;
        const QString unset = QStringLiteral("<none>");
        QTest::newRow("neither") << unset << none << "";
        QTest::newRow("target only") << "10.0.0.5" << none << "10.0.0.5";
        QTest::newRow("port only") << unset << qint64(80) << ":80";
        QTest::newRow("host and port") << "10.0.0.5" << qint64(23) << "10.0.0.5:23";
        // In a URL the port belongs after the host; put at the end it would become part of the
        // query.
        QTest::newRow("URL gets the port after its host")
            << "http://10.0.0.8/api/x?y=1" << qint64(8080) << "http://10.0.0.8:8080/api/x?y=1";
        QTest::newRow("URL port replaced") << "http://dev.local:9000/x" << qint64(8080) << "http://dev.local:8080/x";
        // 443 is what https uses anyway, so the old 8443 goes and no port is written in its place.
        QTest::newRow("scheme's own port is no explicit port") << "https://dev.local:8443/" << qint64(443)
                                                                << "https://dev.local/";
        // There is a scheme but no host to put a port behind, so the text is treated like a plain
        // target and the port goes at its end.
        QTest::newRow("scheme without host") << "mailto:someone" << qint64(25) << "mailto:someone:25";
    }
    void targetAndPort()
    {
        QFETCH(QString, target);
        QFETCH(qint64, port);
        QFETCH(QString, expected);
        const std::optional<QString> t = target == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(target);
        const std::optional<qint64> p = port < 0 ? std::nullopt : std::optional<qint64>(port);
        QCOMPARE(formatTargetAndPort(t, p), expected);
    }

    void payloadPreview_data()
    {
        QTest::addColumn<QString>("payloadString");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("summaryTail");
        const QString fifty(50, QLatin1Char('a'));
        // The two texts have their own limits and marks: the preview cuts after 50 characters with
        // three dots, the summary after 36 with a single ellipsis character. Fifty characters
        // therefore stay whole in one and are cut in the other.
        QTest::newRow("50 characters whole") << fifty << "" << fifty << QString(36, QLatin1Char('a')) + "…";
        QTest::newRow("51 characters cut") << fifty + "b" << "" << fifty + "..." << QString(36, QLatin1Char('a')) + "…";
        QTest::newRow("36 stay whole in the summary") << QString(36, QLatin1Char('c')) << "" << QString(36, QLatin1Char('c'))
                                                      << QString(36, QLatin1Char('c'));
        QTest::newRow("37 cut in the summary") << QString(37, QLatin1Char('c')) << "" << QString(37, QLatin1Char('c'))
                                               << QString(36, QLatin1Char('c')) + "…";
        // The bytes are read as characters: 50, 57 and 52 are P, W and R, and 0D is the carriage
        // return, which stays in both texts.
        QTest::newRow("hex decoded") << "" << "50 57 52 0D" << "PWR\r" << "PWR\r";
        QTest::newRow("bad hex shown as it is") << "" << "ZZ 01" << "ZZ 01" << "ZZ 01";
    }
    void payloadPreview()
    {
        QFETCH(QString, payloadString);
        QFETCH(QString, hex);
        QFETCH(QString, preview);
        QFETCH(QString, summaryTail);
        LayoutCommand command = stored(QStringLiteral("p"));
        // An empty column means no payload text, and that is what makes the preview turn to the
        // hex payload.
        command.payloadString = payloadString.isEmpty() ? std::nullopt : std::optional<QString>(payloadString);
        command.payload = hex;
        QCOMPARE(getPayloadPreview(command), preview);
        // The summary starts with the bare protocol because stored() sets TCP and no target.
        QCOMPARE(commandOneLineSummary(command), QStringLiteral("TCP · ") + summaryTail);
    }

    void summary_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http with method") << int(Protocol::http) << int(HttpMethod::post) << "http://h/x"
                                          << "HTTP (POST) · http://h/x";
        // A method of -1 stands for none, and then the brackets are left out as well.
        QTest::newRow("http without method") << int(Protocol::http) << -1 << "" << "HTTP";
        QTest::newRow("wake-on-LAN") << int(Protocol::wol) << -1 << "" << "WOL";
        // The method is set here, so the row shows that the protocol decides whether it appears.
        QTest::newRow("method only counts for http") << int(Protocol::udp) << int(HttpMethod::put) << "10.0.0.9"
                                                     << "UDP · 10.0.0.9";
    }
    void summary()
    {
        QFETCH(int, protocol);
        QFETCH(int, method);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        LayoutCommand command = stored(QStringLiteral("s"));
        command.protocol = Protocol(protocol);
        command.httpMethod = method < 0 ? std::nullopt : std::optional<HttpMethod>(HttpMethod(method));
        command.target = target.isEmpty() ? std::nullopt : std::optional<QString>(target);
        // stored() fills in a payload text, which the summary would add at its end. Both payload
        // fields are emptied so that protocol, method and target are left.
        command.payload.clear();
        command.payloadString.reset();
        QCOMPARE(commandOneLineSummary(command), expected);
    }
};

QTEST_GUILESS_MAIN(TestCommandsTabList)
#include "tst_commands_tab_list.moc"
