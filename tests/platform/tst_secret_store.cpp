#include "platform/app_paths.h"
#include "platform/secret_store.h"
#include "support/wait_task.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace kelzo;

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
        QCOMPARE(kelzo::test::waitTask(files.readSecret(QStringLiteral("k"))).status, SecretStore::ReadStatus::NotFound);
        const QByteArray secret("\x00\x01secret\xff", 9);
        QVERIFY(kelzo::test::waitTask(files.writeSecret(QStringLiteral("k"), secret)));
        const auto read = kelzo::test::waitTask(files.readSecret(QStringLiteral("k")));
        QCOMPARE(read.status, SecretStore::ReadStatus::Found);
        QCOMPARE(read.secret, secret);
        QCOMPARE(QFileInfo(files.pathOf(QStringLiteral("k"))).permissions() & 0x7077,
                 QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(QFileInfo(files.folder()).permissions() & 0x7077,
                 QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(!files.folder().startsWith(paths.documents()));
        // A name never reaches outside the folder.
        QVERIFY(kelzo::test::waitTask(files.writeSecret(QStringLiteral("../escape"), secret)));
        QCOMPARE(QFileInfo(files.pathOf(QStringLiteral("../escape"))).absolutePath(), QFileInfo(files.folder()).absoluteFilePath());
        QVERIFY(!QFileInfo::exists(QFileInfo(files.folder()).absolutePath() + QStringLiteral("/escape.key")));
        QVERIFY(!kelzo::test::waitTask(files.writeSecret(QString(), secret)));
    }

    // Every name can be kept, each in a file of its own, and read back; a key
    // file written under a plain name before stays readable.
    void everyNameHasItsOwnFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("devices_box_key");
        QTest::newRow("slashes and colon") << QStringLiteral("layout_http_basic_auth/12/10.0.0.9:80");
        QTest::newRow("what the encoding writes") << QStringLiteral("layout_http_basic_auth%2F12");
        QTest::newRow("leading dot") << QStringLiteral(".hidden");
        QTest::newRow("blanks and accents") << QStringLiteral("Bühne 2/Login");
        QTest::newRow("longer than a file name") << QStringLiteral("a/").repeated(200);
    }
    void everyNameHasItsOwnFile()
    {
        QFETCH(QString, name);
        test::TestRoot root;
        KeyFileSecretStore files(privateKeyFolder(AppPaths(root.path())));
        const QStringList others{QStringLiteral("layout_http_basic_auth/12/10.0.0.9:80"), QStringLiteral("layout_http_basic_auth%2F12"),
                                 QStringLiteral("devices_box_key"), QStringLiteral(".hidden")};
        for (const QString &other : others)
            if (other != name)
                QVERIFY(kelzo::test::waitTask(files.writeSecret(other, other.toUtf8())));
        QVERIFY(kelzo::test::waitTask(files.writeSecret(name, "secret of " + name.toUtf8())));
        const auto read = kelzo::test::waitTask(files.readSecret(name));
        QCOMPARE(read.status, SecretStore::ReadStatus::Found);
        QCOMPARE(read.secret, "secret of " + name.toUtf8());
        for (const QString &other : others)
            if (other != name)
                QCOMPARE(kelzo::test::waitTask(files.readSecret(other)).secret, other.toUtf8());
        QCOMPARE(QFileInfo(files.pathOf(name)).absolutePath(), QFileInfo(files.folder()).absoluteFilePath());
    }

    void keyFileOfAnEarlierRunStaysReadable()
    {
        test::TestRoot root;
        KeyFileSecretStore files(privateKeyFolder(AppPaths(root.path())));
        QVERIFY(QDir().mkpath(files.folder()));
        QFile earlier(files.folder() + QStringLiteral("/mcp_listen_key.key"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray("kept").toBase64());
        earlier.close();
        QCOMPARE(kelzo::test::waitTask(files.readSecret(QStringLiteral("mcp_listen_key"))).secret, QByteArray("kept"));
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secret_store.moc"
