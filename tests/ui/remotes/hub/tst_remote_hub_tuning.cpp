// "Hub tuning" over a settings store that outlives the instance: what the
// three time-out fields and the failure count store (clamped, whole numbers
// only), that they are in force in the controller pool at once and read back
// the same after a restart, and "Reset to defaults" followed by "Cancel".
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/remote_hub/remote_hub.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/remotes/hub/hub_tuning_dialog.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::hub;
using namespace kelzo::test;

namespace hubtuningtest {

const QStringList kTuningKeys{"remote_hub_connect_timeout_sec", "remote_hub_send_timeout_sec",
                              "remote_hub_probe_timeout_ms", "remote_hub_probe_failure_threshold"};

void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace hubtuningtest

using hubtuningtest::kTuningKeys;
using hubtuningtest::retype;

class TestRemoteHubTuning : public QObject
{
    Q_OBJECT

    RestartableSandbox m_sandbox;
    std::unique_ptr<QWidget> m_page;

    RemoteHubSettings &settings() { return RemoteHub::of(m_sandbox.context()).settings(); }
    RemoteControllerPool &pool() { return RemoteHub::of(m_sandbox.context()).pool(); }
    // The four values as stored, in key order ("-" for none).
    QStringList stored()
    {
        QStringList values;
        for (const QString &key : kTuningKeys)
            values << waitTask(m_sandbox.settings().get(key)).value_or(QStringLiteral("-"));
        return values;
    }
    // A new instance over the same files, loaded as at start-up.
    void restart()
    {
        m_sandbox.fresh();
        waitTask(m_sandbox.devices().initDatabase());
        waitTask(settings().load());
    }
    HubTuningDialog *openDialog()
    {
        auto *dialog = new HubTuningDialog(settings(), m_page.get());
        dialog->open();
        return QTest::qWaitForWindowExposed(dialog) ? dialog : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        m_sandbox.start();
        restart();
        m_page = std::make_unique<QWidget>();
        m_page->resize(800, 600);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }
    void cleanup()
    {
        m_page.reset();
        m_sandbox.stop();
    }

    // The texts typed into the connect, send and probe fields and the
    // failure count chosen; the four values stored afterwards, or the error
    // shown (then nothing is stored and the dialog stays open).
    void save_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("error");
        QTest::newRow("above and below the ranges are clamped")
            << QStringList{"200", "-3", "99999999999999999999999"} << 4 << QStringList{"120", "5", "10000", "4"} << "";
        QTest::newRow("signs, blanks and hexadecimal")
            << QStringList{" +45 ", "0x1e", "010"} << 1 << QStringList{"45", "30", "500", "1"} << "";
        QTest::newRow("in range as typed") << QStringList{"60", "45", "4000"} << 5
                                           << QStringList{"60", "45", "4000", "5"} << "";
        QTest::newRow("letters") << QStringList{"30", "fast", "2500"} << 3 << QStringList{"-", "-", "-", "-"}
                                 << "Timeouts must be whole numbers";
        QTest::newRow("a fraction") << QStringList{"30", "20", "2500.5"} << 3 << QStringList{"-", "-", "-", "-"}
                                    << "Timeouts must be whole numbers";
        QTest::newRow("empty or a bare prefix") << QStringList{"", "20", "0x"} << 3 << QStringList{"-", "-", "-", "-"}
                                                << "Timeouts must be whole numbers";
    }
    void save()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, threshold);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);
        HubTuningDialog *dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->connectField()->text(), QStringLiteral("30"));
        QCOMPARE(dialog->thresholdBox()->currentText(), QStringLiteral("2"));
        retype(dialog->connectField(), typed[0]);
        retype(dialog->sendField(), typed[1]);
        retype(dialog->probeField(), typed[2]);
        dialog->thresholdBox()->setFocus();
        QTest::keyClick(dialog->thresholdBox(), Qt::Key_Home);
        for (int i = 1; i < threshold; ++i)
            QTest::keyClick(dialog->thresholdBox(), Qt::Key_Down);
        QCOMPARE(dialog->thresholdBox()->currentText(), QString::number(threshold));
        // Enter in a field saves.
        QTest::keyClick(dialog->sendField(), Qt::Key_Return);
        if (!error.isEmpty()) {
            QTRY_COMPARE(dialog->errorText(), error);
            saveScreenshot(dialog, QStringLiteral("hub_tuning_error"));
            // Typing leaves the error until the next attempt.
            QTest::keyClicks(dialog->connectField(), QStringLiteral("5"));
            QCOMPARE(dialog->errorText(), error);
            QVERIFY(dialog->isVisible());
            QCOMPARE(stored(), expected);
            QCOMPARE(pool().sendTimeout_ms, 20000);
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTRY_VERIFY(!dialog->isVisible());
            QCOMPARE(stored(), expected);
            return;
        }
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(stored(), expected);
        // In force at once, and the same after a restart.
        QCOMPARE(pool().connectTimeout_ms, expected[0].toInt() * 1000);
        QCOMPARE(pool().sendTimeout_ms, expected[1].toInt() * 1000);
        QCOMPARE(pool().probeTimeout_ms, expected[2].toInt());
        QCOMPARE(settings().probeFailureThreshold, expected[3].toInt());
        m_page.reset();
        restart();
        QCOMPARE(pool().connectTimeout_ms, expected[0].toInt() * 1000);
        QCOMPARE(pool().sendTimeout_ms, expected[1].toInt() * 1000);
        QCOMPARE(pool().probeTimeout_ms, expected[2].toInt());
        QCOMPARE(settings().probeFailureThreshold, expected[3].toInt());
    }

    // "Reset to defaults" stores the defaults at once and refills the form;
    // "Cancel" afterwards takes nothing back.
    void resetThenCancel()
    {
        settings().connectTimeoutSec = 90;
        settings().sendTimeoutSec = 50;
        settings().probeTimeoutMs = 7000;
        settings().probeFailureThreshold = 5;
        waitTask(settings().save());
        HubTuningDialog *dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->probeField()->text(), QStringLiteral("7000"));
        saveScreenshot(dialog, QStringLiteral("hub_tuning"));
        retype(dialog->connectField(), QStringLiteral("soon"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->errorText().isEmpty());
        QTest::mouseClick(dialog->resetButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->connectField()->text(), QStringLiteral("30"));
        QCOMPARE(dialog->sendField()->text(), QStringLiteral("20"));
        QCOMPARE(dialog->probeField()->text(), QStringLiteral("2500"));
        QCOMPARE(dialog->thresholdBox()->currentText(), QStringLiteral("2"));
        QCOMPARE(dialog->errorText(), QString());
        QCOMPARE(pool().sendTimeout_ms, 20000);
        retype(dialog->sendField(), QStringLiteral("55"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(stored(), (QStringList{"30", "20", "2500", "2"}));
        restart();
        QCOMPARE(pool().sendTimeout_ms, 20000);
        QCOMPARE(settings().probeFailureThreshold, 2);
    }
};

QTEST_MAIN(TestRemoteHubTuning)
#include "tst_remote_hub_tuning.moc"
