#include "platform/secret_store.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;

class TestKeyFileWrites : public QObject
{
    Q_OBJECT
private slots:
    void rewriteOnFullDiskKeepsOldKey();
};

// The store learns that the key was not kept, so it can try its other place
// or say so, and the key it had reads back whole.
void TestKeyFileWrites::rewriteOnFullDiskKeepsOldKey()
{
    QTemporaryDir root;
    const KeyFileSecretStore files(root.filePath(QStringLiteral("keys")));
    const QByteArray old(48, 'k');
    QVERIFY(files.writeNow(QStringLiteral("device_list_key"), old));
    const QByteArray oldFile = [&] {
        QFile file(files.pathOf(QStringLiteral("device_list_key")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    bool written = true;
    {
        test::FullDisk full;
        QVERIFY(full.ok());
        written = files.writeNow(QStringLiteral("device_list_key"), QByteArray(48, 'n'));
    }
    QVERIFY(!written);
    QCOMPARE(files.readNow(QStringLiteral("device_list_key")).secret, old);
    QFile file(files.pathOf(QStringLiteral("device_list_key")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), oldFile);
    QCOMPARE(files.count(), 1);
    QCOMPARE(QDir(files.folder()).entryList(QDir::Files).size(), 1);

    // The same write goes through once there is room again, and back.
    QVERIFY(files.writeNow(QStringLiteral("device_list_key"), QByteArray(48, 'n')));
    QCOMPARE(files.readNow(QStringLiteral("device_list_key")).secret, QByteArray(48, 'n'));
    QVERIFY(files.writeNow(QStringLiteral("device_list_key"), old));
    QCOMPARE(files.readNow(QStringLiteral("device_list_key")).secret, old);
}

QTEST_GUILESS_MAIN(TestKeyFileWrites)
#include "tst_key_file_writes.moc"
