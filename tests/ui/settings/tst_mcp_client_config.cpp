// The client configuration App Settings copies for the agent server: what it
// holds for the typed port, login and chosen addresses, and that the official
// MCP TypeScript SDK client connects with it as copied.
#include "core/mcp/mcp_listen_settings.h"
#include "core/mcp/mcp_starter.h"
#include "support/loopback.h"
#include "support/test_env.h"
#include "ui/home/home_fixture.h"
#include "ui/settings/app_settings_page.h"
#include "ui/settings/mcp_settings_section.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kelzo;
using kelzo::test::freePort;
using kelzo::test::waitTask;

namespace {

// Replaces a field's content through key events, so that the edit passes any validator and raises
// the same signals as a user's typing, which setText() would not do. The old text is deleted in a
// step of its own because keyClicks() sends no key for an empty string: without the Delete, the
// "empty password" row would leave the former password in place.
void retype(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

} // namespace

// Each test function, and each data row, runs between init() and cleanup() on a home fixture of
// its own, so a saved port, chosen address or running server is not carried over through it. Tests
// reach the form through openSection() and find its widgets by object name.
class TestMcpClientConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::HomeFixture> m_fixture;

    // Shows the home window, opens App Settings and returns its agent server section, or null if a
    // step fails, so callers check the result with QVERIFY. It waits up to 10 s for both of the
    // page's loads to end, so that typing starts on a settled form. Anything a test stores for the
    // page to load must be saved before this call.
    McpSettingsSection *openSection()
    {
        if (!m_fixture->showHome())
            return nullptr;
        auto *page = qobject_cast<AppSettingsPage *>(m_fixture->navigator()->pushNamed(QStringLiteral("/AppSettingsPage")));
        if (!page || !QTest::qWaitFor([page] { return !page->mcpSection()->loading() && !page->singleDeviceLoading(); }, 10000))
            return nullptr;
        return page->mcpSection();
    }
    template <typename T>
    static T *child(QWidget *parent, const char *name)
    {
        // Searches all descendants, not just direct children, and gives null when no widget has
        // both this object name and type T.
        return parent->findChild<T *>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<test::HomeFixture>(); }
    void cleanup()
    {
        // The stop task is waited for while the fixture still owns the context and its starter;
        // resetting first would destroy what the task works on. Qt Test also calls this after a
        // failed or skipped test, so a server started by one is stopped too.
        if (m_fixture)
            waitTask(m_fixture->context().mcpStarter().stop());
        m_fixture.reset();
    }

    void snippetFollowsForm_data()
    {
        // The first three columns are typed into the form; the last two are what the copied text
        // must then hold.
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("login"); // what the header carries
        QTest::newRow("typed values") << "9123" << "agent" << "pw" << "http://127.0.0.1:9123/mcp" << "agent:pw";
        // 0 and 65536 lie just outside the usable range 1 to 65535, so the URL falls back to the
        // saved port, 8090 here. The row after them types 65535, the highest port that is taken.
        QTest::newRow("port 0 keeps saved") << "0" << "agent" << "pw" << "http://127.0.0.1:8090/mcp" << "agent:pw";
        QTest::newRow("port 65536 keeps saved") << "65536" << "agent" << "pw" << "http://127.0.0.1:8090/mcp" << "agent:pw";
        // Only the user name loses its outer blanks: "  ann " and " p w " give "ann: p w ", as a
        // blank can be a real part of a password.
        QTest::newRow("user trimmed, password as typed") << "65535" << "  ann " << " p w " << "http://127.0.0.1:65535/mcp" << "ann: p w ";
        // The colon stays even with nothing after it, since Basic authentication needs it to part
        // user and password.
        QTest::newRow("empty password") << "8090" << "ann" << "" << "http://127.0.0.1:8090/mcp" << "ann:";
    }
    void snippetFollowsForm()
    {
        QFETCH(QString, port);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, url);
        QFETCH(QString, login);
        McpSettingsSection *section = openSection();
        QVERIFY(section);
        retype(child<QLineEdit>(section, "mcpPortField"), port);
        retype(child<QLineEdit>(section, "mcpUserField"), user);
        retype(child<QLineEdit>(section, "mcpPasswordField"), password);
        // Stored unset, the server listens on loopback only, so that is the one address offered.
        auto *copy = child<QToolButton>(section, "mcpCopyButton");
        QVERIFY(copy->isEnabled());
        const QList<QAction *> entries = section->copyMenu()->actions();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first()->text(), url);
        // Triggering the action runs its handler without opening the menu;
        // copiedConfigConnectsSdkClient() goes through the visible menu instead.
        entries.first()->trigger();
        const QString text = QApplication::clipboard()->text();
        const Json config = Json::parse(text.toStdString());
        // Compared as parsed JSON, so neither key order nor spacing matters here. The header
        // carries the Base64 of the UTF-8 login: "agent:pw" becomes "Basic YWdlbnQ6cHc=".
        const Json expected{{"mcpServers",
                             {{"kelzo-control",
                               {{"url", url.toStdString()},
                                {"headers", {{"Authorization", "Basic " + login.toUtf8().toBase64().toStdString()}}}}}}}};
        QCOMPARE(config, expected);
        // The layout, which parsing hides, is checked on the raw text: no newline at the end, and
        // an indent of two spaces.
        QVERIFY(!text.endsWith(u'\n'));
        QVERIFY(text.contains(QStringLiteral("\n  \"mcpServers\": {\n")));
    }

    // Chosen addresses this machine no longer has are still offered, marked
    // gone; with many of them at the narrowest window the chips wrap into
    // rows, none squeezed or drawn over another.
    void manyAddressesWrapTheirChips()
    {
        QStringList hosts;
        for (int i = 1; i <= 9; ++i)
            hosts.append(QStringLiteral("10.20.30.%1").arg(i));
        // Saved before the section is opened, so that the page loads these nine addresses.
        waitTask(McpListenSettings::saveBindHosts(m_fixture->context(), hosts));
        McpSettingsSection *section = openSection();
        QVERIFY(section);
        m_fixture->window()->resize(800, 600);
        QList<QPushButton *> chips;
        for (QPushButton *chip : section->findChildren<QPushButton *>())
            if (chip->objectName().startsWith(QStringLiteral("chip:")) && chip->isVisible())
                chips.append(chip);
        // More chips than the nine stored addresses: at least one further choice must be on show
        // beside them.
        QVERIFY(chips.size() > hosts.size());
        // Walks up to the nearest enclosing scroll area and scrolls the last chip into view. The
        // check below needs this, as a widget clipped away by the viewport has an empty visible
        // region.
        for (QWidget *up = chips.last()->parentWidget(); up; up = up->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                scroll->ensureWidgetVisible(chips.last());
                break;
            }
        QTRY_VERIFY(chips.last()->visibleRegion().isEmpty() == false);
        for (QPushButton *chip : chips) {
            // Two pixels of slack: a chip with a height hint of 30 passes at 28 and fails at 27.
            QVERIFY2(chip->height() >= chip->sizeHint().height() - 2 && chip->width() >= chip->sizeHint().width() - 2,
                     qPrintable(chip->objectName() + QStringLiteral(" squeezed to %1x%2").arg(chip->width()).arg(chip->height())));
            // geometry() is in the parent's coordinates, so it is held against the parent's own
            // rect, which starts at 0,0.
            QVERIFY2(chip->parentWidget()->rect().contains(chip->geometry()), qPrintable(chip->objectName()));
            for (QPushButton *other : chips)
                QVERIFY2(chip == other || !chip->geometry().intersects(other->geometry()),
                         qPrintable(chip->objectName() + QStringLiteral(" over ") + other->objectName()));
        }
        test::saveScreenshot(m_fixture->window(), QStringLiteral("app_settings_agent_addresses_wrap"));
    }

    // Takes the snippet the whole way: the server is switched on in the form, the text is copied
    // through the menu and written to a file, and a Node client connects with that file and
    // reports as JSON what it found.
    void copiedConfigConnectsSdkClient()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            QSKIP("node is not installed (Debian package nodejs)");
        const QString installed = qEnvironmentVariable("KELZO_MCP_SDK_DIR");
        if (!QFile::exists(installed + QStringLiteral("/node_modules/@modelcontextprotocol/sdk/package.json")))
            QSKIP(qPrintable(QStringLiteral("the MCP SDK client is not installed in \"%1\" (make setup installs it)").arg(installed)));
        QTemporaryDir dir;
        // Node looks for packages from the script's own folder upwards, so the modules are linked
        // in beside it. The script is copied rather than linked, because Node resolves a linked
        // script to its real path and would search from there.
        QVERIFY(QFile::link(installed + QStringLiteral("/node_modules"), dir.filePath(QStringLiteral("node_modules"))));
        const QString script = dir.filePath(QStringLiteral("copied_config_client.mjs"));
        QVERIFY(QFile::copy(qEnvironmentVariable("KELZO_SOURCE_DIR") + QStringLiteral("/tests/peers/mcp/copied_config_client.mjs"), script));

        McpSettingsSection *section = openSection();
        QVERIFY(section);
        // A free port keeps the test apart from a server already running on this machine. It is
        // typed before the switch is clicked, and the status text then has to name it.
        const quint16 port = freePort();
        retype(child<QLineEdit>(section, "mcpPortField"), QString::number(port));
        // The per-installation password stays masked; only the copy carries it.
        QCOMPARE(child<QLineEdit>(section, "mcpPasswordField")->echoMode(), QLineEdit::Password);
        QTest::mouseClick(child<QCheckBox>(section, "mcpSwitch"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!section->busy(), 10000);
        QVERIFY(section->enabled());
        QCOMPARE(section->statusText(), QStringLiteral("Listening · port %1").arg(port));

        // Emptied first, so that the later wait for a non-empty clipboard can only be met by a new
        // copy.
        QApplication::clipboard()->clear();
        auto *copy = child<QToolButton>(section, "mcpCopyButton");
        for (QWidget *up = copy->parentWidget(); up; up = up->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                scroll->ensureWidgetVisible(copy);
                break;
            }
        // The page scrolls rather than squeezing its fields and buttons.
        for (QWidget *control : section->findChildren<QWidget *>())
            if (control->isVisible() && (qobject_cast<QLineEdit *>(control) || qobject_cast<QAbstractButton *>(control)))
                QVERIFY2(control->height() >= control->sizeHint().height() - 2,
                         qPrintable(control->objectName() + QStringLiteral(" squeezed to %1 px of %2").arg(control->height()).arg(control->sizeHint().height())));
        QTest::mouseClick(copy, Qt::LeftButton);
        QMenu *menu = section->copyMenu();
        QTRY_VERIFY(menu->isVisible());
        test::saveScreenshot(m_fixture->window(), QStringLiteral("app_settings_copy_connection"));
        test::saveScreenshot(menu, QStringLiteral("app_settings_copy_connection_menu"));
        // Down highlights the first entry of the freshly opened menu and Return triggers it.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!QApplication::clipboard()->text().isEmpty());
        QFile copied(dir.filePath(QStringLiteral("copied.json")));
        QVERIFY(copied.open(QIODevice::WriteOnly));
        copied.write(QApplication::clipboard()->text().toUtf8());
        // Closing flushes the buffered text to disk before node opens the file.
        copied.close();

        QProcess node;
        node.setWorkingDirectory(dir.path());
        node.start(QStringLiteral("node"), {script, copied.fileName()});
        // The endpoint answers on this thread's loop: keep it turning while node runs.
        QTRY_VERIFY_WITH_TIMEOUT(node.state() == QProcess::NotRunning, 60000);
        // Read before the exit code is checked, so that a failure shows what the client printed.
        const QByteArray err = node.readAllStandardError();
        QVERIFY2(node.exitCode() == 0, err.constData());
        // Standard output must hold one JSON document and nothing else, or parsing fails.
        const Json out = Json::parse(node.readAllStandardOutput().trimmed().toStdString());
        // The name read from the configuration and the one the server reports must both match the
        // key under "mcpServers".
        QCOMPARE(out["configName"], "kelzo-control");
        QCOMPARE(out["server"], "kelzo-control");
        QVERIFY(out["tools"].size() > 0);
        QVERIFY(std::find(out["tools"].begin(), out["tools"].end(), Json("mcp_search_tools")) != out["tools"].end());
    }

    void connectHelp()
    {
        McpSettingsSection *section = openSection();
        QVERIFY(section);
        QTest::mouseClick(child<QToolButton>(section, "mcpHelpButton"), Qt::LeftButton);
        QDialog *dialog = nullptr;
        // The search is part of the condition, so each retry looks again until the dialog exists
        // and is visible, and leaves it in the variable for the lines below.
        QTRY_VERIFY((dialog = m_fixture->window()->findChild<QDialog *>(QStringLiteral("mcpConnectHelp"))) && dialog->isVisible());
        const QString text = child<QLabel>(dialog, "helpText")->text();
        QVERIFY(text.contains(QStringLiteral("The snippet includes your password — keep it private.")));
        // Words for this desktop, not for a touch screen or a phone.
        for (const char *elsewhere : {"Tap ", "iPhone", "iPad"})
            QVERIFY2(!text.contains(QLatin1String(elsewhere)), qPrintable(text));
        QTest::mouseClick(child<QPushButton>(dialog, "closeButton"), Qt::LeftButton);
        // findChild() also finds hidden dialogs, so this passes only once the closed dialog is no
        // longer a child of the window.
        QTRY_VERIFY(!m_fixture->window()->findChild<QDialog *>(QStringLiteral("mcpConnectHelp")));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the test slots.
QTEST_MAIN(TestMcpClientConfig)
#include "tst_mcp_client_config.moc"
