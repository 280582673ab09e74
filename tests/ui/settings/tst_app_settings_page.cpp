/*
 * Drives the App Settings page through its own widgets and checks the outcome in the page's texts,
 * in the stored settings and on the running agent server. Tests get a fresh home fixture from
 * init(), and cleanup() stops the server before dropping it. openPage() returns once the page has
 * loaded, so a test acts on a filled form. Tests about secrets register their own secret store
 * before the page opens, because the page reads its password through it while loading; registering
 * a new store over the same folder plays the part of the next program start.
 */
#include "core/mcp/mcp_listen_settings.h"
#include "core/mcp/mcp_starter.h"
#include "core/settings/settings_lock.h"
#include "core/tools/provisioning/job_registry.h"
#include "platform/platform_services.h"
#include "platform/secret_store.h"
#include "support/locked_secret_service.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/test_env.h"
#include "support/ui/text_fit.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/home/home_fixture.h"
#include "ui/settings/app_settings_page.h"
#include "ui/settings/mcp_settings_section.h"
#include "ui/widgets/message_bars.h"

#include <QCheckBox>
#include <QCoro/QCoroTimer>
#include <QDialog>
#include <QFileInfo>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <malloc.h>

using namespace kelzo;
using kelzo::test::freePort;
using kelzo::test::waitTask;

namespace {

// The lock's keys are spelled out here so that a test can set the flag without a password, or look
// for a password, without going through the lock itself.
const QString kEnabledKey = QStringLiteral("settings_lock_enabled");
const QString kPasswordKey = QStringLiteral("settings_lock_password");

// The text of the message bar the page shows now, or an empty string without one. It also serves
// as the failure text where a server did not start.
QString pageMessage(QWidget *page)
{
    QWidget *bar = pageMessageBar(page);
    return bar ? bar->findChild<QLabel *>(QStringLiteral("messageText"))->text() : QString();
}

// The status line of a plain HTTP exchange with the agent endpoint on loopback.
QByteArray postPing(quint16 port, const QByteArray &login)
{
    // Connecting may block here although the server lives in the same process: on loopback the
    // system completes the connection for a listening socket before the server's code accepts it.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Failures come back as words, not as an empty answer, so that a failed comparison says at
    // which step the exchange stopped.
    if (!socket.waitForConnected(5000))
        return "no connection";
    const QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    QByteArray request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                         "Accept: application/json, text/event-stream\r\n";
    // An empty login leaves the header out altogether, which is how a test asks for the 401
    // answer.
    if (!login.isEmpty())
        request += "Authorization: Basic " + login.toBase64() + "\r\n";
    // The length counts the bytes of the body alone, 40 for this ping, and the empty line before
    // the body ends the headers.
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket.write(request);
    QByteArray answer;
    // qWaitFor keeps events running, which a server on this thread needs in order to answer. The
    // bytes are gathered over several reads, since the first line may arrive in pieces.
    if (!QTest::qWaitFor([&] { return (answer += socket.readAll()).contains("\r\n"); }, 5000))
        return "no answer";
    return answer.left(answer.indexOf("\r\n"));
}

// Answers after a moment, as a desktop keyring does, so that a page can close
// while its secrets are read or written.
class SlowSecretStore : public test::MemorySecretStore
{
public:
    QCoro::Task<ReadResult> readSecret(const QString &name) override
    {
        // Holds the store alive while the coroutine is suspended; the context that registered it
        // may be gone by the time the wait ends.
        const auto keep = shared_from_this();
        // Counted before the first wait and taken off after the base class has answered, so zero
        // means that no call is left halfway.
        ++inFlight;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        ReadResult result = co_await MemorySecretStore::readSecret(name);
        --inFlight;
        co_return result;
    }
    QCoro::Task<bool> writeSecret(const QString &name, const QByteArray &secret) override
    {
        // The same hold and the same count as for a read, so a change that reads and then writes
        // shows up in one number.
        const auto keep = shared_from_this();
        ++inFlight;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        const bool written = co_await MemorySecretStore::writeSecret(name, secret);
        --inFlight;
        co_return written;
    }
    // Reads and writes that have not answered yet.
    int inFlight = 0;
};

// A desktop session whose secret service cannot be reached, made for one
// test in this process and put back after it: the display and session bus
// address given, no folder on the path (so no "dbus-launch" to start a bus
// with), a runtime folder without a bus, and no desktop that would choose a
// keyring other than the secret service.
class SessionWithoutSecretService
{
public:
    SessionWithoutSecretService(const QString &display, bool busGone)
    {
        // A runtime folder is meant to be open to its owner alone, so its permissions give nobody
        // else a reason to turn it down.
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        set("DISPLAY", display);
        set("DBUS_SESSION_BUS_ADDRESS", busGone ? QStringLiteral("unix:path=") + m_runtime.path() + QStringLiteral("/gone")
                                                : QString());
        set("PATH", m_emptyBin.path());
        set("XDG_RUNTIME_DIR", m_runtime.path());
        // An empty value removes the variable, so each of these is unset, not set to nothing.
        for (const char *name : {"WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "QTKEYCHAIN_BACKEND"})
            set(name, QString());
    }
    // The body runs before the members are destroyed, so the environment is back in place while
    // both temporary folders still exist.
    ~SessionWithoutSecretService()
    {
        // Undone in reverse order, so that a name set twice would end on its oldest value.
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }

private:
    // Saves the present value before changing it. A variable that was not set is kept as no value,
    // apart from one set to an empty string, so that the destructor restores each as it was.
    void set(const char *name, const QString &value)
    {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    QTemporaryDir m_emptyBin;
    QTemporaryDir m_runtime;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

} // namespace

class TestAppSettingsPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::HomeFixture> m_fixture;

    // Valid only between init() and the point where the fixture is dropped.
    AppContext &context() { return m_fixture->context(); }

    // Shows the home page, pushes App Settings and waits up to ten seconds until both of its
    // loading parts are done. Null means that the route gave another page or the loading did not
    // end, so callers check the result before using it.
    AppSettingsPage *openPage()
    {
        m_fixture->showHome();
        auto *page = qobject_cast<AppSettingsPage *>(m_fixture->navigator()->pushNamed(QStringLiteral("/AppSettingsPage")));
        if (page && !QTest::qWaitFor([page] { return !page->mcpSection()->loading() && !page->singleDeviceLoading(); }, 10000))
            return nullptr;
        return page;
    }
    // Looks a widget up by object name and type; null when either does not match. A base class
    // matches too, which is why the same switch can be asked for as a ToggleSwitch or as a
    // QCheckBox.
    template <typename T>
    static T *child(QWidget *page, const char *name)
    {
        return page->findChild<T *>(QString::fromLatin1(name));
    }
    // Types the text into the field and presses the button, as a user would.
    static void typeAndClick(QLineEdit *field, const QString &text, QAbstractButton *button)
    {
        // The old text is deleted by a key of its own, because typing an empty string sends no
        // keys and would leave the selected text standing. The rows with an empty entry depend on
        // this.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::mouseClick(button, Qt::LeftButton);
    }

private Q_SLOTS:
    // Freed memory is overwritten at once, so that a page read after it closed
    // fails here instead of by chance.
    void initTestCase() { mallopt(M_PERTURB, 0x55); }
    void init() { m_fixture = std::make_unique<test::HomeFixture>(); }
    void cleanup()
    {
        // The server is stopped and waited for while its context still exists. A test may have
        // dropped the fixture itself, hence the check.
        if (m_fixture)
            waitTask(context().mcpStarter().stop());
        m_fixture.reset();
    }

    // Leaving the page, and the program, while the page still reads its
    // settings: the reads end without touching the page or the context.
    void closedWhileLoading()
    {
        // Not done with openPage(), which would wait until the very reads this test interrupts
        // have ended.
        m_fixture->showHome();
        QPointer<QWidget> page = m_fixture->navigator()->pushNamed(QStringLiteral("/AppSettingsPage"));
        QVERIFY(page);
        m_fixture->navigator()->pop();
        // No events are run between opening the page, popping it and dropping the context, so
        // reads that wait for an event are still open at this point.
        m_fixture.reset();
        // Polling runs the events that finish those reads and delete the page; the pointer turns
        // null by itself once the page is gone.
        QTRY_VERIFY(!page);
    }

    // Leaving the page right after starting a change of the agent server,
    // while the secret store still answers: the change ends without touching
    // the page, and the page opens again over what was stored.
    void leftWhileTheAgentServerChanges_data()
    {
        // The rows name the button that starts the change; everything else in the test is the same
        // for the three.
        QTest::addColumn<QString>("button");
        QTest::newRow("switch on") << QStringLiteral("mcpSwitch");
        QTest::newRow("save") << QStringLiteral("mcpSaveButton");
        QTest::newRow("reset credentials") << QStringLiteral("mcpResetButton");
    }
    void leftWhileTheAgentServerChanges()
    {
        QFETCH(QString, button);
        const auto store = std::make_shared<SlowSecretStore>();
        // Registered before the page opens, so that the page's own first reads go through the slow
        // store as well.
        store->registerIn(context());
        QPointer<AppSettingsPage> page = openPage();
        QVERIFY(page);
        auto *portField = child<QLineEdit>(page, "mcpPortField");
        portField->selectAll();
        // A port known to be free, so that switching the server on does not end early on a port in
        // use.
        QTest::keyClicks(portField, QString::number(freePort()));
        child<QLineEdit>(page, "mcpUserField")->setText(QStringLiteral("agent"));
        child<QLineEdit>(page, "mcpPasswordField")->setText(QStringLiteral("agent-password"));
        child<QAbstractButton>(page, qPrintable(button))->click();
        // Has to hold as soon as the click returns. It shows that the page is left in the middle
        // of the change and not after it.
        QVERIFY(page->mcpSection()->busy());
        m_fixture->navigator()->pop();
        QTRY_VERIFY(!page);
        // The change goes on without the page until the store answered.
        QTRY_COMPARE(store->inFlight, 0);
        // The last answer from the store may still set off work, which gets its turn before the
        // page is opened again.
        test::settle(m_fixture->window());
        QPointer<AppSettingsPage> again = openPage();
        QVERIFY(again);
        // Compared with the stored flag and not with a fixed value, since the rows end
        // differently; the reopened page only has to agree with what was stored.
        QCOMPARE(again->mcpSection()->enabled(), waitTask(context().settings().getBool(McpListenSettings::kEnabledKey)));
    }

    // At both ends of the window sizes: the switches sit beside their labels,
    // the agent server's fields are labelled, the chosen bind address shows,
    // the layout settings are a tap away, and no text is clipped.
    void looksLikeOneDesktopProgram_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("780x600") << QSize(780, 600);
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void looksLikeOneDesktopProgram()
    {
        QFETCH(QSize, size);
        AppSettingsPage *page = openPage();
        QVERIFY(page);
        m_fixture->window()->resize(size);
        // The resize takes effect over some event turns, so the measurements below wait until the
        // page has the new width.
        QTRY_COMPARE(page->size().width(), m_fixture->window()->centralWidget()->width());
        for (const char *name : {"singleDeviceSwitch", "settingsLockSwitch", "mcpSwitch"}) {
            auto *toggle = child<ToggleSwitch>(page, name);
            QVERIFY2(toggle, name);
            QVERIFY2(!toggle->text().isEmpty(), name); // the label is the switch's own
            // The narrowest window here is 780 wide, so a switch stretched across the page would
            // exceed 400.
            QVERIFY2(toggle->width() < 400, name);
            QVERIFY(toggle->trackRect().height() >= 20);
        }
        for (const char *name : {"mcpPortField", "mcpUserField", "mcpPasswordField"}) {
            auto *field = child<QLineEdit>(page, name);
            // The caption is searched for in the field's own parent, and its buddy must be that
            // same field; a caption shared by several fields would fail for the others.
            auto *caption = field->parentWidget()->findChild<QLabel *>(QStringLiteral("fieldLabel"));
            QVERIFY2(caption && caption->buddy() == field && caption->isVisible(), name);
        }
        // The chips are drawn anew on a change: the shown one counts.
        const auto chip = [page](const QString &name) -> QPushButton * {
            for (QPushButton *c : page->findChildren<QPushButton *>(name))
                if (c->isVisible())
                    return c;
            return nullptr;
        };
        QPushButton *loopback = chip(QStringLiteral("chip:127.0.0.1"));
        QVERIFY(loopback);
        QVERIFY(loopback->text().contains(QStringLiteral("this computer only")));
        // The check works from either starting state: whatever the chip shows now, one click must
        // turn it round.
        const bool wasChosen = loopback->isChecked();
        QCOMPARE(loopback->icon().isNull(), !wasChosen);
        loopback->click();
        // The click may replace the button, so it is looked up by name again on each try and the
        // old pointer is not used any more.
        QTRY_VERIFY(chip(QStringLiteral("chip:127.0.0.1")) && chip(QStringLiteral("chip:127.0.0.1"))->isChecked() != wasChosen);
        // The chosen one carries a check mark, the others none.
        QCOMPARE(chip(QStringLiteral("chip:127.0.0.1"))->icon().isNull(), wasChosen);
        // The two chips exclude each other here. If loopback was chosen at first, the click leaves
        // loopback off and "all" on; if not, the other way round.
        QCOMPARE(chip(QStringLiteral("chip:all"))->isChecked(), wasChosen);
        KELZO_VERIFY_TEXT_FITS(page);
        test::saveScreenshot(m_fixture->window(), QStringLiteral("app_settings_") + QTest::currentDataTag());
        child<QPushButton>(page, "tile:/LayoutSettingsPage")->click();
        // Compared straight after the click, so the tile has to open the page without delay.
        QCOMPARE(m_fixture->navigator()->topRouteName(), QStringLiteral("/LayoutSettingsPage"));
        KELZO_VERIFY_TEXT_FITS(m_fixture->navigator()->top());
    }

    // Where no secret service can be reached, however the keychain library
    // words it, the agent endpoint's password is kept in a private key file,
    // read back from it by the next start, and the page says where it is.
    void agentPasswordWithoutSecretService_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("busGone");
        QTest::newRow("X session, no session bus, no dbus-launch") << QStringLiteral(":97") << false;
        QTest::newRow("a session bus that is not there") << QStringLiteral(":97") << true;
        QTest::newRow("no display, no session bus") << QString() << false;
    }
    void agentPasswordWithoutSecretService()
    {
        QFETCH(QString, display);
        QFETCH(bool, busGone);
        // Set up before the store is made, so that the store finds this environment from its first
        // call on. The old environment returns when the test function ends, on a failed check too.
        SessionWithoutSecretService session(display, busGone);
        const QString folder = privateKeyFolder(context().paths());
        // Registers a newly made store over the same folder. It remembers nothing of the one
        // before, so whatever it returns was read from outside the process's memory.
        const auto startWithKeychain = [this, &folder] {
            context().platform().registerService<SecretStore>(
                QStringLiteral("secret_store"), std::make_shared<KeychainSecretStore>(QStringLiteral("kelzo-test"), folder));
        };
        startWithKeychain();
        // Opened before the page, because the messages checked below are written while the page
        // loads.
        test::LogCapture log;
        AppSettingsPage *page = openPage();
        QVERIFY(page);
        const QString password = child<QLineEdit>(page, "mcpPasswordField")->text();
        // The page must show a password without one being typed. If it does not, the captured log
        // is printed as the reason.
        QVERIFY2(!password.isEmpty(), qPrintable(log.lines().join(u'\n')));
        const QString keyFile = folder + QStringLiteral("/mcp_basic_password_key.key");
        QVERIFY(QFileInfo::exists(keyFile));
        // Qt reports owner and current user in separate digits, and the mask leaves the user's
        // out. A file readable and writable by its owner gives 0x6600, which becomes 0x6000,
        // exactly the two owner flags; a bit for group or others would remain and fail the
        // comparison.
        QCOMPARE(QFileInfo(keyFile).permissions() & 0x7077, QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        auto *note = child<QLabel>(page, "secretsPlaceNote");
        const QString said =
            QStringLiteral("No secret service runs here: passwords and keys are kept in private key files in %1.").arg(folder);
        QCOMPARE(note->text(), said);
        // Exactly one line, however many secrets are read or written while the page loads.
        QCOMPARE(log.lines().filter(QStringLiteral("[secrets] No secret service runs here")).size(), 1);
        QVERIFY(log.lines().filter(QStringLiteral("password not stored")).isEmpty());
        // Pictures are taken for one row only, since the note was compared with the same text for
        // each of them.
        if (QTest::currentDataTag() == QLatin1String("X session, no session bus, no dbus-launch")) {
            for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
                m_fixture->window()->resize(size);
                QTRY_COMPARE(page->size().width(), m_fixture->window()->centralWidget()->width());
                page->findChild<QScrollArea *>()->ensureWidgetVisible(note, 0, 120);
                // The note stands further down the page, so the picture waits until the scrolling
                // has brought some of it into view.
                QTRY_VERIFY(!note->visibleRegion().isEmpty());
                test::saveScreenshot(m_fixture->window(), QStringLiteral("app_settings_without_secret_service_%1x%2")
                                                              .arg(size.width())
                                                              .arg(size.height()));
            }
        }

        // The next start reads the same password back from the key file.
        m_fixture->navigator()->pop();
        // Registered between leaving the page and opening it again, so that the second page has
        // only the key file to read from.
        startWithKeychain();
        AppSettingsPage *again = openPage();
        QVERIFY(again);
        QCOMPARE(child<QLineEdit>(again, "mcpPasswordField")->text(), password);
        // The wording differs from the first note: this store finds a file already in the folder
        // and counts it, here one.
        QCOMPARE(child<QLabel>(again, "secretsPlaceNote")->text(),
                 QStringLiteral("Private key files in %1 hold one password or key, stored there while no secret service "
                                "took them; they move into the desktop secret service the next time it answers.")
                     .arg(folder));
    }

    // A secret service that refuses: the agent endpoint's password is sealed
    // with a key kept in a private key file instead, read back by the next
    // start, and the page says why and what to do.
    void agentPasswordWithRefusingSecretService()
    {
        const QString folder = privateKeyFolder(context().paths());
        const auto startWithKeychain = [this, &folder] {
            // The third argument takes the place of the desktop's service, so the refusal does not
            // depend on the machine the test runs on.
            context().platform().registerService<SecretStore>(
                QStringLiteral("secret_store"),
                std::make_shared<KeychainSecretStore>(QStringLiteral("kelzo-test"), folder,
                                                      std::make_shared<test::LockedSecretService>()));
        };
        startWithKeychain();
        test::LogCapture log;
        AppSettingsPage *page = openPage();
        QVERIFY(page);
        const QString password = child<QLineEdit>(page, "mcpPasswordField")->text();
        // A refusal must not leave the field empty; the log tells why if it does.
        QVERIFY2(!password.isEmpty(), qPrintable(log.lines().join(u'\n')));
        QVERIFY(log.lines().filter(QStringLiteral("password not stored")).isEmpty());
        const QString keyFile = folder + QStringLiteral("/mcp_basic_password_key.key");
        QVERIFY(QFileInfo::exists(keyFile));
        // The mask drops the current user's digit, as in the test without a secret service, and
        // leaves just the owner's read and write flags.
        QCOMPARE(QFileInfo(keyFile).permissions() & 0x7077, QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QString note = child<QLabel>(page, "secretsPlaceNote")->text();
        // The reason in brackets is the service's own message, passed on to the user unchanged.
        QVERIFY2(note.startsWith(QStringLiteral("The desktop secret service would not answer (The collection is locked)")),
                 qPrintable(note));
        QVERIFY(note.contains(folder));

        m_fixture->navigator()->pop();
        startWithKeychain();
        AppSettingsPage *again = openPage();
        QVERIFY(again);
        QCOMPARE(child<QLineEdit>(again, "mcpPasswordField")->text(), password);
    }

    // A secret service that refuses, then answers: the agent password's key
    // and a provisioning job's switch password wait in key files meanwhile
    // (each write logged once, the page saying so), and move into the service
    // when this page opens again after the keyring is unlocked, in this run or
    // the next; their files go, and both passwords still work.
    void secretsKeptAsideMoveIntoTheServiceOnceItAnswers_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("unlocked, then this page opened again") << false;
        QTest::newRow("unlocked, then the next start") << true;
    }
    void secretsKeptAsideMoveIntoTheServiceOnceItAnswers()
    {
        QFETCH(bool, restart);
        const QString folder = privateKeyFolder(context().paths());
        // A second view of the same folder, used to see which files the store under test has
        // written or removed.
        const KeyFileSecretStore files(folder);
        const QString agentKey = QStringLiteral("mcp_basic_password_key");
        const QString switchPassword = provisioning::JobRegistry::kPasswordSecret;
        // One service for the whole test, shared by each store that start() makes. What it keeps
        // therefore survives the restart, as a desktop's keyring does.
        auto service = std::make_shared<test::LockedSecretService>();
        const auto start = [this, &folder, service] {
            context().platform().registerService<SecretStore>(
                QStringLiteral("secret_store"), std::make_shared<KeychainSecretStore>(QStringLiteral("kelzo-test"), folder, service));
        };
        const auto note = [](QWidget *page) { return child<QLabel>(page, "secretsPlaceNote")->text(); };
        const auto shoot = [this](QWidget *page, const QString &name) {
            auto *label = child<QLabel>(page, "secretsPlaceNote");
            page->findChild<QScrollArea *>()->ensureWidgetVisible(label, 0, 120);
            QTRY_VERIFY(!label->visibleRegion().isEmpty());
            test::saveScreenshot(m_fixture->window(), name);
        };
        // Both places are filled in one call, so a folder name containing "%2" would not be taken
        // for the second place. The second one receives the count in words: "one password or key",
        // later "2 passwords and keys".
        const QString refused = QStringLiteral(
            "The desktop secret service would not answer (The collection is locked): what it keeps cannot be read now, "
            "and what is stored meanwhile goes to private key files in %1, which hold %2 now. Unlock the keyring, then "
            "open this page again to move them into the secret service.");
        start();
        test::LogCapture log;
        AppSettingsPage *page = openPage();
        QVERIFY(page);
        const QString password = child<QLineEdit>(page, "mcpPasswordField")->text();
        QVERIFY(!password.isEmpty());
        // Only the agent password's key has been set aside so far.
        QCOMPARE(note(page), refused.arg(folder, QStringLiteral("one password or key")));
        shoot(page, QStringLiteral("app_settings_secret_service_refuses"));
        m_fixture->navigator()->pop();

        auto job = std::make_shared<provisioning::ProvisionJob>(QStringLiteral("job-1"), provisioning::SwitchModel::kv735,
                                                                provisioning::EndpointProductLine::kv687);
        job->switchPassword = QStringLiteral("sw1tch-pw");
        // The job is saved through the context's secret store, so its switch password meets the
        // same refusal and becomes the second file.
        waitTask(provisioning::JobRegistry(context().settings(), context().secrets()).saveJob(job));
        QCOMPARE(context().secrets().setAsideNote(switchPassword, QStringLiteral("The switch password")),
                 QStringLiteral("The switch password is kept in the private key file %1 for now: the desktop secret "
                                "service would not take it (The collection is locked). It moves into the secret service "
                                "once that answers again; unlock the keyring, then reopen this page.")
                     .arg(files.pathOf(switchPassword)));
        // Each name is refused once and logged once; a second attempt that was logged again would
        // make the count two.
        for (const QString &name : {agentKey, switchPassword}) {
            QVERIFY2(files.has(name), qPrintable(name));
            QCOMPARE(log.lines().filter(QStringLiteral("would not keep the secret named \"%1\"").arg(name)).size(), 1);
        }
        page = openPage();
        QVERIFY(page);
        // Opened while the service still refuses: nothing moves, and the count has gone from one
        // to two.
        QCOMPARE(note(page), refused.arg(folder, QStringLiteral("2 passwords and keys")));
        m_fixture->navigator()->pop();

        // From here the service accepts. Without a restart the store that was refused before has
        // to try again; with one, a new store has to find the files it did not write.
        service->locked = false;
        if (restart)
            start();
        const quint16 port = freePort();
        waitTask(context().settings().setInt(McpListenSettings::kPortKey, port));
        // Port and flag are stored before the page opens, and no switch is pressed in this test.
        // The ping further down must still find a server that takes the password.
        waitTask(context().settings().setBool(McpListenSettings::kEnabledKey, true));
        page = openPage();
        QVERIFY(page);
        // The note reports the move and its count, so both secrets have to be in the service by
        // the time the page has loaded.
        QCOMPARE(note(page), QStringLiteral("Passwords and keys are kept in the desktop secret service. 2 passwords and "
                                            "keys kept in private key files while it would not answer moved into it."));
        shoot(page, QStringLiteral("app_settings_secret_service_answers_again"));
        QVERIFY(service->kept.contains(agentKey));
        QCOMPARE(service->kept.value(switchPassword), QByteArray("sw1tch-pw"));
        // The files must be gone as well; a copy left behind would still hold the secret outside
        // the service.
        QCOMPARE(files.names(), QStringList());
        QCOMPARE(child<QLineEdit>(page, "mcpPasswordField")->text(), password);
        const QByteArray login = (child<QLineEdit>(page, "mcpUserField")->text() + u':' + password).toUtf8();
        // The login is built from what the page shows. A 200 answer means that the password
        // survived the move of its key and is the one the server checks.
        QCOMPARE(postPing(port, login), QByteArray("HTTP/1.1 200 OK"));
        // A new registry reads the job back, so the switch password must come from the store and
        // not from the object saved earlier.
        const std::optional<provisioning::ProvisionJob> stored =
            waitTask(provisioning::JobRegistry(context().settings(), context().secrets()).loadJob());
        QVERIFY(stored);
        QCOMPARE(stored->switchPassword, QStringLiteral("sw1tch-pw"));
        // Two secrets moved, but the move is logged in a single line.
        QCOMPARE(log.lines().filter(QStringLiteral("moved into it")).size(), 1);
    }

    void lockDialogsFitAndEnterPressesTheirButton()
    {
        AppSettingsPage *page = openPage();
        QVERIFY(page);
        // Clicking the switch only opens the dialog; the lock is on when the dialog has been
        // confirmed.
        child<ToggleSwitch>(page, "settingsLockSwitch")->click();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_fixture->window()->findChild<QDialog *>(QStringLiteral("enableSettingsLockDialog"))));
        QTRY_VERIFY(dialog->isVisible());
        // Opens on its first field; Tab goes to the second one.
        QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(dialog, "passwordField"));
        // The keys go to whatever has the focus, not to a field looked up by name, so a wrong
        // starting field or tab order would fail here.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s3cret"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(dialog, "confirmField"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s3cret"));
        KELZO_VERIFY_TEXT_FITS(dialog);
        test::saveScreenshot(dialog, QStringLiteral("settings_lock_enable_dialog"));
        // Return in the second field has to act as the dialog's button; no button is clicked in
        // this test.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(context().settingsLock().enabled());
    }

    void unlockPrompt_data()
    {
        QTest::addColumn<QString>("stored"); // none: the flag alone, as a cut-short write leaves it
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("unlocks");
        QTest::addColumn<QString>("error");
        QTest::newRow("right password") << "s3cret" << "s3cret" << true << "";
        // The entry is compared as typed: a leading space makes the right password wrong, while
        // the dialog that sets the password trims it.
        QTest::newRow("entry not trimmed") << "s3cret" << " s3cret" << false << "Incorrect password";
        QTest::newRow("empty entry") << "s3cret" << "" << false << "Enter password";
        // With the flag set but no password stored, no entry may unlock the page. An empty entry
        // gets the request for a password instead, as it does with one stored.
        QTest::newRow("no digest refuses anything") << "" << "anything" << false << "Incorrect password";
        QTest::newRow("no digest, empty entry") << "" << "" << false << "Enter password";
    }
    void unlockPrompt()
    {
        QFETCH(QString, stored);
        QFETCH(QString, entry);
        QFETCH(bool, unlocks);
        QFETCH(QString, error);
        // An empty stored value sets the flag alone; otherwise the lock is enabled in the regular
        // way, which stores a password too.
        if (stored.isEmpty())
            waitTask(context().settings().setBool(kEnabledKey, true));
        else
            waitTask(context().settingsLock().enable(stored));
        AppSettingsPage *page = openPage();
        QVERIFY(page);
        QVERIFY(page->showsGate());
        QVERIFY(child<QWidget>(page, "settingsGate")->isVisible());
        QCOMPARE(child<QLabel>(page, "gateTitle")->text(), QStringLiteral("App Settings is locked"));
        typeAndClick(child<QLineEdit>(page, "gatePasswordField"), entry, child<QPushButton>(page, "gateUnlockButton"));
        if (unlocks) {
            QTRY_VERIFY(child<QWidget>(page, "settingsList")->isVisible());
            // The gate's field is emptied after unlocking, so the password does not stay behind in
            // a hidden widget.
            QVERIFY(child<QLineEdit>(page, "gatePasswordField")->text().isEmpty());
        } else {
            // Polled, since the answer to an entry may come some event turns after the click.
            QTRY_COMPARE(child<QLabel>(page, "gateError")->text(), error);
            QVERIFY(child<QWidget>(page, "settingsGate")->isVisible());
            test::saveScreenshot(m_fixture->window(), QStringLiteral("app_settings_locked"));
        }
    }

    void lockSwitchTurnsOnThroughDialogAndLeaves()
    {
        AppSettingsPage *page = openPage();
        QVERIFY(page && !page->showsGate());
        QTest::mouseClick(child<QCheckBox>(page, "settingsLockSwitch"), Qt::LeftButton);
        QDialog *dialog = nullptr;
        // The dialog is modal, so it is found as the application's active modal window, whatever
        // its parent is.
        QTRY_VERIFY((dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())));
        QLineEdit *password = child<QLineEdit>(dialog, "passwordField");
        QTest::keyClicks(password, QStringLiteral(" pw1 "));
        QTest::keyClicks(child<QLineEdit>(dialog, "confirmField"), QStringLiteral("pw2"));
        QTest::mouseClick(child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(dialog, "errorText")->text(), QStringLiteral("Passwords do not match"));
        // A mismatch must not have stored anything, not even for a moment that a later correct
        // entry would cover up.
        QVERIFY(!waitTask(context().settings().get(kPasswordKey)));
        child<QLineEdit>(dialog, "confirmField")->clear();
        // The first field still holds " pw1 " with its spaces. That "pw1" now matches shows that
        // the dialog trims before it compares.
        QTest::keyClicks(child<QLineEdit>(dialog, "confirmField"), QStringLiteral("pw1"));
        QTest::keyClick(child<QLineEdit>(dialog, "confirmField"), Qt::Key_Return);
        // Turned on, the page leaves; the stored password is the trimmed one.
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture->navigator()->depth(), 1, 10000);
        QVERIFY(context().settingsLock().enabled());
        QVERIFY(waitTask(context().settingsLock().verify(QStringLiteral("pw1"))));
        // Verifying does not trim, so only the exact stored text passes.
        QVERIFY(!waitTask(context().settingsLock().verify(QStringLiteral(" pw1 "))));
        // Pushed directly, so that the gate is checked at once; the wait for loading comes after,
        // and a page that showed its settings before locking would fail.
        auto *again = qobject_cast<AppSettingsPage *>(m_fixture->navigator()->pushNamed(QStringLiteral("/AppSettingsPage")));
        QVERIFY(again && again->showsGate());
        QTRY_VERIFY(!again->mcpSection()->loading() && !again->singleDeviceLoading());
    }

    void agentSwitchStartsServer()
    {
        AppSettingsPage *page = openPage();
        QVERIFY(page);
        McpSettingsSection *mcp = page->mcpSection();
        const quint16 port = freePort();
        auto *portField = child<QLineEdit>(page, "mcpPortField");
        portField->selectAll();
        QTest::keyClicks(portField, QString::number(port));
        // The per-installation password is there but hidden until asked for.
        auto *passwordField = child<QLineEdit>(page, "mcpPasswordField");
        QCOMPARE(passwordField->echoMode(), QLineEdit::Password);
        // The field is filled before the server was ever switched on, and with at least 16
        // characters.
        QVERIFY(passwordField->text().size() >= 16);
        QTest::mouseClick(child<QCheckBox>(page, "mcpSwitch"), Qt::LeftButton);
        // busy() covers the whole change, from storing the settings to binding the port, so the
        // results are read only after it ends.
        QTRY_VERIFY_WITH_TIMEOUT(!mcp->busy(), 10000);
        QVERIFY2(mcp->enabled(), qPrintable(pageMessage(page)));
        QCOMPARE(mcp->statusText(), QStringLiteral("Listening · port %1").arg(port));
        QVERIFY(waitTask(context().settings().getBool(McpListenSettings::kEnabledKey)));
        const QByteArray login = (child<QLineEdit>(page, "mcpUserField")->text() + u':' + passwordField->text()).toUtf8();
        QCOMPARE(postPing(port, login), QByteArray("HTTP/1.1 200 OK"));
        // Without a login the same request must be refused; otherwise the 200 above would prove
        // nothing about the password.
        QVERIFY(postPing(port, QByteArray()).startsWith("HTTP/1.1 401"));
        test::saveScreenshot(m_fixture->window(), QStringLiteral("app_settings_mcp_on"));

        // Off again: the port is released.
        QTest::mouseClick(child<QCheckBox>(page, "mcpSwitch"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!mcp->busy(), 10000);
        QVERIFY(!context().mcpStarter().isListening());
        QCOMPARE(mcp->statusText(), QStringLiteral("Off"));
        QTcpServer again;
        // Listening on the same port would fail if the server still held it.
        QVERIFY(again.listen(QHostAddress::LocalHost, port));
    }

    void saveWithBusyPortRollsBack()
    {
        AppSettingsPage *page = openPage();
        QVERIFY(page);
        McpSettingsSection *mcp = page->mcpSection();
        // The server runs on this port first, so that the failed change below has working settings
        // to go back to.
        const quint16 first = freePort();
        auto *portField = child<QLineEdit>(page, "mcpPortField");
        portField->selectAll();
        QTest::keyClicks(portField, QString::number(first));
        QTest::mouseClick(child<QCheckBox>(page, "mcpSwitch"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!mcp->busy(), 10000);
        QVERIFY2(context().mcpStarter().isListening(), qPrintable(pageMessage(page)));

        QTcpServer blocker;
        // Port 0 lets the system choose a free port, which the blocker then holds until the test
        // ends.
        QVERIFY(blocker.listen(QHostAddress::LocalHost, 0));
        typeAndClick(portField, QString::number(blocker.serverPort()), child<QPushButton>(page, "mcpSaveButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!mcp->busy(), 10000);
        QCOMPARE(pageMessage(page),
                 QStringLiteral("Could not bind port %1 (in use or not allowed) — kept previous listen settings.")
                     .arg(blocker.serverPort()));
        // Everything returns to the first port: the field, the stored number, the status line and
        // the switch. With 40001 running and 40002 blocked, all of them must say 40001 again, not
        // just the server.
        QCOMPARE(portField->text(), QString::number(first));
        QCOMPARE(waitTask(context().settings().getInt(McpListenSettings::kPortKey)), std::optional<qint64>(first));
        QCOMPARE(mcp->statusText(), QStringLiteral("Listening · port %1").arg(first));
        QVERIFY(mcp->enabled());
        test::saveScreenshot(m_fixture->window(), QStringLiteral("app_settings_mcp_rollback"));
    }

    void formIsCheckedBeforeSaving_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        // 0 and 65536 lie one step outside the allowed range; 65535, its upper end, is saved in
        // the last row.
        QTest::newRow("port 0") << "0" << "kelzo" << "Port must be an integer from 1 to 65535.";
        QTest::newRow("port 65536") << "65536" << "kelzo" << "Port must be an integer from 1 to 65535.";
        QTest::newRow("empty port") << "" << "kelzo" << "Port must be an integer from 1 to 65535.";
        QTest::newRow("colon in user") << "9000" << "a:b" << "Username cannot contain a colon (HTTP Basic).";
        // Two spaces count as empty, because the name is trimmed before it is checked.
        QTest::newRow("empty user") << "9000" << "  " << "Username and password cannot be empty.";
        QTest::newRow("server off, saved") << "65535" << " agent " << "MCP settings saved (server is off).";
    }
    void formIsCheckedBeforeSaving()
    {
        QFETCH(QString, port);
        QFETCH(QString, user);
        QFETCH(QString, message);
        AppSettingsPage *page = openPage();
        QVERIFY(page);
        // Read before the form is touched. It may be no value at all, and a refused form must
        // leave it exactly so.
        const auto storedPort = waitTask(context().settings().getInt(McpListenSettings::kPortKey));
        auto *userField = child<QLineEdit>(page, "mcpUserField");
        userField->selectAll();
        QTest::keyClicks(userField, user);
        typeAndClick(child<QLineEdit>(page, "mcpPortField"), port, child<QPushButton>(page, "mcpSaveButton"));
        QTRY_COMPARE(pageMessage(page), message);
        // The expected message also decides what must be stored: port 65535 and the user "agent"
        // without its spaces when it reports a save, otherwise the port from before.
        const bool saved = message.startsWith(QStringLiteral("MCP settings saved"));
        QCOMPARE(waitTask(context().settings().getInt(McpListenSettings::kPortKey)),
                 saved ? std::optional<qint64>(port.toInt()) : storedPort);
        if (saved)
            QCOMPARE(waitTask(context().settings().get(McpListenSettings::kUserKey)), std::optional<QString>(user.trimmed()));
        // Saving with the switch off stores the settings but must not start the server, so this
        // holds for each row.
        QVERIFY(!context().mcpStarter().isListening());
    }
};

QTEST_MAIN(TestAppSettingsPage)
#include "tst_app_settings_page.moc"
