/*
 * Exercises the user lock of a device record across three places that must agree: the editor
 * modal, the JSON in the store and the enabled state of the page's fields. The page's lock button
 * opens the modal directly while the lock is off, and goes through the password dialog while it is
 * on. Saving in the modal writes to a record that is already stored; for one still being added,
 * the lock is stored with the page's own Save. Password work can finish later than the click that
 * starts it, so its results are polled for.
 */
#include "core/add_edit/device_form_rules.h"
#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"
#include "core/crypto/password_hash.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "ui/devices/add_edit/add_edit_page.h"
#include "ui/devices/add_edit/lock_password_dialog.h"
#include "ui/devices/add_edit/user_lock_modal.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QCheckBox>
#include <openssl/evp.h>

using namespace kelzo;
using test::homeRecord;
using test::type;

namespace {

const QString kPassword = QStringLiteral("open sesame");

// A missing record and a record with empty data both give an empty object, so empty() in the tests
// means that no lock data is stored.
Json storedData(test::AddEditFixture &f, qint64 id)
{
    const auto record = f.stored(id);
    const QString data = record ? record->data.get() : QString();
    return data.isEmpty() ? Json::object() : jsonDecode(data);
}

// A verifier as an earlier build wrote it: fewer rounds than now.
QString olderVerifier(const QString &password)
{
    const QByteArray salt(16, '\x11');
    const QByteArray utf8 = password.toUtf8();
    QByteArray digest(32, Qt::Uninitialized);
    // The round count here and the one written into the text below must be equal, because a check
    // can only repeat the derivation with the count the text names.
    PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                      int(salt.size()), 200000, EVP_sha256(), 32, reinterpret_cast<unsigned char *>(digest.data()));
    return QStringLiteral("pbkdf2-sha256$200000$%1$%2")
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(digest.toBase64()));
}

// Gives record data with the lock on and the name (tag) locked. The verifier is stored exactly as
// passed, which lets callers plant an empty one, one with fewer rounds or a clear password.
QString lockedData(const QString &verifier)
{
    Json data = defaultUserLockMap();
    data["installer"]["userLock"] = true;
    data["installer"]["userLockPassword"] = verifier;
    data["installer"]["lockedFunctions"]["deviceProperties"]["tag"]["enabled"] = true;
    return jsonEncode(data);
}

} // namespace

class TestUserLockModal : public QObject
{
    Q_OBJECT

    // Checking a password runs a deliberately slow key derivation off the loop; on a loaded machine or
    // under a sanitizer it takes seconds, so every wait here is generous.
    static constexpr int kWait_ms = 30000;

    // Looks the modal up again on each poll, because it may not exist yet right after the click.
    // On timeout the result is null even if a hidden modal was found, so callers get a visible one
    // or nothing.
    static UserLockModal *modalOf(QWidget *page)
    {
        UserLockModal *modal = nullptr;
        const bool shown = QTest::qWaitFor([&] { return (modal = page->findChild<UserLockModal *>()) && modal->isVisible(); },
                                            kWait_ms);
        return shown ? modal : nullptr;
    }
    static LockPasswordDialog *passwordDialogOf(QWidget *page)
    {
        LockPasswordDialog *dialog = nullptr;
        const bool shown =
            QTest::qWaitFor([&] { return (dialog = page->findChild<LockPasswordDialog *>()) && dialog->isVisible(); },
                            kWait_ms);
        return shown ? dialog : nullptr;
    }
    // The name must belong to a button below the given widget, as the search result is used
    // directly. The search is recursive, which matters where a modal and its confirmation use the
    // same button name.
    static void press(QWidget *dialog, const QString &name) { dialog->findChild<QAbstractButton *>(name)->click(); }

    // Opens the editor of a locked record through the password dialog.
    static UserLockModal *unlock(AddEditPage *page, const QString &password)
    {
        // Needs the lock on: with it off no password dialog comes and the result is null after the
        // wait. A wrong password also ends in null, since the modal does not open.
        page->userLockButton()->click();
        LockPasswordDialog *dialog = passwordDialogOf(page);
        if (!dialog)
            return nullptr;
        type(dialog->field(), password);
        press(dialog, QStringLiteral("continueButton"));
        return modalOf(page);
    }

private Q_SLOTS:
    void locksAndUnlocksWithAPassword()
    {
        test::AddEditFixture f;
        const DeviceItem record = homeRecord(11, "Controller", "752", 752, 0);
        f.store({record});
        auto *page = f.open<AddEditPage>("752", "edit", record);
        QVERIFY(page);
        QVERIFY(page->ipField()->edit()->isEnabled());

        // Lock off: the editor opens at once.
        page->userLockButton()->click();
        UserLockModal *modal = modalOf(page);
        QVERIFY(modal);
        QVERIFY(!modal->lockSwitch()->isChecked());
        modal->findChild<QCheckBox *>(QStringLiteral("function_deviceProperties_ipaddr"))->click();
        // The box is fetched by name on each poll, so the check does not depend on the box that
        // was clicked still being there.
        QTRY_VERIFY_WITH_TIMEOUT(modal->findChild<QCheckBox *>(QStringLiteral("function_deviceProperties_ipaddr"))->isChecked(),
                                 kWait_ms);
        modal->lockSwitch()->click();
        test::saveScreenshot(modal, QStringLiteral("user_lock_modal"));

        // On without any password: refused, nothing written.
        press(modal, QStringLiteral("saveButton"));
        QCOMPARE(modal->passwordField()->error(), QStringLiteral("Please enter a password"));
        QVERIFY(modal->isVisible());
        // The record began without data, so an empty object shows that the refused save wrote
        // nothing.
        QVERIFY(storedData(f, 11).empty());
        test::saveScreenshot(modal, QStringLiteral("user_lock_modal_password_missing"));

        type(modal->passwordField(), kPassword);
        press(modal, QStringLiteral("saveButton"));
        // Closed means either destroyed or merely hidden, since deletion may come later than
        // hiding.
        QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<UserLockModal *>() || !page->findChild<UserLockModal *>()->isVisible(),
                                 kWait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(storedData(f, 11)["installer"]["userLock"], true, kWait_ms);
        const Json stored = storedData(f, 11);
        QCOMPARE(stored["installer"]["lockedFunctions"]["deviceProperties"]["ipaddr"]["enabled"], true);
        // The stored text must not hold the password itself, yet must be enough to check it.
        QVERIFY(!f.stored(11)->data.get().contains(kPassword));
        QVERIFY(verifyUserLockPassword(kPassword, f.stored(11)->data.get()));
        // The form follows the lock at once.
        QVERIFY(page->lockOn());
        // Only the address box was ticked, so the address field is disabled and the name field
        // stays open.
        QVERIFY(!page->ipField()->edit()->isEnabled());
        QVERIFY(!page->ipHelper()->isVisible());
        QVERIFY(page->nameField()->edit()->isEnabled());

        // Locked: the editor asks for the password first.
        page->userLockButton()->click();
        LockPasswordDialog *dialog = passwordDialogOf(page);
        QVERIFY(dialog);
        type(dialog->field(), "guess");
        press(dialog, QStringLiteral("continueButton"));
        // The check runs in the background, so the error is awaited; the same dialog then accepts
        // the right password.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->field()->error(), QStringLiteral("Incorrect password"), kWait_ms);
        test::saveScreenshot(dialog, QStringLiteral("user_lock_password_dialog"));
        type(dialog->field(), kPassword);
        press(dialog, QStringLiteral("continueButton"));
        modal = modalOf(page);
        QVERIFY(modal);
        QVERIFY(modal->lockSwitch()->isChecked());
        modal->lockSwitch()->click();
        press(modal, QStringLiteral("saveButton"));
        QTRY_COMPARE_WITH_TIMEOUT(storedData(f, 11)["installer"]["userLock"], false, kWait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(page->ipField()->edit()->isEnabled(), kWait_ms);
        QVERIFY(!page->lockOn());
    }

    // The page opened from the list, as the home page opens it: the lock
    // switched on and then off stays off, and the page's own Save after it too.
    void lockSwitchedBackOffStaysOff()
    {
        test::AddEditFixture f;
        f.store({homeRecord(11, "Controller", "752", 752, 0)});
        auto *page = f.open<AddEditPage>("752", "edit", *f.stored(11));
        QVERIFY(page);
        page->userLockButton()->click();
        UserLockModal *modal = modalOf(page);
        QVERIFY(modal);
        modal->lockSwitch()->click();
        type(modal->passwordField(), kPassword);
        press(modal, QStringLiteral("saveButton"));
        QTRY_COMPARE_WITH_TIMEOUT(storedData(f, 11)["installer"]["userLock"], true, kWait_ms);
        // Both the store and the page must show the lock before the next click; a page that still
        // saw it off would open the modal without the password dialog.
        QTRY_VERIFY_WITH_TIMEOUT(page->lockOn(), kWait_ms);

        page->userLockButton()->click();
        LockPasswordDialog *dialog = passwordDialogOf(page);
        QVERIFY(dialog);
        type(dialog->field(), kPassword);
        press(dialog, QStringLiteral("continueButton"));
        modal = modalOf(page);
        QVERIFY(modal);
        modal->lockSwitch()->click();
        press(modal, QStringLiteral("saveButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->lockOn(), kWait_ms);
        QCOMPARE(storedData(f, 11)["installer"]["userLock"], false);

        // If the page still held the data from the locked state, its Save would bring userLock
        // back to true.
        page->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.atHome(), kWait_ms);
        QCOMPARE(storedData(f, 11)["installer"]["userLock"], false);
    }

    // Locking the address and the name while adding leaves them open: the
    // record is saved, and the lock holds from then on.
    void lockTurnedOnWhileAddingTakesEffectOnceStored()
    {
        test::AddEditFixture f;
        auto *page = f.open<AddEditPage>("752", "add");
        QVERIFY(page);
        page->userLockButton()->click();
        UserLockModal *modal = modalOf(page);
        QVERIFY(modal);
        for (const char *function : {"function_deviceProperties_ipaddr", "function_deviceProperties_tag",
                                     "function_deviceProperties_loginDetails"})
            modal->findChild<QCheckBox *>(QLatin1String(function))->click();
        modal->lockSwitch()->click();
        type(modal->passwordField(), kPassword);
        press(modal, QStringLiteral("saveButton"));
        QTRY_VERIFY_WITH_TIMEOUT(page->lockOn(), kWait_ms);
        // lockOn() is already true here, so it alone does not decide whether the fields are
        // enabled; the add mode counts too.
        QVERIFY(page->nameField()->edit()->isEnabled());
        QVERIFY(page->ipField()->edit()->isEnabled());
        QVERIFY(page->passwordField()->edit()->isEnabled());
        test::saveScreenshot(f.window(), QStringLiteral("add_edit_page_lock_while_adding"));

        type(page->nameField(), QStringLiteral("Locked rack"));
        type(page->ipField(), QStringLiteral("127.0.0.1"));
        type(page->userField(), QStringLiteral("admin"));
        type(page->passwordField(), QStringLiteral("secret"));
        page->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.atHome(), kWait_ms);
        const std::optional<DeviceItem> stored = f.storedByName(QStringLiteral("Locked rack"));
        QVERIFY(stored);
        QVERIFY(recordLockOn(*stored));

        // The same kind of page opened on the stored record now applies the lock, which shows that
        // the ticked functions were saved along with the switch.
        auto *edit = f.open<AddEditPage>("752", "edit", *stored);
        QVERIFY(edit);
        QVERIFY(!edit->ipField()->edit()->isEnabled());
        QVERIFY(!edit->nameField()->edit()->isEnabled());
    }

    void cancelLeavesTheRecordAsItWas()
    {
        test::AddEditFixture f;
        const DeviceItem record = homeRecord(12, "Controller", "752", 752, 0);
        f.store({record});
        auto *page = f.open<AddEditPage>("752", "edit", record);
        QVERIFY(page);
        page->userLockButton()->click();
        UserLockModal *modal = modalOf(page);
        QVERIFY(modal);
        modal->lockSwitch()->click();
        press(modal, QStringLiteral("allButton"));
        press(modal, QStringLiteral("cancelButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<UserLockModal *>(), kWait_ms);
        // The page's own copy matters as well as the store: a lock left in it could go out with
        // the page's Save below.
        QCOMPARE(page->record().data.get(), QString());
        QVERIFY(page->ipField()->edit()->isEnabled());
        // The page's own Save cannot store a lock that was never saved with a password.
        page->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.atHome(), kWait_ms);
        QVERIFY(storedData(f, 12).empty());
    }

    void resetClearsTheLockOfAStoredRecord()
    {
        test::AddEditFixture f;
        // lockedData() first gives a locked record with an empty verifier, then
        // setUserLockPassword() puts in the one for the password.
        const DeviceItem record =
            homeRecord(13, "Locked", "752", 752, 0, "127.0.0.1", setUserLockPassword(lockedData(QString()), kPassword));
        f.store({record});
        auto *page = f.open<AddEditPage>("752", "edit", record);
        QVERIFY(page);
        QVERIFY(!page->nameField()->edit()->isEnabled());
        UserLockModal *modal = unlock(page, kPassword);
        QVERIFY(modal);
        press(modal, QStringLiteral("resetButton"));
        QDialog *confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((confirm = modal->findChild<QDialog *>(QStringLiteral("resetUserLockDialog"))) && confirm->isVisible(),
                                 kWait_ms);
        test::saveScreenshot(confirm, QStringLiteral("user_lock_reset_confirmation"));
        // Both dialogs have a button named resetButton. Searching in the confirmation itself picks
        // its button rather than the modal's.
        press(confirm, QStringLiteral("resetButton"));
        QTRY_COMPARE_WITH_TIMEOUT(storedData(f, 13)["installer"]["userLock"], false, kWait_ms);
        QCOMPARE(storedData(f, 13)["installer"]["userLockPassword"], "");
        QTRY_VERIFY_WITH_TIMEOUT(page->nameField()->edit()->isEnabled(), kWait_ms);
        QVERIFY(!page->lockOn());
    }

    void olderVerifierIsUpgradedOnUnlock()
    {
        test::AddEditFixture f;
        const DeviceItem record =
            homeRecord(14, "Old", "758", 758, 0, "10.0.0.1", lockedData(olderVerifier(kPassword)));
        f.store({record});
        auto *page = f.open<AddEditPageNoIp>("758", "edit", record);
        QVERIFY(page);
        QVERIFY(!page->nameField()->edit()->isEnabled());
        UserLockModal *modal = unlock(page, kPassword);
        QVERIFY(modal);
        // Leaving by Cancel rules out the modal's Save as the source of the new verifier: the
        // unlock alone must have written it.
        press(modal, QStringLiteral("cancelButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<UserLockModal *>(), kWait_ms);
        const QString verifier = jsonText(storedData(f, 14)["installer"], "userLockPassword");
        // The closing dollar sign ends the number, so that with a count of 200, say, a verifier
        // with 2000 rounds would not match.
        QVERIFY(verifier.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(crypto::kPasswordHashIterations)));
        QVERIFY(verifyUserLockPassword(kPassword, f.stored(14)->data.get()));
        // Still locked: only the verifier changed.
        QVERIFY(page->lockOn());
    }

    void clearPasswordOfAnOlderRecordIsReplacedOnOpening()
    {
        test::AddEditFixture f;
        const DeviceItem record = homeRecord(15, "Clear", "752", 752, 0, "127.0.0.1", lockedData(QStringLiteral("1234")));
        f.store({record});
        auto *page = f.open<AddEditPage>("752", "edit", record);
        QVERIFY(page);
        // No click is needed: opening the page is enough to replace the clear password. The quotes
        // are part of the search, so the digits 1234 appearing by chance inside a base64 verifier
        // do not count.
        QTRY_VERIFY_WITH_TIMEOUT(!f.stored(15)->data.get().contains(QStringLiteral("\"1234\"")), kWait_ms);
        QVERIFY(verifyUserLockPassword(QStringLiteral("1234"), f.stored(15)->data.get()));
        QVERIFY(unlock(page, QStringLiteral("1234")));
    }
};

QTEST_MAIN(TestUserLockModal)
#include "tst_user_lock_modal.moc"
