#include "platform/app_paths.h"
#include "platform/secret_store.h"
#include "support/wait_task.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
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
        QVERIFY(!kelzo::test::waitTask(files.writeSecret(QStringLiteral("../escape"), secret)));
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secret_store.moc"
