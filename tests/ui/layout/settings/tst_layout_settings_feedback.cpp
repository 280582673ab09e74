// "Feedback Settings" from the layout page's menu: the switch starts from
// the stored value, Cancel leaves the layout as it was, Save writes the
// value as an unsaved edit (also when it did not change); the menu entry
// follows the installer's lock.
#include "core/common/value_helpers.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "support/test_env.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/wait_task.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/settings/feedback_settings_dialog.h"
#include "ui/widgets/toggle_switch.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::kLayoutRoute;
using test::layoutRecord;
using test::waitTask;

namespace {

// The installer's lock on, over the feedback switch only.
QString feedbackLocked()
{
    // Indexing a missing key creates it, so the nested objects need no setup. Here "enabled"
    // switches the lock on, not the function: with both values true the menu entry disappears.
    Json data = Json::object();
    data["installer"]["userLock"] = true;
    data["installer"]["lockedFunctions"]["layout"]["feedbackBubblesToggle"]["enabled"] = true;
    return jsonEncode(data);
}

// Gives the stored text of a layout with a single page. With std::nullopt the layout has no
// metadata at all, a different case from an empty object.
QString onePage(std::optional<Json> metadata)
{
    LayoutModel layout;
    layout.pages << std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Main"));
    layout.metadata = std::move(metadata);
    layout.lastModifiedEpochMs = 1000;
    return toJsonText(layout.toJson());
}

// Stores a record, reads the device list and then opens the layout page for it. Returns null when
// the page did not open or its view did not appear in time, so callers check the result first. The
// data text carries the lock; the default is an empty text, which locks nothing.
LayoutDevicePage *openPage(DevicePageFixture &f, qint64 id, const QString &text, const QString &data = QString())
{
    DeviceItem record = layoutRecord(id, "Feedback", text, data);
    waitTask(f.devices().insertDevice(record));
    waitTask(f.devices().getAllDevice());
    auto *page = f.open<LayoutDevicePage>(f.stored(id), kLayoutRoute);
    // The null test comes first, as the lambda reads through the pointer.
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading() && page->pageView(); }))
        return nullptr;
    return page;
}

// Waits for the dialog while the event loop runs, because the page shows it on its own account.
// Null if none becomes visible within the default limit of qWaitFor.
FeedbackSettingsDialog *shownFeedbackDialog()
{
    FeedbackSettingsDialog *dialog = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<FeedbackSettingsDialog *>(widget); found && found->isVisible())
                dialog = found;
        return dialog != nullptr;
    });
    return dialog;
}

// The overflow menu's entry as it is filled when the menu opens.
QAction *menuEntry(LayoutDevicePage *page, const QString &text)
{
    // The signal is emitted by hand, so the entries are filled without the menu popping up. Each
    // call fills them again; use an action from the latest call, not one kept from an earlier one.
    QMenu *menu = page->menuButton()->menu();
    Q_EMIT menu->aboutToShow();
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class TestLayoutSettingsFeedback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsFromStoredValue_data()
    {
        QTest::addColumn<QString>("metadata"); // empty: no metadata at all
        QTest::addColumn<bool>("on");
        // Only a stored JSON true turns the switch on; each other case starts off.
        QTest::newRow("no metadata") << QString() << false;
        QTest::newRow("no key") << QStringLiteral("{}") << false;
        QTest::newRow("true") << QStringLiteral(R"({"showFeedbackBubbles":true})") << true;
        QTest::newRow("false") << QStringLiteral(R"({"showFeedbackBubbles":false})") << false;
        // A value of the wrong type reads as off and must not throw.
        QTest::newRow("not a boolean") << QStringLiteral(R"({"showFeedbackBubbles":"yes"})") << false;
    }
    void startsFromStoredValue()
    {
        QFETCH(QString, metadata);
        QFETCH(bool, on);
        LayoutModel layout;
        // An empty column leaves the optional unset, while "{}" gives metadata that lacks the key.
        if (!metadata.isEmpty())
            layout.metadata = Json::parse(metadata.toStdString());
        FeedbackSettingsDialog dialog(layout);
        QCOMPARE(dialog.bubblesSwitch()->isChecked(), on);
        // The value that Save would write has to agree with the switch from the start.
        QCOMPARE(dialog.showBubbles(), on);
    }

    void menuEntryFollowsTheLock_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("allowed") << false;
        QTest::newRow("locked") << true;
    }
    void menuEntryFollowsTheLock()
    {
        QFETCH(bool, locked);
        DevicePageFixture f;
        LayoutDevicePage *page = openPage(f, 802, onePage(std::nullopt), locked ? feedbackLocked() : QString());
        QVERIFY(page);
        // The lock covers this entry only.
        QVERIFY(menuEntry(page, QStringLiteral("HTTP Sessions")));
        // Asked for after the other entry, so the pointer comes from the last filling of the menu.
        QAction *entry = menuEntry(page, QStringLiteral("Feedback Settings"));
        // A locked entry is left out of the menu, not merely greyed out.
        QCOMPARE(entry != nullptr, !locked);
        if (locked)
            return;
        // Enabled while a page of the loaded layout shows; it opens the dialog.
        QVERIFY(entry->isEnabled());
        // Triggering the action gives the test no task to await, so the end has to be seen on the
        // dialog itself.
        entry->trigger();
        // QPointer turns null when the dialog is deleted, and the wait below relies on that; a
        // plain pointer would be left dangling.
        const QPointer<FeedbackSettingsDialog> dialog = shownFeedbackDialog();
        QVERIFY(dialog);
        dialog->reject();
        // The document is checked only after the dialog is gone.
        QTRY_VERIFY(!dialog);
        QVERIFY(!page->document()->isDirty());
    }

    void cancelKeepsAndSaveWritesAnEdit()
    {
        DevicePageFixture f;
        LayoutDevicePage *page = openPage(f, 801, onePage(std::nullopt));
        QVERIFY(page);
        const std::shared_ptr<LayoutDocument> document = page->document();
        // The complete layout as text, so that Cancel is checked for any change and not just for
        // the feedback value.
        const QString before = toJsonText(document->layout().toJson());

        // Switched on, then Cancel: nothing changes.
        auto opening = page->openFeedbackSettings();
        // The task runs until the dialog closes, so it is awaited after the Cancel click and not
        // here.
        FeedbackSettingsDialog *dialog = shownFeedbackDialog();
        QVERIFY(dialog);
        QVERIFY(!dialog->bubblesSwitch()->isChecked());
        QTest::mouseClick(dialog->bubblesSwitch(), Qt::LeftButton);
        QVERIFY(dialog->bubblesSwitch()->isChecked());
        test::saveScreenshot(dialog, QStringLiteral("layout_settings_feedback_dialog"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        waitTask(std::move(opening));
        QCOMPARE(toJsonText(document->layout().toJson()), before);
        QVERIFY(!document->isDirty());

        // Escape cancels too.
        opening = page->openFeedbackSettings();
        dialog = shownFeedbackDialog();
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        waitTask(std::move(opening));
        QVERIFY(!document->isDirty());

        // Save with the switch still off creates the metadata with false.
        opening = page->openFeedbackSettings();
        dialog = shownFeedbackDialog();
        QVERIFY(dialog);
        // Return acts as Save with the switch untouched.
        QTest::keyClick(dialog, Qt::Key_Return);
        waitTask(std::move(opening));
        QVERIFY(document->layout().metadata);
        // A missing key would give the default null here, so this tells a written false from no
        // entry at all.
        QCOMPARE(document->layout().metadata->value("showFeedbackBubbles", Json()), Json(false));
        // Saving counts as an edit even though the switch was off before and after. The page's own
        // Save button shows with it, since the layout still has to be stored.
        QVERIFY(document->isDirty());
        QVERIFY(page->saveButton()->isVisible());

        // Switched on and saved; the next opening starts on.
        opening = page->openFeedbackSettings();
        dialog = shownFeedbackDialog();
        QVERIFY(dialog);
        dialog->bubblesSwitch()->click();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        waitTask(std::move(opening));
        QCOMPARE(document->layout().metadata->value("showFeedbackBubbles", Json()), Json(true));
        // Nothing was stored in between, so this dialog can take its start only from the edited
        // document, not from the device record.
        opening = page->openFeedbackSettings();
        dialog = shownFeedbackDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->bubblesSwitch()->isChecked());
        dialog->reject();
        // Lets the last opening finish before the fixture and its page go away.
        waitTask(std::move(opening));
    }
};

QTEST_MAIN(TestLayoutSettingsFeedback)
#include "tst_layout_settings_feedback.moc"
