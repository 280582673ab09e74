// "Canvas Settings": what it starts from, what Save writes (and the sizes it
// leaves alone), the refusals of a bad size, the target list with its
// headings, the device frames, and from the layout page: Cancel changes
// nothing, Save is an unsaved edit, a change of the free zoom alone keeps
// the zoom shown.
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/operation_page.h"
#include "support/test_env.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/runtime/pan_zoom_controller.h"
#include "ui/layout/settings/canvas_settings_dialog.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::kLayoutRoute;
using test::layoutRecord;
using test::waitTask;

namespace {

// Layout 1920 × 1080 with the pages "a" (1280 × 720) and "b" (800 × 600).
std::shared_ptr<LayoutModel> twoPages()
{
    // The layout's own size is left at the model's default. The rows that expect 1920.0 rely on
    // that default, and on it differing from both page widths.
    auto layout = std::make_shared<LayoutModel>();
    auto a = std::make_shared<OperationPage>(QStringLiteral("a"), QStringLiteral("A"));
    a->canvasWidth = 1280;
    a->canvasHeight = 720;
    auto b = std::make_shared<OperationPage>(QStringLiteral("b"), QStringLiteral("B"));
    b->canvasWidth = 800;
    b->canvasHeight = 600;
    layout->pages << a << b;
    return layout;
}

// Acts like a user's pick. Qt emits activated only on user interaction, not from setCurrentIndex,
// so the signal is emitted by hand afterwards. Entries are found by their id under Qt::UserRole,
// and a heading with an id is found too. A failed QVERIFY here marks the test failed but returns
// only from this helper, so the calling test goes on.
void choose(QComboBox *box, const QString &value)
{
    const int index = box->findData(value, Qt::UserRole);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Finds the dialog that the page opened, among the application's top-level windows. The wait runs
// the event loop, so a dialog shown a little later is still found; after the default limit of
// qWaitFor (5 s) the result is null, and callers check it before use. The caller does not own the
// pointer, and it must not be used once the dialog has closed.
CanvasSettingsDialog *shownCanvasDialog()
{
    CanvasSettingsDialog *dialog = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<CanvasSettingsDialog *>(widget); found && found->isVisible())
                dialog = found;
        return dialog != nullptr;
    });
    return dialog;
}

} // namespace

class TestLayoutSettingsCanvas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void startsFromTheLayout()
    {
        auto layout = twoPages();
        // A stored size with a fraction: the field shows it rounded to a whole number, here 1280.5
        // as 1281.
        layout->canvasWidth = 1280.5;
        // The target can be stored as a bare id or as an object with an "id"; both must be read.
        // An empty id and an id not in the list count as no target, so the choice falls back to
        // "none" and the button for the target's size is hidden.
        for (const char *stored : {R"({"designTarget":"phone_portrait"})", R"({"designTarget":{"id":"phone_portrait"}})",
                                   R"({"designTarget":""})", R"({"designTarget":"nope"})"}) {
            layout->metadata = Json::parse(stored);
            // True for the first two texts, false for the last two; the checks below take their
            // expected values from it.
            const bool known = QByteArray(stored).contains("phone_portrait");
            QCOMPARE(storedDesignTarget(layout->metadata).has_value(), known);
            CanvasSettingsDialog dialog(*layout, nullptr);
            QCOMPARE(dialog.targetChoice()->currentData(Qt::UserRole).toString(),
                     known ? QStringLiteral("phone_portrait") : QStringLiteral("none"));
            QCOMPARE(dialog.widthField()->text(), QStringLiteral("1281"));
            // This dialog is never shown, so isVisible() would be false for all four texts.
            // isVisibleTo() tells whether the button would show together with the dialog.
            QCOMPARE(dialog.applyTargetSizeButton()->isVisibleTo(&dialog), known);
        }
        // Given a page, the fields start from that page's size (800 × 600) and not from the
        // layout's 1280.5.
        CanvasSettingsDialog forPage(*layout, layout->pages.at(1));
        QCOMPARE(forPage.widthField()->text(), QStringLiteral("800"));
        QCOMPARE(forPage.heightField()->text(), QStringLiteral("600"));
        // The metadata left by the loop has neither guides nor zoom, so these are the starting
        // values for absent entries: ruler on, free zoom off, 100%.
        QVERIFY(forPage.rulerSwitch()->isChecked());
        QVERIFY(!forPage.freeZoomSwitch()->isChecked());
        QCOMPARE(forPage.zoomLabel()->text(), QStringLiteral("100%"));
    }

    void saveWritesSizesOnlyWhenTheyChange_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<bool>("accepted");
        // The last two columns are what the layout and page "a" must hold afterwards. They start
        // different (1920 and 1280), which shows whether a size was written to both or to neither.
        QTest::addColumn<double>("layoutWidth");
        QTest::addColumn<double>("pageAWidth");
        // The dialog shows page "a"'s 1280. Writing it back without a change would shrink the
        // layout from 1920 to 1280, so an untouched size must leave both as they are.
        QTest::newRow("unchanged") << "1280" << "720" << true << 1920.0 << 1280.0;
        // 1280.4 rounds to 1280, the size already shown, so it counts as no change.
        QTest::newRow("rounds to stored") << "1280.4" << "720" << true << 1920.0 << 1280.0;
        // One unit more is a change, and it goes to the layout as well as the page: 1920 and 1280
        // both become 1281.
        QTest::newRow("new width") << "1281" << "720" << true << 1281.0 << 1281.0;
        QTest::newRow("blanks around") << " 1024 " << "720" << true << 1024.0 << 1024.0;
        QTest::newRow("zero") << "0" << "720" << false << 1920.0 << 1280.0;
        QTest::newRow("negative") << "-5" << "720" << false << 1920.0 << 1280.0;
        QTest::newRow("word") << "wide" << "720" << false << 1920.0 << 1280.0;
        // The width is valid here; one bad field is enough to refuse the whole Save.
        QTest::newRow("empty height") << "1280" << "" << false << 1920.0 << 1280.0;
    }
    void saveWritesSizesOnlyWhenTheyChange()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(bool, accepted);
        QFETCH(double, layoutWidth);
        QFETCH(double, pageAWidth);
        auto layout = twoPages();
        CanvasSettingsDialog dialog(*layout, layout->pages.at(0));
        // The dialog has to be on screen, because isVisible() of the error label is false as long
        // as its window is hidden.
        dialog.show();
        dialog.widthField()->setText(width);
        dialog.heightField()->setText(height);
        dialog.saveButton()->click();
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(dialog.errorLabel()->isVisible(), !accepted);
        if (!accepted) {
            QCOMPARE(dialog.errorLabel()->text(), QStringLiteral("Enter positive width and height (document size)."));
            // The next edit clears it.
            QTest::keyClick(dialog.widthField(), Qt::Key_1);
            QVERIFY(!dialog.errorLabel()->isVisible());
            // twoPages() sets no metadata, and applyTo is not called on this path, so a refused
            // Save must leave it unset.
            QVERIFY(!layout->metadata);
            return;
        }
        // The click on Save settles the result; the values compared below are read after this
        // separate call, which the caller makes for an accepted dialog.
        dialog.applyTo(*layout);
        QCOMPARE(layout->canvasWidth, layoutWidth);
        QCOMPARE(layout->pages.at(0)->canvasWidth, pageAWidth);
        // A new size reaches the layout and the page the dialog was opened for. The other page
        // keeps its 800 in each accepted row.
        QCOMPARE(layout->pages.at(1)->canvasWidth, 800.0);
        // Zoom and guides are written even when the sizes are not. The default Json() makes a
        // missing key compare as null instead of throwing, and the extra parentheses keep the
        // commas inside the braces from splitting the macro's arguments.
        QCOMPARE(layout->metadata->value("canvasZoom", Json()), (Json{{"wheelZoomEnabled", false}, {"defaultZoom", 1.0}}));
        QVERIFY(layout->metadata->contains("canvasGuides"));
        QVERIFY(!layout->metadata->contains("designTarget"));
    }

    // A size as the user's locale writes it. A German "1.280" reads 1280
    // there and 1.28 in the C form: the first Save shows what a second one
    // takes, and the second takes it; a text that reads one way is taken
    // at once. The fields start as the locale writes the stored sizes.
    void sizesAsTheUserWritesThem_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("width");
        QTest::addColumn<bool>("asksFirst");
        QTest::addColumn<double>("stored");
        // The columns are the locale, the typed width, whether the first Save asks back, and the
        // width stored in the end.
        QTest::newRow("de_DE 1.280") << "de_DE" << "1.280" << true << 1280.0;
        QTest::newRow("de_DE 1.920") << "de_DE" << "1.920" << true << 1920.0;
        QTest::newRow("de_DE 1920") << "de_DE" << "1920" << false << 1920.0;
        // The comma is the German decimal sign and no part of a C number, so there is one reading,
        // 1920.5, and the fraction is kept.
        QTest::newRow("de_DE 1920,5") << "de_DE" << "1920,5" << false << 1920.5;
        QTest::newRow("C 1920.5") << "C" << "1920.5" << false << 1920.5;
        // U+202F, the narrow no-break space, groups thousands in French. The C form does not read
        // it, so 1920 is the single reading.
        QTest::newRow("fr_FR 1 920") << "fr_FR" << "1\u202F920" << false << 1920.0;
    }
    void sizesAsTheUserWritesThem()
    {
        QFETCH(QString, locale);
        QFETCH(QString, width);
        QFETCH(bool, asksFirst);
        QFETCH(double, stored);
        // A default-constructed QLocale is a copy of the current default, so this keeps the value
        // to go back to.
        const QLocale before;
        // The default must change before the dialog is built, since widgets take their locale when
        // they are constructed.
        QLocale::setDefault(locale == u"C" ? QLocale::c() : QLocale(locale));
        // Runs on each way out, including the early return of a failed check, so the locale of one
        // row does not leak into the next.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        auto layout = twoPages();
        layout->pages[0]->canvasWidth = 1280.5;
        CanvasSettingsDialog dialog(*layout, layout->pages.at(0));
        dialog.resize(800, 600);
        dialog.show();
        // No group separator, in German either: "1.281" would itself be a text with two readings.
        QCOMPARE(dialog.widthField()->text(), QStringLiteral("1281"));
        dialog.widthField()->setText(width);
        dialog.saveButton()->click();
        if (asksFirst) {
            // Asking back is not a refusal for good: the dialog stays open with the text in place,
            // and its result is not yet Accepted.
            QCOMPARE(dialog.result() == QDialog::Accepted, false);
            QVERIFY(dialog.isVisible());
            // The mark on the field names the value that the second Save will take, 1280 for the
            // German "1.280", so the user sees the chosen reading before it is stored.
            const QString mark = refusalOf(dialog.widthField());
            QVERIFY2(mark.startsWith(QStringLiteral("Save again takes this as %1.").arg(shownNumber(stored))),
                     qPrintable(mark));
            auto *note = dialog.findChild<QLabel *>(QStringLiteral("refusalNote"));
            QVERIFY(note && note->isVisible());
            // Taken for the 1280 row alone; the 1.920 row also comes through here and would write
            // to the same picture name.
            if (stored == 1280.0)
                test::saveScreenshot(&dialog, QStringLiteral("layout_settings_canvas_two_ways_de_DE"));
            dialog.saveButton()->click();
        }
        // result() is an int, and QCOMPARE needs both sides to have the same type, hence the cast.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        dialog.applyTo(*layout);
        QCOMPARE(layout->pages.at(0)->canvasWidth, stored);
        QCOMPARE(layout->canvasWidth, stored);
    }

    void editsReachTheMetadata()
    {
        auto layout = std::make_shared<LayoutModel>();
        // Starts from the bare id form; after Save the entry is checked in its object form.
        layout->metadata = Json{{"designTarget", "ipad_9_7"}};
        CanvasSettingsDialog dialog(*layout, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The slider counts whole percent and the setting is a factor: 73 gives "73%" and 0.73.
        dialog.zoomSlider()->setValue(73);
        QCOMPARE(dialog.zoomLabel()->text(), QStringLiteral("73%"));
        QCOMPARE(dialog.zoom().defaultZoom, 0.73);
        // A heading cannot be chosen: the selection stays.
        choose(dialog.targetChoice(), QStringLiteral("__hdr_phone"));
        // choose() did move the box onto the heading, so the dialog has to put the earlier target
        // back by itself.
        QCOMPARE(dialog.targetChoice()->currentData(Qt::UserRole).toString(), QStringLiteral("ipad_9_7"));
        // trimmed() keeps the comparison free of any blanks around the entry's text in the list.
        QCOMPARE(dialog.targetChoice()->itemText(dialog.targetChoice()->currentIndex()).trimmed(),
                 QStringLiteral("iPad 9.7\" (1024×768)"));
        choose(dialog.targetChoice(), QStringLiteral("phone_portrait"));
        QCOMPARE(dialog.applyTargetSizeButton()->text(), QStringLiteral("Set document size to 390×844"));
        dialog.applyTargetSizeButton()->click();
        // The button only fills the fields; the layout gets 390 through Save and applyTo, like a
        // typed size.
        QCOMPARE(dialog.widthField()->text(), QStringLiteral("390"));
        QCOMPARE(dialog.heightField()->text(), QStringLiteral("844"));
        // Frames ticked in any order are saved sorted; ticked and unticked is no change.
        dialog.frameBox(QStringLiteral("phone_portrait"))->click();
        // Ticked after the phone, yet "ipad_9_7" comes first in the saved list.
        dialog.frameBox(QStringLiteral("ipad_9_7"))->click();
        dialog.frameBox(QStringLiteral("phone_portrait_small"))->click();
        // The second click unticks the box again, so this id must be missing from deviceIds.
        dialog.frameBox(QStringLiteral("phone_portrait_small"))->click();
        dialog.freeZoomSwitch()->click();
        dialog.rulerSwitch()->click();
        dialog.infiniteSwitch()->click();
        test::saveScreenshot(&dialog, QStringLiteral("layout_settings_canvas"));
        // Return pressed on the dialog itself must act as Save.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        dialog.applyTo(*layout);
        QCOMPARE(layout->canvasWidth, 390.0);
        // The infinite canvas is a field of the layout, not an entry of its metadata like the
        // other switches.
        QVERIFY(layout->infiniteCanvasMode);
        const Json &metadata = *layout->metadata;
        // The inner list of two plain strings becomes a JSON array; only a list of key and value
        // pairs becomes an object.
        QCOMPARE(metadata["canvasGuides"], (Json{{"showRuler", false}, {"deviceIds", {"ipad_9_7", "phone_portrait"}}}));
        QCOMPARE(metadata["canvasZoom"], (Json{{"wheelZoomEnabled", true}, {"defaultZoom", 0.73}}));
        // One writer of the entry: byte for byte what the settings write.
        Json written = Json::object();
        dialog.zoom().writeToMetadata(written);
        // Comparing bytes also catches a different key order or number format, which comparing
        // values could let through.
        QCOMPARE(toJsonBytes(metadata["canvasZoom"]), toJsonBytes(written["canvasZoom"]));
        QCOMPARE(metadata["designTarget"]["id"], Json("phone_portrait"));
        QCOMPARE(metadata["designTarget"]["width"], Json(390.0));

        // "None (adaptive canvas)" removes the stored target.
        CanvasSettingsDialog again(*layout, nullptr);
        choose(again.targetChoice(), QStringLiteral("none"));
        again.saveButton()->click();
        again.applyTo(*layout);
        // The key must be gone altogether, not kept with a null or "none" value.
        QVERIFY(!layout->metadata->contains("designTarget"));
    }

    void fromTheLayoutPage()
    {
        DevicePageFixture f;
        auto layout = twoPages();
        layout->lastModifiedEpochMs = 1000;
        DeviceItem record = layoutRecord(901, "Canvas", toJsonText(layout->toJson()));
        waitTask(f.devices().insertDevice(record));
        waitTask(f.devices().getAllDevice());
        auto *page = f.open<LayoutDevicePage>(f.stored(901), kLayoutRoute);
        QVERIFY(page);
        // Everything below works through pageView(), which may be null until the layout has
        // loaded.
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading() && page->pageView(); }));
        QSignalSpy editMode(page, &LayoutDevicePage::editModeChanged);
        QVERIFY(waitTask(page->setEditMode(true)));
        // Told once, and not again when asked for the mode it is in.
        QVERIFY(waitTask(page->setEditMode(true)));
        // The spy was set up before the first switch. The calls true, true, false, true must give
        // three signals: true, false, true.
        QCOMPARE(editMode.size(), 1);
        QVERIFY(waitTask(page->setEditMode(false)));
        QVERIFY(waitTask(page->setEditMode(true)));
        QCOMPARE(editMode.size(), 3);
        QCOMPARE(editMode.at(0).first().toBool(), true);
        QCOMPARE(editMode.at(1).first().toBool(), false);
        QCOMPARE(editMode.at(2).first().toBool(), true);
        const std::shared_ptr<LayoutDocument> document = page->document();
        // A text of the whole layout, so that any change left behind by Cancel shows, not just one
        // of the edited fields.
        const QString before = toJsonText(document->layout().toJson());
        // The page's first frame in edit mode has passed (it sets the default zoom).
        kelzo::test::deliverPending();
        // 0.8 differs from the default zoom of 1.0, so a fall back to the default after Save would
        // be noticed in the last check.
        page->pageView()->panZoom()->setZoom(0.8);
        QTRY_COMPARE(page->pageView()->panZoom()->zoomLevel(), 0.8);

        // Cancel after edits changes nothing.
        auto opening = page->openCanvasSettings();
        // The task in "opening" is not awaited yet: it lasts as long as the dialog is open, and
        // waiting here would leave nobody to close it.
        CanvasSettingsDialog *dialog = shownCanvasDialog();
        QVERIFY(dialog);
        dialog->freeZoomSwitch()->click();
        dialog->widthField()->setText(QStringLiteral("999"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // Once the task has ended the page has dealt with the dialog's result, and the document
        // can be compared. The dialog pointer is not used again until it is set anew.
        waitTask(std::move(opening));
        QCOMPARE(toJsonText(document->layout().toJson()), before);
        QVERIFY(!document->isDirty());

        // Only the free zoom: an unsaved edit, and the zoom shown stays.
        opening = page->openCanvasSettings();
        dialog = shownCanvasDialog();
        QVERIFY(dialog);
        // The 999 typed before Cancel must not come back; the dialog reads the page's size again.
        QCOMPARE(dialog->widthField()->text(), QStringLiteral("1280"));
        dialog->freeZoomSwitch()->click();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        waitTask(std::move(opening));
        QVERIFY(document->isDirty());
        QVERIFY(CanvasZoomSettings::fromMetadata(document->layout().metadata).wheelZoomEnabled);
        // Saving the zoom leaves the size alone, as the width was not edited.
        QCOMPARE(document->layout().pages.at(0)->canvasWidth, 1280.0);
        // The view is waited for and fetched anew after Save, rather than held in a pointer from
        // before it.
        QTRY_VERIFY(page->pageView());
        QCOMPARE(page->pageView()->panZoom()->zoomLevel(), 0.8);
    }
};

// QTEST_MAIN creates the QApplication that initTestCase uses through qApp. The .moc include is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLayoutSettingsCanvas)
#include "tst_layout_settings_canvas.moc"
