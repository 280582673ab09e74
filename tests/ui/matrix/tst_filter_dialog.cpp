/*
 * Opens the port filter dialog on a fake matrix and checks that its check boxes and the show flags
 * in the device's port map stay in step. A click writes straight into the map, so there is no
 * separate save step; closing the dialog only signals the pages to redraw. The map is looked up
 * again on each write, which matters when it is replaced under an open dialog. One test uses a
 * stored device instead and follows the flags through disposal into the database record and back.
 */
#include "core/devices/framework/page_lifecycle.h"
#include "core/common/value_helpers.h"
#include "peers/fake_matrix.h"
#include "peers/matrix/editor_fixture.h"
#include "peers/matrix/named_matrix.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/widgets/matrix/filter_dialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;

namespace {

// The row counts boxes from 0 within one column, so row 3 of the inputs is port "4". A row past
// the end gives nullptr.
QCheckBox *box(FilterDialog &dialog, const QString &kind, int row)
{
    return dialog.findChild<QWidget *>(kind + "Column")->findChildren<QCheckBox *>().value(row);
}

QStringList labels(FilterDialog &dialog, const QString &kind)
{
    QStringList list;
    for (QCheckBox *b : dialog.findChild<QWidget *>(kind + "Column")->findChildren<QCheckBox *>())
        list << b->text();
    return list;
}

} // namespace

class TestFilterDialog : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::shared_ptr<test::fakematrix::Device> m_device;
    std::unique_ptr<QWidget> m_page;

    // The dialog has both a unique_ptr and the page as owner. The local pointer must go first, as
    // it does when a test ends before cleanup(): the dialog then leaves its parent and is not
    // deleted twice.
    std::unique_ptr<FilterDialog> open(int width = 800, const QString &outputField = "name")
    {
        // The width is set before the dialog is built, since the dialog chooses its column
        // arrangement from the space it gets.
        m_page->resize(width, 600);
        m_device->outputNameField = outputField.toStdString();
        auto dialog = std::make_unique<FilterDialog>(m_device.get(), m_device.get(), FilterDialogLook{}, m_page.get());
        dialog->show();
        return dialog;
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        m_device = std::make_shared<test::fakematrix::Device>(m_sandbox.context());
        // Inputs are an object keyed by port number and outputs are an array, so both shapes are
        // covered. Some entries lack a name or a show flag on purpose.
        m_device->ports = Json::parse(R"({
          "inputs": {"1": {"name": "Camera", "show": true}, "2": {"name": "Laptop", "show": false},
                     "3": {"name": ""}, "4": {"position": "4"}},
          "outputs": [{"portAlias": "Hall", "name": "o1"}, {"portAlias": "Bar", "show": false}, {"name": "o3"}]})");
        m_page = std::make_unique<QWidget>();
        m_page->show();
    }
    void cleanup() { m_page.reset(); }

    void listsEveryPortWithItsFlag()
    {
        auto dialog = open(800, "portAlias");
        QCOMPARE(labels(*dialog, "inputs"), (QStringList{"Camera", "Laptop", "Input 3", "Input 4"}));
        // With portAlias as the name field the third output has no usable name. It becomes "Output
        // 3", counted from 1, and its plain name "o3" is not used instead.
        QCOMPARE(labels(*dialog, "outputs"), (QStringList{"Hall", "Bar", "Output 3"}));
        // A missing show flag counts as shown: inputs 3 and 4 have none and read as true.
        QCOMPARE(dialog->flags("inputs"), (QList<bool>{true, false, true, true}));
        QCOMPARE(dialog->flags("outputs"), (QList<bool>{true, false, true}));
        test::saveScreenshot(dialog.get(), QStringLiteral("filter_dialog"));
    }

    void aBoxWritesIntoTheEntry()
    {
        auto dialog = open();
        // Port 4 had no flag and started out checked, so the click creates the key with false.
        box(*dialog, "inputs", 3)->click();
        QCOMPARE(m_device->ports["inputs"]["4"]["show"], Json(false));
        box(*dialog, "outputs", 1)->click();
        QCOMPARE(m_device->ports["outputs"][1]["show"], Json(true));
        QCOMPARE(dialog->flags("inputs").at(3), false);
    }

    void allAndNoneChangeOneSide_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("value");
        QTest::newRow("none of the inputs") << "inputs" << "noneButton" << false;
        QTest::newRow("all of the outputs") << "outputs" << "allButton" << true;
    }
    void allAndNoneChangeOneSide()
    {
        QFETCH(QString, kind);
        QFETCH(QString, button);
        QFETCH(bool, value);
        auto dialog = open();
        // This is a copy of the whole map, so the later writes into the device leave it unchanged
        // for the comparison.
        const Json before = m_device->ports;
        dialog->findChild<QWidget *>(kind + "Column")->findChild<QPushButton *>(button)->click();
        const QString other = kind == "inputs" ? "outputs" : "inputs";
        QCOMPARE(m_device->ports[other.toStdString()], before[other.toStdString()]);
        // The button writes an explicit flag into each entry of its side, also into those that had
        // none.
        for (const Json &entry : m_device->ports[kind.toStdString()])
            QCOMPARE(entry["show"], Json(value));
        for (QCheckBox *b : dialog->findChild<QWidget *>(kind + "Column")->findChildren<QCheckBox *>())
            QCOMPARE(b->isChecked(), value);
    }

    void narrowWindowsStackTheColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        // 450 is the first width with columns side by side; one pixel less stacks them.
        QTest::newRow("449") << 449 << false;
        QTest::newRow("450") << 450 << true;
    }
    void narrowWindowsStackTheColumns()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        auto dialog = open(width);
        QCOMPARE(dialog->findChild<QWidget *>("filterContent")->property("sideBySide").toBool(), sideBySide);
        if (!sideBySide)
            test::saveScreenshot(dialog.get(), QStringLiteral("filter_dialog_narrow"));
    }

    void closingAlwaysRedrawsThePages()
    {
        auto dialog = open();
        QSignalSpy changes(m_device.get(), &DeviceObject::changed);
        dialog->findChild<QPushButton *>("closeButton")->click();
        // No box was touched, yet closing still sends one change, and it names the selection
        // alone.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.last().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::selection));
        QVERIFY(!dialog->isVisible());
        auto again = open();
        again->reject(); // Escape
        // The spy is still the first one, so the count adds up over both dialogs: one signal from
        // the button and one from reject().
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.last().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::selection));
    }

    // A family's poll may replace the map while the dialog is open.
    void writesReachAReplacedMap()
    {
        auto dialog = open();
        m_device->ports = Json::parse(R"({"inputs": {"1": {"name": "New"}}, "outputs": {}})");
        // The boxes still come from the old map, where input 1 was shown. The click unchecks it,
        // and the flag lands in the new entry.
        box(*dialog, "inputs", 0)->click();
        QCOMPARE(m_device->ports["inputs"]["1"]["show"], Json(false));
        box(*dialog, "inputs", 2)->click(); // that port is gone: nothing to write
        // The size must stay 1: a plain write by key would have added an entry for port 3. size_t
        // matches the type of size(), as QCOMPARE wants equal types.
        QCOMPARE(m_device->ports["inputs"].size(), size_t(1));
    }

    // The page keeps the flags in the record when it closes; the next opening reads them back.
    void hiddenPortsSurviveTheRecord()
    {
        test::matrix::EditorFixture env;
        auto device = test::matrix::NamedMatrix::stored(env.context());
        QVERIFY(device);
        {
            // The inner block destroys the dialog before the device is disposed, as happens when a
            // page closes.
            FilterDialog dialog(device.get(), device.get(), FilterDialogLook{}, env.page.get());
            dialog.show();
            dialog.findChild<QWidget *>("outputsColumn")->findChild<QPushButton *>("noneButton")->click();
            box(dialog, "inputs", 1)->click();
            dialog.accept();
        }
        standardDispose(env.context(), device);
        // The record is written asynchronously after disposal. Reading it without this wait could
        // still return the old port list.
        kelzo::test::waitTask(awaitPendingStandardDisposeWrite(env.context()));
        const DeviceItem stored = env.stored(device->item.id);
        const Json ports = jsonDecode(stored.portnamelist.get());
        QCOMPARE(ports["inputs"]["2"]["show"], Json(false));
        // Input 1 was left alone and may have no flag in the record, so the default of true stands
        // in for a missing key.
        QCOMPARE(ports["inputs"]["1"].value("show", true), true);
        QCOMPARE(ports["outputs"]["1"]["show"], Json(false));
        QCOMPARE(ports["outputs"]["2"]["show"], Json(false));
    }

    void unusableSidesGiveEmptyColumns()
    {
        // Inputs are a string and outputs are absent. Neither can be listed, but both column
        // widgets must still exist, because labels() looks them up and uses them directly.
        m_device->ports = Json::parse(R"({"inputs": "x"})");
        auto dialog = open();
        QVERIFY(labels(*dialog, "inputs").isEmpty());
        QVERIFY(labels(*dialog, "outputs").isEmpty());
    }
};

QTEST_MAIN(TestFilterDialog)
#include "tst_filter_dialog.moc"
