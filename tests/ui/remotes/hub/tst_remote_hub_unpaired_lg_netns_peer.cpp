// An LG TV that was never paired, as a member of a hub: a key from the hub
// asks the TV to accept the pairing, as the TV's own page does; when the TV
// refuses, the member's row says so in the TV's own words, as plain text. The
// scripted TV listens on its own port 3001, inside this test's network
// namespace.
#include "core/remote_hub/remote_hub.h"
#include "core/remotes/hub/hub_records.h"
#include "core/remotes/lg/lg_web_os_client.h"
#include "peers/lg/fake_lg_tv.h"
#include "support/remote_kind_ids.h"
#include "support/packet_capture.h"
#include "support/ui/device_page_fixture.h"
#include "ui/remotes/hub/hub_member_rail.h"
#include "ui/remotes/hub/main_page.h"

#include <QLabel>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::hub;
using namespace kelzo::test;

namespace {

// What the row shows in words, line by line.
QStringList shownTexts(QWidget *row)
{
    QStringList texts;
    for (QLabel *label : row->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

} // namespace

class TestRemoteHubUnpairedLg : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are "
                  "allowed)");
    }

    void aKeyFromTheHubPairsIt_data()
    {
        QTest::addColumn<QString>("approval");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("accepted on the TV") << "auto" << "Sent";
        QTest::newRow("refused on the TV") << "deny" << "Failed";
    }
    void aKeyFromTheHubPairsIt()
    {
        QFETCH(QString, approval);
        QFETCH(QString, outcome);
        FakeLgTv tv;
        FakeLgTv::Config config;
        config.port = lg::LgWebOsClient::kPort;
        config.approval = approval;
        const QString problem = tv.start(config);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        DevicePageFixture f;
        AppContext &context = f.context();
        const qint64 lg = storeRecord(context, hubRecord(kLgKind, QStringLiteral("Lounge"), QStringLiteral("127.0.0.1")));
        const qint64 hub = storeRecord(context, hubRecord("-13", "Bar hub", QString(), hubData({lg}, std::nullopt)));
        auto *page = f.open<MainPage>(storedRecord(context, hub), QStringLiteral("/MainPageRemoteHub"));
        QVERIFY(page);
        QTRY_VERIFY(page->rail()->row(lg)->secondLine().endsWith(QLatin1String("Online")));
        QVERIFY(!page->rail()->row(lg)->secondLine().contains(QLatin1String("Paired")));

        waitTask(page->fanOutKey(RemoteKey::volUp));
        HubMemberRow *row = page->rail()->row(lg);
        QCOMPARE(row->sendLine(), outcome);
        QCOMPARE(tv.registrations().size(), 1);
        if (approval == QLatin1String("auto")) {
            QVERIFY(tv.requestUris().contains(QStringLiteral("ssap://audio/volumeUp")));
            QTRY_VERIFY(row->secondLine().contains(QLatin1String("Paired")));
            return;
        }
        const QStringList shown = shownTexts(row);
        QVERIFY2(shown.contains(QStringLiteral("The TV refused the pairing: 403 User denied access")),
                 qPrintable(shown.join(QLatin1String(" | "))));
        QCOMPARE(row->reasonLabel()->textFormat(), Qt::PlainText);
        for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
            f.resize(size);
            QTRY_VERIFY(page->rail()->row(lg)->reasonLabel()->isVisible());
            f.screenshot(QStringLiteral("remote_hub_unpaired_lg_%1x%2").arg(size.width()).arg(size.height()));
        }
    }
};

QTEST_MAIN(TestRemoteHubUnpairedLg)
#include "tst_remote_hub_unpaired_lg_netns_peer.moc"
