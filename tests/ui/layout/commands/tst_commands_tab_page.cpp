// The Commands tab on a layout with folders, an orphaned command, an
// uncategorized one and the device's library commands (one of them stored
// over): the three list layouts, the detail blocks, the View menu, selection
// mode with its section boxes, the filter, the empty state, the keyboard,
// and changes handed to the open layout document, also while the layout
// page is still loading.
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/layout_device.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/layout/commands/command_library_header.h"
#include "ui/layout/commands/command_library_page.h"
#include "ui/layout/commands/command_row.h"
#include "ui/layout/commands/command_section.h"
#include "ui/layout/page/layout_device_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::waitTask;

namespace {

// The id under which each test stores its device; changeGoesThroughTheDocument also opens the
// document by it to compare it with the page's own.
constexpr qint64 kTabDeviceId = 41;

// Target and port are left out by most callers, which then get a command with neither. `folderId`
// may name a folder that does not exist; that is how the fixture makes its orphan.
LayoutCommand tabCommand(const QString &id, const QString &name, std::optional<QString> folderId, const QString &payload,
                  std::optional<QString> target = std::nullopt, std::optional<qint64> port = std::nullopt)
{
    LayoutCommand command =
        LayoutCommand::custom(id, name, Protocol::tcp, payload, PayloadFormat::string, std::move(target), port);
    command.folderId = std::move(folderId);
    return command;
}

// Projectors (two commands), Audio (one), Spare (none), an orphan, an
// uncategorized command, and the library's "Input HDMI" stored over.
QString tabFixtureLayout()
{
    LayoutModel layout = LayoutModel::empty();
    layout.commandFolders = {{"f1", "Projectors"}, {"f2", "Audio"}, {"f3", "Spare"}};
    LayoutCommand http = LayoutCommand::custom("c3", "Mute amplifier", Protocol::http, "{\"mute\":true}",
                                               PayloadFormat::string, "http://10.0.0.30/api/mute", 8080);
    http.httpMethod = HttpMethod::post;
    http.folderId = QStringLiteral("f2");
    // The id is the one the tab gives the library's TCP command "Input HDMI": the prefix "tcp_"
    // and the name. Because of it this entry takes the place of the library's command instead of
    // appearing beside it.
    LayoutCommand over = LayoutCommand::device("tcp_Input HDMI", "Input HDMI (stored)", "Input HDMI");
    over.folderId = QStringLiteral("f1");
    // "\\r" in the source is a backslash and an "r" in the payload, not a carriage return.
    layout.commands = {tabCommand("c1", "Power on", "f1", "PWR ON\\r", "10.0.0.5", 23),
                       tabCommand("c2", "Power off", "f1", "PWR OFF\\r", "10.0.0.5", 23), http,
                       tabCommand("c4", "Lost shutter", "gone", "SHUT 1"),
                       tabCommand("c5", "Lobby chime", QString(), "CHIME"), over};
    // "f:" marks folders and "c:" commands. "c2" stands before "c1" although the command list has
    // them the other way round, so tests expecting "Power off" first prove that this order is
    // used. The stored HDMI command is not listed and follows the ordered ones.
    layout.commandOrder = {"f:f1", "c:c2", "c:c1", "f:f2", "f:f3"};
    return toJsonText(layout.toJson());
}

// A folder but no command. The tab counts as empty only if the device brings no library commands
// either, so emptyState opens it with `library` false.
QString tabEmptyLayout()
{
    LayoutModel layout = LayoutModel::empty();
    layout.commandFolders = {{"f1", "Projectors"}};
    return toJsonText(layout.toJson());
}

// Lists the rows from top to bottom. Rows exist only for open sections, so a closed section adds
// nothing here. The tab replaces rows when it redraws, and a QPointer whose row was deleted is
// null and gets skipped.
QStringList tabRowNames(CommandLibraryPage *page)
{
    QStringList names;
    for (const QPointer<CommandRow> &tabRow : page->rows())
        if (tabRow)
            names << tabRow->findChild<QLabel *>(QStringLiteral("commandName"))->text();
    return names;
}

QStringList tabSectionTitles(CommandLibraryPage *page)
{
    QStringList titles;
    for (CommandSection *tabSection : page->sections())
        titles << tabSection->findChild<QLabel *>(QStringLiteral("sectionTitle"))->text();
    return titles;
}

// Finds a section by its visible title and returns null if there is none, for instance because the
// filter hides it.
CommandSection *tabSection(CommandLibraryPage *page, const QString &title)
{
    for (CommandSection *each : page->sections())
        if (each->findChild<QLabel *>(QStringLiteral("sectionTitle"))->text() == title)
            return each;
    return nullptr;
}

// Returns the row now on show for the command, or null if its section is closed or the command is
// gone. A redraw can replace the row, so the tests call this again for each step and do not keep
// the pointer.
CommandRow *tabRow(CommandLibraryPage *page, const QString &commandId)
{
    for (const QPointer<CommandRow> &each : page->rows())
        if (each && each->commandId() == commandId)
            return each;
    return nullptr;
}

// Sends a real mouse click to the middle of the widget, so the test takes the same path through
// event handling as a user does.
void tapWidget(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Clicks near the left edge, where a check box draws its indicator, and not in the middle, which
// on a wide box may lie beside the part that reacts. A box 20 pixels high is hit at (10, 10).
void tapBox(QCheckBox *box)
{
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

void tapButton(CommandLibraryPage *page, const QString &name)
{
    auto *button = page->findChild<QPushButton *>(name);
    // A disabled button would not react to the click and the test would fail later, at a place
    // that tells little. Checking here names the button in the message.
    QVERIFY2(button && button->isEnabled(), qPrintable(name));
    tapWidget(button);
}

// The menu is a window of its own, so it is looked up among the shown windows by its object name
// and not among the page's children.
QMenu *openTabViewMenu(CommandLibraryPage *page)
{
    tapWidget(page->header()->viewButton());
    return test::shownWindow<QMenu>(QStringLiteral("commandViewMenu"));
}

// Entries carry their value in the action's data, so the search does not depend on the visible
// text. Returns null if no entry has the value.
QAction *tabMenuEntry(QMenu *menu, const QString &value)
{
    for (QAction *action : menu->actions())
        if (action->data().toString() == value)
            return action;
    return nullptr;
}

// Chooses an entry as a user does, with a click in the opened menu. It works only for entries that
// are enabled in the present layout: the detail entries need the Details layout to be chosen
// first.
void chooseView(CommandLibraryPage *page, const QString &value)
{
    QMenu *menu = openTabViewMenu(page);
    QVERIFY(menu);
    QAction *action = tabMenuEntry(menu, value);
    QVERIFY2(action, qPrintable(value));
    // Entries with a value are QWidgetActions that show a widget of their own. The click has to go
    // to that widget, and the cast depends on the entries being built this way.
    QWidget *entry = static_cast<QWidgetAction *>(action)->defaultWidget();
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    // Waits for the menu to close, so that the next opening cannot find this one still on show.
    QTRY_VERIFY(!menu->isVisible());
}

} // namespace

// Most tests open the tab alone with openTab and work on it with real clicks and keys; the last
// two put it together with the whole layout page. Widgets are looked up by object name, so
// renaming one in the tab breaks the tests that search for it.
class TestCommandsTabPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicePageFixture> m_fixture;
    // Owns the page through Qt's parent relation. m_page is a QPointer and turns null by itself
    // when the host deletes the page.
    std::unique_ptr<QWidget> m_host;
    QPointer<CommandLibraryPage> m_page;

    // The tab alone, over the stored layout, for a device whose library holds
    // "Power On" and "Input HDMI" (unless `library` is false).
    CommandLibraryPage *openTab(const QString &layoutText, QSize size = QSize(800, 600), bool library = true)
    {
        m_fixture = std::make_unique<DevicePageFixture>(size);
        DeviceItem record = test::layoutRecord(kTabDeviceId, "Commands", layoutText);
        waitTask(m_fixture->devices().insertDevice(record));
        auto device = std::make_shared<Device>(m_fixture->context());
        // The record comes back from storage, so the device carries the item as it was stored.
        device->item = m_fixture->stored(kTabDeviceId);
        if (library)
            device->tcp = Json{{"Power On", "PWR1"}, {"Input HDMI", "HDMI1"}};
        m_host = std::make_unique<QWidget>();
        m_host->resize(size);
        auto *column = new QVBoxLayout(m_host.get());
        column->setContentsMargins(0, 0, 0, 0);
        m_page = new CommandLibraryPage(m_fixture->context(), device, nullptr, m_host.get());
        column->addWidget(m_page);
        m_host->show();
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // pointer. Failures are reported as null, and each test checks the result first.
        if (!QTest::qWaitForWindowExposed(m_host.get()))
            return nullptr;
        // Loading goes on in the event loop, which qWaitFor keeps running. The page pointer is
        // tested as well, in case the page is deleted during the wait.
        if (!QTest::qWaitFor([this] { return m_page && !m_page->isLoading(); }))
            return nullptr;
        return m_page;
    }

    // Takes the picture of the host window, so its size is the one the test asked for.
    QString picture(const QString &name) { return test::saveScreenshot(m_host.get(), name); }

private slots:
    // The host goes first, because the page inside it was built with the fixture's context.
    void cleanup()
    {
        m_host.reset();
        m_fixture.reset();
    }

    // Folders come first in their stored order, an empty one included. After them come the
    // orphaned commands and then those without a folder.
    void sectionsInOrderAllClosed()
    {
        CommandLibraryPage *page = openTab(tabFixtureLayout());
        QVERIFY(page);
        QCOMPARE(tabSectionTitles(page), (QStringList{"Projectors", "Audio", "Spare", "Invalid folder reference", "Uncategorized"}));
        // Closed sections create no rows at all, so this also shows that everything starts closed.
        QVERIFY(page->rows().isEmpty());
        // "Power on", "Power off" and the stored "Input HDMI", which the fixture puts into this
        // folder.
        QCOMPARE(tabSection(page, "Projectors")->findChild<QLabel *>("sectionCount")->text(), QString("3 command(s)"));
        QVERIFY(tabSection(page, "Invalid folder reference")
                    ->findChild<QLabel *>("sectionCount")
                    ->text()
                    .startsWith("1 command(s) — folderId does not match any folder"));
        // The filter has the focus first.
        QTRY_VERIFY(page->header()->filterField()->hasFocus());
        picture(QStringLiteral("commands_tab_closed_800"));
    }

    // `namePixels` is the size in CSS-like pixels; the check turns it into points with 0.75, so
    // 13.5 becomes 10.125. Compact rows have no summary and narrower buttons, while Summary and
    // Details share the same measures.
    void layouts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("summaryShown");
        QTest::addColumn<double>("namePixels");
        QTest::addColumn<int>("buttonWidth");
        QTest::addColumn<QSize>("size");
        QTest::newRow("compact 800") << "view_compact" << false << 13.5 << 32 << QSize(800, 600);
        QTest::newRow("summary 800") << "view_summary" << true << 14.5 << 48 << QSize(800, 600);
        QTest::newRow("details 800") << "view_full" << true << 14.5 << 48 << QSize(800, 600);
        QTest::newRow("compact 1920") << "view_compact" << false << 13.5 << 32 << QSize(1920, 1080);
        QTest::newRow("details 1920") << "view_full" << true << 14.5 << 48 << QSize(1920, 1080);
    }
    void layouts()
    {
        QFETCH(QString, value);
        QFETCH(bool, summaryShown);
        QFETCH(double, namePixels);
        QFETCH(int, buttonWidth);
        QFETCH(QSize, size);
        CommandLibraryPage *page = openTab(tabFixtureLayout(), size);
        QVERIFY(page);
        // The folders are opened before the layout is chosen. Rows exist only in open sections,
        // and the open state is kept across the change of layout.
        chooseView(page, QStringLiteral("folders_expand"));
        chooseView(page, value);
        // Six stored commands and one from the library make seven rows. The library's "Input HDMI"
        // is missing because the stored one replaces it, and its "Power On" comes before "Lobby
        // chime" in the uncategorized section.
        QCOMPARE(tabRowNames(page), (QStringList{"Power off", "Power on", "Input HDMI (stored)", "Mute amplifier",
                                              "Lost shutter", "Power On", "Lobby chime"}));
        CommandRow *http = tabRow(page, "c3");
        QVERIFY(http);
        auto *summary = http->findChild<QLabel *>(QStringLiteral("commandSummary"));
        // In the compact layout the label is not merely hidden, it is not created.
        QCOMPARE(summary != nullptr, summaryShown);
        if (summary)
            QCOMPARE(summary->text(), QString("HTTP (POST) · http://10.0.0.30:8080/api/mute · {\"mute\":true}"));
        QCOMPARE(http->findChild<QLabel *>(QStringLiteral("commandName"))->font().pointSizeF(), namePixels * 0.75);
        QCOMPARE(http->findChild<QToolButton *>(QStringLiteral("commandMoreMenu"))->width(), buttonWidth);
        // Edit and Delete follow the type: a stored device command has none.
        QVERIFY(http->findChild<QToolButton *>(QStringLiteral("commandEditButton")));
        QVERIFY(!tabRow(page, "tcp_Input HDMI")->findChild<QToolButton *>(QStringLiteral("commandEditButton")));
        QVERIFY(tabRow(page, "c5")->findChild<QLabel *>(QStringLiteral("customCommandIcon")));
        QVERIFY(tabRow(page, "tcp_Power On")->findChild<QLabel *>(QStringLiteral("deviceCommandIcon")));
        QCOMPARE(tabRow(page, "c4")->findChild<QLabel *>(QStringLiteral("commandNote"))->text(),
                 QString("folderId \"gone\" has no matching folder in this layout."));
        // The summary takes the free width.
        if (summary)
            QVERIFY(summary->width() > size.width() / 2);
        // The detail blocks exist only in this layout, so only its rows go on to check them.
        if (value == QLatin1String("view_full")) {
            chooseView(page, QStringLiteral("details_expand"));
            for (const QPointer<CommandRow> &each : page->rows())
                QVERIFY(each->detailBlock());
            QWidget *details = tabRow(page, "c3")->detailBlock();
            QCOMPARE(details->findChild<QLabel *>("detailProtocol")->text(), QString("Protocol: HTTP (POST)"));
            QCOMPARE(details->findChild<QLabel *>("detailTarget")->text(),
                     QString("Target: http://10.0.0.30:8080/api/mute"));
            // The line about the device command belongs to device commands only, so it is missing
            // for the HTTP command and present for the stored library one.
            QVERIFY(!details->findChild<QLabel *>("detailDeviceCommand"));
            QVERIFY(tabRow(page, "tcp_Input HDMI")->detailBlock()->findChild<QLabel *>("detailDeviceCommand"));
            QCOMPARE(tabRow(page, "c4")->detailBlock()->findChild<QLabel *>("detailNote")->text(),
                     QString("folderId \"gone\" has no matching folder in this layout."));
        }
        // The tag becomes part of a file name, so "compact 800" turns into "compact_800".
        const QString name = QString(QTest::currentDataTag()).replace(' ', '_');
        picture(QStringLiteral("commands_tab_") + name);
    }

    // The open state of a detail block belongs to the command and not to the layout on show. It
    // survives a visit to Summary, where no block is drawn.
    void detailBlocksToggleByTapAndKeepAcrossLayouts()
    {
        CommandLibraryPage *page = openTab(tabFixtureLayout());
        QVERIFY(page);
        chooseView(page, QStringLiteral("folders_expand"));
        tapWidget(tabRow(page, "c1"));
        // In the layout the tab starts with, a tap on a row opens nothing and is not remembered
        // for later either.
        QVERIFY(!tabRow(page, "c1")->detailBlock());
        chooseView(page, QStringLiteral("view_full"));
        tapWidget(tabRow(page, "c1"));
        QVERIFY(tabRow(page, "c1")->detailBlock());
        QVERIFY(!tabRow(page, "c2")->detailBlock());
        // Summary hides the block. Going back to Details shows it again without another tap.
        chooseView(page, QStringLiteral("view_summary"));
        QVERIFY(!tabRow(page, "c1")->detailBlock());
        chooseView(page, QStringLiteral("view_full"));
        QVERIFY(tabRow(page, "c1")->detailBlock());
        tapWidget(tabRow(page, "c1"));
        QVERIFY(!tabRow(page, "c1")->detailBlock());
    }

    // Checks headings, disabled entries and the mark on the layout in use, then that the detail
    // entries become available once Details is chosen.
    void viewMenuEntries()
    {
        CommandLibraryPage *page = openTab(tabFixtureLayout());
        QVERIFY(page);
        QMenu *menu = openTabViewMenu(page);
        QVERIFY(menu);
        QStringList headers;
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->data().toString().isEmpty()) {
                // Headings are told from entries by their empty data, and separators are left out.
                // They must be disabled so that they cannot be chosen.
                headers << action->text();
                QVERIFY(!action->isEnabled());
            }
        QCOMPARE(headers, (QStringList{"LIST LAYOUT", "FOLDER SECTIONS", "DETAIL BLOCKS (Details layout only)"}));
        for (const QString value : {"details_collapse", "details_expand"}) {
            QAction *action = tabMenuEntry(menu, value);
            QVERIFY(!action->isEnabled());
            QCOMPARE(static_cast<QWidgetAction *>(action)->defaultWidget()->findChild<QLabel *>("viewMenuSubtitle")->text(),
                     QString("Switch to Details layout first"));
        }
        // The layout in use is marked by a heavier font, and the tab has just been opened, so that
        // is the compact one.
        QVERIFY(static_cast<QWidgetAction *>(tabMenuEntry(menu, "view_compact"))
                    ->defaultWidget()
                    ->findChild<QLabel *>("viewMenuTitle")
                    ->font()
                    .weight()
                == QFont::DemiBold);
        test::saveScreenshot(menu, QStringLiteral("commands_tab_view_menu"));
        menu->close();
        // Ignored outside Details even when asked for directly.
        page->onListAndUiMenuSelection(QStringLiteral("details_expand"));
        // Details is chosen after the refused request. The block of "c1" must still be closed,
        // which shows that the request was dropped and not kept for later.
        chooseView(page, QStringLiteral("view_full"));
        chooseView(page, QStringLiteral("folders_expand"));
        QVERIFY(!tabRow(page, "c1")->detailBlock());
        // The menu is opened again because the first one was built for the compact layout and its
        // entries were disabled.
        menu = openTabViewMenu(page);
        QVERIFY(tabMenuEntry(menu, "details_expand")->isEnabled());
        menu->close();
    }

    // Opening all sections includes the empty folder, which then shows a text in place of rows.
    void foldersExpandAndCollapseAll()
    {
        CommandLibraryPage *page = openTab(tabFixtureLayout());
        QVERIFY(page);
        chooseView(page, QStringLiteral("folders_expand"));
        for (CommandSection *each : page->sections())
            QVERIFY(each->isOpen());
        QCOMPARE(tabSection(page, "Spare")->findChild<QLabel *>("emptyFolderText")->text(), QString("No commands in this folder"));
        chooseView(page, QStringLiteral("folders_collapse"));
        for (CommandSection *each : page->sections())
            QVERIFY(!each->isOpen());
        // A header opens its own section only.
        tapWidget(tabSection(page, "Audio")->header());
        // Only the row of the tapped section is there, so the other four sections have stayed
        // closed.
        QCOMPARE(tabRowNames(page), QStringList{"Mute amplifier"});
    }

    // Goes through selection mode in one run: a single row, a section box in all three states, a
    // tap on a row, the filtered selection, and leaving the mode. Each step builds on the
    // selection left by the one before.
    void selectionMode()
    {
        CommandLibraryPage *page = openTab(tabFixtureLayout());
        QVERIFY(page);
        chooseView(page, QStringLiteral("folders_expand"));
        // The same button starts and ends the mode; its text changes to "Done" meanwhile.
        tapButton(page, QStringLiteral("selectModeButton"));
        QCOMPARE(page->findChild<QPushButton *>("selectModeButton")->text(), QString("Done"));
        QVERIFY(page->findChild<QWidget *>("selectionRow")->isVisible());
        QVERIFY(!page->findChild<QPushButton *>("clearSelectionButton")->isEnabled());
        // A folder without commands has nothing to select, so it gets no box.
        QCOMPARE(tabSection(page, "Spare")->selectBox(), nullptr);
        QCOMPARE(tabSection(page, "Projectors")->selectBox()->accessibleName(),
                 QString("Select all commands matching filter in folder Projectors"));

        tapBox(tabRow(page, "c1")->selectBox());
        QCOMPARE(page->model().selectedCommandIds(), QStringList{"c1"});
        QCOMPARE(tabSection(page, "Projectors")->selectBox()->checkState(), Qt::PartiallyChecked);
        QCOMPARE(page->findChild<QLabel *>("selectedCount")->text(), QString("1 selected"));
        // Some selected: one click deselects the section, a second selects it.
        tapBox(tabSection(page, "Projectors")->selectBox());
        QVERIFY(page->model().selectedCommandIds().isEmpty());
        QCOMPARE(tabSection(page, "Projectors")->selectBox()->checkState(), Qt::Unchecked);
        tapBox(tabSection(page, "Projectors")->selectBox());
        // The ids follow the order on screen, with "c2" before "c1" as the layout's command order
        // says.
        QCOMPARE(page->model().selectedCommandIds(), (QStringList{"c2", "c1", "tcp_Input HDMI"}));
        QCOMPARE(tabSection(page, "Projectors")->selectBox()->checkState(), Qt::Checked);
        // A tap on the row toggles it.
        tapWidget(tabRow(page, "c5")->findChild<QLabel *>("commandName"));
        QVERIFY(page->model().isSelected("c5"));

        // "Select all (filtered)" replaces the selection with every passing command.
        QTest::keyClicks(page->header()->filterField(), QStringLiteral("power"));
        tapButton(page, QStringLiteral("selectAllFilteredButton"));
        // "c5" and the HDMI command were selected before but do not contain "power", so they drop
        // out. The library's "Power On" comes in even though its case differs.
        QCOMPARE(page->model().selectedCommandIds(), (QStringList{"c2", "c1", "tcp_Power On"}));
        tapButton(page, QStringLiteral("selectModeButton"));
        QVERIFY(page->model().selectedCommandIds().isEmpty());
        QVERIFY(!page->findChild<QWidget *>("selectionRow")->isVisible());
        // The boxes belong to the mode: once it ends, the rows are there without them.
        QVERIFY(!tabRow(page, "c1")->selectBox());
    }

    void selectionPictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    // Takes a picture with one section partly and one fully selected. "Audio" holds just "c3", so
    // choosing this one row already checks its section's box.
    void selectionPictures()
    {
        QFETCH(QSize, size);
        CommandLibraryPage *page = openTab(tabFixtureLayout(), size);
        QVERIFY(page);
        chooseView(page, QStringLiteral("view_summary"));
        chooseView(page, QStringLiteral("folders_expand"));
        tapButton(page, QStringLiteral("selectModeButton"));
        tapBox(tabRow(page, "c1")->selectBox());
        tapBox(tabRow(page, "c3")->selectBox());
        QCOMPARE(page->findChild<QLabel *>("selectedCount")->text(), QString("2 selected"));
        QCOMPARE(tabSection(page, "Audio")->selectBox()->checkState(), Qt::Checked);
        picture(QStringLiteral("commands_tab_selection_") + QTest::currentDataTag());
    }

    // Moves from the filter into the list and between rows with the arrow keys, and selects with
    // Space. Selection mode is switched on first, because Space is tested here as a way to select.
    void keyboard()
    {
        CommandLibraryPage *page = openTab(tabFixtureLayout());
        QVERIFY(page);
        chooseView(page, QStringLiteral("folders_expand"));
        tapButton(page, QStringLiteral("selectModeButton"));
        QLineEdit *filter = page->header()->filterField();
        filter->setFocus();
        QTRY_VERIFY(filter->hasFocus());
        QTest::keyClick(filter, Qt::Key_Down);
        // The first row on show is "c2" and not "c1", because of the command order in the fixture.
        QTRY_VERIFY(tabRow(page, "c2")->hasFocus());
        QTest::keyClick(tabRow(page, "c2"), Qt::Key_Down);
        QTRY_VERIFY(tabRow(page, "c1")->hasFocus());
        // Space toggles: here it selects the focused row, and the second press below deselects it
        // again.
        QTest::keyClick(tabRow(page, "c1"), Qt::Key_Space);
        QCOMPARE(page->model().selectedCommandIds(), QStringList{"c1"});
        // The redrawn row keeps the focus.
        QTRY_VERIFY(tabRow(page, "c1") && tabRow(page, "c1")->hasFocus());
        // Looks the row up once more, since the first Space had the tab redraw it and an older
        // pointer may no longer be valid.
        QTest::keyClick(tabRow(page, "c1"), Qt::Key_Space);
        QVERIFY(page->model().selectedCommandIds().isEmpty());
        QTest::keyClick(tabRow(page, "c1"), Qt::Key_Up);
        QTRY_VERIFY(tabRow(page, "c2")->hasFocus());
    }

    // The leading blank and the capitals of " POW" must not matter. It finds both "Power" commands
    // among the projectors and the library's "Power On" in the uncategorized section, so two
    // sections stay.
    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("centred");
        QTest::newRow("blank then other case") << " POW" << QStringList{"Projectors", "Uncategorized"} << "";
        QTest::newRow("one folder only") << "amp" << QStringList{"Audio"} << "";
        QTest::newRow("orphan only") << "shutter" << QStringList{"Invalid folder reference"} << "";
        QTest::newRow("nothing anywhere") << "zzz" << QStringList{} << "No commands match filter";
    }
    // The sections are never opened here: the filter decides which of them are listed, whether
    // they are open or not.
    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, sections);
        QFETCH(QString, centred);
        CommandLibraryPage *page = openTab(tabFixtureLayout());
        QVERIFY(page);
        QTest::keyClicks(page->header()->filterField(), text);
        QCOMPARE(tabSectionTitles(page), sections);
        // With no match the scroll area holds a label in place of the list. The object name is
        // tested first, so that the ordinary list is never taken for that label.
        auto *none = page->list()->widget()->objectName() == QLatin1String("commandListNoMatch")
                         ? qobject_cast<QLabel *>(page->list()->widget())
                         : nullptr;
        QCOMPARE(none ? none->text() : QString(), centred);
        // While a filter is set, the count in the header speaks of the matching commands only.
        if (!sections.isEmpty())
            QVERIFY(tabSection(page, sections.first())->findChild<QLabel *>("sectionCount")->text().contains("matching filter"));
        // The clear button empties the filter.
        QAction *clear = page->header()->filterField()->findChild<QAction *>("clearFilterAction");
        QVERIFY(clear->isVisible());
        clear->trigger();
        // All five sections are back, also in the row where nothing had matched.
        QCOMPARE(tabSectionTitles(page).size(), 5);
    }

    void emptyState_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    void emptyState()
    {
        QFETCH(QSize, size);
        // Opened without the library: the two library commands would otherwise fill the list and
        // the empty text would not appear.
        CommandLibraryPage *page = openTab(tabEmptyLayout(), size, false);
        QVERIFY(page);
        auto *label = qobject_cast<QLabel *>(page->list()->widget());
        QVERIFY(label);
        QCOMPARE(label->text(), QString("No commands available"));
        picture(QStringLiteral("commands_tab_empty_") + QTest::currentDataTag());
        // The folders show as soon as there is a command.
        QVERIFY(page->editLayout(LayoutChange{LayoutChange::commands, {}, {}, {}, {"n1"}},
                                 [](LayoutModel &layout) { layout.commands << tabCommand("n1", "New", std::nullopt, "X"); }));
        // The new command is uncategorized, yet the empty folder now shows as well. Only a tab
        // without any command hides its folders.
        QCOMPARE(tabSectionTitles(page), (QStringList{"Projectors", "Uncategorized"}));
    }

    // The tab keeps no copy of the layout. It edits the shared document and redraws on the
    // document's signal, so edits made elsewhere reach it by the same way.
    void changeGoesThroughTheDocument()
    {
        CommandLibraryPage *page = openTab(tabFixtureLayout());
        QVERIFY(page);
        chooseView(page, QStringLiteral("folders_expand"));
        const std::shared_ptr<LayoutDocument> document = page->document();
        // Opening the same device again gives the same document object, which is how the tab and
        // other pages come to share their edits.
        QCOMPARE(document, m_fixture->context().layoutDocuments().open(kTabDeviceId));
        QSignalSpy changed(document.get(), &LayoutDocument::changed);
        QVERIFY(page->editLayout(LayoutChange{LayoutChange::commands, {}, {}, {}, {"c9"}},
                                 [](LayoutModel &layout) { layout.commands << tabCommand("c9", "Screen down", "f2", "DN"); }));
        // Checked without waiting: the signal has to come during the edit itself, and exactly
        // once.
        QCOMPARE(changed.size(), 1);
        // The edit is in the open document but not yet stored.
        QVERIFY(document->isDirty());
        // The first three rows belong to "Projectors", so "Audio" begins at index 3. The new
        // command is not in the command order and therefore follows "Mute amplifier".
        QCOMPARE(tabRowNames(page).mid(3, 2), (QStringList{"Mute amplifier", "Screen down"}));
        // An edit from elsewhere reaches the list too.
        document->removeCommand("c1");
        QVERIFY(!tabRow(page, "c1"));
    }

    // Built while the layout page is still loading, the tab edits the same
    // open document: the command is kept and stored with the layout.
    void commandAddedWhilePageLoadsIsKept()
    {
        // Sets everything up by hand, since openTab would wait until loading has ended and this
        // test needs the time before that.
        m_fixture = std::make_unique<DevicePageFixture>();
        DeviceItem record = test::layoutRecord(kTabDeviceId, "Commands", tabFixtureLayout());
        QVERIFY(waitTask(m_fixture->devices().insertDevice(record)));
        record = m_fixture->stored(kTabDeviceId);
        auto device = std::make_shared<Device>(m_fixture->context());
        device->item = record;
        auto *page = m_fixture->open<LayoutDevicePage>(record, test::kLayoutRoute);
        QVERIFY(page);
        // Makes sure that the page really is still loading. Otherwise the edit below would prove
        // nothing about an early change.
        QVERIFY(page->isLoading());
        auto *tab = new CommandLibraryPage(m_fixture->context(), device, nullptr, page);
        QVERIFY(tab->editLayout(LayoutChange{LayoutChange::commands, {}, {}, {}, {"early"}},
                                [](LayoutModel &layout) { layout.commands << tabCommand("early", "Early", std::nullopt, "E"); }));
        // Runs the event loop until the page has loaded. This is the moment at which the stored
        // layout could replace the early edit.
        QTRY_VERIFY(!page->isLoading() && page->pageView());
        QCOMPARE(tab->document(), page->document());
        QVERIFY(page->document()->isDirty());
        const QList<LayoutCommand> &commands = page->document()->layout().commands;
        QVERIFY(std::any_of(commands.cbegin(), commands.cend(), [](const LayoutCommand &c) { return c.id == "early"; }));
        // Six commands from the fixture and the new one. The device's library commands are not
        // part of the layout and do not count.
        QCOMPARE(commands.size(), 7);
        QTRY_VERIFY(!tab->isLoading());
        // The sections are closed, so there may be no row for the command. It is enough if the
        // tab's model knows it.
        QVERIFY(tabRow(tab, "early") || tab->model().contents().command("early"));
        QVERIFY(waitTask(page->persistLayout(false)));
        // Read back from storage to see both the new command and one of the old ones: the early
        // edit must neither be lost nor overwrite the layout it was added to.
        const QString stored = m_fixture->stored(kTabDeviceId).layoutData.get();
        QVERIFY(stored.contains("\"early\""));
        QVERIFY(stored.contains("\"Lobby chime\""));
        // The tab is a child of the page. Deleting it here ends it before cleanup() takes the page
        // down with the fixture.
        delete tab;
    }

    // Reaches the tab as a user does, through the layout page's tab bar, and checks that both work
    // on one document.
    void commandsTabOnTheLayoutPage()
    {
        m_fixture = std::make_unique<DevicePageFixture>();
        DeviceItem record = test::layoutRecord(kTabDeviceId, "Commands", tabFixtureLayout());
        QVERIFY(waitTask(m_fixture->devices().insertDevice(record)));
        auto *page = m_fixture->open<LayoutDevicePage>(m_fixture->stored(kTabDeviceId), test::kLayoutRoute);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading() && page->pageView());
        QCOMPARE(page->document()->layout().commands.size(), 6);
        QCOMPARE(page->tabLabels().mid(page->tabLabels().size() - 3), (QStringList{"Commands", "Macros", "Variables"}));
        // Looks the tab up by its label, so the test does not depend on how many tabs stand before
        // it.
        page->selectTab(int(page->tabLabels().indexOf("Commands")));
        auto *tab = qobject_cast<CommandLibraryPage *>(page->currentTab());
        QVERIFY(tab);
        QCOMPARE(tab->document(), page->document());
        QTRY_VERIFY(!tab->isLoading());
        // A change keeps the tab on show, and the tab lists it.
        page->document()->putCommand(tabCommand("late", "Late", std::nullopt, "L"));
        // The same tab object must still be there: a change to the layout may update the tab, but
        // not rebuild it, which would lose its filter and open sections.
        QCOMPARE(page->currentTab(), tab);
        QVERIFY(tab->model().contents().command("late"));
        m_fixture->screenshot(QStringLiteral("commands_tab_on_layout_page_800"));
    }
};

// The tests need real widgets, so a full QApplication is created. The moc output is included at
// the end because the test class lives in this source file.
QTEST_MAIN(TestCommandsTabPage)
#include "tst_commands_tab_page.moc"
