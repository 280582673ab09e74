/*
 * Drives the raw configuration view, the paste-and-apply page and the layout settings page with
 * simulated mouse and keyboard input, then checks the device store, the clipboard, the message
 * bars and the exported file. Before each data row a new HomeFixture is filled with two devices,
 * and pages are pushed onto its navigator. The import tests take a snapshot of the store, act
 * through the pages and compare with a second snapshot. Navigator depth shows whether the load
 * page closed itself: 1 after a successful apply, 2 while it stays open with an error.
 */
#include "core/settings/raw_config_encode.h"
#include "platform/app_paths.h"
#include "support/test_env.h"
#include "ui/home/home_fixture.h"
#include "ui/settings/layout_settings_page.h"
#include "ui/settings/load_raw_config_page.h"
#include "ui/settings/raw_config_page.h"
#include "ui/widgets/message_bars.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <sys/stat.h>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// 58 characters long, a number that the raw view test expects inside the omission marker. The name
// "Main" is also what the export test looks for as proof that a layout was written whole.
const QString kLayout = QStringLiteral(R"({"pages":[{"name":"Main","components":[]}],"meta":{"v":1}})");
// A secret next to an ordinary value: exports without the opt-in must drop the first, and
// importing such a file must not erase it from the store.
const QString kPairedData = QStringLiteral(R"({"clientKey":"pair-secret-77","volume":7})");

// Only the first device has a layout and paired data, so messages that count layouts say 1 while
// those that count devices say 2. Both passwords contain "pass-", which the copy test uses to
// search for either.
QList<DeviceItem> sampleDevices()
{
    DeviceItem panel = test::homeRecord(1, QStringLiteral("Lobby Panel"), QStringLiteral("-2"), 10002, 0,
                                        QStringLiteral("10.9.9.1"), kPairedData);
    panel.layoutData = kLayout;
    panel.password = QStringLiteral("panel-pass-1");
    DeviceItem matrix = test::homeRecord(2, QStringLiteral("Rack"), QStringLiteral("719"), 719, 1, QStringLiteral("10.9.9.2"));
    matrix.password = QStringLiteral("rack-pass-2");
    return {panel, matrix};
}

// The record's content apart from its key and place in the list.
Json content(DeviceItem item)
{
    // Without these two keys, a device that was deleted and imported again compares equal even if
    // it got another id or list position.
    Json map = item.toMap();
    map.erase("id");
    map.erase("listorder");
    // The store's merge writes an empty settings text as an empty object.
    if (map["data"] == "")
        map["data"] = "{}";
    return map;
}

// Sorted by tag, so two snapshots compare equal whatever the list order. Tags must stay distinct
// in the test data: std::sort gives records with equal tags no fixed order.
QList<Json> storedContents(DeviceData &store)
{
    // The records are copies, so a snapshot keeps the old contents while the test goes on to
    // change the store.
    QList<Json> out;
    for (const DeviceItem &item : store.allDevices)
        out.append(content(item));
    std::sort(out.begin(), out.end(), [](const Json &a, const Json &b) { return a["tag"] < b["tag"]; });
    return out;
}

// Text of the first message bar that has a "messageText" label. With no such bar the result is a
// null string, so the startsWith and contains checks on it fail instead of crashing.
QString overlayMessage()
{
    for (QWidget *bar : overlayMessageBars())
        if (auto *label = bar->findChild<QLabel *>(QStringLiteral("messageText")))
            return label->text();
    return QString();
}

} // namespace

// The helpers report failure through a null pointer, false or an empty path. A QVERIFY inside a
// helper would leave only that helper, so the test function itself has to check what comes back.
class TestRawConfigPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::HomeFixture> m_fixture;
    // Goes through m_fixture, so the reference is valid only between init() and cleanup().
    DeviceData &store() { return m_fixture->devices(); }

    // Pushes the route on the navigator, which makes the depth grow by one. The result is null
    // when the pushed page is not a T.
    template <typename T>
    T *open(const char *route)
    {
        return qobject_cast<T *>(m_fixture->navigator()->pushNamed(QString::fromLatin1(route)));
    }
    // Finds a widget by object name at any depth below the parent. A missing name or another
    // widget type gives null, so renaming an object in a page breaks the tests here.
    template <typename T>
    static T *child(QWidget *parent, const char *name)
    {
        return parent->findChild<T *>(QString::fromLatin1(name));
    }
    // Answers the question the page shows; false when none with that title shows.
    static bool confirmQuestion(bool confirm = true, const QString &title = QString())
    {
        QDialog *dialog = nullptr;
        // The assignment inside the condition is intended: the lambda stores the active modal
        // dialog and ends the wait once it is not null. Polling for up to 5 seconds allows for a
        // question that appears some time after the click that caused it.
        if (!QTest::qWaitFor([&] { return (dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())); }, 5000))
            return false;
        // Checked before any button is pressed, so a question with another title is left
        // unanswered and the caller gets false.
        if (!title.isEmpty() && child<QLabel>(dialog, "questionTitle")->text() != title)
            return false;
        QTest::mouseClick(child<QPushButton>(dialog, confirm ? "confirmButton" : "cancelButton"), Qt::LeftButton);
        return true;
    }
    // Pastes the text into the load page and presses "Apply configuration".
    static void pasteAndApply(LoadRawConfigPage *page, const QString &text)
    {
        // The text travels through the real clipboard and Ctrl+V, so whatever the clipboard held
        // is lost. The function returns right after the click, and callers must wait for the depth
        // or for loading() before they look at the store.
        auto *editor = child<QPlainTextEdit>(page, "jsonInput");
        QApplication::clipboard()->setText(text);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(child<QPushButton>(page, "applyButton"), Qt::LeftButton);
    }
    // Returns the path of the written file, or an empty string if any step fails. The page is
    // popped only on success, so after a failure it is still on the navigator.
    QString exportThroughPage(bool withSecrets)
    {
        auto *page = open<RawConfigPage>("/RawConfigPage");
        if (!page)
            return QString();
        if (withSecrets) {
            auto *box = child<QCheckBox>(page, "includeSecretsSwitch");
            // A default click lands in the centre of the widget, which can lie beyond the label
            // when the box is stretched wide. Eight pixels from the left edge at half height hits
            // the box itself.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            // Ticking the box only raises a question. The wait for secretsIncluded() matters
            // because exporting before the answer has taken effect would write a file without
            // secrets.
            if (!confirmQuestion() || !QTest::qWaitFor([page] { return page->secretsIncluded(); }, 5000))
                return QString();
        }
        test::saveScreenshot(m_fixture->window(), withSecrets ? QStringLiteral("raw_config_with_secrets")
                                                              : QStringLiteral("raw_config_summary"));
        QTest::mouseClick(child<QPushButton>(page, "exportScopeButton"), Qt::LeftButton);
        // Both conditions are needed: exporting() is also false before an export has begun, so the
        // path has to be set as well.
        if (!QTest::qWaitFor([page] { return !page->exporting() && !page->lastExportPath().isEmpty(); }, 10000))
            return QString();
        // Read before pop(), after which the page pointer must not be used.
        const QString path = page->lastExportPath();
        m_fixture->navigator()->pop();
        return path;
    }

private Q_SLOTS:
    // Qt Test calls this before each data row, not just once per test function, so changes to the
    // store never reach the next row.
    void init()
    {
        m_fixture = std::make_unique<test::HomeFixture>();
        m_fixture->store(sampleDevices());
        QVERIFY(m_fixture->showHome());
    }
    void cleanup() { m_fixture.reset(); }

    // The file restores the list: with the opt-in into an emptied store, and
    // without it over the stored devices, whose secrets it leaves as they are.
    void exportThenImportRestoresList_data()
    {
        QTest::addColumn<bool>("withSecrets");
        QTest::newRow("secrets hidden") << false;
        QTest::newRow("secrets included") << true;
    }
    void exportThenImportRestoresList()
    {
        // With the opt-in, the file alone must rebuild both devices. Without it, the file can only
        // update devices that still hold their own secrets, so the two rows prepare the store
        // differently before the import.
        QFETCH(bool, withSecrets);
        const QList<Json> before = storedContents(store());
        const QString path = exportThroughPage(withSecrets);
        QVERIFY(!path.isEmpty());
        QVERIFY(path.startsWith(m_fixture->context().paths().downloads()));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask strips the file type bits: a regular file with mode 0100600 gives 0600,
        // readable and writable by its owner alone.
        QCOMPARE(info.st_mode & 0777, 0600u);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Works in both directions: each secret must be present with the opt-in and absent without
        // it.
        for (const QString secret : {"panel-pass-1", "rack-pass-2", "pair-secret-77"})
            QCOMPARE(text.contains(secret), withSecrets);
        QVERIFY(text.contains(QStringLiteral("Main"))); // whole layouts in every file

        // Deleting both devices forces the import to insert them, hence inserted=2 in the message.
        // Renaming them instead leaves something for the file to restore, hence updated=2.
        if (withSecrets) {
            QVERIFY(waitTask(store().deleteDevice(1)));
            QVERIFY(waitTask(store().deleteDevice(2)));
        } else {
            // Iterates over a copy, so the loop does not depend on allDevices staying unchanged
            // while the updates run.
            const QList<DeviceItem> stored = store().allDevices;
            for (DeviceItem item : stored) {
                item.displayName = QStringLiteral("renamed since");
                QVERIFY(waitTask(store().updateDevice(item)));
            }
        }
        auto *load = open<LoadRawConfigPage>("/LoadRawConfigPage");
        QVERIFY(load);
        pasteAndApply(load, text);
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture->navigator()->depth(), 1, 10000);
        // In the row without secrets this also proves that the passwords and the client key,
        // missing from the file, survived the update.
        QCOMPARE(storedContents(store()), before);
        QVERIFY(overlayMessage().startsWith(withSecrets ? QStringLiteral("Applied to 2 matched item(s) (parsed: 2): inserted=2")
                                                        : QStringLiteral("Applied to 2 matched item(s) (parsed: 2): inserted=0, updated=2")));
    }

    // The on-screen text shortens layouts; pasting it back updates the rest
    // and keeps every stored layout, or applies nothing when a shortened
    // layout belongs to a device this list does not have.
    void pastedViewTextChangesNoLayout_data()
    {
        QTest::addColumn<bool>("deviceKnown");
        QTest::newRow("device in the list") << true;
        QTest::newRow("device gone") << false;
    }
    void pastedViewTextChangesNoLayout()
    {
        QFETCH(bool, deviceKnown);
        auto *page = open<RawConfigPage>("/RawConfigPage");
        QVERIFY(page);
        QTest::mouseClick(child<QPushButton>(page, "showRawButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->rawMode(), 10000);
        const QString shown = child<QPlainTextEdit>(page, "rawText")->toPlainText();
        // For the 58-character sample layout the marker reads "[omitted: 58 chars]".
        QVERIFY(shown.contains(QStringLiteral("[omitted: %1 chars]").arg(kLayout.size())));
        // The count is the length of the text on screen, markers included, not the size of the
        // full configuration.
        QCOMPARE(child<QLabel>(page, "rawLine")->text(),
                 QStringLiteral("Raw JSON · 2 device(s) · %1 characters · layoutData omitted").arg(shown.size()));
        test::saveScreenshot(m_fixture->window(), QStringLiteral("raw_config_raw_view"));
        m_fixture->navigator()->pop();

        // Edited since: a newer layout and another display name.
        const QString newer = QStringLiteral(R"({"pages":[{"name":"Edited"}]})");
        DeviceItem panel = store().allDevices.first();
        // Taken before the rename below, since this is the name that the pasted text still carries
        // and must bring back.
        const QString shownName = panel.displayName.get();
        if (deviceKnown) {
            panel.layoutData = newer;
            panel.displayName = QStringLiteral("renamed since");
            QVERIFY(waitTask(store().updateDevice(panel)));
        } else {
            QVERIFY(waitTask(store().deleteDevice(1)));
        }
        // Taken after the edit or the deletion, so the comparison in the "device gone" row is with
        // the list as it stood just before the paste.
        const QList<Json> before = storedContents(store());
        auto *load = open<LoadRawConfigPage>("/LoadRawConfigPage");
        pasteAndApply(load, shown);
        if (deviceKnown) {
            QTRY_COMPARE_WITH_TIMEOUT(m_fixture->navigator()->depth(), 1, 10000);
            const DeviceItem after = store().allDevices.first();
            // The stored layout must be the edited one: neither the shortened marker nor the
            // layout from the time of the view may replace it.
            QCOMPARE(after.layoutData.get(), newer);
            QCOMPARE(after.displayName.get(), shownName);
            QVERIFY2(overlayMessage().contains(QStringLiteral("Kept 1 stored layout(s)")), qPrintable(overlayMessage()));
        } else {
            // The second device in the pasted text has no layout and could be updated by itself,
            // yet the whole paste is refused. The load page stays open to show the error, so the
            // depth remains 2.
            QTRY_VERIFY_WITH_TIMEOUT(!load->loading(), 10000);
            QVERIFY2(load->errorText().contains(QStringLiteral("(\"Lobby Panel\") holds a layout shortened")), qPrintable(load->errorText()));
            QCOMPARE(storedContents(store()), before);
            QCOMPARE(m_fixture->navigator()->depth(), 2);
        }
    }

    // Both expected texts are compared as prefixes, so a row may stop before the parser's own
    // wording. Mode 0 replaces the entire list, mode 1 inserts and updates while keeping the
    // others.
    void badInputChangesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode"); // index in the apply mode list
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("preview");
        const int upsert = 1;
        // Text made only of blanks counts as nothing pasted, not as invalid JSON.
        QTest::newRow("nothing pasted") << "  " << upsert << "Paste JSON configuration"
                                        << "Preview: paste JSON to estimate matched devices";
        // The text has nine characters, so the parser meets the end of the input at column 10.
        QTest::newRow("cut short") << R"([{"id": 1)" << upsert << "Invalid JSON: parse error at line 1, column 10"
                                   << "Preview: invalid JSON (parse error";
        QTest::newRow("bare number") << "42" << upsert << "Invalid: root must be a JSON array or object"
                                     << "Preview: invalid root (must be array or object)";
        // The index counts from 0 and names the bare 1. The valid record after it is not applied
        // either.
        QTest::newRow("number in the list") << R"([1, {"id": 2}])" << upsert
                                            << "Invalid JSON: Invalid: item at index 0 is not an object"
                                            << "Preview: invalid JSON (Invalid: item at index 0 is not an object)";
        // An object at the root is read as one device record, so the "devices" wrapper is not
        // opened: parsed=1 for the wrapper itself, which then fails.
        QTest::newRow("envelope object") << R"({"devices": [{"id": 5, "tag": "x", "ipaddr": "1.2.3.4", "modelid": 1}]})" << upsert
                                         << "Apply had failures (upsert_keep_others): matched=1, parsed=1, inserted=0, "
                                            "updated=0, skipped=0, failed=1."
                                         << "Preview: 1 matched of 1 parsed (insert new + update matched)";
        // The first record is complete and the second has no id. Replacement is all or nothing, so
        // both count as failed and the stored list stays.
        QTest::newRow("replace with an unreadable record")
            << R"([{"id": 9, "tag": "New", "ipaddr": "10.1.1.1", "modelid": 719}, {"tag": "no id"}])" << 0
            << "Apply had failures (replace_all): matched=2, parsed=2, inserted=0, updated=0, skipped=0, failed=2."
            << "Preview: 2 matched of 2 parsed (replace entire device list (destructive))";
    }
    void badInputChangesNothing()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QString, error);
        QFETCH(QString, preview);
        const QList<Json> before = storedContents(store());
        auto *load = open<LoadRawConfigPage>("/LoadRawConfigPage");
        QVERIFY(load);
        auto *modes = child<QComboBox>(load, "applyMode");
        modes->setFocus();
        // Moves only upwards, so it relies on the page starting with an index no smaller than the
        // wanted one.
        while (modes->currentIndex() > mode)
            QTest::keyClick(modes, Qt::Key_Up);
        // The warning about wiping the list must show for mode 0 and stay hidden for mode 1.
        QCOMPARE(child<QLabel>(load, "wipeWarning")->isVisible(), mode == 0);
        pasteAndApply(load, text);
        // loading() is also false before the apply starts, so the wait needs the error text too.
        QTRY_VERIFY_WITH_TIMEOUT(!load->loading() && !load->errorText().isEmpty(), 10000);
        QVERIFY2(load->errorText().startsWith(error), qPrintable(load->errorText()));
        QVERIFY2(load->previewSummary().text.startsWith(preview), qPrintable(load->previewSummary().text));
        QCOMPARE(child<QLabel>(load, "errorLine")->text(), load->errorText());
        QCOMPARE(storedContents(store()), before);
        QCOMPARE(m_fixture->navigator()->depth(), 2);
        if (QByteArray(QTest::currentDataTag()) == "envelope object")
            test::saveScreenshot(m_fixture->window(), QStringLiteral("load_raw_config_error"));
    }

    // The filter decides what is shown, copied and exported; the copy keeps
    // the secrets out as the file does.
    void filterScopesCopy_data()
    {
        QTest::addColumn<int>("key"); // index in the key list: id, tag, KV id, Display name
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("scope");
        // "719" occurs only in the Rack record, so one of the two devices remains.
        QTest::newRow("KV id reads kvId") << 2 << "719" << QStringList{"Rack"} << "1 of 2 device(s) match “KV id contains 719”";
        // The blanks around the word are trimmed and case is ignored in matching, but the scope
        // text repeats the word as typed, in capitals.
        QTest::newRow("any case") << 1 << " LOBBY " << QStringList{"Lobby Panel"} << "1 of 2 device(s) match “tag contains LOBBY”";
        QTest::newRow("no match") << 1 << "zzz" << QStringList{} << "0 of 2 device(s) match “tag contains zzz”";
    }
    void filterScopesCopy()
    {
        QFETCH(int, key);
        QFETCH(QString, value);
        QFETCH(QStringList, tags);
        QFETCH(QString, scope);
        auto *page = open<RawConfigPage>("/RawConfigPage");
        QVERIFY(page);
        auto *keys = child<QComboBox>(page, "filterKey");
        keys->setFocus();
        // At most one of the two loops does anything, so the wanted key is reached from any
        // starting entry.
        while (keys->currentIndex() < key)
            QTest::keyClick(keys, Qt::Key_Down);
        while (keys->currentIndex() > key)
            QTest::keyClick(keys, Qt::Key_Up);
        auto *field = child<QLineEdit>(page, "filterValue");
        QTest::keyClicks(field, value);
        // Typing alone leaves the old scope in place for a moment. Return applies the filter at
        // once, which is why the checks after it do not wait.
        QCOMPARE(child<QLabel>(page, "filterHint")->text(), QStringLiteral("Updating scope after you pause typing…"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(child<QLabel>(page, "scopeText")->text(), scope);
        QCOMPARE(page->scope().size(), tags.size());
        QCOMPARE(child<QPushButton>(page, "showRawButton")->isEnabled(), !tags.isEmpty());
        QCOMPARE(child<QPushButton>(page, "exportScopeButton")->isEnabled(), !tags.isEmpty());
        QCOMPARE(child<QLabel>(page, "listHeading")->text(),
                 tags.isEmpty() ? QStringLiteral("No devices in scope") : QStringLiteral("Matching devices"));
        // A known text makes both outcomes visible: it must remain when the scope is empty and
        // must be replaced when something is copied.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseClick(child<QToolButton>(page, "copyAction"), Qt::LeftButton);
        if (tags.isEmpty()) {
            QTRY_COMPARE(overlayMessage(), QStringLiteral("Nothing to copy — scope is empty"));
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text() != QStringLiteral("before"), 10000);
        const QString copied = QApplication::clipboard()->text();
        QVERIFY(!copied.contains(QStringLiteral("pass-")) && !copied.contains(QStringLiteral("pair-secret")));
        QStringList copiedTags;
        // The copy is a JSON array of device records. Collecting the tags in order checks both
        // which devices are in it and their sequence.
        for (const Json &map : Json::parse(copied.toStdString()))
            copiedTags << QString::fromStdString(map["tag"].get<std::string>());
        QCOMPARE(copiedTags, tags);
        QTRY_VERIFY(overlayMessage().startsWith(QStringLiteral("Copied %1 characters (1 device(s), full filtered set)").arg(copied.size())));
    }

    // A big export asks first; only "Export" writes, and the file holds the
    // whole layout.
    void largeExportAsksFirst()
    {
        DeviceItem panel = store().allDevices.first();
        // The frame adds 22 characters to the 300000 in the blob, so the layout alone is 300022
        // characters long.
        panel.layoutData = QStringLiteral(R"({"pages":[],"blob":"%1"})").arg(QString(300000, u'x'));
        QVERIFY(waitTask(store().updateDevice(panel)));
        auto *page = open<RawConfigPage>("/RawConfigPage");
        QVERIFY(page);
        // Confirms that the sample really is above the limit. If the limit were raised, the test
        // would stop here instead of waiting in vain for the question.
        QVERIFY(estimateRawConfigChars(page->scope(), true) >= kRawConfirmChars);
        auto *exportButton = child<QPushButton>(page, "exportScopeButton");
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QVERIFY(confirmQuestion(false, QStringLiteral("Large export")));
        // The dialog has to be gone before the next checks, which show that a refusal started no
        // export and left no file in the downloads folder.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(!page->exporting() && page->lastExportPath().isEmpty());
        QVERIFY(QDir(m_fixture->context().paths().downloads()).entryList({QStringLiteral("kelzo-raw-config-*")}).isEmpty());
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QVERIFY(confirmQuestion(true, QStringLiteral("Large export")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->lastExportPath().isEmpty(), 10000);
        QFile file(page->lastExportPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The layout is stored in the file as a JSON string, not as a nested object, so it can be
        // compared character by character with the one in the store.
        const Json written = Json::parse(file.readAll().toStdString());
        QCOMPARE(QString::fromStdString(written[0]["layoutData"].get<std::string>()), panel.layoutData.get());
        QTRY_VERIFY(overlayMessage().startsWith(QStringLiteral("Saved ")));
    }

    void layoutSettingsPage_data()
    {
        QTest::addColumn<QString>("stored"); // null: never stored
        QTest::addColumn<QString>("shown");
        // Missing, empty, unknown and wrongly cased values all fall back to "default_". Only an
        // exact mode name is kept.
        QTest::newRow("never stored") << QString() << "default_";
        QTest::newRow("without underscore") << "default" << "default_";
        QTest::newRow("wrong case") << "BottomBar" << "default_";
        QTest::newRow("empty") << "" << "default_";
        QTest::newRow("inputs only") << "inputsOutputsOnly" << "inputsOutputsOnly";
    }
    void layoutSettingsPage()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // isNull() separates "never stored" from the "empty" row, which does store an empty
        // string. With isEmpty() that row would store nothing and repeat the first one.
        if (!stored.isNull())
            waitTask(m_fixture->settings().set(QStringLiteral("home_layout_mode"), stored));
        auto *page = open<LayoutSettingsPage>("/LayoutSettingsPage");
        QVERIFY(page);
        QTRY_VERIFY(page->loaded());
        QVERIFY(child<QRadioButton>(page, qPrintable(QStringLiteral("mode:") + shown))->isChecked());
        QTest::mouseClick(child<QRadioButton>(page, "mode:bottomBar"), Qt::LeftButton);
        // The click may return before the value is saved, so the setting is read again until it
        // matches. The comparison is with an optional, as get() can come back without a value.
        QTRY_COMPARE(waitTask(m_fixture->settings().get(QStringLiteral("home_layout_mode"))), std::optional<QString>(QStringLiteral("bottomBar")));
        test::saveScreenshot(m_fixture->window(), QStringLiteral("layout_settings"));
        m_fixture->navigator()->pop();
        // A second page has to read its choice from the settings, so this proves that the mode was
        // saved and not just selected on screen.
        auto *again = open<LayoutSettingsPage>("/LayoutSettingsPage");
        QTRY_VERIFY(again->loaded());
        QVERIFY(child<QRadioButton>(again, "mode:bottomBar")->isChecked());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc file has to be included
// here, after the class.
QTEST_MAIN(TestRawConfigPages)
#include "tst_raw_config_pages.moc"
