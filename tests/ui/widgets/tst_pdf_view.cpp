/*
 * Drives the PDF page as a user would, with documents written on the spot into a test root, and
 * checks page turning, error and retry, sharing and the opening of shipped manuals. Page counts
 * arrive some time after a view is made, so the tests wait for them before sending keys or wheel
 * events, and they poll a turn that may meet one still running. The test on the loading of the PDF
 * module has to stay first: slots run in order of declaration in one process, so an earlier
 * document would already have loaded it.
 */
#include "platform/app_paths.h"
#include "platform/linux_services.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/pdf_view_page.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <cstring>
#include <link.h>

using namespace kelzo;

namespace {

// Tells a rendered page from blank paper by counting colours in a set. It samples every second
// pixel both ways, about a quarter of the picture, which is enough for the rough threshold its
// caller uses.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// The folder of the path must exist already. The painter is declared after the writer and so ends
// first, which leaves the file complete when this returns.
void writePdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(48);
    painter.setFont(font);
    for (int i = 1; i <= pages; ++i) {
        // The writer begins on its first page, so a new one is asked for from the second number
        // on: three pages take two calls.
        if (i > 1)
            writer.newPage();
        painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter,
                         QStringLiteral("Page %1").arg(i));
    }
}

// Whether the toolkit's PDF module is mapped into this process.
bool pdfModuleLoaded()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            // The name may be null, hence the test before the search. The lambda captures nothing,
            // as a C callback must, and reaches the result through the data pointer.
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libQt6Pdf"))
                *static_cast<bool *>(data) = true;
            // Zero lets the walk go on to the next loaded object; another value would end it.
            return 0;
        },
        &found);
    return found;
}

} // namespace

class TestPdfView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    // The program starts without the PDF module; the first document opens it.
    void thePdfModuleLoadsWithTheFirstDocument()
    {
        // Without this check before the view is made, the one after it would prove nothing about
        // what loaded the module.
        QVERIFY(!pdfModuleLoaded());
        test::Sandbox root;
        const QString path = root.path() + QStringLiteral("/first.pdf");
        writePdf(path, 2);
        MyPDFView view(root.context(), path, QStringLiteral("First"));
        QTRY_COMPARE(view.pageCount(), 2);
        QVERIFY(view.viewer());
        QVERIFY(pdfModuleLoaded());
        // The platform's check goes through the same engine.
        const LinuxPdfRenderer renderer;
        QVERIFY(renderer.canOpen(path));
        QVERIFY(!renderer.canOpen(root.path() + QStringLiteral("/missing.pdf")));
    }

    void turnsPagesByKeys()
    {
        test::Sandbox root;
        const QString path = root.path() + QStringLiteral("/manual.pdf");
        writePdf(path, 4);
        MyPDFView view(root.context(), path, QStringLiteral("KV-719 Manual"));
        view.resize(700, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(view.pageCount(), 4);
        // The indicator counts from 1 and currentPage() from 0, so "2/4" below goes with page 1.
        QCOMPARE(view.pageIndicatorText(), QStringLiteral("1/4"));
        QCOMPARE(view.title(), QStringLiteral("KV-719 Manual"));

        QWidget *viewer = view.viewer();
        // The first page does not go back.
        QTest::keyClick(viewer, Qt::Key_Left);
        QCOMPARE(view.currentPage(), 0);
        QTest::keyClick(viewer, Qt::Key_Right);
        QCOMPARE(view.pageIndicatorText(), QStringLiteral("2/4"));
        // A turn runs for a moment; keys meanwhile are dropped.
        QTest::keyClick(viewer, Qt::Key_Space);
        QCOMPARE(view.currentPage(), 1);
        // The macro evaluates the lambda on each poll, so PageDown is pressed again until the
        // running turn is over and a press counts. The page number changes with that press, and a
        // further press straight after it falls into the new turn and is dropped.
        QTRY_VERIFY([&] {
            QTest::keyClick(viewer, Qt::Key_PageDown);
            return view.currentPage() == 2;
        }());
        // End follows a turn that has just begun and is checked without polling, so a jump has to
        // work even while keys that turn single pages are dropped.
        QTest::keyClick(viewer, Qt::Key_End);
        QCOMPARE(view.pageIndicatorText(), QStringLiteral("4/4"));
        // Pages render in the background: the picture waits until the page shows more than its blank paper.
        (void)QTest::qWaitFor([viewer] { return distinctColours(viewer->grab().toImage()) > 16; }, 5000);
        test::saveScreenshot(&view, QStringLiteral("pdf_viewer"));
        QTest::keyClick(viewer, Qt::Key_Right); // the last page does not go on
        QCOMPARE(view.currentPage(), 3);
        QTest::keyClick(viewer, Qt::Key_Home);
        QCOMPARE(view.pageIndicatorText(), QStringLiteral("1/4"));
    }

    // Opened as a user opens it, on the navigator of the window: the page
    // takes the keys wherever the focus landed, the viewer first.
    void keysWorkOnceThePageIsOpened_data()
    {
        QTest::addColumn<bool>("focusOnBack");
        QTest::newRow("as opened") << false;
        QTest::newRow("after a click on the back button's row") << true;
    }
    // Covers what a bare view cannot: where the focus lands after a push onto the navigator, and
    // whether keys still reach the page when a button holds the focus.
    void keysWorkOnceThePageIsOpened()
    {
        QFETCH(bool, focusOnBack);
        test::Sandbox root;
        const QString path = root.path() + QStringLiteral("/manual.pdf");
        writePdf(path, 5);
        MainWindow window(root.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *view = new MyPDFView(root.context(), path, QStringLiteral("Manual"));
        window.navigator()->push(view, QStringLiteral("/pdf"));
        QTRY_COMPARE(view->pageCount(), 5);
        // The focus must reach the viewer by itself before the test moves it. The cast gives both
        // sides of the comparison the same type.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->viewer()));
        if (focusOnBack)
            view->backButton()->setFocus();
        // Looks up the focus widget anew for each press, so in the second row the keys go to the
        // back button and not to the viewer.
        const auto press = [](int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); };
        press(Qt::Key_End);
        QCOMPARE(view->pageIndicatorText(), QStringLiteral("5/5"));
        press(Qt::Key_Home);
        QCOMPARE(view->pageIndicatorText(), QStringLiteral("1/5"));
        QTRY_VERIFY([&] {
            press(Qt::Key_PageDown);
            return view->currentPage() == 1;
        }());
        // The PageDown before it may still be turning the page, so PageUp is repeated until it is
        // taken.
        QTRY_VERIFY([&] {
            press(Qt::Key_PageUp);
            return view->currentPage() == 0;
        }());
        // Still the first page and the document: none of the keys popped the view.
        QCOMPARE(window.navigator()->depth(), 2);
    }

    void wheelTurnsOnePagePerNotchBurst()
    {
        test::Sandbox root;
        const QString path = root.path() + QStringLiteral("/catalog.pdf");
        writePdf(path, 3);
        MyPDFView view(root.context(), path, QStringLiteral("Catalog"));
        view.resize(600, 500);
        view.show();
        QTRY_COMPARE(view.pageCount(), 3);
        // Sends the event straight to the viewport, at its centre, with an angle and no pixel
        // delta. sendEvent returns after delivery, so the page can be checked at once.
        auto wheel = [&](QPoint angle) {
            QWidget *port = view.viewer()->viewport();
            const QPointF at(port->width() / 2.0, port->height() / 2.0);
            QWheelEvent event(at, port->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(port, &event);
        };
        wheel(QPoint(0, -120)); // down
        wheel(QPoint(0, -120)); // at once after: ignored
        QCOMPARE(view.currentPage(), 1);
        QTRY_VERIFY([&] {
            // The vertical part, +10, would by itself mean up and so back; the larger -120
            // decides, and the view goes on from page 1 to 2.
            wheel(QPoint(-120, 10)); // a mostly horizontal swipe goes by its horizontal sign
            return view.currentPage() == 2;
        }());
    }

    void missingFileShowsErrorUntilRetryFindsIt()
    {
        test::Sandbox root;
        const QString path = root.path() + QStringLiteral("/later.pdf");
        MyPDFView view(root.context(), path, QStringLiteral("Later"));
        view.show();
        // Checked with no wait: a missing file is reported by the time the view is shown, not
        // after a background load.
        QVERIFY(!view.isReady());
        QCOMPARE(view.errorText(), QStringLiteral("Exception: PDF file does not exist: ") + path);
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("pdfErrorText"))->text(), view.errorText());
        QCOMPARE(view.pageIndicatorText(), QStringLiteral("Loading..."));
        writePdf(path, 2);
        // The same view tries the same path again, so the file has to be written before the click.
        view.findChild<QPushButton *>(QStringLiteral("retryButton"))->click();
        QTRY_COMPARE(view.pageIndicatorText(), QStringLiteral("1/2"));
        QVERIFY(view.errorText().isEmpty());
    }

    void shareCopiesUnderTheFileName()
    {
        test::Sandbox root;
        const QString path = root.path() + QStringLiteral("/719.pdf");
        writePdf(path, 1);
        MyPDFView view(root.context(), path, QStringLiteral("KV-719 Manual"));
        // The copy is expected as soon as share() returns, on a view never shown. It takes the
        // name of the file, 719.pdf, not the title.
        view.share();
        QVERIFY(QFile::exists(root.context().paths().temporary() + QStringLiteral("/719.pdf")));
    }

    void manualsOpenOnlyForCatalogNumbers_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<bool>("opened");
        QTest::newRow("shipped") << "719" << true;
        QTest::newRow("not shipped") << "708" << false;
        QTest::newRow("outside the catalog") << "-2" << false;
        QTest::newRow("path") << "../../secret" << false;
        // With its dots folded this names the shipped 719.pdf, so the row shows that an id is
        // refused for its form even where a file would match.
        QTest::newRow("separator") << "719/../719" << false;
        QTest::newRow("empty") << "" << false;
    }
    void manualsOpenOnlyForCatalogNumbers()
    {
        QFETCH(QString, kvId);
        QFETCH(bool, opened);
        test::TestRoot root;
        const QString data = root.path() + QStringLiteral("/data");
        QDir().mkpath(data + QStringLiteral("/source/pdf"));
        writePdf(data + QStringLiteral("/source/pdf/719.pdf"), 1);
        // The context gets its own data folder holding a single manual, which makes 719 the one
        // number with a file behind it.
        AppContext context(AppContextOptions{root.path(), data});
        MainWindow window(context);
        QCOMPARE(getPdf(window.navigator()->top(), kvId), opened);
        // A refused id must leave the navigator as it was, at depth 1, with no empty or failed
        // page pushed.
        QCOMPARE(window.navigator()->depth(), opened ? 2 : 1);
        if (opened) {
            auto *view = qobject_cast<MyPDFView *>(window.navigator()->top());
            QCOMPARE(view->title(), QStringLiteral("KV-719 Manual"));
            // Opening also leaves a copy of the manual in the documents folder.
            QVERIFY(QFile::exists(context.paths().documents() + QStringLiteral("/719.pdf")));
        }
    }
};

QTEST_MAIN(TestPdfView)
#include "tst_pdf_view.moc"
