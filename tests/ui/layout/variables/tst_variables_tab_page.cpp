// The Variables tab and its detail dialog on the open document of a stored
// layout: the sections, one page open at a time, bulk clear saved as runtime
// state outside edit mode and as an edit inside it, deletes, adds, and the
// dialog's save, type change and delete confirmation.
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/layout_json.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/layout/variables/variable_detail_dialog.h"
#include "ui/layout/variables/variable_section.h"
#include "ui/layout/variables/variables_page.h"
#include "variables_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::waitTask;

namespace {

constexpr qint64 kVariablesDeviceId = 44;

// Presses one of the two buttons of a confirmation dialog and waits until it is hidden, so the
// caller can go on with the result. A failed check in here leaves only this function: the test is
// marked as failed, but its caller runs on.
void answer(const QString &dialogName, bool yes)
{
    QDialog *dialog = test::shownWindow<QDialog>(dialogName);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton *>(yes ? "confirmButton" : "cancelButton"), Qt::LeftButton);
    QTRY_VERIFY(!dialog->isVisible());
}

} // namespace

// Each test calls openTab() first, which fills the four members; the lookups below it read through
// them and can't be used before. cleanup() takes them down again.
class TestVariablesTabPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicePageFixture> m_fixture;
    // Owns the page, which is its child widget.
    std::unique_ptr<QWidget> m_host;
    // Held here as well as handed to the page, so a test can read the model directly and compare
    // it with what the page shows.
    std::shared_ptr<LayoutDocument> m_document;
    // A guarded pointer: it turns null by itself when the host deletes the page.
    QPointer<VariablesPage> m_page;

    // Stores the record, opens its document, starts the session and sets the mode, and only then
    // builds the page on it. Returns null when the record can't be read back or the window does
    // not appear, so each test checks the result.
    VariablesPage *openTab(QSize size = QSize(800, 600), bool editing = false)
    {
        m_fixture = std::make_unique<DevicePageFixture>(size);
        DeviceItem record = test::layoutRecord(kVariablesDeviceId, "Variables", test::variablesFixtureText());
        // The insert runs as a task and must have finished before the document is opened by its
        // id.
        waitTask(m_fixture->devices().insertDevice(record));
        // The device list is read, as the home list has it before a layout opens.
        if (!m_fixture->stored(kVariablesDeviceId).id.isSet())
            return nullptr;
        m_document = m_fixture->context().layoutDocuments().open(kVariablesDeviceId);
        m_document->beginSession();
        m_document->setEditing(editing);
        m_host = std::make_unique<QWidget>();
        m_host->resize(size);
        auto *column = new QVBoxLayout(m_host.get());
        column->setContentsMargins(0, 0, 0, 0);
        m_page = new VariablesPage(m_document, m_host.get());
        column->addWidget(m_page);
        m_host->show();
        if (!QTest::qWaitForWindowExposed(m_host.get()))
            return nullptr;
        return m_page;
    }

    // Searches the document's current list on each call, so a check after an edit sees the model
    // as it is then. Null means that the variable is deleted.
    std::shared_ptr<LayoutVariable> variable(const QString &id) const
    {
        for (const auto &each : m_document->layout().variables)
            if (each->id == id)
                return each;
        return nullptr;
    }

    // The ids in document order, which the tests use to see that a variable keeps its place and
    // that new ones come last.
    QStringList variableIds() const
    {
        QStringList ids;
        for (const auto &each : m_document->layout().variables)
            ids << each->id;
        return ids;
    }

    // The stored record's value of a variable, as its JSON text.
    QString storedValue(const QString &id)
    {
        // Reads the record and not the open document, which shows whether a change was really
        // saved. A stored null gives "null", as does an entry without a value, while an unknown id
        // gives "missing".
        const Json stored = parseJson(m_fixture->stored(kVariablesDeviceId).layoutData.get().toUtf8());
        for (const Json &each : stored.value("variables", Json::array()))
            if (each.value("id", QString()) == id)
                return QString::fromStdString(each.value("value", Json()).dump());
        return QStringLiteral("missing");
    }

    // Finds a row by its "variableId" property among the visible widgets. Null therefore means
    // that the variable is gone or that its section is closed.
    QWidget *row(const QString &id) const
    {
        for (QWidget *each : m_page->findChildren<QWidget *>())
            if (each->property("variableId").toString() == id && each->isVisible())
                return each;
        return nullptr;
    }

    void chooseBulk(VariableSection *section, const QString &value)
    {
        QTest::mouseClick(section->menuButton(), Qt::LeftButton);
        QMenu *menu = test::shownWindow<QMenu>(QStringLiteral("variableBulkMenu"));
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            if (action->data().toString() == value) {
                // The menu is a popup that takes the mouse input, so it is closed before the
                // action brings up its dialog.
                menu->close();
                action->trigger();
            }
    }

private slots:
    // The order matters: the host goes first and takes the page with it, while the document the
    // page works on still exists. The fixture goes last, because its context handed out the
    // document.
    void cleanup()
    {
        m_host.reset();
        m_document.reset();
        m_fixture.reset();
    }

    void sectionsAndOnePageOpen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    void sectionsAndOnePageOpen()
    {
        QFETCH(QSize, size);
        QVERIFY(openTab(size));
        // The three are page p1, the id "ghost" and the ungrouped variables. Of the ten variables
        // 7 and 2 are counted below, which leaves one for "ghost".
        QTRY_COMPARE(m_page->sections().size(), 3);
        QCOMPARE(m_page->section("p1")->findChild<QLabel *>("sectionTitle")->text(), QString("Main | p1"));
        // A title is the page's name and its id; with no name to show, the id stands in both
        // places.
        QCOMPARE(m_page->section("ghost")->findChild<QLabel *>("sectionTitle")->text(), QString("ghost | ghost"));
        QCOMPARE(m_page->section("p1")->findChild<QLabel *>("sectionCount")->text(), QString("7 variable(s)"));
        QCOMPARE(m_page->section("_ungrouped")->findChild<QLabel *>("sectionCount")->text(), QString("2 variable(s)"));
        QVERIFY(!m_page->section("p1")->isOpen());
        QTest::mouseClick(m_page->section("p1")->header(), Qt::LeftButton);
        // The section is fetched again on each poll and tested for null, so the wait does not hold
        // on to a widget that the page may replace.
        QTRY_VERIFY(m_page->section("p1") && m_page->section("p1")->isOpen());
        QStringList groups;
        for (VariableSection *group : m_page->section("p1")->findChildren<VariableSection *>("variableGroupSection"))
            groups << group->findChild<QLabel *>("sectionTitle")->text();
        QCOMPARE(groups, (QStringList{"Grid: Sources", "Row: Power", "Ungrouped"}));
        // The grid group's three columns, 260 wide, side by side.
        VariableSection *grid = m_page->section("p1")->findChildren<VariableSection *>("variableGroupSection").first();
        const QList<QFrame *> columns = grid->findChildren<QFrame *>("componentColumn");
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns.first()->width(), 260);
        // One line where the window is wide enough, wrapped where it is not.
        QCOMPARE(columns.at(0)->y() == columns.at(2)->y(), size.width() >= 1000);
        QCOMPARE(columns.at(1)->findChild<QLabel *>("componentLabel")->text(), QString("3 value→URL (variable)"));
        // A variable named with its id shows in monospace.
        QVERIFY(row("v2"));
        // Compared with v1 on the next line, whose name is not its id and which keeps the normal
        // font.
        QCOMPARE(row("v2")->findChild<QLabel *>("variableName")->font().styleHint(), QFont::Monospace);
        QVERIFY(row("v1")->findChild<QLabel *>("variableName")->font().styleHint() != QFont::Monospace);
        test::saveScreenshot(m_host.get(), QStringLiteral("variables_tab_page_open_") + QString::number(size.width()));
        // Opening the ungrouped section closes the page.
        QTest::mouseClick(m_page->section("_ungrouped")->header(), Qt::LeftButton);
        // Only one key is kept for the open section, so opening another one closes the first.
        QTRY_COMPARE(m_page->expandedSectionKey(), QString("_ungrouped"));
        QTRY_VERIFY(m_page->section("p1") && !m_page->section("p1")->isOpen());
        // A tap below the sections closes the open one.
        QWidget *content = m_page->list()->widget();
        // Four pixels above the lower edge of the content there is no section header, so the click
        // lands on the empty part. An empty key means that no section is open.
        QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(content->width() / 2, content->height() - 4));
        QTRY_COMPARE(m_page->expandedSectionKey(), QString());
    }

    void bulkClearByMode_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("operation mode saves runtime state") << false;
        QTest::newRow("edit mode marks the session dirty") << true;
    }
    void bulkClearByMode()
    {
        QFETCH(bool, editing);
        QVERIFY(openTab(QSize(800, 600), editing));
        // Opens the section through the page's own method; the mouse path is covered by the test
        // of the sections.
        m_page->setExpandedSection("p1");
        QTRY_VERIFY(m_page->section("p1") && m_page->section("p1")->isOpen());
        chooseBulk(m_page->section("p1"), "bulk_clear");
        QDialog *dialog = test::shownWindow<QDialog>("clearVariablesDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("questionText")->text(), QString("Clear values of 7 variables?"));
        answer("clearVariablesDialog", true);
        QTRY_VERIFY(variable("v1")->value().is_null());
        QVERIFY(variable("v4")->value().is_null());
        // v9 is not among the 7 variables of p1, so it must keep its value.
        QCOMPARE(variable("v9")->value(), Json("x"));
        // The values are cleared in the open document in both modes; only in edit mode does that
        // count as an unsaved change.
        QCOMPARE(m_document->session(), editing ? LayoutDocument::Session::dirty : LayoutDocument::Session::clean);
        // In edit mode nothing of it went into the record as an edit of the
        // layout; in operation mode it is saved as runtime state.
        if (editing)
            QCOMPARE(storedValue("v1"), QString("1"));
        else
            QTRY_COMPARE_WITH_TIMEOUT(storedValue("v1"), QString("null"), 20000);
        // The rows show it at once.
        QTRY_VERIFY(row("v1") && row("v1")->findChild<QLabel *>("variableValue")->text() == QString("—"));
    }

    void deleteColumnAsksOnceAndAddGetsNewIds()
    {
        QVERIFY(openTab());
        m_page->setExpandedSection("p1");
        QTRY_VERIFY(row("v1"));
        QFrame *b1 = nullptr;
        // The column is picked by its component id and not by position. It holds v1 and v2, the
        // two variables in the question.
        for (QFrame *column : m_page->findChildren<QFrame *>("componentColumn"))
            if (column->property("componentId").toString() == "b1")
                b1 = column;
        QVERIFY(b1);
        QTest::mouseClick(b1->findChild<QPushButton *>("deleteAllButton"), Qt::LeftButton);
        QDialog *dialog = test::shownWindow<QDialog>("deleteVariablesDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("questionText")->text(), QString("Delete 2 variables? This cannot be undone."));
        answer("deleteVariablesDialog", false);
        // After the cancel all ten are still there, and the next click has to ask again.
        QCOMPARE(variableIds().size(), 10);
        QTest::mouseClick(b1->findChild<QPushButton *>("deleteAllButton"), Qt::LeftButton);
        answer("deleteVariablesDialog", true);
        QTRY_VERIFY(!variable("v1") && !variable("v2"));
        // The tab was opened outside edit mode, yet a delete changes the layout itself and marks
        // the document dirty.
        QVERIFY(m_document->isDirty());
        QTRY_VERIFY(!row("v1"));
        // Two adds at once get two ids, and deleting one keeps the other.
        m_page->addUngroupedVariable();
        m_page->addUngroupedVariable();
        const QStringList ids = variableIds();
        // New variables are added at the end, so the last two ids belong to the two adds. Were
        // they equal, the delete below would hit both.
        const QString first = ids.at(ids.size() - 2), second = ids.last();
        QVERIFY(first.startsWith("var_") && second.startsWith("var_") && first != second);
        QCOMPARE(variable(second)->name, QString("New variable"));
        m_page->setExpandedSection("_ungrouped");
        QTRY_VERIFY(row(first));
        QTest::mouseClick(row(first)->findChild<QToolButton *>("deleteVariableButton"), Qt::LeftButton);
        answer("deleteVariablesDialog", true);
        QTRY_VERIFY(!variable(first));
        QVERIFY(variable(second));
    }

    void detailSave_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // A type of -1 leaves the type as it is.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedJson");
        QTest::addColumn<bool>("structural");
        // The name is trimmed to "greeting", which is the name it already has, so only the value
        // changes and the document stays clean.
        QTest::newRow("value only is runtime") << "v3" << " greeting " << -1 << "hello" << "greeting" << "\"hello\"" << false;
        QTest::newRow("rename is structural") << "v3" << "welcome" << -1 << "hi" << "welcome" << "\"hi\"" << true;
        // A name of spaces alone is empty after trimming, so the id v3 takes its place. That is a
        // new name and counts as a change of the layout.
        QTest::newRow("spaces take the id") << "v3" << "   " << -1 << "hi" << "v3" << "\"hi\"" << true;
        // The text 2 is stored as the JSON number 2, without the quotes it would have as a string.
        QTest::newRow("retype reads the old text") << "v5" << "stream_choice" << int(VariableType::number) << "2"
                                                   << "stream_choice" << "2" << true;
    }
    void detailSave()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(QString, storedName);
        QFETCH(QString, storedJson);
        QFETCH(bool, structural);
        QVERIFY(openTab());
        const int before = int(variableIds().indexOf(id));
        VariableDetailDialog *dialog = m_page->showVariableDetail(id);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        dialog->nameField()->setText(name);
        // The entry is found by the type it stands for, not by its place in the box. The type is
        // set before the text, so the text is entered into the field as the new type shows it.
        if (type >= 0)
            dialog->typeField()->setCurrentIndex(dialog->typeField()->findData(type));
        dialog->valueField()->setPlainText(value);
        QTest::mouseClick(dialog->findChild<QPushButton *>("saveVariableButton"), Qt::LeftButton);
        // The page has no detail dialog any more once the save is through; only then is the model
        // read.
        QTRY_VERIFY(!m_page->detailDialog());
        QCOMPARE(variable(id)->name, storedName);
        QCOMPARE(QString::fromStdString(variable(id)->value().dump()), storedJson);
        // A renamed variable keeps its place.
        QCOMPARE(int(variableIds().indexOf(id)), before);
        // A new value alone is runtime state and leaves the document clean; a new name or type
        // makes it dirty.
        QCOMPARE(m_document->isDirty(), structural);
    }

    void detailTypeWaitsForSaveAndDeleteCanBeCancelled()
    {
        QVERIFY(openTab());
        VariableDetailDialog *dialog = m_page->showVariableDetail("v4");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // A list is edited as one text with its items joined by a comma and a space.
        QCOMPARE(dialog->valueField()->toPlainText(), QString("a, b"));
        // Two lines for a list.
        const int listHeight = dialog->valueField()->height();
        test::saveScreenshot(dialog, QStringLiteral("variables_tab_detail_list"));
        dialog->typeField()->setCurrentIndex(dialog->typeField()->findData(int(VariableType::string)));
        QVERIFY(dialog->valueField()->height() < listHeight);
        // The dialog already shows the string form, but the variable in the document is still a
        // list until Save is pressed.
        QCOMPARE(variable("v4")->type, VariableType::list);
        QTest::mouseClick(dialog->findChild<QPushButton *>("deleteVariableButton"), Qt::LeftButton);
        // Turning the question down leads back to the open detail dialog, with the variable still
        // there.
        answer("deleteVariablesDialog", false);
        QVERIFY(dialog->isVisible());
        QVERIFY(variable("v4"));
        dialog->close();
        QTRY_VERIFY(!m_page->detailDialog());
        // Closed without Save: the variable is as it was.
        QCOMPARE(variable("v4")->type, VariableType::list);
        // Checked before the second round, so the dirty state at the end can only come from the
        // confirmed delete.
        QVERIFY(!m_document->isDirty());
        dialog = m_page->showVariableDetail("v4");
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>("deleteVariableButton"), Qt::LeftButton);
        answer("deleteVariablesDialog", true);
        // Confirming the delete closes the detail dialog along with the question, since its
        // variable no longer exists.
        QTRY_VERIFY(!m_page->detailDialog());
        QVERIFY(!variable("v4"));
        QVERIFY(m_document->isDirty());
    }
};

QTEST_MAIN(TestVariablesTabPage)
#include "tst_variables_tab_page.moc"
