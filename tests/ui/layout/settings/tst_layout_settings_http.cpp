// "HTTP Sessions" over a real connection manager and Apache httpd behind
// HTTP Basic: connections added (a port as the user's locale writes it; a
// text that is no port keeps the dialog open and says what to write),
// credentials typed in the dialog reach the server, the layout's copy of the
// configuration never holds the password, the login macro picked by name,
// Cancel changing nothing, removing one and clearing all after confirming.
#include "core/common/detach.h"
#include "core/layout/exec/http/http_connection_manager.h"
#include "peers/apache_peer.h"
#include "support/loopback.h"
#include "support/memory_secret_store.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/layout/settings/http_sessions_dialog.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/number_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::kLoopbackIp;
using test::waitTask;

namespace {

// Plain letters, digits and hyphens need no escaping in JSON, so a simple text search of a dumped
// configuration would find the password if it were there.
const QString kPassword = QStringLiteral("pw-Secret-42");

// Turns the event loop until a child dialog with this object name exists and is visible, since a
// click may open it only on a later turn. If the wait runs out it returns what the last look
// found, which is null when there is no such child, so callers check the result before using it.
QDialog *subDialog(QWidget *owner, const QString &name)
{
    QDialog *dialog = nullptr;
    (void)QTest::qWaitFor([&] {
        dialog = owner->findChild<QDialog *>(name);
        return dialog && dialog->isVisible();
    });
    return dialog;
}

// Looks up by object name, not by the text on the button. Null comes back for a null dialog as
// well as for an unknown name, and callers click the result at once, so the dialog must be
// verified first.
QPushButton *button(QDialog *dialog, const char *name)
{
    return dialog ? dialog->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
}

// A desktop without a secret service: every request says so.
class AbsentSecretService : public SecretService
{
public:
    // The error is noBackend with no data, which tells the caller that no service is there, not
    // that the name is unknown.
    QCoro::Task<SecretServiceReply> read(const QString &) override
    {
        co_return SecretServiceReply{SecretServiceReply::Error::noBackend, QStringLiteral("No keyring"), {}};
    }
    // The bytes are dropped here, so a secret that can be read back later must have been kept
    // somewhere other than in this service.
    QCoro::Task<SecretServiceReply> write(const QString &, const QByteArray &) override
    {
        co_return SecretServiceReply{SecretServiceReply::Error::noBackend, QStringLiteral("No keyring"), {}};
    }
    QCoro::Task<SecretServiceReply> remove(const QString &) override
    {
        co_return SecretServiceReply{SecretServiceReply::Error::noBackend, QStringLiteral("No keyring"), {}};
    }
};

} // namespace

// Each test builds its own manager and dialog over a temporary root, so the tests do not depend on
// one another. Within a test the manager, the layout and whatever the save callback captures are
// declared before the dialog, so they are destroyed after it. What the tests share is
// application-wide: the theme, set once, and the default locale, which the port test puts back.
class TestLayoutSettingsHttp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the theme is in place before a dialog is
    // built or a screenshot taken.
    void initTestCase() { applyTheme(*qApp); }

    void cookieValueIsCut_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("shown");
        QTest::newRow("50 whole") << 50 << 50;
        // One character over the limit makes the text longer, not shorter: 50 characters and three
        // dots are 53.
        QTest::newRow("51 cut") << 51 << 53;
    }
    void cookieValueIsCut()
    {
        QFETCH(int, length);
        QFETCH(int, shown);
        const QString value(length, QLatin1Char('v'));
        QCOMPARE(shortCookieValue(value).size(), shown);
        // The value consists of the letter v alone, so dots at its end can only come from the cut.
        QCOMPARE(shortCookieValue(value).endsWith(QStringLiteral("...")), length > 50);
    }

    void walkAgainstApache()
    {
        test::ApachePeer apache;
        if (test::ApachePeer::httpdPath().isEmpty())
            QSKIP("Apache httpd (Debian package apache2) is not installed");
        QVERIFY2(apache.start(QStringLiteral("admin"), kPassword), qPrintable(apache.error()));
        test::TestRoot root;
        // The manager gets a plain pointer to this store, so the store is declared first and
        // outlives it. The test keeps its own handle to look inside.
        auto secrets = std::make_shared<test::MemorySecretStore>();
        HttpConnectionManager manager(root.path() + QStringLiteral("/cookies"), secrets.get());
        QVERIFY(manager.initialize());
        // Starts from an empty configuration, hence no cards. The layout id given here is part of
        // the name under which the password is looked up in the store further down.
        waitTask(manager.loadFromMetadata(QStringLiteral("layout-a"), Json::object()));

        auto layout = std::make_shared<LayoutModel>();
        LayoutMacro login;
        // The id and the name differ on purpose for the checks below: the combo box offers
        // "Login", while the configuration must hold "m-login".
        login.id = QStringLiteral("m-login");
        login.name = QStringLiteral("Login");
        layout->macros << login;
        // Collects each configuration the dialog hands out for saving: the size counts the saves
        // and the last entry is the newest state.
        QList<Json> saved;
        HttpSessionsDialog dialog(manager, layout, [&saved](Json value) { saved << value; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.cardKeys().isEmpty());
        // Checked only once the window is exposed, because every child of a window not yet shown
        // counts as invisible.
        QVERIFY(!dialog.clearAllButton()->isVisible());
        test::saveScreenshot(&dialog, QStringLiteral("layout_settings_http_empty"));

        // A port that is no number keeps the dialog open, saying what to
        // write; Cancel adds nothing.
        for (const bool add : {false, true}) {
            dialog.addButton()->click();
            QDialog *adding = subDialog(&dialog, QStringLiteral("addConnectionDialog"));
            QVERIFY(adding);
            QLineEdit *port = adding->findChild<QLineEdit *>(QStringLiteral("portField"));
            QCOMPARE(port->text(), QStringLiteral("80"));
            QTest::keyClicks(adding->findChild<QLineEdit *>(QStringLiteral("hostField")), QStringLiteral(" 10.0.0.9 "));
            port->setText(QStringLiteral("web"));
            if (add) {
                // The guarded pointer turns null if Return closes and deletes the dialog, so the
                // next check fails cleanly instead of reading a deleted object.
                const QPointer<QDialog> open(adding);
                QTest::keyClick(adding->findChild<QLineEdit *>(QStringLiteral("hostField")), Qt::Key_Return);
                QVERIFY2(open && open->isVisible(), "Add took a port that is no number");
                QCOMPARE(refusalOf(port), QStringLiteral("Write a whole number from 1 to 65535"));
                QVERIFY(dialog.cardKeys().isEmpty());
                // The same dialog is corrected and submitted again, which shows that a refusal
                // does not block a later valid entry.
                port->setText(QStringLiteral("80"));
                QTest::keyClick(adding->findChild<QLineEdit *>(QStringLiteral("hostField")), Qt::Key_Return);
            } else {
                button(adding, "cancelButton")->click();
            }
            // The closed dialog must be gone before the next pass, or the lookup by name could
            // find the old one.
            QTRY_VERIFY(!dialog.findChild<QDialog *>(QStringLiteral("addConnectionDialog")));
        }
        QCOMPARE(dialog.cardKeys(), QStringList{QStringLiteral("10.0.0.9:80")});
        // One save after two passes: neither the cancelled dialog nor the refused port called the
        // save callback.
        QCOMPARE(saved.size(), 1);

        dialog.addButton()->click();
        QDialog *adding = subDialog(&dialog, QStringLiteral("addConnectionDialog"));
        QVERIFY(adding);
        adding->findChild<QLineEdit *>(QStringLiteral("hostField"))->setText(kLoopbackIp);
        // QString::number writes plain digits without group separators, so the text reads the same
        // in any locale.
        adding->findChild<QLineEdit *>(QStringLiteral("portField"))->setText(QString::number(apache.port()));
        button(adding, "addButton")->click();
        const QString key = HttpConnectionManager::connectionKey(kLoopbackIp, apache.port());
        QTRY_VERIFY(dialog.cardKeys().contains(key));

        // Credentials typed in the dialog reach Apache; the layout's copy has no password.
        dialog.cardButton(key, QStringLiteral("expand"))->click();
        dialog.cardButton(key, QStringLiteral("editAuth"))->click();
        QDialog *auth = subDialog(&dialog, QStringLiteral("basicAuthDialog"));
        QVERIFY(auth);
        QTest::keyClicks(auth->findChild<QLineEdit *>(QStringLiteral("usernameField")), QStringLiteral("admin"));
        QTest::keyClicks(auth->findChild<QLineEdit *>(QStringLiteral("passwordField")), kPassword);
        QCOMPARE(auth->findChild<QLineEdit *>(QStringLiteral("passwordField"))->echoMode(), QLineEdit::Password);
        test::saveScreenshot(auth, QStringLiteral("layout_settings_http_auth"));
        QTest::keyClick(auth->findChild<QLineEdit *>(QStringLiteral("passwordField")), Qt::Key_Return);
        // Waits, because Return only starts the work: the configuration and the secret store are
        // each polled until the credentials have arrived there.
        QTRY_VERIFY(manager.getConfig(kLoopbackIp, apache.port())->hasBasicAuth());
        QTRY_VERIFY(secrets->secrets.contains(HttpConnectionManager::secretName(QStringLiteral("layout-a"), key)));
        // The request goes through the manager's own connection with default options, so the user
        // name and password can only come from the configuration just edited. Status 200 with the
        // text of the protected file shows that Apache accepted them.
        const HttpResponse reply = waitTask(manager.getOrCreateConnection(kLoopbackIp, apache.port())
                                                ->send("GET", QUrl(apache.url(QStringLiteral("/secure/status.txt"))),
                                                       QByteArray(), HttpOptions(), true, 5));
        QCOMPARE(reply.statusCode, 200);
        QCOMPARE(reply.body.trimmed(), QByteArray("secure ok"));
        QVERIFY(!saved.isEmpty());
        // Searches the whole dump as text, so the password would be found under whatever key it
        // had been written.
        QVERIFY(!QString::fromStdString(saved.last().dump()).contains(kPassword));
        QCOMPARE(saved.last()[key.toStdString()].value("basicAuthUsername", Json()), Json("admin"));
        // Asks for the card anew on each try and tests it for null first, so a card replaced while
        // the wait runs does no harm.
        QTRY_VERIFY(dialog.card(key) && dialog.card(key)->findChild<QLabel *>(QStringLiteral("authChip")));

        // The login macro picked by name; Cancel keeps what is set.
        dialog.cardButton(key, QStringLiteral("editReauth"))->click();
        QDialog *reauth = subDialog(&dialog, QStringLiteral("reauthDialog"));
        QVERIFY(reauth);
        auto *choice = reauth->findChild<QComboBox *>(QStringLiteral("macroChoice"));
        QVERIFY(choice);
        QCOMPARE(choice->currentText(), QStringLiteral("None"));
        // If the name were not offered, findText would give -1 and clear the selection, and the
        // check for "m-login" after Save would fail.
        choice->setCurrentIndex(choice->findText(QStringLiteral("Login")));
        test::saveScreenshot(reauth, QStringLiteral("layout_settings_http_reauth"));
        button(reauth, "saveButton")->click();
        // The manager holds the macro's id, while the card's line shows the name found for it in
        // the layout.
        QTRY_COMPARE(manager.getReauthMacroId(kLoopbackIp, apache.port()), std::optional(QStringLiteral("m-login")));
        QTRY_COMPARE(dialog.card(key)->findChild<QLabel *>(QStringLiteral("reauthLine"))->text(),
                     QStringLiteral("Reauth Macro: Login"));
        QCOMPARE(saved.last()[key.toStdString()].value("reauthMacroId", Json()), Json("m-login"));
        // Taken just before the dialog that gets cancelled; the same count afterwards shows that
        // Cancel saved nothing.
        const int savesBefore = saved.size();
        dialog.cardButton(key, QStringLiteral("editAuth"))->click();
        auth = subDialog(&dialog, QStringLiteral("basicAuthDialog"));
        QVERIFY(auth);
        QCOMPARE(auth->findChild<QLineEdit *>(QStringLiteral("usernameField"))->text(), QStringLiteral("admin"));
        // Three blanks would remove the credentials if they were saved, as a later step does.
        // Escape on exactly this input therefore shows a difference if Cancel were to write:
        // hasBasicAuth would turn false.
        auth->findChild<QLineEdit *>(QStringLiteral("usernameField"))->setText(QStringLiteral("   "));
        QTest::keyClick(auth, Qt::Key_Escape);
        QTRY_VERIFY(!dialog.findChild<QDialog *>(QStringLiteral("basicAuthDialog")));
        QVERIFY(manager.getConfig(kLoopbackIp, apache.port())->hasBasicAuth());
        QCOMPARE(saved.size(), savesBefore);
        test::saveScreenshot(&dialog, QStringLiteral("layout_settings_http"));

        // Cookies: none stored by this server.
        dialog.cardButton(key, QStringLiteral("viewCookies"))->click();
        QDialog *cookies = subDialog(&dialog, QStringLiteral("cookiesDialog"));
        QVERIFY(cookies);
        // An empty cookie list still has one row, the placeholder, so item(0) exists.
        QCOMPARE(cookies->findChild<QListWidget *>()->item(0)->text(), QStringLiteral("No cookies"));
        button(cookies, "doneButton")->click();

        // A blank user name removes the credentials.
        dialog.cardButton(key, QStringLiteral("editAuth"))->click();
        auth = subDialog(&dialog, QStringLiteral("basicAuthDialog"));
        QVERIFY(auth);
        auth->findChild<QLineEdit *>(QStringLiteral("usernameField"))->setText(QStringLiteral("   "));
        button(auth, "saveButton")->click();
        QTRY_VERIFY(!manager.getConfig(kLoopbackIp, apache.port())->hasBasicAuth());

        // Remove asks first; Cancel keeps the connection.
        for (const bool confirm : {false, true}) {
            // The button is a toggle: a second click would fold the card again and hide its Remove
            // button. It is pressed only when the card is folded, whatever state the pass before
            // left.
            if (!dialog.cardButton(QStringLiteral("10.0.0.9:80"), QStringLiteral("expand"))->isChecked())
                dialog.cardButton(QStringLiteral("10.0.0.9:80"), QStringLiteral("expand"))->click();
            QTRY_VERIFY(dialog.cardButton(QStringLiteral("10.0.0.9:80"), QStringLiteral("remove"))->isVisible());
            dialog.cardButton(QStringLiteral("10.0.0.9:80"), QStringLiteral("remove"))->click();
            QDialog *remove = subDialog(&dialog, QStringLiteral("removeDialog"));
            QVERIFY(remove);
            button(remove, confirm ? "removeButton" : "cancelButton")->click();
            QTRY_VERIFY(!dialog.findChild<QDialog *>(QStringLiteral("removeDialog")));
            // The first pass cancels and expects the card to be there still, the second confirms
            // and expects it gone.
            QCOMPARE(dialog.cardKeys().contains(QStringLiteral("10.0.0.9:80")), !confirm);
        }
        QVERIFY(!saved.last().contains("10.0.0.9:80"));

        dialog.clearAllButton()->click();
        QDialog *clearAll = subDialog(&dialog, QStringLiteral("clearAllDialog"));
        QVERIFY(clearAll);
        button(clearAll, "clearAllButton")->click();
        QTRY_VERIFY(dialog.cardKeys().isEmpty());
        // Looks at the manager too, since empty cards alone would not show that its connections
        // are gone.
        QVERIFY(manager.getConnectionStatuses().isEmpty());
        // The last save must be an empty object; a JSON null would not compare equal to it.
        QCOMPARE(saved.last(), Json::object());
    }

    void basicPasswordSurvivesTheLayoutReload_data()
    {
        // Chooses the store the manager gets: the keychain store over a missing secret service, or
        // a memory store marked unavailable.
        QTest::addColumn<bool>("storeWorks");
        QTest::newRow("key files where no secret service runs") << true;
        QTest::newRow("a store that refuses") << false;
    }
    // The page reloads the configurations from the layout after each change,
    // reading the password back from the secret store. Where no desktop
    // secret service runs it goes to the key files under its whole name;
    // where the store refuses it, the message says it is kept until the
    // application closes, and the row says it is configured.
    void basicPasswordSurvivesTheLayoutReload()
    {
        QFETCH(bool, storeWorks);
        test::TestRoot root;
        // Held through the base class because the two rows use different stores. It is declared
        // before the manager, which gets a plain pointer to it.
        std::unique_ptr<SecretStore> secrets;
        if (storeWorks) {
            secrets = std::make_unique<KeychainSecretStore>(QStringLiteral("kelzo-test"), root.path() + QStringLiteral("/private"),
                                                            std::make_shared<AbsentSecretService>());
        } else {
            // The flag belongs to the memory store, so it is set while the pointer still has that
            // type, before the move into the base pointer.
            auto refusing = std::make_unique<test::MemorySecretStore>();
            refusing->unavailable = true;
            secrets = std::move(refusing);
        }
        HttpConnectionManager manager(root.path() + QStringLiteral("/cookies"), secrets.get());
        QVERIFY(manager.initialize());
        waitTask(manager.loadFromMetadata(QStringLiteral("layout-a"), Json::object()));
        const QString key = HttpConnectionManager::connectionKey(QStringLiteral("10.0.0.9"), 80);
        // Made directly in the manager before the dialog exists, so the test needs no walk through
        // the dialog for adding.
        manager.getOrCreateConnection(QStringLiteral("10.0.0.9"), 80);
        auto reloads = std::make_shared<int>(0);
        // Plays the part of the page: each save starts a load of the same configuration. The
        // callback cannot wait for that coroutine, so it is detached, and the checks below poll
        // for its result.
        HttpSessionsDialog dialog(manager, std::make_shared<LayoutModel>(), [&manager, reloads](Json value) {
            ++*reloads;
            detach(manager.loadFromMetadata(QStringLiteral("layout-a"), std::move(value)), QStringLiteral("reload"));
        });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(dialog.card(key));
        dialog.cardButton(key, QStringLiteral("expand"))->click();
        dialog.cardButton(key, QStringLiteral("editAuth"))->click();
        QDialog *auth = subDialog(&dialog, QStringLiteral("basicAuthDialog"));
        QVERIFY(auth);
        auth->findChild<QLineEdit *>(QStringLiteral("usernameField"))->setText(QStringLiteral("admin"));
        auth->findChild<QLineEdit *>(QStringLiteral("passwordField"))->setText(kPassword);
        button(auth, "saveButton")->click();
        // One edit must lead to one save. A dialog that saved again in answer to the reload would
        // push the count past 1.
        QTRY_COMPARE(*reloads, 1);
        QTRY_VERIFY(manager.getConfig(QStringLiteral("10.0.0.9"), 80)->hasBasicAuth());
        QTRY_COMPARE(dialog.card(key)->findChild<QLabel *>(QStringLiteral("authLine"))->text(),
                     QStringLiteral("Basic Auth: Configured"));
        // There may be no message bar at all; that counts as an empty message, which is what the
        // working store expects.
        QWidget *bar = pageMessageBar(&dialog);
        const QString message = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText"))->text() : QString();
        if (storeWorks) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            // Asks the store itself, under the name built from layout id and connection key, so
            // the answer does not depend on what the manager remembers.
            const auto read = waitTask(secrets->readSecret(HttpConnectionManager::secretName(QStringLiteral("layout-a"), key)));
            QCOMPARE(read.status, SecretStore::ReadStatus::found);
            QCOMPARE(read.secret, kPassword.toUtf8());
        } else {
            QCOMPARE(message, QStringLiteral("The password could not be stored; it is kept until the application closes"));
        }
    }

    // The port as a user writes it: a German thousand's point is a
    // thousand's, and a text that is no port of 1 to 65535 adds nothing.
    void portAsTheUserWritesIt_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        // The key of the card expected after Add; an empty text means the port must be refused.
        QTest::addColumn<QString>("card");
        QTest::newRow("C 8080") << "C" << "8080" << "127.0.0.40:8080";
        // In German the point groups thousands, so 8.080 is 8080. In the C locale the point is the
        // decimal one, and in German the comma is, so the same digits written that way are no
        // whole number and are refused below.
        QTest::newRow("de_DE 8.080") << "de_DE" << "8.080" << "127.0.0.40:8080";
        QTest::newRow("de_DE 8080") << "de_DE" << "8080" << "127.0.0.40:8080";
        QTest::newRow("C 8.080") << "C" << "8.080" << "";
        QTest::newRow("de_DE 8,080") << "de_DE" << "8,080" << "";
        // 99999 is a whole number but above 65535, and the 0 in the next row is below 1: these two
        // test the range, not the way of writing.
        QTest::newRow("C 99999") << "C" << "99999" << "";
        QTest::newRow("de_DE 0") << "de_DE" << "0" << "";
    }
    void portAsTheUserWritesIt()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, card);
        // A default-constructed QLocale is the current default, so this keeps the one to put back.
        const QLocale before;
        // Set before the dialog is built, so that fields taking the default locale at construction
        // get the one of this row.
        QLocale::setDefault(locale == u"C" ? QLocale::c() : QLocale(locale));
        // Runs also when a failed check leaves the test early. Being declared before the dialog,
        // it restores the locale only after the dialog is destroyed.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        test::TestRoot root;
        HttpConnectionManager manager(root.path() + QStringLiteral("/cookies"), nullptr);
        QVERIFY(manager.initialize());
        auto layout = std::make_shared<LayoutModel>();
        QList<Json> saved;
        HttpSessionsDialog dialog(manager, layout, [&saved](Json value) { saved << value; });
        dialog.resize(800, 600);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.addButton()->click();
        QDialog *adding = subDialog(&dialog, QStringLiteral("addConnectionDialog"));
        QVERIFY(adding);
        adding->findChild<QLineEdit *>(QStringLiteral("hostField"))->setText(QStringLiteral("127.0.0.40"));
        QLineEdit *port = adding->findChild<QLineEdit *>(QStringLiteral("portField"));
        port->setText(typed);
        const QPointer<QDialog> open(adding);
        button(adding, "addButton")->click();
        if (card.isEmpty()) {
            QVERIFY2(open && open->isVisible(), "Add took a port that is none");
            // Compares only the start, so the message may go on after the range.
            QVERIFY(refusalOf(port).startsWith(QStringLiteral("Write a whole number from 1 to 65535")));
            QVERIFY(dialog.cardKeys().isEmpty());
            QVERIFY(saved.isEmpty());
            if (typed == u"8,080")
                test::saveScreenshot(adding, QStringLiteral("layout_settings_http_port_refused_de_DE"));
            button(adding, "cancelButton")->click();
            QTRY_VERIFY(!dialog.findChild<QDialog *>(QStringLiteral("addConnectionDialog")));
            // A refused row ends here; the checks below expect a closed dialog, one card and one
            // save.
            return;
        }
        QTRY_VERIFY(!dialog.findChild<QDialog *>(QStringLiteral("addConnectionDialog")));
        QCOMPARE(dialog.cardKeys(), QStringList{card});
        QCOMPARE(saved.size(), 1);
    }

    // Connections can exist in the manager while no layout is open. The dialog then still shows
    // them and opens the macro choice, but must not call the save callback.
    void withoutLayoutNothingIsWritten()
    {
        test::TestRoot root;
        HttpConnectionManager manager(root.path() + QStringLiteral("/cookies"), nullptr);
        QVERIFY(manager.initialize());
        int saves = 0;
        HttpSessionsDialog dialog(manager, nullptr, [&saves](Json) { ++saves; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Added behind the open dialog's back, so the card has to appear through the dialog's own
        // update, for which the next line waits.
        manager.getOrCreateConnection(kLoopbackIp, 8080);
        QTRY_COMPARE(dialog.cardKeys(), QStringList{QStringLiteral("127.0.0.1:8080")});
        dialog.cardButton(QStringLiteral("127.0.0.1:8080"), QStringLiteral("expand"))->click();
        QCOMPARE(dialog.card(QStringLiteral("127.0.0.1:8080"))->findChild<QLabel *>(QStringLiteral("reauthLine"))->text(),
                 QStringLiteral("Reauth Macro: Not set"));
        dialog.cardButton(QStringLiteral("127.0.0.1:8080"), QStringLiteral("editReauth"))->click();
        QDialog *reauth = subDialog(&dialog, QStringLiteral("reauthDialog"));
        QVERIFY(reauth);
        // Without a layout there are no macros to choose from, and a text says so.
        QVERIFY(reauth->findChild<QLabel *>(QStringLiteral("noMacrosText")));
        button(reauth, "saveButton")->click();
        QTRY_VERIFY(!dialog.findChild<QDialog *>(QStringLiteral("reauthDialog")));
        // Save was pressed, so a callback would have been counted; the check comes after the
        // dialog is gone.
        QCOMPARE(saves, 0);
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestLayoutSettingsHttp)
#include "tst_layout_settings_http.moc"
