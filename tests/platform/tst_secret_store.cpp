/*
 * Tests the two ways secrets are kept: KeyFileSecretStore, which uses files in a private folder,
 * and KeychainSecretStore, which is given a secret service together with such a folder. The
 * services are in-memory objects whose state a test changes between calls, to play a keyring that
 * is missing, locked or answering again. After each step the tests compare what the store returns
 * with what the service's map and the key files really hold. Stores return coroutine tasks, which
 * waitTask runs to their result. Expected warnings have to be registered before the call that logs
 * them, since a registered message that never comes fails the test.
 */
#include "platform/app_paths.h"
#include "platform/secret_store.h"
#include "support/locked_secret_service.h"
#include "support/wait_task.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>
#include <QtTest>

using namespace kelzo;

namespace {

// A secret service that keeps its entries in memory, or answers every
// request with one error.
class KeptSecretService : public SecretService
{
public:
    // The failure is looked at first, so a secret held in the map cannot be read while one is set.
    // Asking contains() keeps a missing entry apart from one whose value is empty.
    QCoro::Task<SecretServiceReply> read(const QString &name) override
    {
        if (failure)
            co_return SecretServiceReply(*failure);
        if (!kept.contains(name))
            co_return SecretServiceReply{SecretServiceReply::Error::entryNotFound, QStringLiteral("Entry not found"), {}};
        co_return SecretServiceReply{SecretServiceReply::Error::none, {}, kept.value(name)};
    }
    // Writing a name that is already there replaces its value. With a failure set, the map stays
    // as it was, so a test can tell from it that nothing got through.
    QCoro::Task<SecretServiceReply> write(const QString &name, const QByteArray &secret) override
    {
        if (failure)
            co_return SecretServiceReply(*failure);
        kept.insert(name, secret);
        co_return SecretServiceReply{};
    }
    // A name that is not there is answered with entryNotFound, as in read, and not with success.
    QCoro::Task<SecretServiceReply> remove(const QString &name) override
    {
        if (failure)
            co_return SecretServiceReply(*failure);
        if (kept.remove(name) == 0)
            co_return SecretServiceReply{SecretServiceReply::Error::entryNotFound, QStringLiteral("Entry not found"), {}};
        co_return SecretServiceReply{};
    }
    // Independent of failure: a service can refuse or fail each request and still count as
    // reachable, a combination the failure rows need.
    QCoro::Task<bool> reachable() override { co_return serviceOnBus; }
    // Public so that a test can plant entries that no store wrote and look at what arrived.
    QHash<QString, QByteArray> kept;
    // Empty means that requests are served normally. Once set, it answers each read, write and
    // remove until it is reset.
    std::optional<SecretServiceReply> failure;
    bool serviceOnBus = false;
};

} // namespace

// Each test makes its own root folder, and its own service where it needs one, so no secret passes
// from test to test. Where a test opens several stores on one folder, they meet only through the
// files in it and the service they share.
class TestSecretStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Where no secret service answers, keys live in owner-only files.
    void keyFilesAreOwnerOnly()
    {
        test::TestRoot root;
        const AppPaths paths(root.path());
        KeyFileSecretStore files(privateKeyFolder(paths));
        QCOMPARE(kelzo::test::waitTask(files.readSecret(QStringLiteral("k"))).status, SecretStore::ReadStatus::notFound);
        // The length is passed because the first byte is zero: taken as a C string, the array
        // would be empty. The 9 bytes are 00, 01, the six letters and ff, which is not valid UTF-8
        // either, so a store that treated secrets as text would fail here.
        const QByteArray secret("\x00\x01secret\xff", 9);
        QVERIFY(kelzo::test::waitTask(files.writeSecret(QStringLiteral("k"), secret)));
        const auto read = kelzo::test::waitTask(files.readSecret(QStringLiteral("k")));
        QCOMPARE(read.status, SecretStore::ReadStatus::found);
        QCOMPARE(read.secret, secret);
        // The mask keeps the owner, group and other digits and drops the one for the current user,
        // which Qt reports besides. A 0600 file gives 0x6600, and 0x6600 & 0x7077 is 0x6000: read
        // and write for the owner, nothing for anybody else.
        QCOMPARE(QFileInfo(files.pathOf(QStringLiteral("k"))).permissions() & 0x7077,
                 QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The folder needs the execute bit as well, or its owner could not open the files in it:
        // 0700 gives 0x7700, and 0x7000 after the mask.
        QCOMPARE(QFileInfo(files.folder()).permissions() & 0x7077,
                 QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(!files.folder().startsWith(paths.documents()));
        // A name never reaches outside the folder.
        QVERIFY(kelzo::test::waitTask(files.writeSecret(QStringLiteral("../escape"), secret)));
        QCOMPARE(QFileInfo(files.pathOf(QStringLiteral("../escape"))).absolutePath(), QFileInfo(files.folder()).absoluteFilePath());
        // This is where the file would land if the name were simply joined to the folder and given
        // the ending ".key".
        QVERIFY(!QFileInfo::exists(QFileInfo(files.folder()).absolutePath() + QStringLiteral("/escape.key")));
        // An empty name is refused with false and not stored under some default name.
        QVERIFY(!kelzo::test::waitTask(files.writeSecret(QString(), secret)));
    }

    // Every name can be kept, each in a file of its own, and read back; a key
    // file written under a plain name before stays readable.
    void everyNameHasItsOwnFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("devices_box_key");
        QTest::newRow("slashes and colon") << QStringLiteral("layout_http_basic_auth/12/10.0.0.9:80");
        // A name that already looks encoded. If slashes were written as "%2F" and percent signs
        // passed through as they are, this name and "layout_http_basic_auth/12" would share one
        // file.
        QTest::newRow("what the encoding writes") << QStringLiteral("layout_http_basic_auth%2F12");
        QTest::newRow("leading dot") << QStringLiteral(".hidden");
        QTest::newRow("blanks and accents") << QStringLiteral("Bühne 2/Login");
        // 400 characters, while common file systems allow 255 bytes for one file name, so the name
        // cannot be used in full, encoded or not.
        QTest::newRow("longer than a file name") << QStringLiteral("a/").repeated(200);
    }
    void everyNameHasItsOwnFile()
    {
        QFETCH(QString, name);
        test::TestRoot root;
        KeyFileSecretStore files(privateKeyFolder(AppPaths(root.path())));
        // These are the names of the first four rows. Such a row skips itself and has three
        // neighbours; the last two rows have all four.
        const QStringList others{QStringLiteral("layout_http_basic_auth/12/10.0.0.9:80"), QStringLiteral("layout_http_basic_auth%2F12"),
                                 QStringLiteral("devices_box_key"), QStringLiteral(".hidden")};
        // Each neighbour's secret is its own name, so a read that ends in the wrong file shows at
        // once which one it hit.
        for (const QString &other : others)
            if (other != name)
                QVERIFY(kelzo::test::waitTask(files.writeSecret(other, other.toUtf8())));
        // Written after the neighbours, so that a shared file would overwrite one of them; the
        // second loop below would then read the wrong secret.
        QVERIFY(kelzo::test::waitTask(files.writeSecret(name, "secret of " + name.toUtf8())));
        const auto read = kelzo::test::waitTask(files.readSecret(name));
        QCOMPARE(read.status, SecretStore::ReadStatus::found);
        QCOMPARE(read.secret, "secret of " + name.toUtf8());
        for (const QString &other : others)
            if (other != name)
                QCOMPARE(kelzo::test::waitTask(files.readSecret(other)).secret, other.toUtf8());
        // Slashes in a name must not turn into subfolders: the file lies directly in the key
        // folder.
        QCOMPARE(QFileInfo(files.pathOf(name)).absolutePath(), QFileInfo(files.folder()).absoluteFilePath());
    }

    // Removing a key file: gone at once, and removing what is not there succeeds.
    void keyFilesAreRemoved()
    {
        test::TestRoot root;
        KeyFileSecretStore files(privateKeyFolder(AppPaths(root.path())));
        for (const QString &name : {QStringLiteral("plain"), QStringLiteral("a/b:c")}) {
            QVERIFY(kelzo::test::waitTask(files.writeSecret(name, "kept")));
            // A neighbour that differs by one added character, such as "plain2" beside "plain". It
            // must survive, so removal may not go by the beginning of a name.
            QVERIFY(kelzo::test::waitTask(files.writeSecret(name + u'2', "other")));
            QVERIFY(kelzo::test::waitTask(files.removeSecret(name)));
            QVERIFY(!QFileInfo::exists(files.pathOf(name)));
            QCOMPARE(kelzo::test::waitTask(files.readSecret(name)).status, SecretStore::ReadStatus::notFound);
            QCOMPARE(kelzo::test::waitTask(files.readSecret(name + u'2')).secret, QByteArray("other"));
            QVERIFY(kelzo::test::waitTask(files.removeSecret(name)));
        }
        // Removing under an empty name succeeds, although writing under one is refused: nothing
        // can be kept there, so there is nothing left to remove.
        QVERIFY(kelzo::test::waitTask(files.removeSecret(QString())));
    }

    // The keychain form removes the service's entry and a key file of the
    // same name; a service that refuses makes the removal fail, one that is
    // not there leaves only the key file to remove.
    void keychainRemoval_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<int>("warnings");
        using E = SecretServiceReply::Error;
        // The test makes two removals, which explains the warning counts: none when the service
        // answers, one for each removal when it refuses, and a single one when there is no
        // service. The call itself is expected to return true in all three rows.
        QTest::newRow("service removes") << int(E::none) << true << 0;
        // The removal there waits for the service's next answer.
        QTest::newRow("service refuses") << int(E::accessDenied) << true << 2;
        // Said once; the service is not asked again.
        QTest::newRow("no service") << int(E::noBackend) << true << 1;
    }
    void keychainRemoval()
    {
        QFETCH(int, error);
        QFETCH(bool, removed);
        QFETCH(int, warnings);
        test::TestRoot root;
        auto service = std::make_shared<KeptSecretService>();
        KeychainSecretStore store(QStringLiteral("kelzo-test"), privateKeyFolder(AppPaths(root.path())), service);
        // A second view of the folder the keychain store uses, to put key files there and to see
        // what is left without asking the store under test.
        KeyFileSecretStore files(privateKeyFolder(AppPaths(root.path())));
        QVERIFY(kelzo::test::waitTask(store.writeSecret(QStringLiteral("entry"), "in service")));
        QVERIFY(files.writeNow(QStringLiteral("file"), "in file"));
        // The name "file" now exists in both places with different values. Removing it has to
        // clear both, or the stale copy would be found by the next read.
        service->kept.insert(QStringLiteral("file"), "stale");
        // Set only after the entries are in place. With the failure set earlier, "entry" would
        // have gone to a key file and not into the service.
        if (error != int(SecretServiceReply::Error::none))
            service->failure = SecretServiceReply{SecretServiceReply::Error(error), QStringLiteral("no"), {}};
        for (int i = 0; i < warnings; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\\[secrets\\]")));
        QCOMPARE(kelzo::test::waitTask(store.removeSecret(QStringLiteral("entry"))), removed);
        // As removed is true in each row, this comes down to the error: the entry has left the map
        // when the service answered and is still there when it refused or was missing.
        QCOMPARE(service->kept.contains(QStringLiteral("entry")), !removed || error != int(SecretServiceReply::Error::none));
        QCOMPARE(kelzo::test::waitTask(store.removeSecret(QStringLiteral("file"))), removed);
        // The key file goes in each row, whatever the service answered.
        QVERIFY(!files.has(QStringLiteral("file")));
        if (error == int(SecretServiceReply::Error::none)) {
            QVERIFY(service->kept.isEmpty());
            QCOMPARE(kelzo::test::waitTask(store.readSecret(QStringLiteral("entry"))).status, SecretStore::ReadStatus::notFound);
        }
    }

    // A failure of no particular kind counts as no service unless one can be
    // reached; a service that is there and refuses keeps what it may hold
    // unreadable rather than "not found". Either way what is written goes to
    // a key file, and the note says where things are.
    void failuresOfTheService_data()
    {
        using E = SecretServiceReply::Error;
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("serviceOnBus");
        QTest::addColumn<bool>("absent");
        // This error decides alone: the service counts as absent even though the row says that
        // something is on the bus.
        QTest::newRow("no backend") << int(E::noBackend) << true << true;
        QTest::newRow("no answer, nothing on the bus") << int(E::noAnswer) << false << true;
        // A locked keyring whose unlock prompt nobody answered in time.
        QTest::newRow("no answer, service on the bus") << int(E::noAnswer) << true << false;
        // Like "no answer" above, this error says nothing about whether a service exists, so the
        // same error gives absent or not, depending on the bus.
        QTest::newRow("no bus start, nothing on the bus") << int(E::other) << false << true;
        QTest::newRow("other failure, service on the bus") << int(E::other) << true << false;
        // A refusal can only come from a service that is there, so these two rows expect "not
        // absent" even with nothing reported on the bus.
        QTest::newRow("locked") << int(E::accessDenied) << false << false;
        QTest::newRow("denied by the user") << int(E::accessDeniedByUser) << false << false;
    }
    void failuresOfTheService()
    {
        QFETCH(int, error);
        QFETCH(bool, serviceOnBus);
        QFETCH(bool, absent);
        // The rule is checked first as a plain function, then once more through a store that has
        // to get the same two facts, the error and the reachability, from the service itself.
        QCOMPARE(secretServiceAbsent(SecretServiceReply{SecretServiceReply::Error(error), QStringLiteral("no"), {}},
                                     serviceOnBus),
                 absent);
        test::TestRoot root;
        const QString folder = privateKeyFolder(AppPaths(root.path()));
        auto service = std::make_shared<KeptSecretService>();
        service->failure = SecretServiceReply{SecretServiceReply::Error(error), QStringLiteral("Failed to reach it"), {}};
        service->serviceOnBus = serviceOnBus;
        KeychainSecretStore store(QStringLiteral("kelzo-test"), folder, service);
        // Nothing has been asked of the service yet, so the note still names it as the place. The
        // change to the other text further down comes from the requests made in between.
        QCOMPARE(store.placeNote(), QStringLiteral("Passwords and keys are kept in the desktop secret service."));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[secrets\\] ")));
        QCOMPARE(kelzo::test::waitTask(store.readSecret(QStringLiteral("key"))).status,
                 absent ? SecretStore::ReadStatus::notFound : SecretStore::ReadStatus::unavailable);
        // Only a service that refuses is tried again by the write and logs a second warning. For
        // an absent one the read has already said it, and expecting another message would fail the
        // test.
        if (!absent)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[secrets\\] The secret service would not keep")));
        QVERIFY(kelzo::test::waitTask(store.writeSecret(QStringLiteral("key"), "k")));
        // Read through a fresh file store, so the secret must really be on disk and not just
        // remembered by the keychain store.
        QCOMPARE(KeyFileSecretStore(folder).readNow(QStringLiteral("key")).secret, QByteArray("k"));
        // The second text carries the service's own error message and the number of secrets
        // waiting, which is one after the single write above.
        QCOMPARE(store.placeNote(),
                 absent ? QStringLiteral("No secret service runs here: passwords and keys are kept in private key files "
                                         "in %1.")
                              .arg(folder)
                        : QStringLiteral("The desktop secret service would not answer (Failed to reach it): what it keeps "
                                         "cannot be read now, and what is stored meanwhile goes to private key files in "
                                         "%1, which hold one password or key now. Unlock the keyring, then open this "
                                         "page again to move them into the secret service.")
                              .arg(folder));
    }

    // A service that refuses, then answers: what was stored meanwhile (each
    // write logged once) waits in key files, is read from there, and moves
    // into the service at its first answer, every key file with it.
    void keptAsideUntilTheServiceAnswers()
    {
        test::TestRoot root;
        const QString folder = privateKeyFolder(AppPaths(root.path()));
        auto service = std::make_shared<KeptSecretService>();
        service->serviceOnBus = true;
        // Present in the service before the store starts. It is the name asked for later, when the
        // service answers again.
        service->kept.insert(QStringLiteral("elsewhere"), "in service");
        service->failure = SecretServiceReply{SecretServiceReply::Error::accessDenied, QStringLiteral("locked"), {}};
        KeychainSecretStore store(QStringLiteral("kelzo-test"), folder, service);
        const QString slashed = QStringLiteral("layout_http_basic_auth/12/10.0.0.9:80");
        // Given as plain text and not as a pattern, so the whole message has to match, with the
        // secret's name and the service's reason but not its value.
        QTest::ignoreMessage(QtWarningMsg, "[secrets] The secret service would not give the secret named \"key\" (locked)");
        QCOMPARE(kelzo::test::waitTask(store.readSecret(QStringLiteral("key"))).status, SecretStore::ReadStatus::unavailable);
        // One message for each of the two writes below. The path is taken from pathOf because the
        // file for the name with slashes is not simply called by that name.
        for (const QString &name : {QStringLiteral("key"), slashed})
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("[secrets] The secret service would not keep the "
                                                                         "secret named \"%1\" (locked); it is kept in the "
                                                                         "private key file %2 until the service answers again")
                                                              .arg(name, KeyFileSecretStore(folder).pathOf(name))));
        QVERIFY(kelzo::test::waitTask(store.writeLocalSecret(QStringLiteral("key"), "k1")));
        QVERIFY(kelzo::test::waitTask(store.writeSecret(slashed, "k2")));
        // The service still refuses, so this value can only come from the key file.
        QCOMPARE(kelzo::test::waitTask(store.readSecret(slashed)).secret, QByteArray("k2"));
        QCOMPARE(store.setAsideNote(slashed, QStringLiteral("The login")),
                 QStringLiteral("The login is kept in the private key file %1 for now: the desktop secret service would "
                                "not take it (locked). It moves into the secret service once that answers again; unlock "
                                "the keyring, then reopen this page.")
                     .arg(KeyFileSecretStore(folder).pathOf(slashed)));
        // Still just "elsewhere": neither write reached the service while it refused.
        QVERIFY(service->kept.size() == 1);

        service->failure.reset();
        // A read of a third name is enough to start the move. The caller does not have to touch
        // the waiting secrets or ask for them to be moved.
        QCOMPARE(kelzo::test::waitTask(store.readSecret(QStringLiteral("elsewhere"))).secret, QByteArray("in service"));
        QCOMPARE(service->kept.value(QStringLiteral("key")), QByteArray("k1"));
        QCOMPARE(service->kept.value(slashed), QByteArray("k2"));
        // The files are gone only together with the two values having arrived above; the secrets
        // are at no point in neither place.
        QVERIFY(!KeyFileSecretStore(folder).holdsAny());
        // With its file moved, the name has no note any more, so a page that shows the note only
        // when there is one stops showing it.
        QVERIFY(!store.setAsideNote(slashed, QStringLiteral("The login")));
        QCOMPARE(store.placeNote(), QStringLiteral("Passwords and keys are kept in the desktop secret service. 2 passwords "
                                                   "and keys kept in private key files while it would not answer moved "
                                                   "into it."));
        // No key file is left to read from, so this value comes out of the service, under the same
        // name as before.
        QCOMPARE(kelzo::test::waitTask(store.readSecret(QStringLiteral("key"))).secret, QByteArray("k1"));
    }

    // A keyring locked at every start, with secrets in key files from an
    // earlier refusal: each is read from its file at once, whatever the
    // service does, and one move is tried in the run however many are read.
    void keyFilesAreReadWithoutWaitingOnTheService()
    {
        test::TestRoot root;
        const QString folder = privateKeyFolder(AppPaths(root.path()));
        const KeyFileSecretStore files(folder);
        // Put in the folder before the keychain store exists, which is how files left by an
        // earlier run look to it.
        QVERIFY(files.writeNow(QStringLiteral("devices_box_key"), "k1"));
        QVERIFY(files.writeNow(QStringLiteral("mcp_basic_password_key"), "k2"));
        auto service = std::make_shared<test::LockedSecretService>();
        // The service leaves its first request open until answer() is called, so a read that
        // waited for it could not be finished below.
        service->answering = false;
        KeychainSecretStore store(QStringLiteral("kelzo-test"), folder, service);
        // The first round reads while the request is still open, the second after it was refused.
        // Both must get their secrets from the files.
        for (int round = 0; round < 2; ++round) {
            for (const auto &[name, secret] : {std::pair{QStringLiteral("devices_box_key"), QByteArray("k1")},
                                               std::pair{QStringLiteral("mcp_basic_password_key"), QByteArray("k2")}}) {
                QCoro::Task<SecretStore::ReadResult> read = store.readSecret(name);
                // Checked before waitTask gets the task: a result that is ready straight after the
                // call shows that the read did not wait for the service.
                QVERIFY2(read.isReady(), qPrintable(name));
                const SecretStore::ReadResult result = kelzo::test::waitTask(std::move(read));
                QCOMPARE(result.status, SecretStore::ReadStatus::found);
                QCOMPARE(result.secret, secret);
            }
            // Four reads in the two rounds, and one write in all. A try for each read would bring
            // up the unlock prompt again and again.
            QCOMPARE(service->writes, 1);
            // The prompt is dismissed: the refusal stands for the run.
            service->answer();
        }
        // Repeated after the last answer(), in case the refusal itself were to start another try.
        QCOMPARE(service->writes, 1);
        QVERIFY(files.has(QStringLiteral("devices_box_key")));
        QVERIFY(files.has(QStringLiteral("mcp_basic_password_key")));
    }

    // A move whose request got no answer in time (an unlock prompt nobody
    // answered) leaves the service there: what it holds still reads, never
    // as "not found".
    void aMoveWithoutAnswerLeavesWhatTheServiceHolds()
    {
        test::TestRoot root;
        const QString folder = privateKeyFolder(AppPaths(root.path()));
        QVERIFY(KeyFileSecretStore(folder).writeNow(QStringLiteral("devices_box_key"), "k1"));
        auto service = std::make_shared<test::LockedSecretService>();
        // The locked service now answers "no answer" and not a refusal, the error that can also
        // mean that no service exists.
        service->lockedAnswer = SecretServiceReply::Error::noAnswer;
        service->kept.insert(QStringLiteral("kv652_login"), "sw1tch");
        KeychainSecretStore store(QStringLiteral("kelzo-test"), folder, service);
        // This read finds its key file, and it also sets off the attempt to move that file, the
        // one write counted below.
        QCOMPARE(kelzo::test::waitTask(store.readSecret(QStringLiteral("devices_box_key"))).secret, QByteArray("k1"));
        QCOMPARE(service->writes, 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("would not give the secret named \"kv652_login\"")));
        // The login is held by the service alone. "Not found" would tell the caller that it does
        // not exist, so the failed move must not make the store treat the service as absent.
        QCOMPARE(kelzo::test::waitTask(store.readSecret(QStringLiteral("kv652_login"))).status,
                 SecretStore::ReadStatus::unavailable);
        service->locked = false;
        // The same store finds the login once the keyring is unlocked; no new store is needed for
        // it to ask the service again.
        const SecretStore::ReadResult read = kelzo::test::waitTask(store.readSecret(QStringLiteral("kv652_login")));
        QCOMPARE(read.status, SecretStore::ReadStatus::found);
        QCOMPARE(read.secret, QByteArray("sw1tch"));
    }

    // A key file goes only once the service gives the same secret back.
    void aKeyFileStaysWhenTheServiceGivesBackSomethingElse()
    {
        test::TestRoot root;
        const QString folder = privateKeyFolder(AppPaths(root.path()));
        const KeyFileSecretStore files(folder);
        QVERIFY(files.writeNow(QStringLiteral("devices_box_key"), "fresh"));
        auto service = std::make_shared<test::LockedSecretService>();
        service->locked = false;
        // Writes are accepted but not kept, so the service goes on holding "stale" after "fresh"
        // was sent to it.
        service->keepsWrites = false;
        service->kept.insert(QStringLiteral("devices_box_key"), "stale");
        KeychainSecretStore store(QStringLiteral("kelzo-test"), folder, service);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("gave back something else")));
        // The move writes "fresh", reads "stale" back, sees the difference and leaves the file
        // alone. Had the file been deleted on the strength of the write alone, "fresh" would be
        // lost. The caller gets the value from the file.
        QCOMPARE(kelzo::test::waitTask(store.readSecret(QStringLiteral("devices_box_key"))).secret, QByteArray("fresh"));
        QCOMPARE(service->writes, 1);
        QVERIFY(files.has(QStringLiteral("devices_box_key")));
        // On a second read the file still wins over the service's older value.
        QCOMPARE(kelzo::test::waitTask(store.readSecret(QStringLiteral("devices_box_key"))).secret, QByteArray("fresh"));
    }

    // A secret removed while the service refuses stays removed: it reads as
    // removed at once, and its copy in the service goes when the service
    // answers, so the next start does not find it either.
    void aSecretRemovedWhileRefusedStaysRemoved()
    {
        test::TestRoot root;
        const QString folder = privateKeyFolder(AppPaths(root.path()));
        const QString name = QStringLiteral("av_bulk_provision_switch_password");
        QVERIFY(KeyFileSecretStore(folder).writeNow(name, "newer"));
        auto service = std::make_shared<test::LockedSecretService>();
        // An older value in the service beneath the newer one in the key file: with only the file
        // removed, the old password would come back.
        service->kept.insert(name, "older");
        {
            // The block ends this store's life, so the one made after it knows nothing but what is
            // in the folder and the service.
            KeychainSecretStore store(QStringLiteral("kelzo-test"), folder, service);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("would not remove the secret named")));
            QVERIFY(kelzo::test::waitTask(store.removeSecret(name)));
            QVERIFY(!KeyFileSecretStore(folder).has(name));
            // The service still holds "older" and refuses, so the store has to know about the
            // removal itself; otherwise it could only answer "unavailable".
            QCOMPARE(kelzo::test::waitTask(store.readSecret(name)).status, SecretStore::ReadStatus::notFound);
            service->locked = false;
            // Asking for an unrelated name gives the service its first chance to answer, and the
            // removal still owed is carried out along with it.
            QCOMPARE(kelzo::test::waitTask(store.readSecret(QStringLiteral("other"))).status,
                     SecretStore::ReadStatus::notFound);
            QVERIFY(!service->kept.contains(name));
            QCOMPARE(kelzo::test::waitTask(store.readSecret(name)).status, SecretStore::ReadStatus::notFound);
        }
        KeychainSecretStore next(QStringLiteral("kelzo-test"), folder, service);
        // The real test of the removal: a store without any memory of it finds neither a file nor
        // an entry.
        QCOMPARE(kelzo::test::waitTask(next.readSecret(name)).status, SecretStore::ReadStatus::notFound);
        // Written again, it is there again.
        QVERIFY(kelzo::test::waitTask(next.writeSecret(name, "again")));
        QCOMPARE(kelzo::test::waitTask(next.readSecret(name)).secret, QByteArray("again"));
    }

    // Pins the format on disk: a file named after the secret with the ending ".key", holding the
    // secret in base64. Changing either for plain names would make keys that users already have
    // unreadable.
    void keyFileOfAnEarlierRunStaysReadable()
    {
        test::TestRoot root;
        KeyFileSecretStore files(privateKeyFolder(AppPaths(root.path())));
        QVERIFY(QDir().mkpath(files.folder()));
        // The path is spelled out and not taken from pathOf, which would follow a change of naming
        // and hide it.
        QFile earlier(files.folder() + QStringLiteral("/mcp_listen_key.key"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // "kept" is stored as "a2VwdA==", and the read below has to give back the four decoded
        // bytes.
        earlier.write(QByteArray("kept").toBase64());
        // Closed by hand because the object lives to the end of the test; until then the bytes
        // could still sit in its buffer when the store reads the file.
        earlier.close();
        QCOMPARE(kelzo::test::waitTask(files.readSecret(QStringLiteral("mcp_listen_key"))).secret, QByteArray("kept"));
    }
};

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secret_store.moc"
