// Endpoint web links: which addresses may be opened (with the WHATWG URL
// parser of node as the judge of what a browser makes of the address), the
// link that opens the address through the platform's URL opener, the message
// of a refused launch, copying on a long press, a right click or the
// context-menu key, the link button, and addresses found inside a text.
#include "core/tools/provisioning/av_endpoint_web_urls.h"
#include "support/packet_capture.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/results/av_ip_link.h"
#include "ui/tools/provisioning/results/av_ip_link_button.h"
#include "ui/tools/provisioning/results/av_ip_link_text.h"
#include "ui/tools/provisioning/results_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QStandardPaths>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::NavigatorHost;
using test::RecordingUrlOpener;

namespace {

// The host a browser opens for the URL, or "invalid".
QString browserHost(const QString &uri)
{
    // The address is passed as an argument of its own, not written into the script, so quotes or
    // line breaks in it cannot change the script. With -e, process.argv[1] is the first argument
    // after the script.
    const test::ToolRun run = test::runTool(
        QStringLiteral("node"),
        {QStringLiteral("-e"), QStringLiteral("try { console.log(new URL(process.argv[1]).hostname) } catch (e) { console.log('invalid') }"),
         uri});
    // A failed run returns a text that matches no expected host. The row then fails with node's
    // own error instead of passing as "invalid".
    return run.code == 0 ? run.out.trimmed() : QStringLiteral("node failed: ") + run.err;
}

} // namespace

class TestProvisioningWizardResultsLinks : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // Shared with the platform, so the test can read which URLs were asked for and set the answer
    // while the links use the same object.
    std::shared_ptr<RecordingUrlOpener> m_opener;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    // Qt Test runs this before each test function and each data row. The list of asked URLs starts
    // empty, and the refusal set in refusedLaunchSaysSo does not reach the next test.
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        m_opener = std::make_shared<RecordingUrlOpener>();
        // Takes the place of a real browser: a click on a link ends in the recording object, which
        // the tests then read.
        m_sandbox->context().platform().registerService<UrlOpener>(QStringLiteral("url_launcher"), m_opener);
    }
    void cleanup() { m_sandbox.reset(); }

    void launchableAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("launchable");
        // What the URL parser makes of the text, judged apart from launchable: several rows name a
        // host a browser would open although the link must refuse the text.
        QTest::addColumn<QString>("browserReads");
        QTest::newRow("plain") << "10.0.0.1" << true << "10.0.0.1";
        QTest::newRow("bench") << "192.168.168.55" << true << "192.168.168.55";
        // A single 0 is a complete octet, not a leading zero, so this one is allowed.
        QTest::newRow("zeros as octets") << "0.0.0.0" << true << "0.0.0.0";
        QTest::newRow("top of range") << "255.255.255.255" << true << "255.255.255.255";
        // The browser reads a leading zero as octal: the link would open another host.
        QTest::newRow("leading zeros") << "010.000.000.001" << false << "8.0.0.1";
        QTest::newRow("one leading zero") << "192.168.01.5" << false << "192.168.1.5";
        // The leading zero asks for octal, where 8 is no digit, so the parser rejects the whole
        // host.
        QTest::newRow("octal 08") << "10.0.0.08" << false << "invalid";
        QTest::newRow("out of range") << "256.1.1.1" << false << "invalid";
        // With fewer than four parts the parser lets the last one fill the remaining bytes, so
        // 10.0.0 turns into 10.0.0.0.
        QTest::newRow("three octets") << "10.0.0" << false << "10.0.0.0";
        QTest::newRow("host name") << "host.local" << false << "host.local";
        QTest::newRow("empty") << "" << false << "invalid";
        QTest::newRow("trailing blank") << "10.0.0.1 " << false << "10.0.0.1";
        // Kept apart from the blank because "$" in a regular expression also matches before a
        // final line break, so a pattern ending that way would let this text through.
        QTest::newRow("trailing line break") << "10.0.0.1\n" << false << "10.0.0.1";
    }
    void launchableAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, launchable);
        QFETCH(QString, browserReads);
        // A missing node fails the test, where a skip could leave the comparison with a browser
        // undone unnoticed.
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            QFAIL("needs node (package nodejs) to read the addresses as a browser does");
        QCOMPARE(AvEndpointWebUrls::isLaunchable(text), launchable);
        const std::optional<QString> uri = AvEndpointWebUrls::httpUri(text);
        // Both functions must agree: a refused text has no URI at all, so a caller cannot open one
        // by leaving out the first check.
        QCOMPARE(uri.has_value(), launchable);
        // Also run for refused texts, as it records the reason for the refusal: the host that
        // would have been opened.
        QCOMPARE(browserHost(QStringLiteral("http://") + text), browserReads);
        if (launchable) {
            QCOMPARE(*uri, QStringLiteral("http://") + text);
            // What is opened is the host that is shown.
            QCOMPARE(browserHost(*uri), text);
        }
    }

    void linkOpensAndCopies()
    {
        NavigatorHost host(m_sandbox->context(), QSize(400, 200));
        auto *link = host.add(new AvIpLink(QStringLiteral("10.0.0.1"), TextSizes::bodySmall, true, 12));
        host.finish();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window()));
        QVERIFY(link->isLaunchable());
        // Press and release follow each other at once, too quickly for a long press, so this
        // counts as a click and opens the URL.
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(m_opener->asked, QStringList{QStringLiteral("http://10.0.0.1")});

        // Cleared first, so the address found afterwards must come from the long press.
        QApplication::clipboard()->clear();
        // The button stays down while the next line handles events, which gives the long press
        // time to take effect.
        QTest::mousePress(link, Qt::LeftButton);
        QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("10.0.0.1"));
        QCOMPARE(test::messageBarText(link), QStringLiteral("Copied 10.0.0.1"));
        QTest::mouseRelease(link, Qt::LeftButton);
        // The long press copied; the release opens nothing.
        QCOMPARE(m_opener->asked.size(), 1);

        QApplication::clipboard()->clear();
        // The event is built by hand with the keyboard as its reason. sendEvent returns after it
        // is handled, so the clipboard can be read without waiting.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2), link->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(link, &key);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10.0.0.1"));
        link->setFocus();
        QTest::keyClick(link, Qt::Key_Return);
        // One URL from the click and one from Return make two; neither way of copying has opened
        // anything.
        QCOMPARE(m_opener->asked.size(), 2);
        test::saveScreenshot(&host.window(), QStringLiteral("provisioning_wizard_results_link"));
    }

    void refusedLaunchSaysSo()
    {
        // Must be set before the click. The opener still notes the URL it was asked for but
        // reports failure, which leads to the message checked below.
        m_opener->answer = false;
        NavigatorHost host(m_sandbox->context(), QSize(400, 200));
        auto *button = host.add(new AvIpLinkButton(QStringLiteral("10.0.0.1")));
        host.finish();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window()));
        QCOMPARE(button->toolTip(), QStringLiteral("Open http://10.0.0.1"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_opener->asked, QStringList{QStringLiteral("http://10.0.0.1")});
        QTRY_COMPARE(test::messageBarText(button), QStringLiteral("Could not open http://10.0.0.1"));
    }

    // The link and the button treat a refused address differently: the link stays as plain text
    // without an icon, the button is hidden.
    void addressesThatDoNotOpenAreText()
    {
        NavigatorHost host(m_sandbox->context(), QSize(400, 200));
        auto *zeros = host.add(new AvIpLink(QStringLiteral("010.000.000.001"), TextSizes::bodySmall, true, 12));
        auto *button = host.add(new AvIpLinkButton(QStringLiteral("010.000.000.001")));
        host.finish();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window()));
        QVERIFY(!zeros->isLaunchable());
        QVERIFY(!zeros->showsIcon());
        QVERIFY(button->isHidden());
        // A click on the remaining text must not reach the opener, not even with the address a
        // browser would have made of it.
        QTest::mouseClick(zeros, Qt::LeftButton);
        QVERIFY(m_opener->asked.isEmpty());
    }

    void addressesInText_data()
    {
        using Piece = AvIpLinkText::Piece;
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Piece>>("pieces");
        // The pieces joined together give back the whole text, blanks included, so nothing is lost
        // around an address.
        QTest::newRow("between words") << QString::fromUtf8("Saw 192.168.1.5 — waiting")
                                       << QList<Piece>{{"Saw ", false}, {"192.168.1.5", true}, {QString::fromUtf8(" — waiting"), false}};
        QTest::newRow("none") << "No unit yet" << QList<Piece>{{"No unit yet", false}};
        // A text that begins and ends with an address gets no empty pieces at its edges: three
        // pieces, not five.
        QTest::newRow("two") << "10.0.0.1 or 10.0.0.2"
                             << QList<Piece>{{"10.0.0.1", true}, {" or ", false}, {"10.0.0.2", true}};
    }
    void addressesInText()
    {
        QFETCH(QString, text);
        QFETCH(QList<AvIpLinkText::Piece>, pieces);
        QCOMPARE(AvIpLinkText::pieces(text), pieces);
        AvIpLinkText line(text);
        const int addresses = int(std::count_if(pieces.cbegin(), pieces.cend(), [](const auto &p) { return p.address; }));
        QCOMPARE(int(line.findChildren<AvIpLink *>().size()), addresses);
        for (AvIpLink *link : line.findChildren<AvIpLink *>())
            QVERIFY(!link->showsIcon());
    }
};

Q_DECLARE_METATYPE(QList<kelzo::provisioning::AvIpLinkText::Piece>)

QTEST_MAIN(TestProvisioningWizardResultsLinks)
#include "tst_provisioning_wizard_results_links.moc"
