#include "platform/kelzo_exception.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "ui/app/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace std::chrono_literals;

namespace {

QCoro::Task<> failAfter(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    throw KelzoException(QStringLiteral("the switch did not answer"));
}

QString barText(QWidget *page)
{
    QWidget *bar = pageMessageBar(page);
    auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

class TestDetachShown : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void aFailureShowsOnThePage()
    {
        QWidget page;
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        detachShown(&page, failAfter(5ms), QStringLiteral("Routing"));
        QTRY_COMPARE(barText(&page), QStringLiteral("Routing failed: the switch did not answer"));
        test::saveScreenshot(&page, QStringLiteral("detach_shown_failure"));
    }

    // The page closed before the task failed: the failure is logged, nothing is shown.
    void aClosedPageOnlyLogs()
    {
        test::LogCapture log;
        auto page = std::make_unique<QWidget>();
        page->show();
        detachShown(page.get(), failAfter(20ms), QStringLiteral("Routing"));
        page.reset();
        QTRY_VERIFY(log.contains(QStringLiteral("Routing failed: the switch did not answer")));
        QVERIFY(!log.contains(QStringLiteral("Telling the user failed too")));
    }
};

QTEST_MAIN(TestDetachShown)
#include "tst_detach_shown.moc"
