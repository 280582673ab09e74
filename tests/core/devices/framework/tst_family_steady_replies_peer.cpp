// Family requests over the shared HTTP client end when the device stops,
// never while it answers: a reply that comes at a steady 10 KB/s for longer
// than the totals these requests once had (5 s, a KV-652 page 10 s) is read
// whole, and one that comes a byte a second still ends, as a failure. Each
// row asks every family at once, each of its own peer.
#include "core/devices/kinds/status_matrix/command_post.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"
#include "core/devices/kinds/status_matrix/status_read.h"
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/web_session.h"
#include "core/devices/kv661/device.h"
#include "peers/http_peer.h"
#include "peers/kv661/fake_kv661_matrix.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>
#include <vector>

using namespace kelzo;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;
using kelzo::test::waitTask;

class TestFamilySteadyReplies : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;

private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    void aWorkingDeviceIsReadWhole_data()
    {
        QTest::addColumn<bool>("steady");
        QTest::newRow("steady 10 KB/s for 11 s") << true;
        QTest::newRow("a byte a second") << false;
    }
    void aWorkingDeviceIsReadWhole()
    {
        QFETCH(bool, steady);
        // 110 KB at 1 KB every 100 ms, or a byte a second of it.
        const QByteArray body = HttpPeerReply::steadyBody(110 * 1024);
        const HttpPeerReply reply
            = steady ? HttpPeerReply::paced(200, body, 1024, 100) : HttpPeerReply::paced(200, body, 1, 1000);
        std::vector<std::unique_ptr<HttpPeer>> peers;
        for (int i = 0; i < 4; ++i) {
            peers.push_back(std::make_unique<HttpPeer>());
            QVERIFY(peers.back()->listen());
            peers.back()->setDefaultReply(reply);
        }

        kv661::Device matrix(m_sandbox->context());
        matrix.item = test::FakeKv661Matrix::record(QStringLiteral("661"), peers[0]->hostAndPort());
        QCoro::Task<bool> caption = matrix.getRequest(QStringLiteral("caption.php"));
        QCoro::Task<sxmatrix::SxStatusRead> status
            = sxmatrix::readSxStatus(matrix.transport(), sxmatrix::dialect(sxmatrix::SxFamily::kv633), peers[1]->hostAndPort());
        sxmatrix::SxPost command;
        command.address = peers[2]->hostAndPort();
        command.path = QStringLiteral("/video_set");
        command.body = QStringLiteral("x=1");
        QCoro::Task<Outcome> post = sxmatrix::postCommandBody(matrix.transport(), command);
        kv652::Device poeSwitch(m_sandbox->context());
        QCoro::Task<kv652::WebReply> page
            = kv652::webRequest(poeSwitch, kv652::SwitchAccess{peers[3]->hostAndPort(), QStringLiteral("admin"), QStringLiteral("admin")},
                                QByteArrayLiteral("GET"), QStringLiteral("/en/poe_summary.htm"));

        const std::chrono::milliseconds patience(60000);
        QCOMPARE(waitTask(std::move(caption), patience), steady);
        const sxmatrix::SxStatusRead read = waitTask(std::move(status), patience);
        QVERIFY2(read.unreachable.isEmpty() == steady, qPrintable(read.unreachable));
        QCOMPARE(read.status == 200, steady);
        const Outcome posted = waitTask(std::move(post), patience);
        QVERIFY2(posted.ok == steady, qPrintable(posted.problem));
        const kv652::WebReply got = waitTask(std::move(page), patience);
        QCOMPARE(got.ok(), steady);
        if (steady)
            QCOMPARE(got.data.size(), body.size());
    }
};

QTEST_GUILESS_MAIN(TestFamilySteadyReplies)
#include "tst_family_steady_replies_peer.moc"
