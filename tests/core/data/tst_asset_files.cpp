/*
 * Copies a shipped file over an older copy twice with fromAsset, first while FullDisk is in force
 * and then without it, and compares the bytes in the documents folder after each try.
 */
#include "core/data/asset_files.h"
#include "platform/app_paths.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;

class TestAssetFiles : public QObject
{
    Q_OBJECT
private slots:
    void copyOnFullDiskKeepsOlderCopy();
};

// The older copy of a manual stays whole when the new one does not fit.
void TestAssetFiles::copyOnFullDiskKeepsOlderCopy()
{
    QTemporaryDir root;
    QTemporaryDir data;
    QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("source/pdf"))));
    QFile shipped(data.filePath(QStringLiteral("source/pdf/612.pdf")));
    QVERIFY(shipped.open(QIODevice::WriteOnly));
    // Letter and length differ from the older copy (9000 n against 5000 o), so a cut or mixed file
    // can't pass for either.
    shipped.write(QByteArray(9000, 'n'));
    shipped.close();
    const AppPaths paths(root.path(), data.path());
    QVERIFY(QDir().mkpath(paths.documents()));
    const QString copy = paths.documents() + QStringLiteral("/612.pdf");
    QFile older(copy);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write(QByteArray(5000, 'o'));
    older.close();

    // Declared outside the block so that the result outlives FullDisk, which must end before the
    // second copy.
    std::optional<QString> written;
    {
        test::FullDisk full{100};
        QVERIFY(full.ok());
        written = fromAsset(paths, QStringLiteral("source/pdf/612.pdf"), QStringLiteral("612.pdf"));
    }
    QVERIFY(!written);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray(5000, 'o'));
    older.close();
    // The failed copy may leave no partial or temporary file beside the older one.
    QCOMPARE(QDir(paths.documents()).entryList(QDir::Files), QStringList{QStringLiteral("612.pdf")});

    QCOMPARE(fromAsset(paths, QStringLiteral("source/pdf/612.pdf"), QStringLiteral("612.pdf")), std::optional<QString>(copy));
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray(9000, 'n'));
}

QTEST_GUILESS_MAIN(TestAssetFiles)
#include "tst_asset_files.moc"
