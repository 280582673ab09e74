// Export of a layout with two local images from one application instance
// into a file the user picks, and its import on a second instance in the
// same process: the images arrive and the layout is saved; a file that is
// not a layout changes nothing; a save that fails after the import says so
// and keeps the imported layout for Save. The exported file carries no
// HTTP password and names the images whose bytes are gone.
#include "core/layout/document/layout_documents.h"
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/storage/layout_storage.h"
#include "support/full_disk.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/wait_task.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/settings/http_sessions_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::kLayoutRoute;
using test::layoutRecord;
using test::waitTask;

namespace {

// The PNG signature followed by 200 equal bytes: enough to be stored as image bytes, though no
// picture that could be drawn. Another fill character gives other content, and so another SHA-256.
QByteArray picture(char fill)
{
    return QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(200, fill);
}

// Puts one local image for each reference on the first page and returns the layout as JSON text.
// An empty list gives a layout without images, which the receiving side starts from.
QString layoutWithImages(const QStringList &refs)
{
    LayoutModel layout = LayoutModel::empty();
    for (const QString &ref : refs) {
        auto image = std::make_shared<ImageComponent>(layout.ids().next(), ref, 0, 0, 10, 10);
        image->imageSource = ImageSource::local;
        layout.pages.first()->components.append(image);
    }
    layout.lastModifiedEpochMs = 1000;
    return toJsonText(layout.toJson());
}

// Stores the record and reloads the device list before opening, because the page is opened from
// the stored record. Then it waits until loading is over and the page view exists, and only then
// switches to editing. Null means that one of these steps failed.
LayoutDevicePage *openEditing(DevicePageFixture &f, qint64 id, const QString &text)
{
    DeviceItem record = layoutRecord(id, "Media", text);
    waitTask(f.devices().insertDevice(record));
    waitTask(f.devices().getAllDevice());
    auto *page = f.open<LayoutDevicePage>(f.stored(id), kLayoutRoute);
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading() && page->pageView(); }))
        return nullptr;
    return waitTask(page->setEditMode(true)) ? page : nullptr;
}

// Looks through the top-level windows, so the dialog is found whatever its parent is. The type,
// the object name and visibility must all match; null comes back if the wait runs out.
template<typename T>
T *shown(const QString &name)
{
    T *found = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<T *>(widget); candidate && candidate->isVisible()
                                                             && candidate->objectName() == name)
                found = candidate;
        return found != nullptr;
    });
    return found;
}

// Answers an open file dialog with the path, or returns false if none appears. The call goes
// through QDialog because QFileDialog declares done as protected; being virtual, it still runs
// QFileDialog's version. It skips accept and the checks made there, such as the question before
// overwriting a file.
bool pick(const QString &dialogName, const QString &path)
{
    QFileDialog *picker = shown<QFileDialog>(dialogName);
    if (!picker)
        return false;
    // Typed as a user would: an open dialog lists the folder only later.
    picker->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
    static_cast<QDialog *>(picker)->done(QDialog::Accepted);
    return true;
}

// Whether a shown label starts with the text (the message bar's).
bool shownText(const QString &start)
{
    // Looks at all widgets of the application once, without waiting, so the operation that shows
    // the message must have finished before.
    const QWidgetList widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [&](QWidget *widget) {
        auto *label = qobject_cast<QLabel *>(widget);
        return label && label->isVisible() && label->text().startsWith(start);
    });
}

// Confirms the import question and picks the file.
bool runImport(LayoutDevicePage *page, const QString &path)
{
    // The task is kept and not waited for yet: it stops at the question and at the file dialog,
    // and waiting here would block before either is answered.
    auto importing = page->importLayoutWithMedia();
    QDialog *confirm = shown<QDialog>(QStringLiteral("importConfirmDialog"));
    if (!confirm)
        return false;
    confirm->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    if (!pick(QStringLiteral("importFileDialog"), path))
        return false;
    waitTask(std::move(importing));
    // True means that both dialogs were answered, not that the import succeeded: a file that is no
    // layout also gives true.
    return true;
}

// The device store's writer, refusing every write while `failing` holds.
class SwitchableWriter : public LayoutRecordWriter
{
public:
    // Keeps a reference, so the device data must outlive the writer.
    explicit SwitchableWriter(DeviceData &devices) : m_devices(devices) {}
    QCoro::Task<bool> write(DeviceItem record) override
    {
        // Read at each write, so a test can switch it while the page is open. A refused write
        // returns false before the record reaches the store.
        if (failing)
            co_return false;
        co_return co_await m_devices.updateDevice(record, false);
    }
    bool failing = false;

private:
    DeviceData &m_devices;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Exports into `path` through the save dialog.
bool runExport(LayoutDevicePage *page, const QString &path)
{
    auto exporting = page->exportLayoutWithMedia();
    if (!pick(QStringLiteral("exportFileDialog"), path))
        return false;
    waitTask(std::move(exporting));
    // Only says that a file is there. If one was there before, this is true even after a failed
    // export, so such a caller compares the contents.
    return QFile::exists(path);
}

} // namespace

// Each test opens its own page over its own fixture and keeps its files in a temporary folder. The
// exported file is then read back directly or imported elsewhere, and the page's messages are
// checked by the start of their text.
class TestLayoutSettingsMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportHereImportThere()
    {
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("stage.json"));
        const QByteArray first = picture('a');
        const QByteArray second = picture('b');
        QStringList refs;
        {
            // Lives only in this block, so the sending instance is gone before the receiving one
            // is made, and the images can reach it through the file alone. The references and
            // bytes stay outside for comparing later.
            DevicePageFixture sender;
            refs << *sender.context().layoutImages().putLocalBytes(first, QStringLiteral("png"))
                 << *sender.context().layoutImages().putLocalBytes(second, QStringLiteral("png"));
            LayoutDevicePage *page = openEditing(sender, 501, layoutWithImages(refs));
            QVERIFY(page);
            QVERIFY(runExport(page, path));
            const Json file = Json::parse(fileBytes(path).toStdString());
            QCOMPARE(file["imageAssets"].size(), std::size_t(2));
        }

        DevicePageFixture receiver;
        auto writer = std::make_unique<SwitchableWriter>(receiver.devices());
        // A plain pointer kept before ownership moves on, so the test can still switch the writer.
        // It is installed before the page opens.
        SwitchableWriter *store = writer.get();
        receiver.context().layouts().setWriter(std::move(writer));
        LayoutDevicePage *page = openEditing(receiver, 502, layoutWithImages({}));
        QVERIFY(page);
        // Held to the end to check that the imports change this document in place and do not give
        // the page another one.
        const std::shared_ptr<LayoutDocument> document = page->document();

        // A file that is not a layout changes nothing.
        const QString before = toJsonText(document->layout().toJson());
        const QString wrong = files.filePath(QStringLiteral("list.json"));
        QFile list(wrong);
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Valid JSON, but an array: the refusal has to come from the check for a layout, not from
        // the JSON parser.
        list.write("[1, 2]");
        list.close();
        QVERIFY(runImport(page, wrong));
        QCOMPARE(toJsonText(document->layout().toJson()), before);
        QVERIFY(!document->isDirty());
        QVERIFY(shownText(QStringLiteral("Import failed: ")));

        // The store refuses the save: the imported layout stays live and
        // unsaved, and the message says so; Save then writes it.
        store->failing = true;
        QVERIFY(runImport(page, path));
        QCOMPARE(document->layout().pages.first()->components.size(), 2);
        QVERIFY(document->isDirty());
        QVERIFY(page->saveButton()->isVisible());
        QVERIFY(shownText(QStringLiteral("Layout imported but not saved: the layout could not be written. "
                                         "Press Save to try again · 2 image(s) added")));
        // The live document has the images while the stored record must not name them yet; after
        // Save the same search must succeed.
        QVERIFY(!receiver.stored(502).layoutData.get().contains(refs.at(0)));
        store->failing = false;
        page->saveButton()->click();
        QTRY_VERIFY(!document->isDirty());
        QVERIFY(receiver.stored(502).layoutData.get().contains(refs.at(0)));

        // A second import over the saved one goes through at once.
        QVERIFY(runImport(page, path));
        // Still two images: importing replaces the content, where adding to it would give four.
        QCOMPARE(document->layout().pages.first()->components.size(), 2);
        QVERIFY(!document->isDirty());
        QVERIFY(shownText(QStringLiteral("Layout imported · 2 image(s) added")));
        // Compares optionals, so an image that is missing fails the check just as one with other
        // bytes does.
        for (const auto &[ref, bytes] : {std::pair{refs.at(0), first}, std::pair{refs.at(1), second}})
            QCOMPARE(receiver.context().layoutImages().getLocalBytes(ref), std::optional(bytes));
        QCOMPARE(page->document(), document);
    }

    // An export the disk cannot take says so and leaves the file that was
    // there before as it was.
    void exportOnFullDiskKeepsTheOldFile()
    {
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("stage.json"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // 20002 bytes of valid JSON that no export would write, so a file replaced or cut short
        // shows up in the comparison.
        old.write(QByteArray(20000, ' ') + "{}");
        old.close();
        const QByteArray before = fileBytes(path);
        DevicePageFixture f;
        const QString ref = *f.context().layoutImages().putLocalBytes(picture('e'), QStringLiteral("png"));
        LayoutDevicePage *page = openEditing(f, 504, layoutWithImages({ref}));
        QVERIFY(page);
        {
            // The limit holds for this block, so only the export runs under it; the record, the
            // image and the page were made before.
            test::FullDisk full{100};
            QVERIFY(full.ok());
            // True here because the old file is still there; whether the export failed is told by
            // the contents and the message below.
            QVERIFY(runExport(page, path));
        }
        QCOMPARE(fileBytes(path), before);
        QVERIFY(shownText(QStringLiteral("Export failed: the file is larger than this system lets it grow. The file was not saved.")));
        QVERIFY(!shownText(QStringLiteral("Saved portable layout file")));
        // The old file must be the only one in the folder, so a failed export may not leave a
        // partial file beside it.
        QCOMPARE(QDir(files.path()).entryList(QDir::Files), QStringList{QStringLiteral("stage.json")});
    }

    void exportCarriesNoPasswordAndNamesMissingImages()
    {
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("sessions.json"));
        const QString password = QStringLiteral("pw-Export-77");
        DevicePageFixture f;
        const QString kept = *f.context().layoutImages().putLocalBytes(picture('k'), QStringLiteral("png"));
        // A reference built from the hash of bytes that were never put into the store, so the
        // layout names an image that cannot be found.
        const QString gone = QStringLiteral("kv2local:") + sha256Hex(picture('g'));
        LayoutDevicePage *page = openEditing(f, 503, layoutWithImages({kept, gone}));
        QVERIFY(page);

        // Credentials typed into "HTTP Sessions" on the page.
        auto *sessions = qobject_cast<HttpSessionsDialog *>(page->openHttpSessions());
        QVERIFY(sessions);
        sessions->addButton()->click();
        QDialog *adding = nullptr;
        // The assignment is repeated on each try and leaves the found dialog in the variable for
        // the lines below.
        QTRY_VERIFY((adding = sessions->findChild<QDialog *>(QStringLiteral("addConnectionDialog"))));
        adding->findChild<QLineEdit *>(QStringLiteral("hostField"))->setText(QStringLiteral("127.0.0.1"));
        adding->findChild<QLineEdit *>(QStringLiteral("portField"))->setText(QStringLiteral("8080"));
        adding->findChild<QPushButton *>(QStringLiteral("addButton"))->click();
        const QString key = QStringLiteral("127.0.0.1:8080");
        QTRY_VERIFY(sessions->cardKeys().contains(key));
        sessions->cardButton(key, QStringLiteral("expand"))->click();
        sessions->cardButton(key, QStringLiteral("editAuth"))->click();
        QDialog *auth = nullptr;
        QTRY_VERIFY((auth = sessions->findChild<QDialog *>(QStringLiteral("basicAuthDialog"))));
        QTest::keyClicks(auth->findChild<QLineEdit *>(QStringLiteral("usernameField")), QStringLiteral("admin"));
        QTest::keyClicks(auth->findChild<QLineEdit *>(QStringLiteral("passwordField")), password);
        QTest::keyClick(auth->findChild<QLineEdit *>(QStringLiteral("passwordField")), Qt::Key_Return);
        // The chip shows that the credentials have been taken over; closing the dialog earlier
        // could overtake that work.
        QTRY_VERIFY(sessions->card(key) && sessions->card(key)->findChild<QLabel *>(QStringLiteral("authChip")));
        sessions->doneButton()->click();
        QVERIFY(page->document()->isDirty());
        // The edit has only made the document dirty so far; it must be written before the stored
        // record is read below.
        QVERIFY(waitTask(page->persistLayout(false)));

        // The stored layout and the exported file name the user, never the password.
        const QString stored = f.stored(503).layoutData.get();
        // Finding the user name first shows that the credentials' entry is in the text, so the
        // missing password below means something.
        QVERIFY(stored.contains(QStringLiteral("admin")));
        QVERIFY(!stored.contains(password));
        QVERIFY(runExport(page, path));
        const QByteArray exported = fileBytes(path);
        QVERIFY(exported.contains("admin"));
        QVERIFY(!exported.contains(password.toUtf8()));
        QVERIFY(!exported.contains(password.toUtf8().toBase64()));
        // HTTP Basic sends user name and password joined by a colon in Base64. That form does not
        // contain the Base64 of the password alone, so each is searched for.
        QVERIFY(!exported.contains(QByteArray("admin:" + password.toUtf8()).toBase64()));

        // One image went into the file; the other's bytes are gone.
        const Json file = Json::parse(exported.toStdString());
        // The layout names two images, but only the one whose bytes are in the store becomes an
        // asset; the other is counted in the message.
        QCOMPARE(file["imageAssets"].size(), std::size_t(1));
        QVERIFY(shownText(QStringLiteral("1 local image(s) missing bytes · Saved portable layout file")));
    }
};

QTEST_MAIN(TestLayoutSettingsMedia)
#include "tst_layout_settings_media.moc"
