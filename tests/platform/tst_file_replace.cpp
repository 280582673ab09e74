/*
 * Drives replaceFileWhole on real files and then reads the disk, so a call is judged by the bytes,
 * modes, links and folder listings it leaves as well as by the result it returns. Each test builds
 * its files in a temporary folder of its own, so none depends on another. Calls that fail must
 * leave the old content in place and add no file, and where the reason has a fixed wording it is
 * compared word for word.
 */
#include "platform/file_replace.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;

namespace {

// A file that cannot be opened gives the same empty array as an empty file. The callers here
// expect bytes that are not empty, so a missing file still fails their comparison.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here marks the test as failed but returns from this helper only; the caller
// goes on. The bytes are flushed when the local file object is destroyed, before the caller uses
// the path.
void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestFileReplace : public QObject
{
    Q_OBJECT
private slots:
    void replacesWholeAndBack();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void ownerOnlyAndKeptModes();
    void missingFolderIsReported();
    void writesThroughALink_data();
    void writesThroughALink();
    void refusesAReadOnlyFile();
    void refusesALoopOfLinks();
};

// A write's round trip: the new content, then the first one back.
void TestFileReplace::replacesWholeAndBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("catalog.json"));
    QVERIFY(replaceFileWhole(path, "first version"));
    QCOMPARE(fileBytes(path), QByteArray("first version"));
    // The second text is shorter on purpose: written over the first without cutting the file, its
    // 6 bytes would leave "secondversion" behind.
    QVERIFY(replaceFileWhole(path, "second"));
    QCOMPARE(fileBytes(path), QByteArray("second"));
    QVERIFY(replaceFileWhole(path, "first version"));
    QCOMPARE(fileBytes(path), QByteArray("first version"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("catalog.json")});
}

void TestFileReplace::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<int>("bytesThatFit");
    QTest::addColumn<int>("newSize");
    // In each row fewer bytes fit than the new content has, so the write must fail; the last row
    // misses by a single byte (4096 - 4095).
    QTest::newRow("nothing fits") << 0 << 100;
    QTest::newRow("part fits") << 100 << 10335;
    QTest::newRow("all but one byte fits") << 4095 << 4096;
}

// The old file keeps every byte, the failure is told in words, and no
// temporary file is left beside it.
void TestFileReplace::failedWriteKeepsOldFile()
{
    QFETCH(int, bytesThatFit);
    QFETCH(int, newSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("catalog.json"));
    // Larger than the new content in each row and filled with another letter, so a cut or partly
    // overwritten file cannot compare equal. It is written before the limit below is set up, or it
    // could not be made itself.
    const QByteArray old(20000, 'o');
    writePlain(path, old);
    FileReplaceResult result;
    {
        // Lives only in this inner block, so the limit covers the one call under test and is gone
        // before the checks read the folder; result is declared outside to outlive it.
        test::FullDisk full{rlim_t(bytesThatFit)};
        QVERIFY(full.ok());
        result = replaceFileWhole(path, QByteArray(newSize, 'n'));
    }
    QVERIFY(!result.ok);
    QVERIFY2(!result.reason.isEmpty(), "the failure says why");
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("catalog.json")});
}

void TestFileReplace::ownerOnlyAndKeptModes()
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("device.key"));
    QVERIFY(replaceFileWhole(secret, "c2VjcmV0", FileAccess::ownerOnly));
    // Qt reports the owner's rights and, separately, those of the current user, so a 0600 file of
    // one's own shows four flags. Comparing for equality also rules out any group or other bit.
    QCOMPARE(QFile::permissions(secret),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    const QString shared = dir.filePath(QStringLiteral("shared.json"));
    writePlain(shared, "{}");
    const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                          | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Set explicitly, because the mode writePlain leaves depends on the umask of the process. The
    // call below passes no access argument, and 0644 has to survive it.
    QVERIFY(QFile::setPermissions(shared, mode));
    QVERIFY(replaceFileWhole(shared, "{\"a\":1}"));
    QCOMPARE(QFile::permissions(shared), mode);
}

void TestFileReplace::missingFolderIsReported()
{
    QTemporaryDir dir;
    // The subfolder "gone" is never created, so this also shows that the call does not make
    // missing folders itself.
    const FileReplaceResult result = replaceFileWhole(dir.filePath(QStringLiteral("gone/index.json")), "{}");
    QVERIFY(!result.ok);
    QCOMPARE(result.reason, QStringLiteral("its folder does not exist"));
}

void TestFileReplace::writesThroughALink_data()
{
    QTest::addColumn<QString>("linkTarget"); // as the link names it
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("viaSecondLink");
    QTest::newRow("relative link") << QStringLiteral("shared/catalog.json") << true << false;
    // The temporary folder is not known while the rows are built, so "<dir>" holds its place until
    // the test fills it in.
    QTest::newRow("absolute link") << QStringLiteral("<dir>/shared/catalog.json") << true << false;
    QTest::newRow("link to a link") << QStringLiteral("shared/catalog.json") << true << true;
    QTest::newRow("link to a file not made yet") << QStringLiteral("shared/catalog.json") << false << false;
}

// A file kept as a link into another folder (a synced one): the file it
// points to gets the new bytes, in its own mode, and the link stays a link.
void TestFileReplace::writesThroughALink()
{
    QFETCH(QString, linkTarget);
    QFETCH(bool, targetExists);
    QFETCH(bool, viaSecondLink);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    const QString target = dir.filePath(QStringLiteral("shared/catalog.json"));
    // This is 0604, readable by others but not by the group. It is neither the owner-only 0600 nor
    // the common 0644, so a target that was recreated with such a mode would be noticed.
    const QFileDevice::Permissions mode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOther;
    if (targetExists) {
        writePlain(target, "old layout");
        QVERIFY(QFile::setPermissions(target, mode));
    }
    linkTarget.replace(QStringLiteral("<dir>"), dir.path());
    const QString link = dir.filePath(QStringLiteral("catalog.json"));
    // The name is stored in the link as given, so a relative one is resolved from the link's own
    // folder. The link can be made even when its target does not exist, which the last row relies
    // on.
    QVERIFY(QFile::link(linkTarget, link));
    QString written = link;
    if (viaSecondLink) {
        written = dir.filePath(QStringLiteral("catalog-link.json"));
        QVERIFY(QFile::link(QStringLiteral("catalog.json"), written));
    }

    QVERIFY(replaceFileWhole(written, "new layout"));
    QCOMPARE(fileBytes(target), QByteArray("new layout"));
    QVERIFY(QFileInfo(link).isSymLink());
    // symLinkTarget gives an absolute path, so one comparison serves the relative and the absolute
    // rows.
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    if (viaSecondLink)
        QVERIFY(QFileInfo(written).isSymLink());
    if (targetExists)
        QCOMPARE(QFile::permissions(target), mode);
    QCOMPARE(QDir(dir.filePath(QStringLiteral("shared"))).entryList(QDir::Files), QStringList{QStringLiteral("catalog.json")});
    // Counts the links alone: "shared" is a folder and is not listed. A temporary file left beside
    // the link would raise the count.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), viaSecondLink ? 2 : 1);
}

// A file the user made read-only keeps its bytes, and the caller learns why.
void TestFileReplace::refusesAReadOnlyFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.json"));
    writePlain(path, "kept");
    // The folder stays writable, and on Unix that is enough to rename another file over this one.
    // The refusal therefore has to come from looking at the file's own mode.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther));
    for (const FileAccess access : {FileAccess::keep, FileAccess::ownerOnly}) {
        const FileReplaceResult result = replaceFileWhole(path, "replaced", access);
        QVERIFY(!result.ok);
        QCOMPARE(result.reason, QStringLiteral("the file is read-only"));
        QCOMPARE(fileBytes(path), QByteArray("kept"));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("layout.json")});
}

// Two links that name each other stand for no file: both stay links, and
// the caller learns why nothing was written.
void TestFileReplace::refusesALoopOfLinks()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("catalog.json"));
    const QString second = dir.filePath(QStringLiteral("catalog-link.json"));
    QVERIFY(QFile::link(QStringLiteral("catalog-link.json"), first));
    QVERIFY(QFile::link(QStringLiteral("catalog.json"), second));
    const FileReplaceResult result = replaceFileWhole(first, "replaced");
    QVERIFY(!result.ok);
    QCOMPARE(result.reason, QStringLiteral("too many levels of symbolic links"));
    QVERIFY(QFileInfo(first).isSymLink());
    QVERIFY(QFileInfo(second).isSymLink());
    // A link that leads to no file is listed only with QDir::System; with QDir::Files alone the
    // count would be 0.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 2);
}

QTEST_GUILESS_MAIN(TestFileReplace)
#include "tst_file_replace.moc"
