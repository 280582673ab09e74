#include "core/common/value_helpers.h"
#include "support/wait_task.h"
#include "peers/fake_matrix.h"
#include "peers/http_peer.h"
#include "peers/matrix/editor_fixture.h"
#include "peers/matrix/fake_switch_matrix.h"
#include "ui/base/theme.h"
#include "ui/widgets/matrix/port_name_change_modal_switch.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;
using kelzo::test::matrix::answerConfirmation;
using kelzo::test::matrix::EditorFixture;
using kelzo::test::matrix::FakeSwitchMatrix;

class TestSwitchPortEditor : public QObject
{
    Q_OBJECT

    HttpPeer m_peer;
    std::unique_ptr<EditorFixture> m_env;

    std::shared_ptr<FakeSwitchMatrix> stored(int ports, const QString &ip)
    {
        auto device = std::make_shared<FakeSwitchMatrix>(m_env->context(), ports);
        device->setPortName(4, QStringLiteral("Stage left"));
        DeviceItem item = test::fakematrix::record(0, -1, ip);
        item.tag = QStringLiteral("Hall switch");
        item.portnamelist = QStringLiteral("as stored");
        if (!kelzo::test::waitTask(m_env->devices().insertDevice(item)))
            return nullptr;
        device->item = item;
        return device;
    }

    QStringList bodies() const
    {
        QStringList list;
        for (const auto &request : m_peer.requests()) {
            if (request.target != "/cgi/set.cgi?cmd=port_hdmiportEdit" || request.method != "POST"
                || request.header("Content-Type") != "application/x-www-form-urlencoded"
                || request.header("Content-Length").toInt() != request.body.size())
                list << QStringLiteral("unexpected request");
            else
                list << QString::fromUtf8(request.body);
        }
        return list;
    }

    static QStringList names(const FakeSwitchMatrix &device)
    {
        QStringList list;
        for (const MatrixPort &port : device.allPorts())
            list << port.name;
        return list;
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
        m_peer.setDefaultReply(HttpPeerReply::text(200, "{}"));
        m_env = std::make_unique<EditorFixture>();
    }
    void cleanup() { m_env.reset(); }

    void listsEveryPortWithItsRole()
    {
        auto device = stored(24, m_peer.hostAndPort());
        PortNameChangeModalSwitch dialog(m_env->context(), device, m_env->page.get());
        dialog.show();
        QVERIFY(dialog.field(23) && !dialog.field(24));
        QCOMPARE(dialog.field(4)->text(), QStringLiteral("Stage left"));
        QCOMPARE(dialog.modeButton(0)->text(), QStringLiteral("Input"));
        QCOMPARE(dialog.modeButton(11)->text(), QStringLiteral("Output"));
        QCOMPARE(dialog.modeButton(23)->text(), QStringLiteral("Mgmt"));
        QStringList items;
        for (QAction *action : dialog.modeButton(0)->menu()->actions())
            items << action->text();
        QCOMPARE(items, (QStringList{"Inputs", "Outputs", "Management"}));
        test::saveScreenshot(&dialog, QStringLiteral("switch_port_editor"));
    }

    void roleChangeShowsTheSwitchAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("taken") << 200 << "Change successful";
        QTest::newRow("refused") << 404 << "Change failed: the switch answered 404";
    }
    void roleChangeShowsTheSwitchAnswer()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        m_peer.setDefaultReply(HttpPeerReply::text(status, "x"));
        auto device = stored(24, m_peer.hostAndPort());
        PortNameChangeModalSwitch dialog(m_env->context(), device, m_env->page.get());
        dialog.show();
        dialog.modeButton(4)->menu()->actions().at(2)->trigger(); // Management for port 5
        QTRY_COMPARE(m_env->message(), shown);
        QCOMPARE(bodies(), QStringList{"_ds=1&portList=P5&descp=Stage%20left&modetype=Mgmt&_de=1"});
        QVERIFY(dialog.isVisible());
        QTRY_COMPARE(dialog.modeButton(4)->text(), QStringLiteral("Mgmt"));
        QCOMPARE(device->allPorts().at(4).role, PortRole::management);
        QCOMPARE(device->allPorts().at(4).name, QStringLiteral("Stage left"));
    }

    void saveSendsChangedDescriptions_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("taken") << 200 << "Change successful for Hall switch";
        QTest::newRow("refused") << 404 << "Change failed for Hall switch: the switch answered 404";
    }
    void saveSendsChangedDescriptions()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        m_peer.setDefaultReply(HttpPeerReply::text(status, "x"));
        auto device = stored(24, m_peer.hostAndPort());
        PortNameChangeModalSwitch dialog(m_env->context(), device, m_env->page.get());
        dialog.show();
        dialog.field(0)->setText("Camera 1");
        dialog.field(4)->clear(); // an empty field never clears a description
        dialog.field(12)->setText("Screen");
        dialog.findChild<QPushButton *>("saveButton")->click();
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(m_env->message(), shown);
        QStringList sent = bodies();
        sent.sort();
        QCOMPARE(sent, (QStringList{"_ds=1&portList=P1&descp=Camera%201&modetype=Input&_de=1",
                                    "_ds=1&portList=P13&descp=Screen&modetype=Output&_de=1"}));
        QCOMPARE(names(*device).mid(0, 5), (QStringList{"Camera 1", "", "", "", "Stage left"}));
        QCOMPARE(names(*device).at(12), QStringLiteral("Screen"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void saveWithNothingChangedSendsNothing()
    {
        auto device = stored(24, m_peer.hostAndPort());
        PortNameChangeModalSwitch dialog(m_env->context(), device, m_env->page.get());
        dialog.show();
        dialog.findChild<QPushButton *>("saveButton")->click();
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(m_env->message(), QStringLiteral("Change successful for Hall switch"));
        QVERIFY(m_peer.requests().isEmpty());
    }

    void resetSendsTheFactorySplit_data()
    {
        QTest::addColumn<int>("ports");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("sent");
        const QStringList wide{"_ds=1&portList=P1-P23&descp=&modetype=Input&_de=1",
                               "_ds=1&portList=P24-P46&descp=&modetype=Output&_de=1",
                               "_ds=1&portList=P47-P48&descp=&modetype=Mgmt&_de=1"};
        const QStringList narrow{"_ds=1&portList=P1-P11&descp=&modetype=Input&_de=1",
                                 "_ds=1&portList=P12-P22&descp=&modetype=Output&_de=1",
                                 "_ds=1&portList=P23-P24&descp=&modetype=Mgmt&_de=1"};
        QTest::newRow("48 ports") << 48 << 200 << "Port names reset for Hall switch" << wide;
        QTest::newRow("24 ports") << 24 << 200 << "Port names reset for Hall switch" << narrow;
        QTest::newRow("refused") << 24 << 403 << "Port reset failed for Hall switch: the switch answered 403" << narrow;
    }
    void resetSendsTheFactorySplit()
    {
        QFETCH(int, ports);
        QFETCH(int, status);
        QFETCH(QString, shown);
        QFETCH(QStringList, sent);
        m_peer.setDefaultReply(HttpPeerReply::text(status, "x"));
        auto device = stored(ports, m_peer.hostAndPort());
        PortNameChangeModalSwitch dialog(m_env->context(), device, m_env->page.get());
        dialog.show();
        dialog.findChild<QPushButton *>("resetButton")->click();
        QVERIFY(answerConfirmation(true));
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(bodies(), sent);
        QCOMPARE(m_env->message(), shown);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(device->allPorts().at(4).name, QString());
    }

    void demoResetSendsNothing()
    {
        auto device = stored(24, kDemoAddress);
        const QString before = m_env->stored(device->item.id).portnamelist.get();
        PortNameChangeModalSwitch dialog(m_env->context(), device, m_env->page.get());
        dialog.show();
        dialog.findChild<QPushButton *>("resetButton")->click();
        QVERIFY(answerConfirmation(true));
        QTRY_VERIFY(!dialog.isVisible());
        QVERIFY(m_peer.requests().isEmpty());
        QCOMPARE(m_env->message(), QStringLiteral("Port names reset for Hall switch"));
        QCOMPARE(m_env->stored(device->item.id).portnamelist.get(), before); // a demo is never stored
        QCOMPARE(device->allPorts().at(4).name, QString());
    }

    void cancelledResetChangesNothing()
    {
        auto device = stored(24, m_peer.hostAndPort());
        const PortList before = device->allPorts();
        PortNameChangeModalSwitch dialog(m_env->context(), device, m_env->page.get());
        dialog.show();
        dialog.findChild<QPushButton *>("resetButton")->click();
        QVERIFY(answerConfirmation(false));
        test::settle(&dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(device->allPorts(), before);
        QVERIFY(m_peer.requests().isEmpty());
    }
};

QTEST_MAIN(TestSwitchPortEditor)
#include "tst_switch_port_editor.moc"
