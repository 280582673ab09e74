// The image card with real pictures and servers: pictures of exact pixel
// sizes made by ImageMagick and cwebp, served by Python's web server on
// loopback, give the "Source:" line, "Reset aspect" and "Original size"; a
// server that never answers ends in the failure message at the probe's
// time-out; a file from the computer is stored up to 2 MB and refused above,
// once for the same picture picked twice; the media library opens over the
// editor and its pick comes back to the same image; a probe overtaken by a
// newer pick changes nothing. Pictures of the card at both window sizes.
#include "core/layout/images/layout_image_refs.h"
#include "support/ui/widget_steps.h"
#include "ui/widgets/number_field.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_catalog.h"
#include "peers/http_peer.h"
#include "peers/listener_process.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "support/c_locale_tool.h"
#include "support/loopback.h"
#include "support/media_upserts.h"
#include "tst_property_panel_sections.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/layout/runtime/layout_image_content.h"
#include "ui/media/media_manager_page.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <functional>
#include <utility>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::ListenerProcess;

namespace {

// The file dialog: answers with the path the test chose, after what the
// test has happen while it is open.
class ChosenFile : public FilePicker
{
public:
    // The answer handed back by the next pick. A test sets it before it clicks, since pickFile()
    // returns it within that click.
    QString path;
    QString filter;
    // Runs inside pickFile(), before the path is returned, so a test can change the document
    // between the click and the answer.
    std::function<void()> meanwhile;
    QString pickFile(const QString &, const QString &asked) override
    {
        filter = asked;
        // The exchange empties the member before the call, so the step runs for one pick and a
        // later pick finds nothing to run.
        if (meanwhile)
            std::exchange(meanwhile, {})();
        return path;
    }
};

// Prefers the fixed path and falls back to the bare name, which leaves finding the program to
// whoever starts it.
QString systemPython()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Runs a picture maker; its output file, or empty with the reason logged.
bool made(const QString &program, const QStringList &arguments)
{
    QProcess process;
    test::runInCLocale(process);
    process.start(ListenerProcess::find(program), arguments);
    // A program that cannot start, runs longer than 30 seconds or exits with another code than 0
    // counts as failed, and its error output goes to the log. The output file itself is not looked
    // at here.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning().noquote() << program << process.readAllStandardError();
        return false;
    }
    return true;
}

} // namespace

// The picture folder and the web server live for the whole run, while the window, the host and the
// picker are made anew by open() at the start of each test. The helpers below reach through
// m_host, so they work only between open() and cleanup().
class PropertyPanelImagePeerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    // Owns the page stack, so resetting it takes down the pages it holds. The host is one of those
    // pages and is not deleted separately.
    std::unique_ptr<QStackedWidget> m_window;
    // Guards without owning: the host goes to the navigator as a page, and this pointer turns null
    // by itself if the widget is deleted.
    QPointer<test::PropertyPanelHost> m_host;
    Navigator *m_navigator = nullptr;
    // Shared with the platform's services, so a test can still change the path or the step in
    // between after open() has registered it.
    std::shared_ptr<ChosenFile> m_picker;
    std::unique_ptr<ListenerProcess> m_web;
    quint16 m_webPort = 0;

    PropertyPanel &panel() { return m_host->panel(); }
    // Reads the document afresh at each call, so a polling check sees changes. The result is null
    // once "img" is gone or is no image; callers that dereference it rely on the image still being
    // there.
    std::shared_ptr<ImageComponent> image() { return std::dynamic_pointer_cast<ImageComponent>(m_host->stored("img")); }
    template <typename T = QWidget>
    T *shown(const QString &name)
    {
        // Looked up again on each call because the panel replaces its body when it rebuilds, which
        // would leave a kept pointer stale. A missing body, a missing widget and a hidden widget
        // all give null, so polling checks can simply try again.
        QWidget *body = panel().body();
        T *found = body ? body->findChild<T *>(name) : nullptr;
        return found && found->isVisible() ? found : nullptr;
    }
    // An absent or hidden label reads as an empty string. Tests use that both to poll until the
    // line appears and to check that no size is shown.
    QString sourceLine()
    {
        QLabel *line = shown<QLabel>(QStringLiteral("imageSourceSize"));
        return line ? line->text() : QString();
    }
    QString file(const QString &name) const { return m_files.filePath(name); }
    QString served(const QString &name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_webPort).arg(name);
    }

    // The editor's panel on a page of the window's page stack, on image "img".
    void open(QSize size = QSize(1280, 900), std::chrono::milliseconds probeTimeout = kImageProbeTimeout)
    {
        // Builds a fresh window for one test: the page stack first, then the host, the navigator
        // over both, the picker, and last the selection of "img". The navigator needs the host's
        // context, so the host has to exist before it.
        m_window = std::make_unique<QStackedWidget>();
        m_window->setObjectName(QStringLiteral("editorWindow"));
        auto *host = new test::PropertyPanelHost(test::sectionsLayoutText(), size);
        m_host = host;
        // Set before any button is clicked, so that a probe started by the test runs under this
        // limit.
        m_host->imageProbeTimeout = probeTimeout;
        AppContext &context = m_host->context();
        m_navigator = new Navigator(
            context, m_window.get(),
            [&context](const QString &route, const QVariantMap &arguments, const Navigator::PageBuilder &) -> QWidget * {
                // Only the media library gets its real page. Any other route becomes a label with
                // the route's text, which keeps navigation working without building that page.
                if (route == QLatin1String("/MediaManagerPage"))
                    return new media::MediaManagerPage(context, arguments);
                return new QLabel(route);
            },
            m_window.get());
        m_picker = std::make_shared<ChosenFile>();
        context.platform().registerService<FilePicker>(QStringLiteral("file_picker"), m_picker);
        // The editor goes in as a page so that the library can open above it and top() can be
        // compared with the host after the return.
        m_navigator->push(host, QStringLiteral("/LayoutEditor"));
        m_window->resize(size);
        m_window->show();
        m_host->showAndSettle();
        m_host->controller().selectOnlyComponent(QStringLiteral("img"));
        // The card is built after the selection, so the helper waits for it. Fields and buttons
        // looked up earlier might not be there yet.
        QTRY_VERIFY(shown(QStringLiteral("imageCard")));
    }
    void typeUrl(const QString &url)
    {
        // Remembers the body from before the paste. A guarded pointer is used because it turns
        // null when the old body is deleted, so a new body at the same address would still count
        // as different.
        const QPointer<QWidget> before = panel().body();
        test::SectionPanel::paste(panel().lineField(QStringLiteral("img_url")), url);
        QTRY_COMPARE(image()->imagePath, url);
        // Storing the URL is followed by a rebuild of the panel. Without this wait the next click
        // could land on a button of the body about to be replaced.
        QTRY_VERIFY(panel().body() != before);
    }
    void click(const QString &name)
    {
        // Only a visible button is accepted, so a test cannot press what a user would not see. If
        // there is none, the failure names the button.
        auto *button = shown<QPushButton>(name);
        QVERIFY2(button, qPrintable(name));
        button->click();
    }
    // Makes a real PNG of the given pixel size and fills it with zero bytes up to the wanted file
    // size, so the byte limit can be hit exactly without a large picture. The size must not be
    // below the PNG's own length, because nothing is cut off. Any failure gives an empty array,
    // which the caller's size check catches.
    QByteArray paddedPng(int width, int height, qint64 size)
    {
        const QString made_ = file(QStringLiteral("pad.png"));
        if (!made(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(width).arg(height),
                                               QStringLiteral("xc:navy"), made_}))
            return {};
        QFile png(made_);
        if (!png.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = png.readAll();
        // Readers stop at the picture's end; what follows only counts for the size.
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        return bytes;
    }
    // Replaces a file of the same name and returns its full path, or an empty string if opening or
    // writing fails. The file is closed as the function returns, so the path can be read at once.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile out(file(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        return out.fileName();
    }

private Q_SLOTS:
    void initTestCase()
    {
        applyTheme(*qApp);
        QVERIFY(m_files.isValid());
        // A skip in initTestCase() skips the whole class, since nearly all tests need the pictures
        // made below.
        if (ListenerProcess::find(QStringLiteral("convert")).isEmpty() || ListenerProcess::find(QStringLiteral("cwebp")).isEmpty())
            QSKIP("needs ImageMagick and cwebp (make setup installs them)");
        QVERIFY(made(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("320x180"),
                                                 QStringLiteral("gradient:orange-purple"), file(QStringLiteral("wide.png"))}));
        // The WebP picture takes two steps: convert writes a plain PNG, and cwebp turns that into
        // the file the tests use.
        QVERIFY(made(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("90x120"), QStringLiteral("xc:teal"),
                                                 file(QStringLiteral("tall_src.png"))}));
        QVERIFY(made(QStringLiteral("cwebp"), {QStringLiteral("-quiet"), file(QStringLiteral("tall_src.png")),
                                               QStringLiteral("-o"), file(QStringLiteral("tall.webp"))}));
        QVERIFY(made(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("1920x1080"),
                                                 QStringLiteral("xc:darkgreen"), file(QStringLiteral("full_hd.png"))}));
        // The port is chosen first because the server's arguments, the check that it listens and
        // the URLs from served() must all agree on it.
        m_webPort = test::freePort();
        m_web = std::make_unique<ListenerProcess>();
        QVERIFY2(m_web->start(systemPython(),
                              {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(m_webPort),
                               QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                               m_files.path()},
                              QStringLiteral("127.0.0.1"), m_webPort),
                 qPrintable(m_web->error()));
    }
    // Stops the server while the folder it serves still exists. When setup was skipped there is no
    // server and this does nothing.
    void cleanupTestCase() { m_web.reset(); }
    // Runs after each data row too, so no row sees the window or document of the one before.
    void cleanup()
    {
        m_host.clear();
        m_window.reset();
    }

    // The heights follow from the width of 200 that the image keeps: 200 × 180 / 320 = 112.5 and
    // 200 × 120 / 90 = 266.67. The source line writes the ratio with three decimals, the ratio
    // field with four, so 320 / 180 appears as 1.778 and as 1.7778.
    void servedPictureSizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<double>("resetHeight");
        QTest::addColumn<double>("originalWidth");
        QTest::addColumn<double>("originalHeight");
        QTest::newRow("png") << "wide.png" << "Source: 320×180 (1.778:1)" << "1.7778" << 112.5 << 320.0 << 180.0;
        QTest::newRow("webp") << "tall.webp" << "Source: 90×120 (0.750:1)" << "0.7500" << 266.66666666666667 << 90.0
                              << 120.0;
        QTest::newRow("full hd") << "full_hd.png" << "Source: 1920×1080 (1.778:1)" << "1.7778" << 112.5 << 1920.0
                                 << 1080.0;
    }
    void servedPictureSizes()
    {
        QFETCH(QString, name);
        QFETCH(QString, source);
        QFETCH(QString, ratio);
        QFETCH(double, resetHeight);
        QFETCH(double, originalWidth);
        QFETCH(double, originalHeight);
        open();
        typeUrl(served(name));
        QCOMPARE(image()->imageSource, ImageSource::online);
        // Typing a URL alone shows no size; the line appears after one of the two buttons has been
        // clicked.
        QVERIFY(sourceLine().isEmpty());

        click(QStringLiteral("resetAspect"));
        QTRY_COMPARE(sourceLine(), test::inLocaleWriting(source));
        // "Reset aspect" keeps the width and fits the height to it, while "Original size" further
        // down replaces both.
        QCOMPARE(image()->width, 200.0);
        // The portrait height is a repeating fraction, so it is compared with a tolerance instead
        // of digit by digit.
        QVERIFY(qFuzzyCompare(image()->height, resetHeight));
        QCOMPARE(panel().fieldText(QStringLiteral("img_aspectRatio")), test::inLocaleWriting(ratio));
        QVERIFY(image()->lockAspectRatio);

        click(QStringLiteral("originalSize"));
        // The size arrives after the click, so the width is polled. Once it has changed, the
        // height is checked directly, as both belong to the same update.
        QTRY_COMPARE(image()->width, originalWidth);
        QCOMPARE(image()->height, originalHeight);
        QCOMPARE(panel().fieldText(QStringLiteral("width")), QString::number(originalWidth));
        QCOMPARE(panel().fieldText(QStringLiteral("height")), QString::number(originalHeight));
        QCOMPARE(panel().fieldText(QStringLiteral("img_aspectRatio")), test::inLocaleWriting(ratio));
        QTRY_COMPARE(sourceLine(), test::inLocaleWriting(source));
    }

    // socat accepts each connection and ties it to a sleeping process, so the client connects but
    // never receives a byte. That makes the probe end by its time-out and not by a refused
    // connection.
    void silentServerEndsInTheFailureMessage()
    {
        const QString socat = ListenerProcess::find(QStringLiteral("socat"));
        if (socat.isEmpty())
            QSKIP("needs socat");
        const quint16 port = test::freePort();
        ListenerProcess silent;
        QVERIFY2(silent.start(socat, {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port),
                                      QStringLiteral("EXEC:sleep 3600")},
                              QStringLiteral("127.0.0.1"), port),
                 qPrintable(silent.error()));
        // 300 ms replaces the default probe limit to keep the test short.
        open(QSize(1280, 900), std::chrono::milliseconds(300));
        typeUrl(QStringLiteral("http://127.0.0.1:%1/never.png").arg(port));
        // Taken after the URL is stored, so a difference later on could only come from the failed
        // probe.
        const double height = image()->height;
        click(QStringLiteral("originalSize"));
        // The 20 seconds are only the limit for polling; the message is expected soon after the
        // 300 ms and ends the wait at once.
        QTRY_VERIFY_WITH_TIMEOUT(test::shownMessages(&panel()).contains(
                                     QStringLiteral("Could not read image size — check the URL or asset")),
                                 20000);
        QCOMPARE(image()->width, 200.0);
        QCOMPARE(image()->height, height);
        QVERIFY(sourceLine().isEmpty());
    }

    // 2 × 1024 × 1024 = 2097152 bytes is still accepted and 2097153 is refused, so the limit
    // includes its own value.
    void deviceFileUpToTwoMegabytes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("stored");
        QTest::newRow("exactly 2 MB") << qint64(2097152) << true;
        QTest::newRow("one byte more") << qint64(2097153) << false;
    }
    void deviceFileUpToTwoMegabytes()
    {
        QFETCH(qint64, size);
        QFETCH(bool, stored);
        open();
        const QByteArray bytes = paddedPng(64, 48, size);
        QCOMPARE(bytes.size(), size);
        // The capitals are deliberate input: the catalog must keep the name as written and still
        // record the type as image/png.
        m_picker->path = writeFile(QStringLiteral("Poster.PNG"), bytes);
        const QString before = image()->imagePath;
        click(QStringLiteral("chooseImageFromDevice"));
        QCOMPARE(m_picker->filter, QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
        LayoutImageStore &store = m_host->context().layoutImages();
        if (!stored) {
            QTRY_VERIFY(test::shownMessages(&panel()).contains(QStringLiteral("Image is too large (max 2 MB)")));
            // A refused file leaves no trace in the store. The check also relies on each host
            // starting with an empty store, as the row before this one stored a picture.
            QVERIFY(store.listEntries().isEmpty());
            QCOMPARE(image()->imagePath, before);
            return;
        }
        // The reference is built from the hash of the whole file, padding included, so the test
        // can work it out before the panel does.
        const QString reference = QStringLiteral("kv2local:") + sha256Hex(bytes);
        QTRY_COMPARE(image()->imagePath, reference);
        QCOMPARE(image()->imageSource, ImageSource::local);
        QCOMPARE(store.getLocalBytes(reference), std::optional<QByteArray>(bytes));
        const std::optional<MediaCatalogEntry> entry = m_host->context().mediaCatalog().getBySha256(sha256Hex(bytes));
        QVERIFY(entry);
        QCOMPARE(entry->sourceLabel, std::optional<QString>(QStringLiteral("Poster.PNG")));
        QCOMPARE(entry->mediaType, QStringLiteral("image/png"));
        // A file from the computer is measured without a further click, and the height is fitted
        // at once: 200 × 48 / 64 = 150.
        QTRY_COMPARE(sourceLine(), test::inLocaleWriting(QStringLiteral("Source: 64×48 (1.333:1)")));
        QCOMPARE(image()->height, 150.0);
        // A local picture leaves the URL field empty and shows a note instead, so the internal
        // reference is not offered for editing.
        QCOMPARE(panel().fieldText(QStringLiteral("img_url")), QString());
        QCOMPARE(shown<QLabel>(QStringLiteral("imageLocalNote"))->text(), QStringLiteral("Media library · local image"));
        QTRY_VERIFY(shown<LayoutImageContent>(QStringLiteral("imagePreview"))->showsPicture());
    }

    void samePictureTwiceIsOneStoredFile()
    {
        open();
        m_picker->path = file(QStringLiteral("wide.png"));
        click(QStringLiteral("chooseImageFromDevice"));
        QTRY_COMPARE(sourceLine(), test::inLocaleWriting(QStringLiteral("Source: 320×180 (1.778:1)")));
        const QString first = image()->imagePath;
        click(QStringLiteral("chooseImageFromDevice"));
        QTRY_COMPARE(sourceLine(), test::inLocaleWriting(QStringLiteral("Source: 320×180 (1.778:1)")));
        // The reference comes from the content, so the same bytes lead to the same reference, one
        // stored file and one catalog entry.
        QCOMPARE(image()->imagePath, first);
        QCOMPARE(m_host->context().layoutImages().listEntries().size(), 1);
        QCOMPARE(m_host->context().mediaCatalog().listEntries().size(), 1);
    }

    void libraryPickComesBackToTheSameImage()
    {
        open();
        QFile wide(file(QStringLiteral("wide.png")));
        QVERIFY(wide.open(QIODevice::ReadOnly));
        const QByteArray bytes = wide.readAll();
        // The picture is put into both the store and the catalog by hand, so the library has a row
        // to offer without going through the file dialog. The dereference requires that storing
        // succeeded.
        const QString reference = *m_host->context().layoutImages().putLocalBytes(bytes, QStringLiteral(".png"));
        m_host->context().mediaCatalog().upsert(test::upsertOf(sha256Hex(bytes), bytes.size(), reference,
                                                               QStringLiteral("image/png"), MediaProvenance::picked));

        click(QStringLiteral("chooseImageFromLibrary"));
        media::MediaManagerPage *page = nullptr;
        // The assignment sits inside the polled condition, so page is set by the same try that
        // succeeds. The cast gives null while another page is still on top.
        QTRY_VERIFY((page = qobject_cast<media::MediaManagerPage *>(m_navigator->top())) != nullptr);
        QVERIFY(page->pickMode());
        // Rows are tapped by their hash, so the list has to be loaded before tapRow() can find
        // one.
        QTRY_VERIFY(!page->loading());
        test::saveScreenshot(m_window.get(), QStringLiteral("property_panel_image_library_pick"));
        page->tapRow(sha256Hex(bytes));
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QTRY_COMPARE(m_navigator->top(), static_cast<QWidget *>(m_host.data()));
        QTRY_COMPARE(image()->imagePath, reference);
        // The pick must return to the image that asked for it, so the selection has to survive the
        // trip to the other page.
        QCOMPARE(panel().config().selectedComponent->id, QStringLiteral("img"));
        QTRY_COMPARE(sourceLine(), test::inLocaleWriting(QStringLiteral("Source: 320×180 (1.778:1)")));

        // Closed without a choice: nothing changes.
        click(QStringLiteral("chooseImageFromLibrary"));
        QTRY_VERIFY(qobject_cast<media::MediaManagerPage *>(m_navigator->top()));
        m_navigator->pop();
        QTRY_COMPARE(m_navigator->top(), static_cast<QWidget *>(m_host.data()));
        QCOMPARE(image()->imagePath, reference);
    }

    void pickForARemovedImage_data()
    {
        QTest::addColumn<bool>("library");
        QTest::newRow("a file of this computer") << false;
        QTest::newRow("the media library") << true;
    }
    // Another editor of the layout removes the image while its picture is
    // being chosen: the choice is dropped with a word.
    void pickForARemovedImage()
    {
        QFETCH(bool, library);
        open();
        // Takes "img" off page "p1" through the document, not through the panel, and checks that
        // exactly one component went.
        const auto removeImage = [this] {
            QCOMPARE(m_host->document().removeComponents(QStringLiteral("p1"), {QStringLiteral("img")}), 1);
        };
        LayoutImageStore &store = m_host->context().layoutImages();
        if (!library) {
            m_picker->path = file(QStringLiteral("wide.png"));
            // The removal happens while the dialog is open: after the click has chosen the image,
            // but before the path comes back.
            m_picker->meanwhile = removeImage;
            click(QStringLiteral("chooseImageFromDevice"));
        } else {
            QFile wide(file(QStringLiteral("wide.png")));
            QVERIFY(wide.open(QIODevice::ReadOnly));
            const QByteArray bytes = wide.readAll();
            const QString reference = *store.putLocalBytes(bytes, QStringLiteral(".png"));
            m_host->context().mediaCatalog().upsert(test::upsertOf(sha256Hex(bytes), bytes.size(), reference,
                                                                   QStringLiteral("image/png"), MediaProvenance::picked));
            click(QStringLiteral("chooseImageFromLibrary"));
            media::MediaManagerPage *page = nullptr;
            QTRY_VERIFY((page = qobject_cast<media::MediaManagerPage *>(m_navigator->top())) != nullptr);
            QTRY_VERIFY(!page->loading());
            // The library counterpart of the dialog case: the page is already open for this image
            // when it disappears, and the row is tapped afterwards.
            removeImage();
            page->tapRow(sha256Hex(bytes));
            QTRY_COMPARE(m_navigator->top(), static_cast<QWidget *>(m_host.data()));
        }
        // The messages are joined so that part of a text is enough; contains() on the list itself
        // would need the whole message to match.
        QTRY_VERIFY(test::shownMessages(&panel()).join(QLatin1Char('\n')).contains(QStringLiteral("The image was removed")));
        QVERIFY(!m_host->stored(QStringLiteral("img")));
        // A file of this computer is not stored for nothing.
        QCOMPARE(store.listEntries().size(), library ? 1 : 0);
        test::saveScreenshot(m_window.get(), QStringLiteral("property_panel_image_pick_for_removed"));
    }

    void overtakenProbeChangesNothing()
    {
        test::HttpPeer slow;
        QVERIFY(slow.listen());
        QFile full(file(QStringLiteral("full_hd.png")));
        QVERIFY(full.open(QIODevice::ReadOnly));
        const QByteArray fullHd = full.readAll();
        // The reply is held back until releaseHeld(), so the test decides when the first probe
        // gets its answer instead of depending on timing.
        slow.setDefaultReply(test::HttpPeerReply::held([fullHd] { return test::HttpPeerReply::text(200, fullHd, "image/png"); }));
        open();
        const QString late = slow.url(QStringLiteral("/late.png"));
        typeUrl(late);
        click(QStringLiteral("resetAspect"));
        // One held request proves that the first probe has reached the server and is waiting.
        // Picking the file earlier would not test an overtaken probe.
        QTRY_COMPARE(slow.heldCount(), 1);

        // A newer pick while the first probe waits.
        m_picker->path = file(QStringLiteral("tall.webp"));
        click(QStringLiteral("chooseImageFromDevice"));
        QTRY_COMPARE(sourceLine(), test::inLocaleWriting(QStringLiteral("Source: 90×120 (0.750:1)")));
        // The portrait picture gives 200 × 120 / 90 = 266.67. The late 1920×1080 picture would
        // give 112.5, so a wrong update would show.
        const double height = image()->height;

        slow.releaseHeld();
        // Waits until the late picture is in the cache. Without this the checks below could pass
        // simply because the answer had not arrived yet.
        QTRY_VERIFY(m_host->context().layoutImages().getCachedFilePath(late));
        QTRY_VERIFY(panel().body() && !panel().isRebuilding());
        QCOMPARE(sourceLine(), test::inLocaleWriting(QStringLiteral("Source: 90×120 (0.750:1)")));
        QCOMPARE(image()->height, height);
        QCOMPARE(panel().fieldText(QStringLiteral("img_aspectRatio")), shownNumber(0.7500, 4));
        // The overtaken probe must not report a failure either.
        QVERIFY(!test::shownMessages(&panel()).contains(QStringLiteral("Could not read image size — check the URL or asset")));
    }

    // Two sizes and three kinds give six rows, with names such as "800_local" that list both
    // parts.
    void screens_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("kind");
        for (const char *size : {"800", "1920"})
            for (const char *kind : {"local", "online", "crop"})
                QTest::newRow((QByteArray(size) + '_' + kind).constData()) << size << kind;
    }
    void screens()
    {
        QFETCH(QString, size);
        QFETCH(QString, kind);
        open(test::sectionWindowSize(size));
        if (kind == u"local") {
            m_picker->path = file(QStringLiteral("wide.png"));
            click(QStringLiteral("chooseImageFromDevice"));
        } else {
            // The crop row takes this branch as well: it starts as an online picture and gets its
            // crop further down.
            typeUrl(served(QStringLiteral("wide.png")));
            click(QStringLiteral("resetAspect"));
        }
        QTRY_COMPARE(sourceLine(), test::inLocaleWriting(QStringLiteral("Source: 320×180 (1.778:1)")));
        if (kind == u"crop") {
            const QStringList values{QStringLiteral("0.25"), QStringLiteral("0.1"), QStringLiteral("0.5"), QStringLiteral("0.6")};
            const QStringList keys{QStringLiteral("img_cropX"), QStringLiteral("img_cropY"), QStringLiteral("img_cropW"),
                                   QStringLiteral("img_cropH")};
            // All four fields are filled before the one call that applies them, so no half-entered
            // crop is stored. The values stay inside the picture: 0.25 + 0.5 = 0.75 across and 0.1
            // + 0.6 = 0.7 down.
            for (qsizetype i = 0; i < keys.size(); ++i)
                panel().lineField(keys.at(i))->setText(values.at(i));
            panel().applyImageCropFromFields();
            QTRY_VERIFY(image()->activeCrop());
            QTRY_VERIFY(shown(QStringLiteral("resetCrop")));
        }
        // The screenshot waits for the preview to have its picture, or it could catch an empty
        // frame.
        QTRY_VERIFY(shown<LayoutImageContent>(QStringLiteral("imagePreview"))->showsPicture());
        m_host->activate();
        const QString base = QStringLiteral("property_panel_image_%1_%2").arg(kind, size);
        test::saveScreenshot(m_window.get(), base);
        KELZO_VERIFY_TEXT_FITS(m_host->sidebar());
        auto *scroll = m_host->sidebar()->findChild<QScrollArea *>();
        // The card can be taller than the view, so the lower end gets its own picture and its own
        // text check.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTRY_COMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
        test::saveScreenshot(m_window.get(), base + QStringLiteral("_end"));
        KELZO_VERIFY_TEXT_FITS(m_host->sidebar());
        // Only a direct child is accepted, so a scroll area nested deeper inside the panel is not
        // taken for its outer frame.
        const auto *frame = panel().findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        // A body wider than the viewport would be cut off at the side; on failure both widths are
        // printed.
        QVERIFY2(panel().body()->width() <= frame->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(panel().body()->width()).arg(frame->viewport()->width())));
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PropertyPanelImagePeerTest)
#include "tst_property_panel_image_peer.moc"
