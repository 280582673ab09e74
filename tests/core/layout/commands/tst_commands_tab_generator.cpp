// The folder command generator's target lines (comments, tabs, URLs, the IPv6
// forms, six digits), its name pattern, the templates and the commands made
// from them.
#include "core/layout/commands/folder_command_generator.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

using Rows = QList<ParsedTargetRow>;
// Lets Rows serve as a test column, since addColumn and QFETCH carry their values through Qt's
// meta-type system. It stands outside the unnamed namespace because the macro specialises a Qt
// template.
Q_DECLARE_METATYPE(Rows)

namespace {

ParsedTargetRow row(const QString &host, std::optional<qint64> port = std::nullopt,
                    std::optional<QString> label = std::nullopt)
{
    return ParsedTargetRow{std::move(label), host, port};
}

LayoutCommand custom(const QString &id, const QString &name, std::optional<QString> folderId)
{
    LayoutCommand command = LayoutCommand::custom(id, name, Protocol::tcp, QStringLiteral("PWR"), PayloadFormat::string,
                                                  QStringLiteral("1.2.3.4"), 4998);
    command.folderId = std::move(folderId);
    return command;
}

} // namespace

// Qt Test calls a slot once per row of the slot named like it with _data added. QFETCH finds a
// column by name and type, so renaming one means changing both slots.
class TestCommandsTabGenerator : public QObject
{
    Q_OBJECT

private slots:
    void targetLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        // Blanks and the \r of a Windows line end are trimmed, and the indented # still marks a
        // comment, so five lines give two rows.
        QTest::newRow("comments and blank lines") << "# receivers\n\n  10.0.0.5  \r\n10.0.0.6:2323\r\n   # indented\n"
                                                  << Rows{row("10.0.0.5"), row("10.0.0.6", 2323)};
        QTest::newRow("label, host and port") << "Lobby\t10.0.0.7\t5000" << Rows{row("10.0.0.7", 5000, "Lobby")};
        QTest::newRow("label and host") << "Lobby \t 10.0.0.7" << Rows{row("10.0.0.7", std::nullopt, "Lobby")};
        // A port part that is no number leaves the port unset but keeps the row; the fourth part
        // is ignored.
        QTest::newRow("port part not a number") << "Bar\t10.0.0.7\tx\textra" << Rows{row("10.0.0.7", std::nullopt, "Bar")};
        QTest::newRow("one part goes on as a line") << "\t10.0.0.9:81\t" << Rows{row("10.0.0.9", 81)};
        QTest::newRow("only tabs") << "\t\t" << Rows{};
        QTest::newRow("URL kept whole") << "http://10.0.0.8:8080/x" << Rows{row("http://10.0.0.8:8080/x")};
        QTest::newRow("URL in capitals") << "HTTPS://dev:9/" << Rows{row("HTTPS://dev:9/")};
        QTest::newRow("bracketed IPv6 with port") << "[fe80::1]:80" << Rows{row("[fe80::1]", 80)};
        QTest::newRow("bare IPv6 keeps its colons") << "fe80::1" << Rows{row("fe80::1")};
        // The last group looks like a port, but without brackets the colons belong to the address.
        QTest::newRow("bare IPv6 ending in digits") << "2001:db8::2:1" << Rows{row("2001:db8::2:1")};
        QTest::newRow("bracketed IPv6 without port") << "[fe80::1]" << Rows{row("[fe80::1]")};
        // The limit is on the number of digits: 123456 stays in the host text, while 99999 in the
        // next row is taken as a port although it is above 65535. Callers can't take a parsed port
        // to be in range.
        QTest::newRow("six digits are no port") << "host:123456" << Rows{row("host:123456")};
        QTest::newRow("five digits, no range check") << "host:99999" << Rows{row("host", 99999)};
        QTest::newRow("colon first or last") << ":80\nhost:" << Rows{row(":80"), row("host:")};
    }
    void targetLines()
    {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        QCOMPARE(parseTargetLines(text), rows);
    }

    void namePattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ip") << "{{ip}}" << 0 << "" << "10.0.0.7";
        QTest::newRow("index and name") << "Receiver {{index}} — {{name}}" << 0 << "Lobby" << "Receiver 1 — Lobby";
        // The index passed in counts from zero and the token prints it from one: 2 becomes 3.
        QTest::newRow("every token") << "{{index}}/{{ip}}/{{name}}/{{port}}" << 2 << "L" << "3/10.0.0.7/L/5000";
        QTest::newRow("blank result falls back to the label") << "  {{name}}  " << 0 << "Lobby" << "Lobby";
        // A row without a label still gets a visible name, here its host.
        QTest::newRow("then to the host") << "{{name}} " << 0 << "" << "10.0.0.7";
    }
    void namePattern()
    {
        QFETCH(QString, pattern);
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        // An empty label column stands for an unset label, as the table holds plain strings.
        const ParsedTargetRow target = row("10.0.0.7", 5000, label.isEmpty() ? std::nullopt : std::optional<QString>(label));
        QCOMPARE(generatedCommandName(pattern, index, target), expected);
    }

    void generatedCommands()
    {
        // The source sits in another folder than the "f" passed below, so the folder check shows
        // that the argument wins.
        LayoutCommand source = custom("src", "Source", "other");
        source.parameters = Json{{"k", 1}};
        source.httpHeaders = Json{{"X-A", "b"}};
        // The comment line uses up no id: the two hosts get 1000 and 1001, counted up from the
        // last argument. The blank pattern makes the host the name, without its port.
        const QList<LayoutCommand> commands = generateFolderCommands(
            source, parseTargetLines("# c\n10.0.0.5\n10.0.0.6:2323"), QStringLiteral("  "), QStringLiteral("f"), 1000);
        // A failed QCOMPARE leaves the slot, so the indexing below can't run past a shorter list.
        QCOMPARE(commands.size(), 2);
        QCOMPARE(commands[0].id, QString("1000"));
        QCOMPARE(commands[1].id, QString("1001"));
        QCOMPARE(commands[0].name, QString("10.0.0.5"));
        QCOMPARE(commands[1].name, QString("10.0.0.6"));
        // A line without a port keeps the source's 4998; a port in the line replaces it.
        QCOMPARE(commands[0].port, std::optional<qint64>(4998));
        QCOMPARE(commands[1].port, std::optional<qint64>(2323));
        for (const LayoutCommand &command : commands) {
            QCOMPARE(command.folderId, std::optional<QString>("f"));
            QCOMPARE(command.payloadString, source.payloadString);
            QCOMPARE(command.payload, source.payload);
            QCOMPARE(command.parameters, source.parameters);
            QCOMPARE(command.httpHeaders, source.httpHeaders);
        }
        QCOMPARE(commands[1].target, std::optional<QString>("10.0.0.6"));
    }

    void templates_data()
    {
        // Kind and protocol travel as int, which needs no meta-type of their own; templates()
        // casts the kind back.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("target");
        QTest::newRow("blank TCP at the device") << int(GeneratorTemplateKind::blankTcp) << false << "10.1.1.1"
                                                 << int(Protocol::tcp) << "10.1.1.1";
        QTest::newRow("blank TCP without address") << int(GeneratorTemplateKind::blankTcp) << false << ""
                                                   << int(Protocol::tcp) << "<none>";
        // An address of blanks counts as none, and the URL then points at 127.0.0.1.
        QTest::newRow("blank HTTP without address") << int(GeneratorTemplateKind::blankHttp) << false << " "
                                                    << int(Protocol::http) << "http://127.0.0.1/";
        // A source is given here but not used: the target comes from the device address, not from
        // the source's 1.2.3.4.
        QTest::newRow("blank HTTP at the device") << int(GeneratorTemplateKind::blankHttp) << true << "10.1.1.1"
                                                  << int(Protocol::http) << "http://10.1.1.1/";
        // The reverse case: the source's own target stays, whatever the device address is.
        QTest::newRow("existing source") << int(GeneratorTemplateKind::existing) << true << "10.1.1.1"
                                         << int(Protocol::tcp) << "1.2.3.4";
        QTest::newRow("existing without source is blank TCP") << int(GeneratorTemplateKind::existing) << false << ""
                                                              << int(Protocol::tcp) << "<none>";
    }
    void templates()
    {
        QFETCH(int, kind);
        QFETCH(bool, withSource);
        QFETCH(QString, address);
        QFETCH(int, protocol);
        QFETCH(QString, target);
        const std::optional<LayoutCommand> source =
            withSource ? std::optional<LayoutCommand>(custom("s", "S", std::nullopt)) : std::nullopt;
        const LayoutCommand made = resolveGeneratorTemplate(GeneratorTemplateKind(kind), source, address);
        QCOMPARE(int(made.protocol), protocol);
        QCOMPARE(made.target.value_or(QStringLiteral("<none>")), target);
        // An existing source comes back with its own values, so the fixed template values are
        // checked just for the built templates, including the blank one made when the source is
        // missing.
        if (!(withSource && GeneratorTemplateKind(kind) == GeneratorTemplateKind::existing)) {
            QCOMPARE(made.id, QString("_template"));
            QVERIFY(!made.port);
            // The text is set but empty, which is not equal to an unset optional.
            QCOMPARE(made.payloadString, std::optional<QString>(QString()));
            QCOMPARE(made.requestTimeout, qint64(5000));
        }
        if (made.protocol == Protocol::http)
            QCOMPARE(made.httpMethod, std::optional<HttpMethod>(HttpMethod::get));
    }

    void sourceList()
    {
        LayoutCommandLibrary layout;
        LayoutCommand device = LayoutCommand::device("dev", "aaa", "x");
        device.folderId = QStringLiteral("f");
        layout.commands = {custom("1", "zeta", "f"), custom("2", "Beta", std::nullopt), custom("3", "alpha", "g"),
                           device, custom("4", "Gamma", "f")};
        QStringList names;
        for (const LayoutCommand &command : folderCustomFirst(layout, "f"))
            names << command.name;
        // The folder's commands come first, then the rest, both by name without regard to case; by
        // character code Beta would come before alpha. The device command is left out although it
        // is in "f" and its name "aaa" would sort first.
        QCOMPARE(names, (QStringList{"Gamma", "zeta", "alpha", "Beta"}));
        QCOMPARE(folderCustomFirst(layout, "empty").first().name, QString("alpha"));
    }
};

QTEST_GUILESS_MAIN(TestCommandsTabGenerator)
#include "tst_commands_tab_generator.moc"
