#include "core/data/asset_files.h"
#include "support/wait_task.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "ui/base/theme.h"
#include "ui/widgets/about_dialog.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/pending_refresh_indicator.h"
#include "ui/widgets/permissions.h"

#include <QLineEdit>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;

namespace {

// The version is a plain member so that a test can clear it and put it back while the service
// stays registered.
class FixedPackage : public PackageInfo
{
public:
    QString appName() const override { return QStringLiteral("kelzo_control"); }
    QString version() const override { return m_version; }
    QString m_version = QStringLiteral("2.3.1");
};

// One object plays three services, so every call the widgets make ends up in the same place. It is
// registered once under each interface.
class RecordingOpener : public UrlOpener, public SystemSettingsOpener, public FilePicker
{
public:
    QStringList urls;
    int settingsOpened = 0;
    // What openUrl reports back. The address is recorded either way, so a refused launch still
    // shows up in urls.
    bool succeed = true;
    QString picked;
    bool openUrl(const QString &url) override
    {
        urls.append(url);
        return succeed;
    }
    bool openAppSettings() override
    {
        ++settingsOpened;
        return true;
    }
    // Both arguments are ignored. An empty picked path stands for a picker the user cancelled.
    QString pickFile(const QString &, const QString &) override { return picked; }
};

// Writing refresh directly emits nothing, because the notify signal of a MEMBER property fires by
// itself only when the value is set through the property system. A test therefore emits
// refreshChanged after each write.
class CountingDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int refresh MEMBER refresh NOTIFY refreshChanged)
public:
    int refresh = 0;
Q_SIGNALS:
    void refreshChanged();
};

} // namespace

class TestAboutDialog : public QObject
{
    Q_OBJECT
    std::shared_ptr<FixedPackage> m_package = std::make_shared<FixedPackage>();
    std::shared_ptr<RecordingOpener> m_opener = std::make_shared<RecordingOpener>();
    std::unique_ptr<test::Sandbox> m_sandbox;

private Q_SLOTS:
    void initTestCase()
    {
        // The theme goes on the application before a widget exists, so every widget in these tests
        // is built with it.
        applyTheme(*qApp);
        m_sandbox = std::make_unique<test::Sandbox>();
        auto &services = m_sandbox->context().platform();
        services.registerService<PackageInfo>(QStringLiteral("package_info"), m_package);
        services.registerService<UrlOpener>(QStringLiteral("url_launcher"), m_opener);
        services.registerService<SystemSettingsOpener>(QStringLiteral("app_settings"), m_opener);
        services.registerService<FilePicker>(QStringLiteral("file_picker"), m_opener);
    }

    void showsVersionAndOpensContacts()
    {
        About about(m_sandbox->context());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("aboutVersion"))->text(), QStringLiteral("V2.3.1"));
        QVERIFY(about.findChild<QLabel *>(QStringLiteral("aboutNotice"))->text().contains(QString::number(QDate::currentDate().year())));
        test::saveScreenshot(&about, QStringLiteral("about_dialog"));

        about.findChild<QPushButton *>(QStringLiteral("contactEmail"))->click();
        // The subject carries the bare version, without the "V" the label puts in front, and its
        // spaces are percent-encoded as %20.
        QCOMPARE(m_opener->urls.last(),
                 QStringLiteral("mailto:") + MakerContacts::email + QStringLiteral("?subject=Contact%20from%20Kelzo%202.3.1"));
        m_opener->succeed = false;
        // The capture has to exist before the click, since the failed launch is logged during it.
        test::LogCapture log;
        about.findChild<QPushButton *>(QStringLiteral("contactWebsite"))->click();
        QVERIFY(log.contains(QStringLiteral("Could not launch ") + MakerContacts::website));
        m_opener->succeed = true;
    }

    void staysEmptyWithoutAVersion()
    {
        // With an empty version the dialog builds no version label at all, so the lookup gives
        // null and not a label with empty text. The version is put back for the later slots.
        m_package->m_version.clear();
        About about(m_sandbox->context());
        QVERIFY(!about.findChild<QLabel *>(QStringLiteral("aboutVersion")));
        m_package->m_version = QStringLiteral("2.3.1");
    }

    void permissionHelpOpensSettingsAndStaysOpen()
    {
        // Asked twice in a row, to show that a repeated request gives the same answer as the
        // first.
        QCOMPARE(kelzo::test::waitTask(triggerLocalNetworkPermission()), QStringLiteral("success"));
        QCOMPARE(kelzo::test::waitTask(triggerLocalNetworkPermission()), QStringLiteral("success"));
        QWidget host;
        host.show();
        QDialog *dialog = showPermissionModal(m_sandbox->context(), &host);
        // Turns null when the dialog is destroyed, which is how the last check tells a deleted
        // dialog from one merely hidden.
        QPointer<QDialog> alive(dialog);
        // The back button is a QToolButton, which is not a QPushButton, so the loop below does not
        // click it and close the dialog early.
        const auto buttons = dialog->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 4); // three links and "Open Settings"
        for (QPushButton *b : buttons)
            b->click();
        // Each of the four buttons opens the settings once. The counter is not reset anywhere, so
        // this exact number also relies on no earlier slot having opened them.
        QCOMPARE(m_opener->settingsOpened, 4);
        QVERIFY(dialog->isVisible());
        dialog->findChild<QToolButton *>(QStringLiteral("backButton"))->click();
        QTRY_VERIFY(!alive);
    }

    void quickInsertReplacesTheAddress_data()
    {
        // The number is the position of the button among the helper's push buttons, so the rows
        // depend on the order in which the helper creates them.
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("192.168") << 0 << "192.168.";
        QTest::newRow("169.254") << 1 << "169.254.";
    }
    void quickInsertReplacesTheAddress()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QLineEdit field(QStringLiteral("10.0.0.7"));
        IpAddrHelper helper(&field);
        helper.findChildren<QPushButton *>().at(button)->click();
        QCOMPARE(field.text(), text);
        QCOMPARE(field.cursorPosition(), int(text.size()));
        QVERIFY(!field.hasSelectedText());
    }

    void pendingRefreshSpinsUntilTheFirstPoll()
    {
        CountingDevice device;
        // The indicator cannot know the device's class, which is local to these tests. It has to
        // find refresh and its notify signal through the meta-object.
        PendingRefreshIndicator indicator(&device);
        QVERIFY(indicator.isSpinning());
        device.refresh = 1;
        Q_EMIT device.refreshChanged();
        QVERIFY(!indicator.isSpinning());
        device.refresh = 0; // a resume pulls again
        Q_EMIT device.refreshChanged();
        QVERIFY(indicator.isSpinning());

        // A plain QObject has no refresh property. The indicator then takes up no space and logs
        // the problem under its own name.
        QObject plain;
        test::LogCapture log;
        PendingRefreshIndicator empty(&plain);
        QCOMPARE(empty.sizeHint(), QSize(0, 0));
        QVERIFY(log.contains(QStringLiteral("PendingRefreshIndicator: ")));
    }

    void pickedImageExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("picked");
        // The extension comes back in lower case with its dot, ".jpg" for "photo.JPG", while the
        // file name keeps its spelling.
        QTest::newRow("upper case") << "photo.JPG" << QByteArray("jpeg") << ".jpg" << true;
        QTest::newRow("no extension") << "photo" << QByteArray("png") << "" << true;
        // A file without bytes counts as nothing picked, just like a cancelled dialog.
        QTest::newRow("empty file") << "empty.png" << QByteArray() << "" << false;
        QTest::newRow("cancelled") << "" << QByteArray() << "" << false;
    }
    void pickedImageExtension()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, extension);
        QFETCH(bool, picked);
        test::TestRoot root;
        // The opener is shared by all rows, so the path left by the row before must go, or the
        // cancelled row would still pick a file.
        m_opener->picked.clear();
        if (!name.isEmpty()) {
            m_opener->picked = root.path() + u'/' + name;
            // The file object ends with this block, which closes it and flushes the bytes before
            // pickImage reads them.
            QFile file(m_opener->picked);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const auto result = LocalImagePick::pickImage(m_sandbox->context().platform());
        QCOMPARE(result.has_value(), picked);
        if (result) {
            QCOMPARE(result->extension, extension);
            QCOMPARE(result->fileName, name);
            QCOMPARE(result->bytes, bytes);
        }
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_about_dialog.moc"
