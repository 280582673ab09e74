// The recovery page over a layout stored with one damage of each kind: the
// issues listed by category, each fix and remap, a batch, the bulk repairs
// with their undo, the raw JSON editor, the three copies and the reset, all
// driven from the layout device page; the page's dirty mark follows the
// layout's JSON.
#include "core/layout/analysis/layout_integrity_analyzer.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/placeholder_component.h"
#include "core/layout/model/text_component.h"
#include "support/ui/device_page_fixture.h"
#include "support/wait_task.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/recovery/layout_recovery_wizard.h"
#include "ui/widgets/page_scaffold.h"

#include "support/ui/layout_records.h"
#include "support/ui/widget_steps.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::shownWindow;
using test::waitTask;

namespace {

using Cat = LayoutIssueCategory;

// A layout device's record holding `layoutText`.
DeviceItem recoveryRecord(qint64 id, const QString &layoutText)
{
    // The device name "Recovery" is fixed here because rawJsonCopiesAndScrap() looks for the line
    // "Device: Recovery" in the issue report. Another name breaks that check.
    return test::layoutRecord(id, QStringLiteral("Recovery"), layoutText);
}

// Sets id and name and leaves the other fields at their defaults, so a command built here refers
// to nothing until damagedLayout() points it at a missing folder.
LayoutCommand command(const QString &id, const QString &name)
{
    LayoutCommand result;
    result.id = id;
    result.name = name;
    return result;
}

// One damage per kind: b1's command, b2's macro, x1's variable, c2's folder,
// a stale "c:" order entry, a stale member of g1, pj1's page, d1's orphan
// group index, a macro step's command, and an unknown component type read as a placeholder. c1
// carries a password as layouts stored before the secret store did.
QString damagedLayout(bool damaged = true)
{
    // Builds an intact two-page layout first and adds the damage in the `if (damaged)` blocks.
    // With `damaged` false the same layout comes out whole, which the raw editor test uses as its
    // good text. The tests count issues per kind, so a further damage put in here changes the
    // numbers they expect.
    LayoutModel layout = LayoutModel::empty();
    layout.canvasWidth = 600;
    layout.canvasHeight = 300;
    layout.pages.first()->id = QStringLiteral("p1");
    layout.pages.append(std::make_shared<OperationPage>(QStringLiteral("p2"), QStringLiteral("Second")));
    layout.commands = {command("c1", "Power"), command("c2", "Input")};
    // c2 exists but is left out of the order on purpose: when the stale entry is later remapped to
    // c2, finding "c:c2" in the order proves that the remap wrote it.
    layout.commandOrder = {QStringLiteral("c:c1")};
    LayoutMacro macro;
    macro.id = QStringLiteral("m1");
    macro.name = QStringLiteral("Startup");
    if (damaged) {
        // This is the second missing command next to b1's. It sits in a macro step, where the
        // wizard shows the information mark in place of a fix, so it outlasts b1's repair.
        MacroStep step;
        step.commandId = QStringLiteral("gone_step");
        macro.steps = {step};
    }
    layout.macros = {macro};
    layout.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("v1"), QStringLiteral("Input"),
                                                             VariableType::string, Json("")));
    // A reference into the first page's list, so the appends below go straight into the layout.
    // The list holds shared pointers, which is why fields set on b1, b2, x1, pj1 and d1 after the
    // append still reach it.
    QList<ComponentPtr> &components = layout.pages.first()->components;
    auto b1 = std::make_shared<ButtonComponent>(QStringLiteral("b1"), QStringLiteral("One"), 10, 10, 120, 48);
    auto b2 = std::make_shared<ButtonComponent>(QStringLiteral("b2"), QStringLiteral("Two"), 140, 10, 120, 48);
    auto x1 = std::make_shared<TextComponent>(QStringLiteral("x1"), QStringLiteral("T"));
    auto pj1 = std::make_shared<PageJumpButtonComponent>(QStringLiteral("pj1"));
    pj1->targetPageId = QStringLiteral("p2");
    auto d1 = std::make_shared<DropdownComponent>(QStringLiteral("d1"), QStringList{"a", "b"});
    components << b1 << b2 << x1 << pj1 << d1;
    ButtonGroup group;
    group.id = QStringLiteral("g1");
    group.name = QStringLiteral("Inputs");
    group.componentIds = {QStringLiteral("b1"), QStringLiteral("b2")};
    // The group is still a local value here, so the stale member "ghost" has to be added before
    // addGroup() receives it. b1 and b2 do exist and stay valid members after the repair.
    if (damaged) {
        b1->commandId = QStringLiteral("gone_cmd");
        b2->macroId = QStringLiteral("gone_macro");
        x1->variableId = QStringLiteral("gone_var");
        layout.commands[1].folderId = QStringLiteral("gone_folder");
        layout.commandOrder << QStringLiteral("c:gone_c");
        group.componentIds << QStringLiteral("ghost");
        pj1->targetPageId = QStringLiteral("gone_page");
        d1->groupIndexValues = GroupIndexValues{{QStringLiteral("i"), 1}};
    }
    layout.addGroup(group);
    // The remaining two damages, a component of unknown type and a stored password, are written
    // into the JSON, past the model and its component classes.
    Json object = layout.toJson();
    if (damaged) {
        object["pages"][0]["components"].push_back(
            Json{{"id", "h1"}, {"type", "hologram"}, {"x", 0}, {"y", 200}, {"width", 80}, {"height", 40}});
        object["commands"][0]["basicAuthPassword"] = "hunter2";
    }
    // A fixed time keeps this field from depending on the clock, so the text is the same from one
    // call to the next.
    object["lastModifiedEpochMs"] = 1000;
    return toJsonText(object, 2);
}

// Waits until the control is visible, scrolls to it if its window has a "recoveryScroll" area, and
// clicks its centre. Windows without that area skip the scroll, so the device page's own buttons
// work too. A null or hidden control fails the test, but QVERIFY returns from this helper alone
// and the caller runs on.
void clickShown(QWidget *control)
{
    QVERIFY(control);
    QVERIFY(QTest::qWaitFor([control] { return control->isVisible(); }));
    if (auto *scroll = qobject_cast<QScrollArea *>(control->window()->findChild<QScrollArea *>(
            QStringLiteral("recoveryScroll"))))
        scroll->ensureWidgetVisible(control);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

// Finds the first button below `parent`, at any depth, whose text equals the label exactly.
// isHidden() is true just for widgets hidden explicitly, so a button whose parent is not shown yet
// still counts. A null parent gives null, which lets answer() and action() pass on a lookup that
// found nothing.
QPushButton *buttonIn(QWidget *parent, const QString &label)
{
    if (!parent)
        return nullptr;
    for (QPushButton *button : parent->findChildren<QPushButton *>())
        if (button->text() == label && !button->isHidden())
            return button;
    return nullptr;
}

// Answers the open dialog `name` with the button `label`.
bool answer(const QString &name, const QString &label)
{
    // False if the dialog has no such button, and also if a modal window is still active when the
    // wait runs out. A true result therefore means the dialog has closed, and the caller can go on
    // with the page beneath it.
    QDialog *dialog = shownWindow(name);
    QPushButton *button = buttonIn(dialog, label);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return QTest::qWaitFor([] { return !QApplication::activeModalWidget(); });
}

// Reduces the issues to their distinct categories, sorted by enum value. The two missing commands
// of damagedLayout() give one entry. A list compared with the result must name each category once
// and in the enum's order, whatever order the wizard lists the issues in.
QList<Cat> categories(const LayoutIssues &issues)
{
    QList<Cat> result;
    for (const LayoutIssue &issue : issues)
        if (!result.contains(issue.category))
            result << issue.category;
    std::sort(result.begin(), result.end());
    return result;
}

// A null `page` tells the caller that a step of openWizard() failed, so the tests check it before
// they use anything else.
struct Opened
{
    LayoutDevicePage *page = nullptr;
    LayoutRecoveryWizardPage *wizard = nullptr;
};

// Stores the layout, opens its device page, waits for the load to end and turns down the question
// about issues. It stops at the device page, with the banner as the way on; review() opens the
// wizard from there. A load that does not finish in time, or a question that cannot be answered,
// gives an empty Opened.
Opened openWizard(DevicePageFixture &f, qint64 id, const QString &text)
{
    Opened opened;
    DeviceItem record = recoveryRecord(id, text);
    waitTask(f.devices().insertDevice(record));
    opened.page = f.open<LayoutDevicePage>(f.stored(id), test::kLayoutRoute);
    if (!opened.page || !QTest::qWaitFor([&] { return !opened.page->isLoading() && opened.page->pageView(); }))
        return {};
    // The load asks about its issues first; these tests go through the banner.
    if (opened.page->recoveryIssueCount() > 0 && !answer(QStringLiteral("layoutIssuesDialog"), QStringLiteral("Not now")))
        return {};
    return opened;
}

// Goes from the device page to the wizard through the banner's button. The wizard is looked up
// again on each pass of the wait, since it need not exist right after the click. Null means that
// the banner did not show or that no wizard was found.
LayoutRecoveryWizardPage *review(LayoutDevicePage *page)
{
    if (!QTest::qWaitFor([page] { return page->helperBanner()->isVisible(); }))
        return nullptr;
    clickShown(page->reviewButton());
    LayoutRecoveryWizardPage *wizard = nullptr;
    (void)QTest::qWaitFor([&] {
        wizard = page->window()->findChild<LayoutRecoveryWizardPage *>();
        return wizard && wizard->isVisible();
    });
    return wizard;
}

// The issues are taken into one local list so that begin() and end() belong to the same container.
// hasIssue() does the same.
qsizetype count(LayoutRecoveryWizardPage *wizard, Cat category)
{
    const LayoutIssues list = wizard->issues();
    return std::count_if(list.begin(), list.end(), [category](const LayoutIssue &i) { return i.category == category; });
}

// Gives a default LayoutIssue when the category has none, which looks like a result but names no
// real issue. Call it where the category is known to be present, as after the check that one
// missing command is left.
LayoutIssue first(LayoutRecoveryWizardPage *wizard, Cat category)
{
    for (const LayoutIssue &issue : wizard->issues())
        if (issue.category == category)
            return issue;
    return {};
}

// Reads the wizard's issues afresh on each call, so it can stand inside QTRY_VERIFY and see a
// repair that arrives late.
bool hasIssue(LayoutRecoveryWizardPage *wizard, Cat category)
{
    const LayoutIssues list = wizard->issues();
    return std::any_of(list.begin(), list.end(), [category](const LayoutIssue &i) { return i.category == category; });
}

// The action `label` of the first listed issue of the category.
QPushButton *action(LayoutRecoveryWizardPage *wizard, Cat category, const QString &label)
{
    // Looks at the category's first issue and no further: if that tile lacks the label, the result
    // is null even when a later issue offers it. With two missing commands, "Fix" is therefore
    // found only while b1's issue is listed ahead of the macro step's.
    for (const LayoutIssue &issue : wizard->issues())
        if (issue.category == category)
            return buttonIn(wizard->issueTile(issue), label);
    return nullptr;
}

// Finds the entry by its exact text, so the ellipsis must be the single character "…" and not
// three dots. Callers trigger the action directly, without opening the menu.
QAction *menuAction(LayoutRecoveryWizardPage *wizard, const QString &text)
{
    auto *more = wizard->findChild<QToolButton *>(QStringLiteral("recoveryMenu"));
    for (QAction *action : more->menu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Keeps the modification time, so two equal texts mean that the layout was not even read anew in
// between. Where a layout has been restored, by undo or by discard, the tests compare
// contentJson() instead. The overload for a page reads the open document, not the copy the wizard
// works on.
QString layoutJson(const LayoutModel &layout) { return toJsonText(layout.toJson()); }
QString layoutJson(LayoutDevicePage *page) { return layoutJson(page->document()->layout()); }

// Without the modification time, which every read sets anew.
QString contentJson(const LayoutModel &layout)
{
    Json object = layout.toJson();
    object.erase("lastModifiedEpochMs");
    return toJsonText(object);
}

// Types the id into the filter, which must leave exactly one row, and clicks that row; the click
// alone has to close the picker. The count is checked before item(0) is used, because an empty
// list would give a null item. The mouse event goes to the viewport, where an item view takes its
// clicks.
void pickInPicker(const QString &id)
{
    auto *picker = shownWindow(QStringLiteral("recoveryPicker"));
    QVERIFY(picker);
    auto *filter = picker->findChild<QLineEdit *>(QStringLiteral("pickerFilter"));
    QTest::keyClicks(filter, id);
    auto *list = picker->findChild<QListWidget *>(QStringLiteral("pickerList"));
    test::saveScreenshot(picker, QStringLiteral("layout_recovery_picker"));
    QCOMPARE(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

} // namespace

// Each test has its own fixture and record, so none depends on what another has stored. The usual
// path is openWizard(), review(), some repairs in the wizard, the back button, and then a look at
// the page's document to see what arrived there.
class TestLayoutRecoveryWizard : public QObject
{
    Q_OBJECT

private slots:
    // The order of steps matters. Single repairs come first and remove one damage at a time, the
    // batch takes what is left, and its undo gives the bulk repairs their starting point. The
    // counts in the later messages depend on what earlier steps have already repaired.
    void repairsEachIssueAndFollowsTheDirtyMark()
    {
        DevicePageFixture f;
        Opened o = openWizard(f, 71, damagedLayout());
        QVERIFY(o.page);
        LayoutRecoveryWizardPage *w = review(o.page);
        QVERIFY(w);
        // Written in the enum's order, because categories() sorts its result and the two lists are
        // compared item by item.
        const QList<Cat> all{Cat::parseError, Cat::unknownComponentType, Cat::missingCommand, Cat::missingMacro, Cat::missingVariable,
                             Cat::invalidCommandFolder,  Cat::buttonGroupStaleComponentIds, Cat::orphanGroupMembership,
                             Cat::commandOrderStaleEntry, Cat::missingPage};
        QCOMPARE(categories(w->issues()), all);
        for (Cat category : all)
            QVERIFY2(w->findChild<QWidget *>(QStringLiteral("category_") + layoutIssueCategoryName(category)),
                     qPrintable(layoutIssueCategoryName(category)));
        // Opening the wizard and analysing the layout must not count as an edit.
        QVERIFY(!o.page->document()->isDirty());
        f.screenshot(QStringLiteral("layout_recovery_800"));

        // Each issue's own action, then its category is gone.
        QPushButton *fix = action(w, Cat::missingCommand, QStringLiteral("Fix"));
        QVERIFY(fix);
        clickShown(fix);
        QCOMPARE(f.message(), QStringLiteral("Applied fix."));
        // The macro step's missing command is left, with nothing but the information mark.
        QTRY_COMPARE(count(w, Cat::missingCommand), 1);
        QVERIFY(w->issueTile(first(w, Cat::missingCommand))->findChild<QLabel *>(QStringLiteral("infoOnly")));

        // b2's missing macro is pointed at m1, the one macro in the layout.
        QPushButton *remap = action(w, Cat::missingMacro, QStringLiteral("Remap…"));
        QVERIFY(remap);
        clickShown(remap);
        pickInPicker(QStringLiteral("m1"));
        QTRY_VERIFY(!hasIssue(w, Cat::missingMacro));
        QCOMPARE(f.message(), QStringLiteral("Remapped reference."));

        // The new variable takes the missing id as its name, so x1's reference "gone_var" is met
        // without a change to x1.
        clickShown(action(w, Cat::missingVariable, QStringLiteral("Create variable")));
        QTRY_VERIFY(!hasIssue(w, Cat::missingVariable));
        QCOMPARE(f.message(), QStringLiteral("Created variable \"gone_var\"."));

        clickShown(action(w, Cat::invalidCommandFolder, QStringLiteral("Create folder…")));
        auto *folder = shownWindow(QStringLiteral("createFolderDialog"));
        QVERIFY(folder);
        QCOMPARE(folder->findChild<QLineEdit *>(QStringLiteral("folderName"))->text(),
                 QStringLiteral("Recovered (gone_folder)"));
        // An empty name is accepted and replaced by "Folder", as the check on the created folder
        // shows. Clearing the suggested text tests that fallback, not the suggestion.
        folder->findChild<QLineEdit *>(QStringLiteral("folderName"))->clear();
        QVERIFY(answer(QStringLiteral("createFolderDialog"), QStringLiteral("Create")));
        QTRY_VERIFY(!hasIssue(w, Cat::invalidCommandFolder));
        QCOMPARE(w->layout().commandFolders.value(0).name, QStringLiteral("Folder"));

        clickShown(action(w, Cat::commandOrderStaleEntry, QStringLiteral("Remap…")));
        pickInPicker(QStringLiteral("c2"));
        QTRY_VERIFY(!hasIssue(w, Cat::commandOrderStaleEntry));
        // The order held "c:c1" and the stale "c:gone_c" before, so "c:c2" can only come from the
        // remap.
        QVERIFY(w->layout().commandOrder.contains(QStringLiteral("c:c2")));

        // A batch of the rest that is fixable: stale member, missing page, orphan index.
        clickShown(w->findChild<QPushButton *>(QStringLiteral("selectAllFixable")));
        QTRY_VERIFY(!w->selectedKeys().isEmpty());
        clickShown(w->findChild<QPushButton *>(QStringLiteral("applySelectedFixes")));
        QTRY_VERIFY(f.message().startsWith(QStringLiteral("Applied ")));
        // The strict reader's error names no component: it stays, with nothing to do.
        QCOMPARE(categories(w->issues()), (QList<Cat>{Cat::parseError, Cat::missingCommand}));
        QVERIFY(w->hasUndoSnapshot());

        // Undo returns to the layout before the batch, twice alike.
        w->undoAction()->trigger();
        QTRY_COMPARE(f.message(), QStringLiteral("Restored layout from undo snapshot."));
        const QString restored = contentJson(w->layout());
        QVERIFY(hasIssue(w, Cat::missingPage));
        w->undoAction()->trigger();
        QCOMPARE(contentJson(w->layout()), restored);

        // Each bulk repair, with its confirmation.
        // Each bulk repair with its confirmation, its undo, and again.
        const auto placeholders = [w] {
            const auto components = w->layout().allComponents();
            return std::any_of(components.begin(), components.end(), [](const ComponentPtr &c) {
                return std::dynamic_pointer_cast<PlaceholderComponent>(c) != nullptr;
            });
        };
        // Each row names the button, the confirming label, the start of the message and a test for
        // the damage. The counts are 1 because of the earlier steps: of two missing commands "Fix"
        // removed b1's and left the macro step's, pj1 holds the one missing page, and h1 is the
        // one placeholder.
        const struct { const char *button, *confirm, *message; std::function<bool()> present; } bulk[] = {
            {"clearMissingCommands", "Clear", "Cleared missing command references in 1 place(s).",
             [w] { return hasIssue(w, Cat::missingCommand); }},
            {"clearMissingPages", "Clear", "Cleared missing page references in 1 place(s).",
             [w] { return hasIssue(w, Cat::missingPage); }},
            {"removePlaceholders", "Remove", "Removed 1 placeholder(s).", placeholders},
        };
        for (const auto &row : bulk) {
            const QString button = QString::fromLatin1(row.button);
            // The damage must be there before the repair, or its absence afterwards would prove
            // nothing.
            QVERIFY2(row.present(), row.button);
            for (int pass = 0; pass < 2; ++pass) {
                clearNSnackBar(w);
                clickShown(w->findChild<QPushButton *>(button));
                QVERIFY(answer(QStringLiteral("recoveryConfirm"), QString::fromLatin1(row.confirm)));
                QTRY_VERIFY2(f.message().startsWith(QString::fromLatin1(row.message)), qPrintable(f.message()));
                QVERIFY2(!row.present(), row.button);
                // The first pass is undone to show that each bulk repair takes its own snapshot.
                // The second is left standing, so the next row starts from a layout with this
                // damage gone.
                if (pass == 0) {
                    w->undoAction()->trigger();
                    QVERIFY2(row.present(), row.button);
                }
            }
        }
        clickShown(w->findChild<QPushButton *>(QStringLiteral("applySafeFixes")));
        // One fix is left for this button: the stale order entry was remapped earlier, so the
        // count of 1 is the member "ghost" of g1. d1's orphan index is not among the safe fixes
        // and stays.
        QTRY_VERIFY(f.message().startsWith(QStringLiteral("Applied 1 safe fix(es)")));
        QVERIFY(!hasIssue(w, Cat::buttonGroupStaleComponentIds));

        // Back: the layout changed, so the page holds unsaved edits that analyse clean but the orphan index.
        clickShown(w->scaffold()->backButton());
        // Waits until the wizard no longer exists, then for the dirty mark, since the page
        // receives the repaired layout as the wizard closes.
        QTRY_VERIFY(!o.page->window()->findChild<LayoutRecoveryWizardPage *>());
        QTRY_VERIFY(o.page->document()->isDirty());
    }

    // The page repairs a copy: the open layout changes once, when it closes,
    // and the session's discard takes that edit back to the stored text as it
    // was, byte for byte, with nothing written.
    void fixesArriveAsOneEditThatDiscardTakesBack()
    {
        DevicePageFixture f;
        const QString stored = damagedLayout();
        Opened o = openWizard(f, 76, stored);
        QVERIFY(o.page);
        const std::shared_ptr<LayoutDocument> document = o.page->document();
        // Two forms of the starting layout: the full text shows that the document stays untouched
        // while the wizard is open, and the one without the time is compared after the discard,
        // where the time may differ.
        const QString open = layoutJson(o.page);
        const QString openContent = contentJson(document->layout());
        // Collects the document's change notices. The expected count is 0 while the wizard repairs
        // its copy, 1 once it has closed, and 2 after the discard.
        QList<LayoutChange> notices;
        QObject::connect(document.get(), &LayoutDocument::changed, o.page,
                         [&notices](const LayoutChange &change) { notices << change; });
        LayoutRecoveryWizardPage *w = review(o.page);
        QVERIFY(w);
        clickShown(action(w, Cat::missingCommand, QStringLiteral("Fix")));
        QTRY_COMPARE(f.message(), QStringLiteral("Applied fix."));
        clickShown(w->findChild<QPushButton *>(QStringLiteral("applySafeFixes")));
        QTRY_VERIFY(f.message().startsWith(QStringLiteral("Applied ")));
        QCOMPARE(layoutJson(o.page), open);
        QCOMPARE(notices.count(), 0);

        clickShown(w->scaffold()->backButton());
        QTRY_VERIFY(!o.page->window()->findChild<LayoutRecoveryWizardPage *>());
        QTRY_COMPARE(notices.count(), 1);
        // The repairs arrive as one replacement of the whole contents, not as one notice per fix.
        QVERIFY(notices.at(0).replacesContents());
        QVERIFY(document->isDirty());
        // The stale entry went away in the wizard's copy, so its absence here shows that the copy
        // reached the document.
        QVERIFY(!document->layout().commandOrder.contains(QStringLiteral("c:gone_c")));

        document->discard();
        // Checked without waiting: discard() has to send its notice and clear the dirty mark
        // before it returns.
        QCOMPARE(notices.count(), 2);
        QVERIFY(!document->isDirty());
        QCOMPARE(contentJson(document->layout()), openContent);
        // Running writes must end before the record is read, or a late one could slip past the
        // comparison. The stored text is compared as it is, with its spacing, time and password
        // field.
        waitTask(f.context().layouts().waitForRunningWrites(76));
        QCOMPARE(f.stored(76).layoutData.get(), stored);
    }

    void closingWithoutChangeLeavesTheLayoutClean()
    {
        DevicePageFixture f;
        Opened o = openWizard(f, 72, damagedLayout());
        QVERIFY(o.page);
        LayoutRecoveryWizardPage *w = review(o.page);
        QVERIFY(w);
        // Taken with the modification time, so that even replacing the layout by an equal one
        // would be noticed after the wizard closes.
        const QString before = layoutJson(o.page);
        // Cancelled dialogs change nothing either.
        clickShown(w->findChild<QPushButton *>(QStringLiteral("removePlaceholders")));
        QVERIFY(answer(QStringLiteral("recoveryConfirm"), QStringLiteral("Cancel")));
        clickShown(action(w, Cat::missingMacro, QStringLiteral("Remap…")));
        QVERIFY(answer(QStringLiteral("recoveryPicker"), QStringLiteral("Cancel")));
        clickShown(w->scaffold()->backButton());
        QTRY_VERIFY(!o.page->window()->findChild<LayoutRecoveryWizardPage *>());
        QCOMPARE(layoutJson(o.page), before);
        QVERIFY(!o.page->document()->isDirty());
    }

    void openInEditorShowsTheIssuesPage()
    {
        // The damaged page second: the device page starts on the other one.
        Json object = parseJson(damagedLayout().toUtf8());
        // After the swap p2 has index 0 and p1, with the damaged components, has index 1. "Open in
        // editor" must then move the page from 0 to 1; without the swap the index would be 0
        // before and after, and the check would pass with no jump at all.
        std::swap(object["pages"][0], object["pages"][1]);
        DevicePageFixture f;
        Opened o = openWizard(f, 74, toJsonText(object));
        QVERIFY(o.page);
        QCOMPARE(o.page->currentPageIndex(), 0);
        LayoutRecoveryWizardPage *w = review(o.page);
        QVERIFY(w);
        const LayoutIssue issue = first(w, Cat::missingMacro);
        const auto target = w->focusTargetForIssue(issue);
        QVERIFY(target);
        // The missing macro belongs to b2 on p1, so both ids can be checked before the click makes
        // use of them.
        QCOMPARE(target->pageId, std::optional<QString>(QStringLiteral("p1")));
        QCOMPARE(target->componentId, QStringLiteral("b2"));
        clickShown(action(w, Cat::missingMacro, QStringLiteral("Open in editor")));
        QTRY_VERIFY(!o.page->window()->findChild<LayoutRecoveryWizardPage *>());
        QTRY_COMPARE(o.page->currentPageIndex(), 1);
        // Jumping to an issue closes the wizard without a repair, so the document has to stay
        // clean.
        QVERIFY(!o.page->document()->isDirty());
    }

    // A load that left issues asks whether to open the checklist; a stored
    // layout no reader accepts says it could not be read and leads there too.
    void loadOffersRecovery_data()
    {
        // The column names must match the variables in QFETCH. The test function runs once per row
        // with a fresh fixture, which is why both rows can use the same record id.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("broken references") << damagedLayout() << false;
        QTest::newRow("text no reader accepts") << QStringLiteral("{\"pages\": [{\"id\": ") << true;
    }
    void loadOffersRecovery()
    {
        QFETCH(QString, stored);
        QFETCH(bool, unreadable);
        DevicePageFixture f;
        // The record is stored and opened by hand, since openWizard() would turn down the very
        // question this test looks at.
        DeviceItem record = recoveryRecord(75, stored);
        QVERIFY(waitTask(f.devices().insertDevice(record)));
        LayoutDevicePage *page = f.open<LayoutDevicePage>(f.stored(75), test::kLayoutRoute);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading() && page->pageView());
        QCOMPARE(page->document()->isUnreadable(), unreadable);
        // Text that no reader accepts must also count as at least one issue, or the question would
        // not appear. The number is read from the page so that the dialog's text can be checked
        // against it for both rows.
        const qsizetype count = page->recoveryIssueCount();
        QVERIFY(count > 0);
        QDialog *question = nullptr;
        // The assignment inside the macro is repeated until the dialog is shown, and leaves the
        // pointer set for the checks below.
        QTRY_VERIFY((question = shownWindow(QStringLiteral("layoutIssuesDialog"))));
        QCOMPARE(question->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                 QStringLiteral("This layout has %1 issue(s) (broken references or recovered JSON). Open the recovery "
                                "checklist?")
                     .arg(count));
        test::saveScreenshot(question, QStringLiteral("layout_issues_question"));
        // The two rows take different ways to the wizard. For unreadable text the question is
        // turned down first, to show that the page still offers its own button; for broken
        // references the dialog's button leads there directly.
        if (unreadable) {
            QVERIFY(answer(QStringLiteral("layoutIssuesDialog"), QStringLiteral("Not now")));
            QCOMPARE(page->pageView()->message(), QStringLiteral("This layout could not be read."));
            for (QSize size : {QSize(800, 600), QSize(1280, 800), QSize(1920, 1080)}) {
                f.resize(size);
                f.screenshot(QStringLiteral("layout_unreadable_%1x%2").arg(size.width()).arg(size.height()));
            }
            clickShown(page->pageView()->findChild<QPushButton *>(QStringLiteral("openRecoveryButton")));
        } else {
            QVERIFY(answer(QStringLiteral("layoutIssuesDialog"), QStringLiteral("Open recovery")));
        }
        QTRY_VERIFY(page->window()->findChild<LayoutRecoveryWizardPage *>()
                    && page->window()->findChild<LayoutRecoveryWizardPage *>()->isVisible());
    }

    void rawJsonCopiesAndScrap()
    {
        DevicePageFixture f(QSize(1920, 1080));
        Opened o = openWizard(f, 73, damagedLayout());
        QVERIFY(o.page);
        LayoutRecoveryWizardPage *w = review(o.page);
        QVERIFY(w);
        f.screenshot(QStringLiteral("layout_recovery_1920"));

        // The three copies: none carries the password.
        const struct { const char *button; const char *message; } copies[] = {
            {"copyStoredRaw", "Copied raw layout JSON to clipboard."},
            {"copyCurrentJson", "Copied portable layout JSON"},
        };
        for (const auto &row : copies) {
            clickShown(w->findChild<QPushButton *>(QString::fromLatin1(row.button)));
            // The message is awaited first, so the clipboard is read after the copy is done. The
            // check that the text is not empty keeps the missing password from being met by an
            // empty clipboard.
            QTRY_COMPARE(f.message(), QString::fromLatin1(row.message));
            QVERIFY(!QGuiApplication::clipboard()->text().contains(QStringLiteral("hunter2")));
            QVERIFY(!QGuiApplication::clipboard()->text().isEmpty());
        }
        // The clipboard still holds the last row's text here, the portable JSON, so the order of
        // the rows matters. It shows that the command c1 was copied along, even though its
        // password was not.
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("\"c1\"")));
        menuAction(w, QStringLiteral("Copy issue report"))->trigger();
        QTRY_COMPARE(f.message(), QStringLiteral("Issue report copied to clipboard."));
        const QString report = QGuiApplication::clipboard()->text();
        QVERIFY(report.startsWith(QStringLiteral("Layout recovery report (")));
        QVERIFY(report.contains(QStringLiteral("\nDevice: Recovery\n")));
        QVERIFY(report.contains(QStringLiteral("] missingCommand: ")));
        // The value contains an escaped quote. Masking has to run on to the closing quote:
        // stopping at the escaped one would leave the rest of the password, b, in the text. The
        // field after it stays as it was.
        QCOMPARE(maskStoredPasswords(QStringLiteral("{\"basicAuthPassword\": \"a\\\"b\", \"x\": 1}")),
                 QStringLiteral("{\"basicAuthPassword\": \"********\", \"x\": 1}"));

        // The raw editor: refused texts change nothing, a good one replaces the layout.
        const QString before = layoutJson(w->layout());
        // Three different reasons to refuse: valid JSON that is an array and not an object, text
        // cut off in the middle, and an object whose version is not accepted.
        const QStringList refused{QStringLiteral("[1, 2]"), QStringLiteral("{\"pages\": "),
                                  QStringLiteral("{\"version\": \"99.0\", \"pages\": []}")};
        for (const QString &text : refused) {
            QVERIFY(menuAction(w, QStringLiteral("Edit layout JSON (strict)…")));
            menuAction(w, QStringLiteral("Edit layout JSON (strict)…"))->trigger();
            auto *editor = shownWindow(QStringLiteral("rawJsonEditor"));
            QVERIFY(editor);
            editor->findChild<QPlainTextEdit *>(QStringLiteral("rawJsonText"))->setPlainText(text);
            QVERIFY(answer(QStringLiteral("rawJsonEditor"), QStringLiteral("Apply strict parse")));
            QTRY_VERIFY2(f.message().startsWith(QStringLiteral("Strict parse failed: ")), qPrintable(text));
            // Compared with the modification time included, so a refused text must not cause the
            // layout to be set again, not even to the same contents.
            QCOMPARE(layoutJson(w->layout()), before);
        }
        menuAction(w, QStringLiteral("Edit layout JSON (strict)…"))->trigger();
        auto *editor = shownWindow(QStringLiteral("rawJsonEditor"));
        QVERIFY(editor);
        test::saveScreenshot(editor, QStringLiteral("layout_recovery_raw_json"));
        // The same layout without its damages, so the analysis has to come out empty after the
        // replacement.
        editor->findChild<QPlainTextEdit *>(QStringLiteral("rawJsonText"))->setPlainText(damagedLayout(false));
        QVERIFY(answer(QStringLiteral("rawJsonEditor"), QStringLiteral("Apply strict parse")));
        QTRY_COMPARE(f.message(), QStringLiteral("Replaced layout from portable JSON parse"));
        QVERIFY(w->issues().isEmpty());
        QTRY_VERIFY(w->findChild<QLabel *>(QStringLiteral("noIssues")));
        QVERIFY(!w->findChild<QWidget *>(QStringLiteral("recoveryBottomBar"))->isVisible());
        // Nothing to fix: it says so and offers no repair, only the copies and the reset.
        // Shown once the new list's labels are shown (a child added to a shown list shows on the next pass).
        QTRY_VERIFY(w->findChild<QLabel *>(QStringLiteral("nothingToFix"))
                    && w->findChild<QLabel *>(QStringLiteral("nothingToFix"))->isVisible());
        // Hidden, not removed: the buttons can still be found by name, so the check is on their
        // visibility.
        for (const char *repair : {"applySafeFixes", "clearMissingCommands", "clearMissingPages", "removePlaceholders",
                                   "selectAllFixable", "clearSelection"})
            QVERIFY2(!w->findChild<QPushButton *>(QLatin1String(repair))->isVisible(), repair);
        for (const char *kept : {"copyStoredRaw", "copyCurrentJson", "scrapLayout"})
            QVERIFY2(w->findChild<QPushButton *>(QLatin1String(kept))->isVisible(), kept);
        test::saveScreenshot(w->window(), QStringLiteral("layout_recovery_nothing_to_fix"));

        // Scrap: one blank page, and the wizard closes; the page holds the edit.
        clickShown(w->findChild<QPushButton *>(QStringLiteral("scrapLayout")));
        QVERIFY(answer(QStringLiteral("recoveryConfirm"), QStringLiteral("Reset")));
        // The reset closes the wizard by itself, with no click on the back button.
        QTRY_VERIFY(!o.page->window()->findChild<LayoutRecoveryWizardPage *>());
        QTRY_VERIFY(o.page->document()->isDirty());
        const LayoutModel &layout = o.page->document()->layout();
        // The layout set in the raw editor had two pages, two commands, a macro, a variable, a
        // group and one order entry. The single page and the empty lists therefore come from the
        // reset.
        QCOMPARE(layout.pages.size(), 1);
        QCOMPARE(layout.pages.first()->name, QStringLiteral("Page 1"));
        QVERIFY(layout.commands.isEmpty() && layout.macros.isEmpty() && layout.variables.isEmpty()
                && layout.buttonGroups.isEmpty() && layout.commandOrder.isEmpty());
    }
};

// Creates the application object and runs the private slots as tests. The class is declared in a
// .cpp file, so the moc output has to be included below it; without that the Q_OBJECT members
// would be undefined at link time.
QTEST_MAIN(TestLayoutRecoveryWizard)
#include "tst_layout_recovery_wizard.moc"
