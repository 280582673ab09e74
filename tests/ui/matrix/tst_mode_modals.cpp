#include "peers/http_peer.h"
#include "peers/matrix/named_matrix.h"
#include "support/sandbox.h"
#include "ui/app/theme.h"
#include "ui/widgets/matrix/mode_modal.h"
#include "ui/widgets/message_bars.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;

class TestModeModals : public QObject
{
    Q_OBJECT

    HttpPeer m_peer;
    test::Sandbox m_sandbox;
    std::shared_ptr<test::matrix::NamedMatrix> m_device;
    std::unique_ptr<QWidget> m_page;

    QString message() const
    {
        QWidget *bar = pageMessageBar(m_page.get());
        auto *label = bar ? bar->findChild<QLabel *>("messageText") : nullptr;
        return label ? label->text() : QString();
    }

    static ModeModalOptions options(const QString &suffix)
    {
        ModeModalOptions o;
        o.commandPath = "video_set";
        o.commandPrefix = "#preset:";
        o.commandSuffix = suffix;
        return o;
    }

    static void press(ModeModal &dialog)
    {
        dialog.findChild<QPushButton *>("actionButton")->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        applyTheme(*qApp);
        QVERIFY(m_peer.listen());
    }
    void init()
    {
        m_peer.reset();
        m_peer.setDefaultReply(HttpPeerReply::text(200, "ok"));
        m_device = std::make_shared<test::matrix::NamedMatrix>(m_sandbox.context());
        m_device->item = test::fakematrix::record(0, 7, m_peer.hostAndPort());
        m_device->modes["3"]["name"] = "Movie";
        m_page = std::make_unique<QWidget>();
        m_page->resize(800, 600);
        m_page->show();
    }
    void cleanup() { m_page.reset(); }

    // What the device answers decides what the user is told and whether the dialog closes.
    void defaultActionsWaitForTheDevice_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("result");
        QTest::newRow("load") << false << 200 << QByteArray("#preset:3 exe=0") << "Preset loaded: Movie" << true
                              << "Preset loaded: Movie";
        QTest::newRow("load refused") << false << 500 << QByteArray("#preset:3 exe=0") << "Preset not loaded: Movie"
                                      << false << "";
        QTest::newRow("save") << true << 200 << QByteArray("#preset:3 exe=1") << "Preset saved: Movie" << true << "";
        QTest::newRow("save refused") << true << 404 << QByteArray("#preset:3 exe=1") << "Preset not saved: Movie"
                                      << false << "";
    }
    void defaultActionsWaitForTheDevice()
    {
        QFETCH(bool, save);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QFETCH(bool, closed);
        QFETCH(QString, result);
        m_peer.setDefaultReply(HttpPeerReply::text(status, "x"));
        std::unique_ptr<ModeModal> dialog;
        if (save)
            dialog = std::make_unique<SaveModeModal>(m_device, options("exe=1"), m_page.get());
        else
            dialog = std::make_unique<LoadModeModal>(m_device, options("exe=0"), m_page.get());
        dialog->show();
        dialog->findChildren<QRadioButton *>().at(2)->click();
        QCOMPARE(dialog->chosenRow(), 2);
        press(*dialog);
        QVERIFY(!dialog->findChild<QPushButton *>("actionButton")->isEnabled());
        QTRY_COMPARE(message(), shown);
        QCOMPARE(m_peer.requests().size(), 1);
        QCOMPARE(m_peer.requests()[0].target, QByteArray("/video_set"));
        QCOMPARE(m_peer.requests()[0].body, body);
        QCOMPARE(dialog->isVisible(), !closed);
        QCOMPARE(dialog->result().value_or(QString()), result);
        QVERIFY(dialog->findChild<QPushButton *>("actionButton")->isEnabled());
    }

    void firstPresetIsChosenAtOpening()
    {
        LoadModeModal dialog(m_device, options("exe=0"), m_page.get());
        dialog.show();
        press(dialog);
        QTRY_COMPARE(m_peer.requests().size(), 1);
        QCOMPARE(m_peer.requests()[0].body, QByteArray("#preset:1 exe=0"));
    }

    void demoDevicesAreReadOnly_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("closed");
        QTest::newRow("load stays open") << false << false;
        QTest::newRow("save closes") << true << true;
    }
    void demoDevicesAreReadOnly()
    {
        QFETCH(bool, save);
        QFETCH(bool, closed);
        m_device->item.ipaddr = kDemoAddress;
        std::unique_ptr<ModeModal> dialog;
        if (save)
            dialog = std::make_unique<SaveModeModal>(m_device, options("exe=1"), m_page.get());
        else
            dialog = std::make_unique<LoadModeModal>(m_device, options("exe=0"), m_page.get());
        dialog->show();
        press(*dialog);
        QTRY_COMPARE(message(), QStringLiteral("Demo mode is read only"));
        QCOMPARE(dialog->isVisible(), !closed);
        QVERIFY(!dialog->result());
        QVERIFY(m_peer.requests().isEmpty());
    }

    void aHandlerTakesTheChoice()
    {
        QList<PresetChoice> calls;
        ModeModalOptions o;
        o.onPressed = [&calls](const PresetChoice &choice) { calls.append(choice); };
        o.data = QVariantMap{{"device", QStringLiteral("matrix")}};
        o.title = "Clear Preset";
        o.buttonText = "Clear";
        LoadModeModal dialog(m_device, o, m_page.get());
        dialog.show();
        QCOMPARE(dialog.findChild<QLabel *>("titleLabel")->text(), QStringLiteral("Clear Preset"));
        QCOMPARE(dialog.findChild<QPushButton *>("actionButton")->text(), QStringLiteral("Clear"));
        press(dialog);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].chooseId, 0);
        QCOMPARE(calls[0].ipaddr, m_peer.hostAndPort());
        QCOMPARE(calls[0].modes, m_device->modes);
        QCOMPARE(calls[0].data->value("device").toString(), QStringLiteral("matrix"));
        QVERIFY(!dialog.isVisible());
        QTest::qWait(20);
        QVERIFY(m_peer.requests().isEmpty());
    }

    void titles()
    {
        ModeModalOptions o = options("exe=1");
        o.title = "Other";
        o.buttonText = "Other";
        SaveModeModal save(m_device, o, m_page.get());
        LoadModeModal load(m_device, options("exe=0"), m_page.get());
        QCOMPARE(save.findChild<QLabel *>("titleLabel")->text(), QStringLiteral("Save App Preset"));
        QCOMPARE(save.findChild<QPushButton *>("actionButton")->text(), QStringLiteral("Save"));
        QCOMPARE(load.findChild<QLabel *>("titleLabel")->text(), QStringLiteral("Load App Preset"));
        QCOMPARE(load.findChild<QPushButton *>("actionButton")->text(), QStringLiteral("Load"));
        QStringList names;
        for (QRadioButton *r : load.findChildren<QRadioButton *>())
            names << r->text();
        QCOMPARE(names, (QStringList{"Preset1", "Preset2", "Movie"}));
    }
};

QTEST_MAIN(TestModeModals)
#include "tst_mode_modals.moc"
