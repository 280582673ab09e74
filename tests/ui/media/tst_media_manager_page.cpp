// The media library as a user drives it: adding images through the file
// dialog, editing an entry in the detail pane, searching, filtering and
// sorting, the use of an image by layouts, deleting with the in-use warning,
// picking an image for a layout, the read-only catalog and its rebuild, and a
// deletion that fails.
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_catalog.h"
#include "core/layout/images/media_usage.h"
#include "platform/app_paths.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "support/full_disk.h"
#include "support/media_upserts.h"
#include "support/test_env.h"
#include "support/ui/text_fit.h"
#include "ui/home/home_fixture.h"
#include "ui/media/media_detail_pane.h"
#include "ui/media/media_filter_model.h"
#include "ui/media/media_manager_page.h"
#include "ui/media/media_table_model.h"
#include "ui/media/media_table_view.h"
#include "ui/media/media_texts.h"
#include "ui/media/media_thumbnails.h"
#include "ui/widgets/message_bars.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QScrollArea>
#include <QToolButton>

using namespace kelzo;
using namespace kelzo::media;
using kelzo::test::waitTask;

namespace {

// The file dialog: answers with the path the test chose, and counts the asks.
class ChosenFile : public FilePicker
{
public:
    // The test sets this before it clicks the add button; both arguments of the request are
    // ignored.
    QString path;
    // Lets a test prove that one click opens the dialog exactly once.
    int asked = 0;
    QString pickFile(const QString &, const QString &) override
    {
        ++asked;
        return path;
    }
};

// Encodes a picture of one colour as PNG in memory. Tests that need several library entries vary
// the colour or the side, because an entry is found by the hash of these bytes.
QByteArray pngBytes(int width, int height, QColor color)
{
    // QImage leaves its pixels uninitialised, so the fill below is what makes the bytes, and with
    // them the hash, well defined.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes straight into the array through this pointer, so the array has to be
    // declared first and outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds the JSON of one layout object that shows an image. The reference is inserted without
// escaping, so it must hold no quote or backslash; "kv2local:" followed by a hex hash meets that.
QString imageObject(const QString &reference)
{
    return QStringLiteral(R"({"type":"image","imagePath":"%1","imageSource":"local"})").arg(reference);
}

// Makes a device record whose layout is a JSON array with one image object per reference. Repeated
// references are kept: {ref, ref} gives two objects and so counts as two uses. An empty list gives
// "[]".
DeviceItem layoutRecord(qint64 id, const QString &name, const QStringList &references)
{
    QStringList objects;
    for (const QString &reference : references)
        objects.append(imageObject(reference));
    DeviceItem record = test::homeRecord(id, QStringLiteral("layout%1").arg(id), QStringLiteral("-2"), -2, id);
    // May be empty: the record with id 6 in usageAndDeletion has no name and is expected to be
    // listed as "Device 6".
    record.displayName = name;
    record.layoutData = u'[' + objects.join(u',') + u']';
    return record;
}

// Gives the text of the page's message bar, or an empty string when there is none, so that a check
// on the text fails with readable output instead of reaching through a null pointer.
QString pageMessage(QWidget *page)
{
    QWidget *bar = pageMessageBar(page);
    return bar ? bar->findChild<QLabel *>(QStringLiteral("messageText"))->text() : QString();
}

// The question dialog on screen, once it shows.
QDialog *question()
{
    QDialog *dialog = nullptr;
    // The assignment inside the condition is how the dialog gets out of the lambda. A modal widget
    // that is not a QDialog casts to null, so the polling goes on until a dialog shows or five
    // seconds have passed.
    if (!QTest::qWaitFor([&] { return (dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) != nullptr; }, 5000))
        return nullptr;
    return dialog;
}

// The dialog must not be null and must hold a label with this object name, so callers check the
// result of question() first where a failure should be reported.
QString questionText(QDialog *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("questionText"))->text();
}

// Clicks the real button so that the page's own handling of the answer runs. The work that follows
// may finish later, which is why callers wait for its outcome with QTRY_ macros and do not touch
// the dialog again.
void answer(QDialog *dialog, bool yes)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(yes ? QStringLiteral("confirmButton") : QStringLiteral("cancelButton")),
                      Qt::LeftButton);
}

} // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so a row gets its own
// fixture and file dialog, while the temporary folder serves the whole run. Many checks count
// entries from zero and therefore rely on a fixture that starts with an empty library. Tests put
// images straight into the store and catalog, then work on the page through clicks and keys and
// compare what it shows with what is stored.
class TestMediaManagerPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::HomeFixture> m_fixture;
    // Shared with the platform services, so a test can still change the path after init() has
    // registered the object.
    std::shared_ptr<ChosenFile> m_picker;
    // Holds the files offered to the file dialog. It outlives a single test, and "logo.png" is
    // used by two of them; opening with WriteOnly truncates what an earlier test left.
    QTemporaryDir m_files;

    // This and the two accessors below reach into the current fixture, so what they return must
    // not be kept beyond cleanup().
    AppContext &context() { return m_fixture->context(); }
    layout::LayoutImageStore &store() { return context().layoutImages(); }
    layout::MediaCatalogRepository &catalog() { return context().mediaCatalog(); }

    // A stored image with its catalog entry; gives its hash.
    QString addImage(const QString &title, QColor color, int side = 8, const QStringList &tags = {},
                     const QStringList &categories = {}, layout::MediaProvenance provenance = layout::MediaProvenance::picked)
    {
        // Colour and side together decide the bytes. Two calls that agree in both would give the
        // same hash and address one entry, not two.
        const QByteArray bytes = pngBytes(side, side, color);
        // The picture is stored before its record because the store gives out the reference, and
        // the hash is read from that. The result is used unchecked, so call this while the disk
        // still takes writes.
        const QString reference = *store().putLocalBytes(bytes, QStringLiteral(".png"));
        const QString sha = *layout::localLayoutImageSha256(reference);
        layout::MediaUpsert change = test::upsertOf(sha, bytes.size(), reference, QStringLiteral("image/png"), provenance);
        change.title = title;
        change.tags = tags;
        change.categories = categories;
        // The order of these calls matters to tests that look at the unsorted list: the entry
        // added last is expected at the top.
        catalog().upsert(change);
        return sha;
    }

    // Brings up the home window if needed, opens the library through its route and returns once
    // loading is over. Each failure on the way gives null, so callers verify the pointer before
    // use.
    MediaManagerPage *openPage(const QVariantMap &arguments = {}, QSize size = QSize(1280, 800))
    {
        if (!m_fixture->window() && !m_fixture->showHome())
            return nullptr;
        m_fixture->window()->resize(size);
        m_fixture->window()->activateWindow();
        // Keyboard focus and shortcuts work only in an active window; the Ctrl+F and focus check
        // in filterAndSort depends on this wait.
        if (!QTest::qWaitForWindowActive(m_fixture->window()))
            return nullptr;
        auto *page = qobject_cast<MediaManagerPage *>(m_fixture->navigator()->pushNamed(QStringLiteral("/MediaManagerPage"), arguments));
        // The page loads after it has been pushed, so rows and counts are not to be read before
        // loading() turns false.
        if (!page || !QTest::qWaitFor([page] { return !page->loading(); }, 5000))
            return nullptr;
        return page;
    }

    // The hashes of the rows shown, top to bottom.
    static QStringList shownShas(MediaManagerPage *page)
    {
        // Read from rows(), the model after filtering and sorting, so the list stands for what is
        // on screen and not for the whole catalog.
        QStringList shas;
        for (int row = 0; row < page->rows()->rowCount(); ++row)
            shas.append(page->rows()->index(row, 0).data(MediaTableModel::ShaRole).toString());
        return shas;
    }
    // Gives -1 when the entry is filtered out or does not exist.
    static int shownRow(MediaManagerPage *page, const QString &sha) { return int(shownShas(page).indexOf(sha)); }

    // Clicks the middle of a cell in the entry's row. A failing QVERIFY2 in here marks the test as
    // failed but returns only from this helper, so the calling test runs on.
    static void clickRow(MediaManagerPage *page, const QString &sha, int column = MediaTableModel::TitleColumn)
    {
        MediaTableView *view = page->tableView();
        const int row = shownRow(page, sha);
        QVERIFY2(row >= 0, qPrintable(sha));
        // cellRect() is given in viewport coordinates, so the row has to be scrolled into view
        // first or the click could land outside the visible area.
        view->scrollTo(view->model()->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(row, column).center());
    }
    // Ticks a row by keyboard. The key acts on the current index, so focus and current index must
    // be set before it is sent.
    static void tick(MediaManagerPage *page, const QString &sha)
    {
        MediaTableView *view = page->tableView();
        const int row = shownRow(page, sha);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, MediaTableModel::TitleColumn));
        QTest::keyClick(view, Qt::Key_Space);
    }
    // Picks an entry of a combo box by its text, as a user would.
    static void choose(QComboBox *box, const QString &text)
    {
        const int at = box->findText(text);
        QVERIFY2(at >= 0, qPrintable(text));
        box->setCurrentIndex(at);
        // setCurrentIndex() does not emit activated(); Qt sends that only for a choice by the
        // user. Without this line code that listens for the user's choice would not run.
        Q_EMIT box->activated(at);
    }
    // Sorts by clicking a column header. The middle of the section is used because a press near
    // its edge can be taken as the start of a resize. The viewport position already accounts for
    // horizontal scrolling.
    static void clickHeader(MediaManagerPage *page, int column)
    {
        QHeaderView *header = page->tableView()->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // Searches the whole tree below the parent by object name, so nested widgets can be fetched
    // from the page itself. Gives null when the name or the type does not match.
    template <typename T>
    static T *child(QWidget *parent, const char *name)
    {
        return parent->findChild<T *>(QString::fromLatin1(name));
    }
    // The window keeps the new size afterwards, so steps that follow a screenshot run at that
    // size.
    QString screenshot(const QString &name, QSize size)
    {
        m_fixture->window()->resize(size);
        return test::saveScreenshot(m_fixture->window(), name);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_files.isValid());
        m_fixture = std::make_unique<test::HomeFixture>();
        m_picker = std::make_shared<ChosenFile>();
        // Registered before a page is opened, so that the add button gets this object and no real
        // file dialog blocks the run.
        context().platform().registerService<FilePicker>(QStringLiteral("file_picker"), m_picker);
    }
    // Runs after failed tests as well, and such a test may have stopped with a question still
    // open.
    void cleanup()
    {
        // A loop, because closing one modal dialog can bring up another one below it.
        while (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
        // Comes after the dialogs are closed, as the fixture owns the window they were opened
        // over.
        m_fixture.reset();
    }

    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no bytes") << formatMediaSize(0) << "0 B";
        // The last value shown in plain bytes; one more would make a full kilobyte.
        QTest::newRow("under a kilobyte") << formatMediaSize(1023) << "1023 B";
        // 1536 / 1024 = 1.5: units are steps of 1024, with one decimal for kilobytes.
        QTest::newRow("kilobytes") << formatMediaSize(1536) << "1.5 KB";
        // 1024 × 1024 bytes. Megabytes carry two decimals where kilobytes carry one.
        QTest::newRow("a megabyte") << formatMediaSize(1048576) << "1.00 MB";
        QTest::newRow("no date") << formatMediaDate(0) << "—";
        QTest::newRow("one orphan, saved layouts")
            << orphanLine(1, 2048, false) << "1 orphan · 2.0 KB unused on saved layouts (open the library from a layout page to delete safely)";
        QTest::newRow("two orphans, open layout") << orphanLine(2, 10, true) << "2 orphans · 10 B unused — delete to reclaim storage";
        QTest::newRow("in-use question") << deleteSelectionQuestion(3, 1).text
                                         << "Remove 3 asset(s) from this device?\n\n1 are used by layouts — their images will "
                                            "show as missing until re-added or the references are cleared.";
        // Guards against filling in the title and the count one after the other: with chained
        // arg() calls the "%2" inside the title would be taken as a marker too, and the title
        // would read "502 off".
        QTest::newRow("a title with a place marker") << deleteOneQuestion(QStringLiteral("50%2 off"), 2).text
                                                     << "“50%2 off” is used by 2 layout(s). Deleting it will make those "
                                                        "images show as missing until you re-add the file or clear the references.";
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // The file dialog's choice is added up to the store's limit; larger files,
    // files that are no image and files that cannot be read are refused with
    // a reason, and nothing is stored for them.
    void addImage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("message"); // empty: added
        const QByteArray png = pngBytes(16, 12, Qt::red);
        QTest::newRow("png") << png << "logo.png" << QString();
        // Zero bytes appended after the end of the PNG data leave the picture decodable, so the
        // file reaches the limit exactly and is still a valid image.
        QTest::newRow("exactly the limit") << png + QByteArray(layout::kMaxLayoutImageBytes - png.size(), '\0') << "big.png"
                                           << QString();
        // Same picture with one more byte of padding, so size alone is the reason for the refusal.
        QTest::newRow("one byte more") << png + QByteArray(layout::kMaxLayoutImageBytes + 1 - png.size(), '\0') << "huge.png"
                                       << "Image is too large (max 2 MB)";
        // The name ends in .png, so this row shows that the content decides and not the extension.
        QTest::newRow("not an image") << QByteArray("hello") << "notes.png" << "“notes.png” is not an image this app can show.";
        QTest::newRow("empty file") << QByteArray() << "empty.png" << "“empty.png” is empty or could not be read.";
    }
    void addImage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(QString, message);
        QFile file(m_files.filePath(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Set before the click, since the dialog answers with whatever path it holds at that
        // moment.
        m_picker->path = file.fileName();
        MediaManagerPage *page = openPage();
        QVERIFY(page);
        QTest::mouseClick(child<QToolButton>(page, "addButton"), Qt::LeftButton);
        QCOMPARE(m_picker->asked, 1);
        if (!message.isEmpty()) {
            // Compared by its beginning, so a message may carry more text after the expected part.
            QVERIFY2(pageMessage(page).startsWith(message), qPrintable(pageMessage(page)));
            // Catalog and store are checked separately: a refused file must leave neither a record
            // nor a picture.
            QCOMPARE(catalog().listEntries().size(), 0);
            QCOMPARE(store().listEntries().size(), 0);
            return;
        }
        const QList<layout::MediaCatalogEntry> entries = catalog().listEntries();
        QCOMPARE(entries.size(), 1);
        // Files added through the dialog are recorded as preloaded, unlike the picked default of
        // the addImage() helper above.
        QCOMPARE(entries[0].provenance, layout::MediaProvenance::preloaded);
        QCOMPARE(entries[0].sourceLabel, fileName);
        QCOMPARE(entries[0].byteSize, bytes.size());
        // The hash covers the whole file, so in the row at the limit the padding counts as well.
        QCOMPARE(entries[0].contentSha256, layout::sha256Hex(bytes));
        QCOMPARE(shownShas(page), QStringList{entries[0].contentSha256});
        // A new image has no use: it is counted as unused.
        QCOMPARE(page->orphanCount(), 1);
        QVERIFY(child<QLabel>(page, "orphanLine")->isVisible());
    }

    // An image the disk cannot take is not added, and the message says why.
    void addImageOnFullDiskSaysWhy()
    {
        QFile file(m_files.filePath(QStringLiteral("logo.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(16, 12, Qt::red));
        file.close();
        m_picker->path = file.fileName();
        MediaManagerPage *page = openPage();
        QVERIFY(page);
        {
            // Limited to this block: the source file is written and the page opened before the
            // disk fills up, and writing works again once the block ends.
            test::FullDisk full;
            QVERIFY(full.ok());
            QTest::mouseClick(child<QToolButton>(page, "addButton"), Qt::LeftButton);
        }
        const QString message = pageMessage(page);
        // The reason in the middle comes from the system and varies, so only the fixed beginning
        // and end are compared.
        QVERIFY2(message.startsWith(QStringLiteral("Could not save image: ")) && message.endsWith(QStringLiteral(". Nothing was changed.")),
                 qPrintable(message));
        QCOMPARE(store().listEntries().size(), 0);
        QCOMPARE(catalog().listEntries().size(), 0);
        // Looks into the folder itself as well, so that a picture left behind without being listed
        // would be noticed.
        QCOMPARE(QDir(store().folder()).entryList({QStringLiteral("*.png")}, QDir::Files), QStringList());
    }

    // Tapping a row shows it in the pane; title, tags and category are saved
    // as the user typed them and the library shows the change. Another reload
    // of the same entry keeps what is being typed.
    void editInDetailPane()
    {
        // Two categories on purpose: the pane shows the first, "logo", and the save below replaces
        // both with the one chosen.
        const QString sha = addImage(QStringLiteral("Old"), Qt::blue, 8, {QStringLiteral("x")},
                                     {QStringLiteral("logo"), QStringLiteral("icon")});
        MediaManagerPage *page = openPage();
        QVERIFY(page);
        QVERIFY(!page->detailPane()->isVisible());
        clickRow(page, sha);
        QCOMPARE(page->detailSha(), sha);
        MediaDetailPane *pane = page->detailPane();
        QVERIFY(pane->isVisible());
        auto *title = child<QLineEdit>(pane, "detailTitle");
        auto *tags = child<QLineEdit>(pane, "detailTags");
        auto *category = child<QComboBox>(pane, "detailCategory");
        QCOMPARE(title->text(), QStringLiteral("Old"));
        QCOMPARE(category->currentText(), QStringLiteral("logo"));

        title->selectAll();
        QTest::keyClick(title, Qt::Key_Delete);
        // Leaves a title of nothing but blanks, which is used twice: the reload must keep it, and
        // the save must then replace it.
        QTest::keyClicks(title, QStringLiteral("   "));
        page->reload(); // a reload while typing keeps the text
        QCOMPARE(title->text(), QStringLiteral("   "));
        tags->selectAll();
        // Split at the commas this gives "hall", a blank, " stage" and an empty end. Trimming and
        // dropping the empty parts leaves hall and stage.
        QTest::keyClicks(tags, QStringLiteral("hall, , stage,"));
        choose(category, QStringLiteral("background"));
        // Created after the reload above so that only the one caused by saving is counted.
        QSignalSpy reloaded(page, &MediaManagerPage::reloaded);
        QTest::mouseClick(child<QPushButton>(pane, "detailSave"), Qt::LeftButton);
        // Checked without waiting: the save and its reload are expected to be over when the click
        // returns.
        QCOMPARE(reloaded.size(), 1);

        const layout::MediaCatalogEntry saved = *catalog().getBySha256(sha);
        // A title of blanks is stored as "Image", and the table and the title field below must
        // both show that stored value instead of the blanks typed.
        QCOMPARE(saved.title, QStringLiteral("Image"));
        QCOMPARE(saved.tags, (QStringList{"hall", "stage"}));
        QCOMPARE(saved.categories, QStringList{"background"});
        QCOMPARE(page->rows()->index(0, MediaTableModel::TitleColumn).data().toString(), QStringLiteral("Image"));
        QCOMPARE(title->text(), QStringLiteral("Image"));
        QCOMPARE(child<QLabel>(pane, "detailUsedBy")->text(), QStringLiteral("Used by 0 ref(s)"));
    }

    // Search reads title, source label and tags without regard to case or
    // surrounding blanks; source and category narrow the list; a sortable
    // header sorts largest first, then flips; the selector keeps the direction.
    void filterAndSort()
    {
        // The sides 4, 40 and 20 make the files differ in size as logo < wall < stage, an order
        // that matches neither the titles nor the time of adding. Each sort below therefore gives
        // a list of its own.
        const QString logo = addImage(QStringLiteral("logo main"), Qt::red, 4, {}, {QStringLiteral("logo")});
        const QString stage = addImage(QStringLiteral("Stage"), Qt::green, 40, {QStringLiteral("Concert")}, {},
                                       layout::MediaProvenance::mcpImport);
        const QString wall = addImage(QStringLiteral("Wall"), Qt::blue, 20, {}, {QStringLiteral("background")});
        MediaManagerPage *page = openPage();
        QVERIFY(page);
        // Most recently changed first.
        QCOMPARE(shownShas(page), (QStringList{wall, stage, logo}));

        auto *search = child<QLineEdit>(page, "mediaSearch");
        // Sent to the page and not to the search field, so the focus check proves the shortcut.
        QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(search->hasFocus());
        // Matches "logo main" only after the blanks are trimmed and case is ignored.
        QTest::keyClicks(search, QStringLiteral("  LOGO "));
        QCOMPARE(shownShas(page), QStringList{logo});
        search->clear();
        // "concert" occurs in no title; it finds Stage through its tag "Concert".
        QTest::keyClicks(search, QStringLiteral("concert"));
        QCOMPARE(shownShas(page), QStringList{stage});
        // Appended to the text already there, so the search becomes "concertzzz" and matches
        // nothing.
        QTest::keyClicks(search, QStringLiteral("zzz"));
        QVERIFY(child<QLabel>(page, "mediaEmpty")->isVisible());
        search->clear();

        choose(child<QComboBox>(page, "sourceFilter"), QStringLiteral("mcpImport"));
        QCOMPARE(shownShas(page), QStringList{stage});
        // The first entry's text doubles as the label of the box; choosing it lifts the filter, so
        // the category filter below is tested alone.
        choose(child<QComboBox>(page, "sourceFilter"), QStringLiteral("Source"));
        choose(child<QComboBox>(page, "categoryFilter"), QStringLiteral("background"));
        QCOMPARE(shownShas(page), QStringList{wall});
        choose(child<QComboBox>(page, "categoryFilter"), QStringLiteral("Category"));
        QCOMPARE(shownShas(page).size(), 3);

        clickHeader(page, MediaTableModel::SizeColumn);
        QCOMPARE(shownShas(page), (QStringList{stage, wall, logo}));
        QCOMPARE(page->rows()->headerData(MediaTableModel::SizeColumn, Qt::Horizontal).toString(), QStringLiteral("Size ↓"));
        clickHeader(page, MediaTableModel::SizeColumn);
        QCOMPARE(shownShas(page), (QStringList{logo, wall, stage}));
        // The second header click left the direction ascending, and changing the key keeps it.
        // Ignoring case gives logo, Stage, Wall; a comparison by character code would put "logo
        // main" last.
        choose(child<QComboBox>(page, "sortKey"), QStringLiteral("title"));
        QCOMPARE(shownShas(page), (QStringList{logo, stage, wall}));
        QCOMPARE(child<QToolButton>(page, "sortDirection")->toolTip(), QStringLiteral("Ascending"));
        QTest::mouseClick(child<QToolButton>(page, "sortDirection"), Qt::LeftButton);
        QCOMPARE(shownShas(page), (QStringList{wall, stage, logo}));
        // Usage filters need the open layout: from the route they cannot be chosen.
        QVERIFY(!child<QComboBox>(page, "usageFilter")->isEnabled());
    }

    // An image used twice by one layout and once by another: the pane names
    // both; deleting it among others warns about it; the layouts keep their
    // references; an unused one is deleted from the pane with the plain question.
    void usageAndDeletion()
    {
        const QString used = addImage(QStringLiteral("Used"), Qt::red);
        const QString spare = addImage(QStringLiteral("Spare"), Qt::green);
        const QString other = addImage(QStringLiteral("Other"), Qt::blue);
        const QString lone = addImage(QStringLiteral("Lone"), Qt::yellow);
        // The same form the store gives out, built here from the hash.
        const QString ref = QStringLiteral("kv2local:") + used;
        m_fixture->store({layoutRecord(5, QStringLiteral("Hall"), {ref, ref}), layoutRecord(6, QString(), {ref})});
        MediaManagerPage *page = openPage();
        QVERIFY(page);
        // Four images less the one that layouts use.
        QCOMPARE(page->orphanCount(), 3);
        qint64 unusedBytes = 0;
        // The size is added up from the catalog because the length of a PNG depends on the
        // encoder.
        for (const QString &sha : {spare, other, lone})
            unusedBytes += catalog().getBySha256(sha)->byteSize;
        QCOMPARE(child<QLabel>(page, "orphanLine")->toolTip(), orphanLine(3, unusedBytes, false));

        clickRow(page, used);
        // Uses are counted, not layouts: two in Hall and one in the unnamed layout make three.
        QCOMPARE(child<QLabel>(page->detailPane(), "detailUsedBy")->text(), QStringLiteral("Used by 3 ref(s)"));
        QCOMPARE(child<QLabel>(page->detailPane(), "detailHits")->text(),
                 QStringLiteral("· Hall (id 5) ×2\n· Device 6 (id 6) ×1"));

        tick(page, used);
        tick(page, spare);
        tick(page, other);
        QCOMPARE(child<QLabel>(page, "selectionCount")->text(), QStringLiteral("3 selected"));
        QTest::keyClick(page->tableView(), Qt::Key_Delete);
        QDialog *dialog = question();
        QVERIFY(dialog);
        // Three entries are ticked, but only one of them is used by layouts, hence 3 and 1.
        QCOMPARE(questionText(dialog), deleteSelectionQuestion(3, 1).text);
        answer(dialog, false);
        // The first dialog must be gone before the next deletion, or question() could return it
        // again.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(catalog().listEntries().size(), 4);

        // The ticks survived the cancelled question, so the button asks about the same three
        // entries.
        QTest::mouseClick(child<QToolButton>(page, "deleteSelectedButton"), Qt::LeftButton);
        answer(question(), true);
        QTRY_COMPARE(shownShas(page), QStringList{lone});
        // The picture goes together with its record.
        QVERIFY(!store().getLocalBytes(ref));
        QVERIFY(page->tableModel()->ticked().isEmpty());
        QVERIFY(!child<QWidget>(page, "selectionBar")->isVisible());
        QVERIFY(!page->detailPane()->isVisible()); // its entry is gone
        QVERIFY(m_fixture->devices().allDevices.size() == 2);
        // Deleting an image does not rewrite layouts: the reference stays, so the image can show
        // again once its file is re-added.
        QVERIFY(m_fixture->devices().allDevices[0].layoutData.get().contains(ref));

        clickRow(page, lone);
        QTest::mouseClick(child<QPushButton>(page->detailPane(), "detailDelete"), Qt::LeftButton);
        dialog = question();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("questionTitle"))->text(), QStringLiteral("Delete asset?"));
        QCOMPARE(questionText(dialog), QStringLiteral("Remove “Lone” from this device?"));
        answer(dialog, true);
        QTRY_VERIFY(child<QLabel>(page, "mediaEmpty")->isVisible());
        QVERIFY(catalog().listEntries().isEmpty());
    }

    // Opened for picking, a tap closes the page with the entry's reference,
    // made from its hash when it has none; nothing can be ticked or deleted.
    void pickModeReturnsTheReference()
    {
        const QString stored = addImage(QStringLiteral("Stored"), Qt::red);
        // 64 hex digits, the length of a SHA-256 hash. No picture is stored for it, which picking
        // does not require.
        const QString bare = QString(64, u'c');
        catalog().upsert(test::upsertOf(bare, 10, std::nullopt, QStringLiteral("image/png"), layout::MediaProvenance::unknown));
        QVERIFY(m_fixture->showHome());
        m_fixture->window()->resize(1280, 800);
        QVariant result;
        bool done = false;
        const QVariantMap arguments{{QStringLiteral("pickMode"), true}};
        // The coroutine reaches result, done and the arguments through the lambda's captures, so
        // the lambda is kept in a named variable that lives until the test ends. A temporary would
        // be gone while the coroutine is still suspended.
        auto wait = [&]() -> QCoro::Task<> {
            const QString route = QStringLiteral("/MediaManagerPage");
            result = co_await m_fixture->navigator()->pushNamedForResult(route, arguments);
            done = true;
        };
        // The coroutine runs at once up to its first suspension, so the page is already on top of
        // the navigator on the next line.
        QCoro::Task<> task = wait();
        auto *page = qobject_cast<MediaManagerPage *>(m_fixture->navigator()->top());
        QVERIFY(page);
        QTRY_VERIFY(!page->loading());
        QCOMPARE(page->title(), QStringLiteral("Choose media"));
        // The counterpart to the end of filterAndSort, where the same box is disabled for a page
        // opened without pick mode.
        QVERIFY(child<QComboBox>(page, "usageFilter")->isEnabled());
        QVERIFY(!(page->tableModel()->flags(page->tableModel()->index(0, MediaTableModel::CheckColumn)) & Qt::ItemIsUserCheckable));
        QTest::keyClick(page->tableView(), Qt::Key_Delete);
        QVERIFY(!QApplication::activeModalWidget());
        screenshot(QStringLiteral("media_pick_800x600"), QSize(800, 600));
        screenshot(QStringLiteral("media_pick_1920x1080"), QSize(1920, 1080));

        clickRow(page, bare);
        QTRY_VERIFY(done);
        QCOMPARE(result.toString(), QStringLiteral("kv2local:") + bare);
        // Picking the bare entry neither adds nor removes a record.
        QCOMPARE(catalog().listEntries().size(), 2);
        Q_UNUSED(stored);
    }

    // A catalog that cannot be read shows the banner with the reason, allows
    // no change, and is rebuilt from the stored images on request.
    void readOnlyCatalogRebuilds()
    {
        const QByteArray bytes = pngBytes(8, 8, Qt::magenta);
        // Only the picture is stored, with no record, so after the rebuild an entry can have come
        // from nowhere but the store.
        QVERIFY(store().putLocalBytes(bytes, QStringLiteral(".png")));
        const QString folder = catalog().folder();
        QFile broken(folder + QStringLiteral("/catalog.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Valid JSON, but an array at the top level. This reaches the check for an object and not
        // the one for broken syntax, as the banner text below confirms.
        broken.write("[1, 2]");
        broken.close();
        MediaManagerPage *page = openPage();
        QVERIFY(page);
        QVERIFY(page->catalogReadOnly());
        QVERIFY(child<QWidget>(page, "readOnlyBanner")->isVisible());
        QCOMPARE(child<QLabel>(page, "readOnlyText")->text(), QStringLiteral("Media catalog is not a JSON object"));
        QVERIFY(!child<QToolButton>(page, "addButton")->isEnabled());
        // The stored picture is not listed yet, because the list comes from the catalog.
        QVERIFY(child<QLabel>(page, "mediaEmpty")->isVisible());
        // The unreadable file is kept as a copy, so its content is not lost when the catalog is
        // rebuilt.
        QVERIFY(QFile::exists(folder + QStringLiteral("/catalog.json.bak")));
        screenshot(QStringLiteral("media_read_only_800x600"), QSize(800, 600));
        screenshot(QStringLiteral("media_read_only_1920x1080"), QSize(1920, 1080));

        QTest::mouseClick(child<QPushButton>(page, "rebuildButton"), Qt::LeftButton);
        QDialog *dialog = question();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("questionTitle"))->text(), QStringLiteral("Rebuild media catalog?"));
        answer(dialog, true);
        QTRY_VERIFY(!page->catalogReadOnly());
        QCOMPARE(pageMessage(page), QStringLiteral("Catalog rebuilt · 1 entry"));
        QVERIFY(!child<QWidget>(page, "readOnlyBanner")->isVisible());
        QCOMPARE(shownShas(page), QStringList{layout::sha256Hex(bytes)});
        QVERIFY(child<QToolButton>(page, "addButton")->isEnabled());
    }

    // A save and deletions whose catalog write fails: the save is refused with
    // its reason and the entry keeps what is stored; after the deletions the
    // list is read again all the same, the images that could not be deleted
    // are named and stay ticked.
    void failingWritesStillReload()
    {
        const QString a = addImage(QStringLiteral("Alpha"), Qt::red);
        const QString b = addImage(QStringLiteral("Beta"), Qt::green);
        MediaManagerPage *page = openPage();
        QVERIFY(page);
        QCOMPARE(page->orphanCount(), 2);
        // Taken before the disk fills up, so that the same check after the failed deletions has a
        // starting point.
        QVERIFY(page->tableModel()->usageOf(a)->inStore);
        tick(page, a);
        tick(page, b);
        // The disk takes no more writes.
        std::optional<test::FullDisk> full(std::in_place);
        QVERIFY(full->ok());
        clickRow(page, a);
        auto *title = child<QLineEdit>(page->detailPane(), "detailTitle");
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Renamed"));
        QTest::mouseClick(child<QPushButton>(page->detailPane(), "detailSave"), Qt::LeftButton);
        // The message names the title as typed, while the catalog below still holds "Alpha".
        QVERIFY2(pageMessage(page).startsWith(QStringLiteral("Could not save “Renamed”: The media catalog could not be saved: "))
                     && pageMessage(page).endsWith(QStringLiteral(". Nothing was changed.")),
                 qPrintable(pageMessage(page)));
        QCOMPARE(catalog().getBySha256(a)->title, QStringLiteral("Alpha"));

        // Starts after the refused save, so the count of one belongs to the deletion of both
        // entries together.
        QSignalSpy reloaded(page, &MediaManagerPage::reloaded);
        QTest::mouseClick(child<QPushButton>(page, "selectionDelete"), Qt::LeftButton);
        answer(question(), true);
        QTRY_COMPARE(reloaded.size(), 1);
        full.reset();
        const QString message = pageMessage(page);
        // Both failures appear in one message, each title followed by its own reason in brackets.
        QVERIFY2(message.startsWith(QStringLiteral("Could not delete 2 of 2 images: “Alpha” (")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("“Beta” (")), qPrintable(message));
        // Their records could not go, so their pictures stayed too.
        QCOMPARE(shownShas(page).size(), 2);
        QVERIFY(page->tableModel()->usageOf(a)->inStore);
        QVERIFY(store().getLocalBytes(QStringLiteral("kv2local:") + a));
        QCOMPARE(page->tableModel()->ticked(), (QStringList{a, b}));
    }

    // Another window (or the agent) changes the record while the pane shows
    // it: "Save meta" writes only what the user changed, over the record as
    // stored, and a record deleted meanwhile is not stored again.
    void saveMetaKeepsAnotherWritersChange_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("a tag added") << "tag";
        QTest::newRow("a source label given") << "source";
        QTest::newRow("deleted") << "delete";
    }
    void saveMetaKeepsAnotherWritersChange()
    {
        QFETCH(QString, elsewhere);
        const QString sha = addImage(QStringLiteral("Lobby logo"), Qt::darkGreen, 8, {QStringLiteral("hall")});
        MediaManagerPage *page = openPage();
        QVERIFY(page);
        clickRow(page, sha);
        MediaDetailPane *pane = page->detailPane();
        auto *title = child<QLineEdit>(pane, "detailTitle");
        auto *tags = child<QLineEdit>(pane, "detailTags");
        title->selectAll();
        // Only the title is edited here. The tags stay untouched in the pane, so what the other
        // writer does to them must win.
        QTest::keyClicks(title, QStringLiteral("Foyer logo"));

        // A second store and catalog over the same folder act as the other writer. The page is not
        // told about their change, so its pane still holds the older record when Save is clicked.
        layout::LayoutImageStore otherImages(context().paths().support());
        layout::MediaCatalogRepository other(context().paths().support(), otherImages);
        if (elsewhere == QLatin1String("tag")) {
            layout::MediaCatalogEntry tagged = *other.getBySha256(sha);
            tagged.tags.append(QStringLiteral("stage"));
            other.updateEntry(tagged);
        } else if (elsewhere == QLatin1String("source")) {
            layout::MediaCatalogEntry labelled = *other.getBySha256(sha);
            labelled.sourceLabel = QStringLiteral("Agent import");
            other.updateEntry(labelled);
        } else {
            // Removes record and picture through the other catalog, leaving the pane open on an
            // entry that no longer exists.
            QVERIFY(layout::deleteLocalMediaAsset(otherImages, other, sha));
        }
        QSignalSpy reloaded(page, &MediaManagerPage::reloaded);
        QTest::mouseClick(child<QPushButton>(pane, "detailSave"), Qt::LeftButton);
        QTRY_COMPARE(reloaded.size(), 1);

        const std::optional<layout::MediaCatalogEntry> stored = catalog().getBySha256(sha);
        if (elsewhere == QLatin1String("delete")) {
            QVERIFY2(!stored, "a record deleted elsewhere is not stored again");
            // Asked of both catalogs, so the answer does not rest on what one of them may hold in
            // memory.
            QVERIFY(!other.getBySha256(sha));
            // Uses the title the entry had when it was opened, not the "Foyer logo" typed since.
            QCOMPARE(pageMessage(page), QStringLiteral("“Lobby logo” was deleted after it was opened here; it was not saved again."));
            return;
        }
        QVERIFY(stored);
        QCOMPARE(stored->title, QStringLiteral("Foyer logo"));
        if (elsewhere == QLatin1String("tag")) {
            // Typed title and foreign tag end up in one record, and the field below shows the
            // added tag too.
            QCOMPARE(stored->tags, (QStringList{"hall", "stage"}));
            QCOMPARE(tags->text(), QStringLiteral("hall, stage"));
        } else {
            QCOMPARE(stored->sourceLabel, std::optional<QString>(QStringLiteral("Agent import")));
            QCOMPARE(stored->tags, QStringList{"hall"});
        }
    }

    // "Save meta" keeps a category the pane does not offer, shown as it is,
    // and a category chosen from the list replaces it.
    void saveMetaKeepsAnUnofferedCategory()
    {
        const QString sha = addImage(QStringLiteral("Lobby logo"), Qt::darkCyan, 8, {}, {QStringLiteral("Venue")});
        MediaManagerPage *page = openPage();
        QVERIFY(page);
        clickRow(page, sha);
        MediaDetailPane *pane = page->detailPane();
        auto *category = child<QComboBox>(pane, "detailCategory");
        QCOMPARE(category->currentText(), QStringLiteral("Venue"));
        test::saveScreenshot(m_fixture->window(), QStringLiteral("media_detail_unoffered_category"));
        // Two rounds, because the first save reloads the pane: the second shows that the category
        // survives being filled in again and saved from there.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(child<QPushButton>(pane, "detailSave"), Qt::LeftButton);
            QCOMPARE(catalog().getBySha256(sha)->categories, QStringList{QStringLiteral("Venue")});
            QCOMPARE(category->currentText(), QStringLiteral("Venue"));
        }
        choose(category, QStringLiteral("logo"));
        QTest::mouseClick(child<QPushButton>(pane, "detailSave"), Qt::LeftButton);
        QCOMPARE(catalog().getBySha256(sha)->categories, QStringList{QStringLiteral("logo")});
        // The extra choice exists only while the entry carries it, so after the change it is gone
        // from the box and six choices remain.
        QCOMPARE(category->findText(QStringLiteral("Venue")), -1);
        QCOMPARE(category->count(), 6);
    }

    // The detail pane beside the table takes two fifths of the width at every
    // desktop width; pictures of the browse screen at both ends.
    void widePaneAtEveryWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void widePaneAtEveryWidth()
    {
        QFETCH(QSize, size);
        QStringList shas;
        // Hue steps of 30 run from 0 to 330 and stay within the valid range; with the growing side
        // they give twelve different hashes.
        for (int i = 0; i < 12; ++i)
            shas.append(addImage(QStringLiteral("Image %1 with a longer title").arg(i), QColor::fromHsv(i * 30, 200, 220), 30 + i,
                                 {QStringLiteral("tag%1").arg(i)}));
        m_fixture->store({layoutRecord(5, QStringLiteral("Lobby"), {QStringLiteral("kv2local:") + shas[3]})});
        MediaManagerPage *page = openPage({}, size);
        QVERIFY(page);
        clickRow(page, shas[3]);
        tick(page, shas[5]);
        // The last image added stands at the top of the list, so its thumbnail is awaited before
        // the layout is measured and the picture taken.
        QTRY_VERIFY(!page->thumbnails()->isPending(shas[11]));
        test::settle(page);
        auto *scroll = child<QScrollArea>(page, "mediaDetailScroll");
        const double share = double(scroll->width()) / page->width();
        // Two fifths is 0.40; the range leaves room for margins and rounding, which weigh more at
        // 800 pixels than at 1920.
        QVERIFY2(share > 0.36 && share < 0.42, qPrintable(QString::number(share)));
        QVERIFY(page->tableView()->isVisible());
        QVERIFY(page->tableView()->horizontalHeader()->sectionSize(MediaTableModel::TitleColumn) >= 150);
        KELZO_VERIFY_TEXT_FITS(page);
        screenshot(QStringLiteral("media_browse_%1x%2").arg(size.width()).arg(size.height()), size);
    }

    // The 49th image shown drops the least recently shown thumbnail; showing
    // that one again decodes it again.
    void thumbnailCacheIsBounded()
    {
        // A cache of its own instead of the page's, so that its counters start at zero.
        MediaThumbnails thumbnails(store(), QSize(22, 22));
        QList<QPair<QString, QString>> images;
        for (int i = 0; i < MediaThumbnails::kCacheLimit + 1; ++i) {
            // The hue grows by 7 for each image, so each has its own colour and therefore its own
            // hash.
            const QString reference = *store().putLocalBytes(pngBytes(60, 40, QColor::fromHsv(i * 7, 255, 255)), QStringLiteral(".png"));
            images.append({*layout::localLayoutImageSha256(reference), reference});
        }
        for (const auto &image : images) {
            // The first request finds nothing and starts a load. Waiting for each one before the
            // next makes the order of use certain, so the first image is the one to be dropped.
            QVERIFY(!thumbnails.thumbnail(image.first, image.second));
            QTRY_VERIFY(!thumbnails.isPending(image.first));
        }
        QCOMPARE(thumbnails.cachedCount(), MediaThumbnails::kCacheLimit);
        // Still cached, so it is returned at once and the load count below stays at one per image.
        const std::optional<QImage> last = thumbnails.thumbnail(images.last().first, images.last().second);
        // The source is 60 by 40, yet the thumbnail has exactly the square size asked for.
        QVERIFY(last && last->size() == QSize(22, 22));
        QCOMPARE(thumbnails.loadsStarted(), MediaThumbnails::kCacheLimit + 1);
        // The dropped image is not available at once, and asking for it starts one more load:
        // limit + 1 becomes limit + 2.
        QVERIFY(!thumbnails.thumbnail(images.first().first, images.first().second));
        QCOMPARE(thumbnails.loadsStarted(), MediaThumbnails::kCacheLimit + 2);
        QTRY_VERIFY(!thumbnails.isPending(images.first().first));
        // No file behind the reference: nothing to show, known at once.
        const std::optional<QImage> missing = thumbnails.thumbnail(QString(64, u'd'), QStringLiteral("kv2local:") + QString(64, u'd'));
        // An image that is present but null means "known to have nothing", whereas an empty
        // optional means "not loaded yet".
        QVERIFY(missing && missing->isNull());
    }
};

// Creates the application object and runs the slots above. The include after it is needed because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestMediaManagerPage)
#include "tst_media_manager_page.moc"
