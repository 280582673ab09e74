// Media types told from an image's first bytes agree with file(1) on pictures
// that ImageMagick writes.
#include "core/layout/images/layout_image_refs.h"
#include "support/c_locale_tool.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace kelzo::layout;

namespace {

// Standard output of a program that ran and succeeded.
std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    kelzo::test::runInCLocale(process);
    process.start(program, arguments);
    // A program that cannot be started fails this wait too, so a tool that is not installed, one
    // that needs more than 20 seconds, a crash and a non-zero exit code all come back as an empty
    // optional.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace

class TestMediaTypeMagic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The output is searched for the name because another program can be called convert:
        // Windows has one of its own. A skip here skips the whole class.
        if (!runTool(QStringLiteral("convert"), {QStringLiteral("-version")}).value_or(QByteArray()).contains("ImageMagick"))
            QSKIP("ImageMagick's convert is not installed (apt-get install imagemagick)");
        if (!runTool(QStringLiteral("file"), {QStringLiteral("--version")}))
            QSKIP("file is not installed (apt-get install file)");
    }

    void agreesWithFile_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        // The suffix does double duty: it names the file and tells ImageMagick which format to
        // write.
        QTest::newRow("png") << "png" << "image/png";
        QTest::newRow("jpeg") << "jpg" << "image/jpeg";
        QTest::newRow("gif") << "gif" << "image/gif";
        QTest::newRow("webp") << "webp" << "image/webp";
    }
    void agreesWithFile()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.") + suffix);
        QVERIFY(runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("6x4"),
                                                     QStringLiteral("gradient:red-blue"), path}));
        // With --brief the file name is left out, so that after trimming the newline the type
        // stands alone. A failed run gives an empty string, which the comparison below then
        // reports.
        const QString fromFile =
            QString::fromUtf8(runTool(QStringLiteral("file"), {QStringLiteral("--brief"), QStringLiteral("--mime-type"), path}).value_or(QByteArray()))
                .trimmed();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString ours = mediaTypeFromMagicBytes(file.readAll());
        // Two comparisons, since agreeing with file(1) is not enough: both could name the same
        // wrong type if convert wrote another format than the suffix asks for.
        QCOMPARE(ours, fromFile);
        QCOMPARE(ours, expected);
    }
};

QTEST_GUILESS_MAIN(TestMediaTypeMagic)
#include "tst_media_type_magic.moc"
