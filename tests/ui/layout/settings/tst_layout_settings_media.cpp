// Export of a layout with two local images from one application instance
// into a file the user picks, and its import on a second instance in the
// same process: the images arrive and the layout is saved; a file that is
// not a layout changes nothing.
#include "core/layout/document/layout_documents.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "support/ui/device_page_fixture.h"
#include "support/wait_task.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"


#include <QApplication>
#include <algorithm>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::waitTask;

namespace {

const QString kRoute = QStringLiteral("/MainPageRU-2");

DeviceItem layoutRecord(qint64 id, const QString &layoutText)
{
    return DeviceItem::fromMap(Json{{"id", id},          {"tag", "Media"},      {"ipaddr", ""},
                                    {"username", ""},     {"password", ""},      {"modelid", 10002},
                                    {"kvId", "-2"},       {"kvIdAlt", ""},       {"displayName", ""},
                                    {"modenamelist", ""}, {"portnamelist", ""},  {"savemodelist", ""},
                                    {"data", ""},         {"layoutData", layoutText}, {"listorder", id}});
}

QByteArray picture(char fill)
{
    return QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(200, fill);
}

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

LayoutDevicePage *openEditing(DevicePageFixture &f, qint64 id, const QString &text)
{
    DeviceItem record = layoutRecord(id, text);
    waitTask(f.devices().insertDevice(record));
    waitTask(f.devices().getAllDevice());
    auto *page = f.open<LayoutDevicePage>(f.stored(id), kRoute);
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading() && page->pageView(); }))
        return nullptr;
    return waitTask(page->setEditMode(true)) ? page : nullptr;
}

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
    const QWidgetList widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [&](QWidget *widget) {
        auto *label = qobject_cast<QLabel *>(widget);
        return label && label->isVisible() && label->text().startsWith(start);
    });
}

// Confirms the import question and picks the file.
bool runImport(LayoutDevicePage *page, const QString &path)
{
    auto importing = page->importLayoutWithMedia();
    QDialog *confirm = shown<QDialog>(QStringLiteral("importConfirmDialog"));
    if (!confirm)
        return false;
    confirm->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    if (!pick(QStringLiteral("importFileDialog"), path))
        return false;
    waitTask(std::move(importing));
    return true;
}

} // namespace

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
            DevicePageFixture sender;
            refs << *sender.context().layoutImages().putLocalBytes(first, QStringLiteral("png"))
                 << *sender.context().layoutImages().putLocalBytes(second, QStringLiteral("png"));
            LayoutDevicePage *page = openEditing(sender, 501, layoutWithImages(refs));
            QVERIFY(page);
            auto exporting = page->exportLayoutWithMedia();
            QVERIFY(pick(QStringLiteral("exportFileDialog"), path));
            waitTask(std::move(exporting));
            QVERIFY(QFile::exists(path));
            QFile exported(path);
            QVERIFY(exported.open(QIODevice::ReadOnly));
            const Json file = Json::parse(exported.readAll().toStdString());
            QCOMPARE(file["imageAssets"].size(), std::size_t(2));
        }

        DevicePageFixture receiver;
        LayoutDevicePage *page = openEditing(receiver, 502, layoutWithImages({}));
        QVERIFY(page);
        const std::shared_ptr<LayoutDocument> document = page->document();

        // A file that is not a layout changes nothing.
        const QString before = toJsonText(document->layout().toJson());
        const QString wrong = files.filePath(QStringLiteral("list.json"));
        QFile list(wrong);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[1, 2]");
        list.close();
        QVERIFY(runImport(page, wrong));
        QCOMPARE(toJsonText(document->layout().toJson()), before);
        QVERIFY(!document->isDirty());
        QVERIFY(shownText(QStringLiteral("Import failed: ")));

        QVERIFY(runImport(page, path));
        QCOMPARE(document->layout().pages.first()->components.size(), 2);
        QVERIFY(!document->isDirty());
        QVERIFY(shownText(QStringLiteral("Layout imported · 2 image(s) added")));
        for (const auto &[ref, bytes] : {std::pair{refs.at(0), first}, std::pair{refs.at(1), second}})
            QCOMPARE(receiver.context().layoutImages().getLocalBytes(ref), std::optional(bytes));
        QCOMPARE(page->document(), document);
    }
};

QTEST_MAIN(TestLayoutSettingsMedia)
#include "tst_layout_settings_media.moc"
