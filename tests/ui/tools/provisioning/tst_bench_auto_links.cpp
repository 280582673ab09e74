// The addresses of the bench screens are endpoint links: in each place a
// click opens "http://" and the address through the platform's URL opener
// of the page's navigator, and on a link a right click copies the address.
#include "bench_auto_fixture.h"
#include "results_fixture.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_expandable_section.h"
#include "ui/tools/provisioning/bench/bench_role_track_row.h"
#include "ui/tools/provisioning/bench/ip687_bench_auto_card.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_band.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_map.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_strip.h"
#include "ui/tools/provisioning/bench/ip_pool_sweep_result_view.h"
#include "ui/tools/provisioning/bench/sweep_finding_tile.h"
#include "ui/tools/provisioning/job_summary_card.h"
#include "ui/tools/provisioning/results/av_ip_link.h"
#include "ui/tools/provisioning/results/av_ip_link_button.h"
#include "ui/tools/provisioning/results/av_ip_link_text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>

using namespace kelzo;
using namespace kelzo::provisioning;

namespace {

// The link of that address inside the widget, or none.
AvIpLink *benchLinkTo(QWidget *within, const QString &ip)
{
    // Returns the first match, visible or not; callers check visibility themselves. Null means the
    // address is shown as no link, or not shown at all.
    for (AvIpLink *link : within->findChildren<AvIpLink *>())
        if (link->address() == ip)
            return link;
    return nullptr;
}

// Builds a host that answered the sweep. Only address and disposition vary, as the disposition
// decides whether the host is used as a finding or as a plain alive host.
IpPoolSweepEntry benchLinkEntry(const QString &ip, SweepHostDisposition disposition)
{
    IpPoolSweepEntry entry;
    entry.ip = ip;
    entry.alive = true;
    entry.latencyMs = 2;
    entry.disposition = disposition;
    return entry;
}

} // namespace

// One data-driven test builds a different bench widget for each row and puts the same clicks to
// the address in it; a second checks how a line with addresses wraps. The recording opener stands
// in for the platform's, so a click leaves an entry in its list and starts no browser.
class TestBenchAutoLinks : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::BenchAutoFixture> m_f;
    // Shared with the platform's service registry, so the test can read what the widgets asked
    // for. Replaced in init, hence empty at the start of each row.
    std::shared_ptr<test::RecordingUrlOpener> m_opener;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        m_f = std::make_unique<test::BenchAutoFixture>();
        m_opener = std::make_shared<test::RecordingUrlOpener>();
        // Registered in the fixture's context before a test builds its host from that same
        // context, so the page's clicks end at the recorder.
        m_f->wizard().context().platform().registerService<UrlOpener>(QStringLiteral("url_launcher"), m_opener);
    }
    void cleanup() { m_f.reset(); }

    // The rows with copies set to false use a button in place of a link, so only the left click is
    // checked there.
    void anAddressOpensItsUnitAndCopies_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("copies");
        // Taken from the same job the test builds, so the row looks for the address the subtitle
        // really shows.
        const QString factoryEncoder = test::pairBenchJob().factoryIpFor(DeviceRole::encoder);
        QTest::newRow("bench card subtitle") << "subtitle" << factoryEncoder << true;
        QTest::newRow("role track awaiting its new address") << "track" << "10.8.1.12" << true;
        QTest::newRow("finding address") << "finding" << "10.8.0.14" << true;
        QTest::newRow("finding open button") << "findingButton" << "10.8.0.14" << false;
        QTest::newRow("alive host") << "alive" << "10.8.0.11" << true;
        QTest::newRow("selected square of the map") << "map" << "10.8.0.13" << true;
        QTest::newRow("switch address of the job summary") << "summary" << "10.8.9.1" << false;
    }
    void anAddressOpensItsUnitAndCopies()
    {
        QFETCH(QString, place);
        QFETCH(QString, ip);
        QFETCH(bool, copies);
        ProvisionJob job = test::pairBenchJob();
        job.switchIp = ip;
        auto c = m_f->controller(job);
        test::NavigatorHost host(m_f->wizard().context(), QSize(800, 600));
        QWidget *page = host.page();
        // Stays null for the places whose address is an AvIpLink; those are looked up once the
        // page is complete. The two button places set it while building.
        QWidget *target = nullptr;
        IpPoolBenchMap *map = nullptr;
        if (place == QLatin1String("subtitle")) {
            host.add(new Ip687BenchAutoCard(*c, page));
        } else if (place == QLatin1String("track")) {
            BenchRoleTrackView view;
            view.role = DeviceRole::decoder;
            view.label = job.factoryIpFor(DeviceRole::decoder);
            // In the cooling phase the row shows the awaited address rather than the factory
            // address in its label.
            view.phase = BenchRoleTrackPhase::cooling;
            view.awaitedIp = ip;
            host.add(new BenchRoleTrackRow(view, BenchAutoPhase::waitingForSwap, page));
        } else if (place.startsWith(QLatin1String("finding"))) {
            auto *tile = host.add(new SweepFindingTile(*c, benchLinkEntry(ip, SweepHostDisposition::foreignHost), false, page));
            // Both finding rows build the same tile; only this one aims at the open button instead
            // of the address link.
            if (place == QLatin1String("findingButton"))
                target = tile->findChild<AvIpLinkButton *>(QStringLiteral("findingOpen"));
        } else if (place == QLatin1String("alive")) {
            IpPoolSweepResult result;
            result.sweptAt = QDateTime::currentDateTime();
            result.entries = {benchLinkEntry(ip, SweepHostDisposition::inRegistry)};
            auto *view = host.add(new IpPoolSweepResultView(*c, result, false, page));
            QVERIFY(view->aliveSection());
            // The alive hosts sit in a collapsible section, and a link in a collapsed one could
            // not be clicked.
            view->aliveSection()->setExpanded(true);
        } else if (place == QLatin1String("map")) {
            BenchSubnetMapModel model;
            for (int octet = 10; octet <= 20; ++octet) {
                BenchMapCell cell;
                cell.ip = QStringLiteral("10.8.0.%1").arg(octet);
                cell.lastOctet = octet;
                model.encoderPoolCells << cell;
            }
            map = host.add(new IpPoolBenchMap(page));
            map->setModel(model);
        } else if (place == QLatin1String("summary")) {
            target = host.add(new JobSummaryCard(job, page))->findChild<QPushButton *>(QStringLiteral("ipChip"));
        }
        host.finish();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window()));
        if (map) {
            IpPoolBenchStrip *strip = map->encoderBand()->strip();
            // The click needs a laid-out strip for the square's position, so it waits until the
            // window is exposed. Selecting the square is what brings its address, and with it the
            // link, onto the page.
            QTest::mouseClick(strip, Qt::LeftButton, {}, strip->squareRect(3).center().toPoint());
            QTRY_VERIFY(map->encoderBand()->selectedAddress());
        }
        // This lookup must follow the map's selection; done earlier, it would find no link for
        // that row.
        if (!target)
            target = benchLinkTo(page, ip);
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible());
        test::saveScreenshot(&host.window(), QStringLiteral("bench_auto_links_") + place);

        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        // The whole list is compared, so a second opening from one click would fail too.
        QCOMPARE(m_opener->asked, QStringList{QStringLiteral("http://") + ip});
        if (!copies)
            return;
        // An address left in the clipboard by an earlier row or program could otherwise pass for a
        // successful copy.
        QApplication::clipboard()->clear();
        // What a right click makes the window system send.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, target->rect().center(),
                                     target->mapToGlobal(target->rect().center()));
        QApplication::sendEvent(target, &rightClick);
        QTRY_COMPARE(QApplication::clipboard()->text(), ip);
        QCOMPARE(test::messageBarText(target), QStringLiteral("Copied ") + ip);
        // Still the one request from the left click: the right click copies without opening.
        QCOMPARE(m_opener->asked.size(), 1);
    }

    // A bench status line in a narrow card breaks between words, never inside an address, and keeps its order.
    void aLongStatusLineWraps_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("wide card") << 1000 << false;
        QTest::newRow("narrow card") << 240 << true;
    }
    // Reads the laid-out pieces back in order and checks that they stay inside the width, run left
    // to right and down, and join to the original line.
    void aLongStatusLineWraps()
    {
        QFETCH(int, width);
        QFETCH(bool, wraps);
        const QString line = QStringLiteral("Waiting for 10.8.0.10 · Decoder provisioning… — no answer from 10.8.1.10 yet");
        test::NavigatorHost host(m_f->wizard().context(), QSize(width, 300));
        auto *text = host.add(new AvIpLinkText(line, TextRole::small, host.page()));
        host.finish();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window()));
        QTRY_VERIFY(text->isVisible());
        QVERIFY(text->width() <= width);
        // The layout must give the text exactly the height it asks for at this width, or wrapped
        // rows would be cut off or leave a gap.
        QCOMPARE(text->height(), text->heightForWidth(text->width()));
        // The size hint serves as the height of the unwrapped line: at width 1000 the text is no
        // taller, at 240 it is.
        QCOMPARE(text->height() > text->sizeHint().height(), wraps);
        QStringList read;
        // Starts outside the widget so that a first piece at 0,0 passes the order check.
        QPoint last(-1, -1);
        // Direct children come in the order they were added, which has to be the reading order for
        // the checks below.
        for (QObject *child : text->children()) {
            auto *piece = qobject_cast<QWidget *>(child);
            if (!piece)
                continue;
            // In Qt right() is left plus width minus one, so a piece that ends flush with the edge
            // still passes.
            QVERIFY2(piece->geometry().right() < text->width(), qPrintable(QString::number(piece->geometry().right())));
            // Left to right, then down.
            const QPoint at = piece->geometry().topLeft();
            QVERIFY(at.y() > last.y() || at.x() > last.x());
            last = at;
            auto *link = qobject_cast<AvIpLink *>(piece);
            auto *words = qobject_cast<QLabel *>(piece);
            read << (link ? link->address() : words ? words->text() : QString());
        }
        // Joined without a separator, so the pieces must carry the spaces themselves and no
        // character may be lost or doubled at a break.
        QCOMPARE(read.join(QString()), line);
        QCOMPARE(int(text->findChildren<AvIpLink *>().size()), 2);
    }
};

QTEST_MAIN(TestBenchAutoLinks)
#include "tst_bench_auto_links.moc"
