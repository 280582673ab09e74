/*
 * Shows what is broken in a layout as a checklist and edits that layout in place as the user
 * repairs it. showLayoutRecoveryWizard checks the inputs, opens the page and waits for an answer,
 * which may be a spot to focus in the editor. Drawing goes through redraw, which takes the merged
 * list from issues() and rebuilds counts, category cards and tiles from it. Ticks live in
 * m_selected by batch key and open cards in m_expanded by category, so both outlast the widgets
 * that show them. Handlers for ticks and cards inside the list change these sets and leave the
 * redraw to the event loop.
 */
#include "ui/layout/recovery/layout_recovery_wizard.h"
#include "ui/layout/recovery/layout_recovery_steps.h"

#include "core/layout/analysis/layout_integrity_analyzer.h"
#include "core/layout/analysis/layout_recovery_fixes.h"
#include "core/layout/model/placeholder_component.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/device_page.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/page_scaffold.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::layout {

namespace {

// The switch has no default, so a category added to the enum without a case here ends at the empty
// string, and its card would show the bare count as a title.
QString recoveryCategoryLabel(LayoutIssueCategory category)
{
    switch (category) {
    case LayoutIssueCategory::parseError: return QStringLiteral("Parse / strict load errors");
    case LayoutIssueCategory::unknownComponentType: return QStringLiteral("Unknown component types");
    case LayoutIssueCategory::skippedModelEntry: return QStringLiteral("Skipped JSON entries");
    case LayoutIssueCategory::missingCommand: return QStringLiteral("Missing commands");
    case LayoutIssueCategory::missingMacro: return QStringLiteral("Missing macros");
    case LayoutIssueCategory::missingVariable: return QStringLiteral("Missing variables");
    case LayoutIssueCategory::invalidCommandFolder: return QStringLiteral("Invalid command folders");
    case LayoutIssueCategory::buttonGroupStaleComponentIds: return QStringLiteral("Button groups (stale component ids)");
    case LayoutIssueCategory::buttonGroupMissingSharedCommand:
        return QStringLiteral("Button groups (invalid shared command)");
    case LayoutIssueCategory::orphanGroupMembership: return QStringLiteral("Orphan group index values");
    case LayoutIssueCategory::commandOrderStaleEntry: return QStringLiteral("Stale command order entries");
    case LayoutIssueCategory::reauthCommandMissing: return QStringLiteral("Invalid re-authentication command references");
    case LayoutIssueCategory::missingPage: return QStringLiteral("Missing operation pages (page jump)");
    case LayoutIssueCategory::designCanvasOverflow: return QStringLiteral("Design: canvas overflow");
    case LayoutIssueCategory::designSmallTouchTargets: return QStringLiteral("Design: small touch targets");
    case LayoutIssueCategory::designMarginViolations: return QStringLiteral("Design: margin violations");
    case LayoutIssueCategory::designSparseCanvas: return QStringLiteral("Design: sparse canvas");
    case LayoutIssueCategory::designOffPaletteColors: return QStringLiteral("Design: off-palette colors");
    case LayoutIssueCategory::designTargetMismatch: return QStringLiteral("Design: target mismatch");
    }
    return QString();
}

QPushButton *recoveryActionButton(const QString &label, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    setButtonKind(button, ButtonKind::compact);
    return button;
}

} // namespace

// Replaces the quoted value after the key and keeps the key, colon and spacing through group 1.
// The pattern takes a backslash together with the character after it, so an escaped quote does not
// end the match early: "basicAuthPassword": "a\"b" becomes "basicAuthPassword": "********" with no
// tail left over. An empty value is masked as well, while a value without quotes, such as null,
// does not match and stays.
QString maskStoredPasswords(QString value)
{
    const QRegularExpression secret(QStringLiteral("(\"basicAuthPassword\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\""));
    return value.replace(secret, QStringLiteral("\\1\"********\""));
}

// Needs a layout and a device in inputs, because the redraw at the end dereferences both.
// m_loadIssues starts as a copy of the issues handed in and is then thinned out on its own,
// leaving those in m_in as they came.
LayoutRecoveryWizardPage::LayoutRecoveryWizardPage(AppContext &context, LayoutRecoveryInputs inputs, QWidget *parent)
    : QWidget(parent), m_context(context), m_in(std::move(inputs)), m_loadIssues(m_in.loadIssues)
{
    setObjectName(QStringLiteral("layoutRecoveryPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Layout recovery"), this);
    outer->addWidget(m_scaffold);
    connect(m_scaffold, &PageScaffold::backRequested, this, [this] { m_closed = true; });

    auto *refresh = new QToolButton(m_scaffold);
    refresh->setObjectName(QStringLiteral("refreshChecklist"));
    refresh->setIcon(materialIcon(QStringLiteral("refresh")));
    refresh->setToolTip(QStringLiteral("Refresh checklist"));
    refresh->setAccessibleName(QStringLiteral("Refresh checklist"));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, &LayoutRecoveryWizardPage::redraw);
    m_scaffold->addAction(refresh);
    auto *more = new QToolButton(m_scaffold);
    more->setObjectName(QStringLiteral("recoveryMenu"));
    more->setIcon(materialIcon(QStringLiteral("more_vert")));
    more->setToolTip(QStringLiteral("More"));
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    menu->addAction(QStringLiteral("Copy issue report"), this, &LayoutRecoveryWizardPage::copyIssueReport);
    // Kept as a member because redraw switches it on and off with hasUndoSnapshot.
    m_undoAction = menu->addAction(QStringLiteral("Undo last bulk edit"), this, &LayoutRecoveryWizardPage::restoreUndo);
    menu->addAction(QStringLiteral("Edit layout JSON (strict)…"), this,
                    [this] { detachShown(this, editRawJson(), QStringLiteral("Editing the layout JSON")); });
    more->setMenu(menu);
    m_scaffold->addAction(more);

    auto *body = new QWidget(m_scaffold);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Either sign of a troubled load brings up the banner. With both set the strict error wins the
    // text, as it is the more specific one, and it is dereferenced only in the branch where it is
    // set.
    if (m_in.lenientLoadUsed || m_in.strictLoadError) {
        auto *banner = new QFrame(body);
        banner->setObjectName(QStringLiteral("recoveryLoadBanner"));
        setProblemBanner(banner);
        auto *row = new QHBoxLayout(banner);
        row->setContentsMargins(12, 6, 6, 6);
        auto *label = new QLabel(m_in.strictLoadError ? QStringLiteral("Strict load failed; showing recovered layout. (")
                                                            + *m_in.strictLoadError + QStringLiteral(")")
                                                      : QStringLiteral("Some JSON used the lenient loader."),
                                 banner);
        label->setWordWrap(true);
        setTextRole(label, TextRole::banner);
        row->addWidget(label, 1);
        auto *copy = recoveryActionButton(QStringLiteral("Copy stored JSON"), banner);
        connect(copy, &QPushButton::clicked, this, &LayoutRecoveryWizardPage::copyStoredRaw);
        row->addWidget(copy);
        column->addWidget(banner);
    }

    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("recoveryScroll"));
    // The content takes the viewport's width instead of its own preferred one, so with the
    // horizontal bar off the long messages wrap and the toolbar's buttons flow onto further rows.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    auto *content = new QWidget(scroll);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(16, 12, 16, 12);
    contentColumn->setSpacing(10);
    m_header = new QLabel(content);
    m_header->setObjectName(QStringLiteral("recoveryHeader"));
    setTextRole(m_header, TextRole::titleMedium);
    contentColumn->addWidget(m_header);

    auto *toolbar = new QWidget(content);
    toolbar->setObjectName(QStringLiteral("recoveryToolbar"));
    auto *flow = new FlowLayout(toolbar);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacings(8, 8);
    // Returns the new button so that the caller can connect it or keep it; the flow layout orders
    // the buttons by the order of these calls.
    const auto tool = [this, toolbar, flow](const QString &name, const QString &label) {
        auto *button = new QPushButton(label, toolbar);
        button->setObjectName(name);
        flow->addWidget(button);
        return button;
    };
    QPushButton *safe = tool(QStringLiteral("applySafeFixes"), QStringLiteral("Apply all safe fixes"));
    // m_repairs gathers the buttons that redraw hides when no issue is left. The two copy buttons
    // and the scrap button stay out of it, as they still make sense for a layout without issues.
    m_repairs << safe;
    setAccent(safe);
    safe->setToolTip(QStringLiteral("Removes stale commandOrder lines, invalid command folder assignments on commands, "
                                    "and missing component ids from button groups. Does not remap references."));
    connect(safe, &QPushButton::clicked, this, &LayoutRecoveryWizardPage::applyAllSafeFixes);
    m_repairs << tool(QStringLiteral("clearMissingCommands"), QStringLiteral("Clear all missing command references"));
    // last() is the button appended just above, so each of these connects has to stay directly
    // behind its append; a button added in between would receive the wrong handler.
    connect(m_repairs.last(), &QPushButton::clicked, this,
            [this] { detachShown(this, clearAllMissingCommandRefs(), QStringLiteral("Clearing command references")); });
    m_repairs << tool(QStringLiteral("clearMissingPages"), QStringLiteral("Clear all missing page references"));
    connect(m_repairs.last(), &QPushButton::clicked, this,
            [this] { detachShown(this, clearAllMissingPageRefs(), QStringLiteral("Clearing page references")); });
    m_repairs << tool(QStringLiteral("removePlaceholders"), QStringLiteral("Remove all placeholders"));
    connect(m_repairs.last(), &QPushButton::clicked, this,
            [this] { detachShown(this, removeAllPlaceholders(), QStringLiteral("Removing placeholders")); });
    m_selectAll = tool(QStringLiteral("selectAllFixable"), QStringLiteral("Select all fixable"));
    // Adds to the selection rather than replacing it, and works on a fresh list, so issues in
    // collapsed categories are ticked too. Redrawing at once is fine here: the toolbar is outside
    // the list that redraw tears down.
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        for (const LayoutIssue &issue : issues())
            if (canApplyFix(issue))
                m_selected.insert(issue.batchSelectionKey());
        redraw();
    });
    m_clearSelection = tool(QStringLiteral("clearSelection"), QStringLiteral("Clear selection"));
    m_repairs << m_selectAll << m_clearSelection;
    connect(m_clearSelection, &QPushButton::clicked, this, [this] {
        m_selected.clear();
        redraw();
    });
    connect(tool(QStringLiteral("copyStoredRaw"), QStringLiteral("Copy stored raw JSON")), &QPushButton::clicked, this,
            &LayoutRecoveryWizardPage::copyStoredRaw);
    connect(tool(QStringLiteral("copyCurrentJson"), QStringLiteral("Copy current layout JSON")), &QPushButton::clicked,
            this, &LayoutRecoveryWizardPage::copyCurrentLayoutJson);
    QPushButton *scrap = tool(QStringLiteral("scrapLayout"), QStringLiteral("Scrap layout (reset blank)"));
    setButtonKind(scrap, ButtonKind::destructive);
    connect(scrap, &QPushButton::clicked, this,
            [this] { detachShown(this, confirmScrapLayout(), QStringLiteral("Resetting the layout")); });
    contentColumn->addWidget(toolbar);

    // Stays empty here; redraw fills this column and clears it again each time. The stretch below
    // it keeps a short list at the top.
    m_list = new QWidget(content);
    m_list->setObjectName(QStringLiteral("recoveryIssueList"));
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(10);
    contentColumn->addWidget(m_list);
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // A sibling of the scroll area rather than part of its content, so the count and the apply
    // button stay in view while the list scrolls.
    m_bottom = new QWidget(body);
    m_bottom->setObjectName(QStringLiteral("recoveryBottomBar"));
    setFooter(m_bottom);
    auto *bottomRow = new QHBoxLayout(m_bottom);
    bottomRow->setContentsMargins(16, 8, 16, 8);
    m_bottomText = new QLabel(m_bottom);
    m_bottomText->setObjectName(QStringLiteral("selectionCount"));
    bottomRow->addWidget(m_bottomText, 1);
    m_applySelected = new QPushButton(QStringLiteral("Apply selected fixes"), m_bottom);
    m_applySelected->setObjectName(QStringLiteral("applySelectedFixes"));
    setAccent(m_applySelected);
    connect(m_applySelected, &QPushButton::clicked, this, &LayoutRecoveryWizardPage::applySelectedFixes);
    bottomRow->addWidget(m_applySelected);
    column->addWidget(m_bottom);
    m_scaffold->setBody(body);
    // Has to come last: redraw writes to the header, the list column, the bottom bar, the undo
    // action and the toolbar's buttons, which must exist by then.
    redraw();
}

// --- issue list ---

ComponentPtr LayoutRecoveryWizardPage::component(const std::optional<QString> &id) const
{
    // An issue without a component id and an id that is no longer in the layout both give null, so
    // a caller that must tell them apart has to test the id first, as pruneStaleLoadIssues does.
    if (!id)
        return nullptr;
    for (const ComponentPtr &each : m_in.layout->allComponents())
        if (each->id == *id)
            return each;
    return nullptr;
}

// Worked out anew at each call from the layout and the device, so an edit that adds or removes a
// command counts at the next analysis.
QSet<QString> LayoutRecoveryWizardPage::knownCommandIds() const
{
    return mergedKnownCommandIds(*m_in.layout, *m_in.device);
}

QSet<QString> LayoutRecoveryWizardPage::knownMacroIds() const
{
    return LayoutIntegrityAnalyzer::macroIdsFromLayout(*m_in.layout);
}

// Runs the analyzer on the layout as it stands now; nothing is cached, which is why a repaired
// problem drops out of the list without being crossed off anywhere.
LayoutIssues LayoutRecoveryWizardPage::integrityIssues() const
{
    return LayoutIntegrityAnalyzer::analyze(*m_in.layout, knownCommandIds(), knownMacroIds());
}

void LayoutRecoveryWizardPage::pruneStaleLoadIssues()
{
    // Load issues come from reading the JSON and are not worked out again by integrityIssues, so
    // those that no longer apply are taken out here, from m_loadIssues itself.
    m_loadIssues.removeIf([this](const LayoutIssue &issue) {
        // Without a component there is nothing to test the issue against, so it stays listed.
        if (!issue.componentId)
            return false;
        const ComponentPtr found = component(issue.componentId);
        if (!found)
            return true;
        // These two categories are tied to a placeholder standing in the layout. Once the
        // component with that id is of another type, the issue is settled; other categories stay
        // as long as their component exists.
        const bool placeholderIssue = issue.category == LayoutIssueCategory::unknownComponentType
                                      || issue.category == LayoutIssueCategory::parseError;
        return placeholderIssue && !std::dynamic_pointer_cast<PlaceholderComponent>(found);
    });
}

// Prunes first, then joins the load issues with a fresh analysis. A load issue whose message
// equals that of a found one is left out, so a problem seen by both appears once, in the
// analyzer's version. Load issues come first, which matters to redraw: it orders categories of
// equal size by first appearance.
LayoutIssues LayoutRecoveryWizardPage::issues()
{
    pruneStaleLoadIssues();
    const LayoutIssues found = integrityIssues();
    QSet<QString> messages;
    for (const LayoutIssue &issue : found)
        messages.insert(issue.message);
    LayoutIssues result;
    for (const LayoutIssue &issue : std::as_const(m_loadIssues))
        if (!messages.contains(issue.message))
            result.append(issue);
    result.append(found);
    return result;
}

// Finds a tile by the object name that buildTile gave it. Gives null for an issue in a collapsed
// category too, since tiles are built only for expanded ones.
QWidget *LayoutRecoveryWizardPage::issueTile(const LayoutIssue &issue) const
{
    return m_list->findChild<QWidget *>(QStringLiteral("issue_") + issue.batchSelectionKey());
}

// --- screen ---

QWidget *LayoutRecoveryWizardPage::buildActions(const LayoutIssue &issue, QWidget *parent)
{
    // Chooses the buttons under an issue's message. The handlers hold copies of the issue, because
    // they run long after the list that redraw worked on is gone.
    auto *row = new QWidget(parent);
    auto *flow = new FlowLayout(row);
    flow->setContentsMargins(28, 0, 0, 0);
    flow->setSpacings(6, 6);
    const bool fixable = canApplyFix(issue);
    const bool remappable = canRemapIssue(issue);
    const std::optional<LayoutRecoveryFocusTarget> target = focusTargetForIssue(issue);
    // Used as an early return, before a button has been added, so the row holds either this icon
    // or buttons and not both.
    const auto info = [&] {
        auto *icon = new QLabel(row);
        icon->setObjectName(QStringLiteral("infoOnly"));
        icon->setPixmap(materialIcon(QStringLiteral("info")).pixmap(18, 18));
        icon->setToolTip(QStringLiteral("No automatic action for this issue."));
        flow->addWidget(icon);
        return row;
    };
    const auto button = [&](const QString &label, std::function<void()> action) {
        QPushButton *b = recoveryActionButton(label, row);
        connect(b, &QPushButton::clicked, this, action);
        flow->addWidget(b);
    };
    // Calls afterIssueMutation only when the fix reports a change, so a fix that found nothing to
    // do leaves the page alone.
    const auto fix = [this, issue] {
        if (applyFixForIssue(issue))
            afterIssueMutation(issue);
    };
    const auto remap = [this, issue] { detachShown(this, remapIssue(issue), QStringLiteral("Remapping")); };
    // Comes before the switch and so applies to the categories with buttons of their own as well:
    // an issue that has no fix, no remap and no focus target ends with the icon.
    if (!fixable && !remappable && !target)
        return info();
    switch (issue.category) {
    case LayoutIssueCategory::invalidCommandFolder: {
        // Both buttons need a folder id and a command that the layout itself holds; an issue that
        // names some other command gets the icon.
        if (!hasRecoveryText(issue.folderId) || !issue.commandId || !recoveryHasCommand(*m_in.layout, *issue.commandId))
            return info();
        const QString folder = *issue.folderId;
        button(QStringLiteral("Create folder…"),
               [this, folder] { detachShown(this, createMissingFolder(folder), QStringLiteral("Creating a folder")); });
        const QString commandId = *issue.commandId;
        button(QStringLiteral("Clear"), [this, issue, commandId] {
            if (LayoutRecoveryFixes::clearInvalidCommandFolderAssignment(*m_in.layout, commandId))
                afterIssueMutation(issue);
        });
        break;
    }
    case LayoutIssueCategory::missingVariable: {
        // The handler below dereferences variableId without a test and relies on this check.
        if (!hasRecoveryText(issue.variableId))
            return info();
        // The new variable is named after its id: "vol" gives "Variable vol". Page and component
        // are passed along as the place where it was missed.
        button(QStringLiteral("Create variable"), [this, issue] {
            const QString id = *issue.variableId;
            if (LayoutRecoveryFixes::createMissingVariable(*m_in.layout, id, QStringLiteral("Variable ") + id,
                                                           issue.pageId, issue.componentId))
                afterIssueMutation(issue, QStringLiteral("Created variable \"%1\".").arg(id));
        });
        if (remappable)
            button(QStringLiteral("Remap…"), remap);
        if (fixable)
            button(QStringLiteral("Clear"), fix);
        break;
    }
    case LayoutIssueCategory::commandOrderStaleEntry: {
        if (!issue.commandOrderEntry)
            return info();
        const QString entry = *issue.commandOrderEntry;
        // Entries of the command order stand for folders or for commands. One that yields a folder
        // id can be cured by creating that folder; one that yields none, or an empty id, is
        // offered a remap instead.
        const auto folder = LayoutRecoveryFixes::folderIdFromFolderOrderEntry(entry);
        if (folder && !folder->isEmpty()) {
            const QString id = *folder;
            button(QStringLiteral("Create folder…"),
                   [this, id] { detachShown(this, createMissingFolder(id), QStringLiteral("Creating a folder")); });
        } else {
            button(QStringLiteral("Remap…"), remap);
        }
        button(QStringLiteral("Remove from order"), [this, issue, entry] {
            // The call returns how many entries it removed; zero means that the entry had already
            // gone, and then nothing needs updating.
            if (LayoutRecoveryFixes::removeCommandOrderEntries(*m_in.layout, {entry}) > 0)
                afterIssueMutation(issue);
        });
        break;
    }
    default:
        // Categories without a case of their own get up to three buttons, as their abilities
        // allow. Opening the editor is offered only here, even where another category has a focus
        // target.
        if (remappable)
            button(QStringLiteral("Remap…"), remap);
        if (target)
            button(QStringLiteral("Open in editor"), [this, target] { closeWith(target); });
        if (fixable)
            button(QStringLiteral("Fix"), fix);
    }
    return row;
}

QWidget *LayoutRecoveryWizardPage::buildTile(const LayoutIssue &issue, QWidget *parent)
{
    auto *tile = new QWidget(parent);
    const QString key = issue.batchSelectionKey();
    // The name is what issueTile searches for, so both must build it from the batch key in the
    // same way.
    tile->setObjectName(QStringLiteral("issue_") + key);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    auto *top = new QHBoxLayout;
    auto *check = new QCheckBox(tile);
    check->setObjectName(QStringLiteral("issueCheck"));
    check->setAccessibleName(issue.message);
    const bool fixable = canApplyFix(issue);
    check->setEnabled(fixable);
    // Set before toggled is connected; the other way round, building a ticked tile would fire the
    // handler, which asks for a redraw, which builds the tile again, without end.
    check->setChecked(m_selected.contains(key));
    connect(check, &QCheckBox::toggled, this, [this, key](bool on) {
        if (on)
            m_selected.insert(key);
        else
            m_selected.remove(key);
        // Put off until the event loop runs again, since redraw removes the very tile whose
        // checkbox is still sending this signal. With this as context the call is dropped if the
        // page is destroyed first.
        QTimer::singleShot(0, this, &LayoutRecoveryWizardPage::redraw);
    });
    top->addWidget(check, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *message = new QLabel(issue.message, tile);
    message->setObjectName(QStringLiteral("issueMessage"));
    message->setWordWrap(true);
    setTextRole(message, fixable ? TextRole::body : TextRole::muted);
    texts->addWidget(message);
    // A long detail is left out altogether rather than cut: 279 characters are shown, 280 are not.
    if (issue.detail && !issue.detail->isEmpty() && issue.detail->size() < 280) {
        auto *detail = new QLabel(*issue.detail, tile);
        detail->setObjectName(QStringLiteral("issueDetail"));
        detail->setWordWrap(true);
        setTextRole(detail, TextRole::caption);
        texts->addWidget(detail);
    }
    top->addLayout(texts, 1);
    column->addLayout(top);
    column->addWidget(buildActions(issue, tile));
    return tile;
}

// Brings the whole screen in line with the layout and the selection. Call it after a change to
// either; it rebuilds the list from scratch, so pointers to tiles or cards do not survive it.
void LayoutRecoveryWizardPage::redraw()
{
    const LayoutIssues list = issues();
    QSet<QString> listed;
    int fixable = 0;
    for (const LayoutIssue &issue : list) {
        listed.insert(issue.batchSelectionKey());
        if (canApplyFix(issue))
            ++fixable;
    }
    // Drops ticks whose issue is no longer listed, such as one just repaired, so that they can't
    // come back to life if an issue with the same key turns up later.
    m_selected.intersect(listed);
    // Counted over the issues instead of taking the size of m_selected: two issues may share a
    // batch key, and a ticked issue may have stopped being fixable. With five issues, three of
    // them fixable and two of those ticked, the header reads "5 issue(s) · 3 fixable" and the bar
    // "2 of 3 fixable selected".
    int selectedFixable = 0;
    for (const LayoutIssue &issue : list)
        if (m_selected.contains(issue.batchSelectionKey()) && canApplyFix(issue))
            ++selectedFixable;

    m_header->setText(QStringLiteral("%1 issue(s) · %2 fixable").arg(list.size()).arg(fixable));
    m_selectAll->setEnabled(fixable > 0);
    m_clearSelection->setEnabled(!m_selected.isEmpty());
    m_undoAction->setEnabled(hasUndoSnapshot());
    m_bottom->setVisible(!list.isEmpty());
    for (QPushButton *repair : std::as_const(m_repairs))
        repair->setVisible(!list.isEmpty());
    m_bottomText->setText(QStringLiteral("%1 of %2 fixable selected").arg(selectedFixable).arg(fixable));
    m_applySelected->setEnabled(selectedFixable > 0);

    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // It returns null once the column is empty, which ends the loop.
    while (QLayoutItem *item = m_listColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the tree at once: a button of it may be running this redraw.
            widget->hide();
            // Deletion waits for the event loop, and until then an old tile under m_list would
            // share its object name with the new one, so issueTile could return the dying widget.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    // Returns before the grouping, so an empty list leaves no cards; m_expanded keeps its entries
    // for categories that come back.
    if (list.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No open issues."), m_list);
        none->setObjectName(QStringLiteral("noIssues"));
        none->setAlignment(Qt::AlignCenter);
        setTextRole(none, TextRole::titleMedium);
        m_listColumn->addWidget(none);
        auto *nothing = new QLabel(QStringLiteral("Nothing in this layout needs fixing."), m_list);
        nothing->setObjectName(QStringLiteral("nothingToFix"));
        nothing->setAlignment(Qt::AlignCenter);
        nothing->setWordWrap(true);
        setTextRole(nothing, TextRole::secondary);
        m_listColumn->addWidget(nothing);
        return;
    }
    // Categories by falling count; ties keep the order of their first issue.
    QList<LayoutIssueCategory> order;
    QHash<int, LayoutIssues> groups;
    for (const LayoutIssue &issue : list) {
        if (!groups.contains(int(issue.category)))
            order.append(issue.category);
        // Appending keeps the issues of a category in the order of the list.
        groups[int(issue.category)].append(issue);
    }
    // Has to be the stable sort to keep that tie rule: three missing commands, five variables and
    // three pages, met in that order, come out as variables, commands, pages.
    std::stable_sort(order.begin(), order.end(), [&groups](LayoutIssueCategory a, LayoutIssueCategory b) {
        return groups.value(int(a)).size() > groups.value(int(b)).size();
    });
    for (const LayoutIssueCategory category : std::as_const(order)) {
        const LayoutIssues members = groups.value(int(category));
        int k = 0;
        for (const LayoutIssue &issue : members)
            if (canApplyFix(issue))
                ++k;
        const qsizetype n = members.size();
        // Decides only at a category's first appearance: eight issues open the card, nine leave it
        // closed. From then on the stored value holds, so neither the user's choice nor an open
        // card flips when the count changes.
        if (!m_expanded.contains(int(category)))
            m_expanded.insert(int(category), n <= 8);
        auto *card = new QFrame(m_list);
        card->setObjectName(QStringLiteral("category_") + layoutIssueCategoryName(category));
        setCard(card);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(12, 8, 12, 8);
        auto *head = new QHBoxLayout;
        auto *titles = new QVBoxLayout;
        auto *title = new QLabel(recoveryCategoryLabel(category) + QStringLiteral(" (%1)").arg(n), card);
        title->setObjectName(QStringLiteral("categoryTitle"));
        setTextRole(title, TextRole::strong);
        titles->addWidget(title);
        // Shortened when nothing is left over: four of four reads "4 fixable", three of four reads
        // "3 of 4 fixable".
        auto *subtitle = new QLabel(k == n ? QStringLiteral("%1 fixable").arg(k)
                                           : QStringLiteral("%1 of %2 fixable").arg(k).arg(n),
                                    card);
        setTextRole(subtitle, TextRole::secondary);
        titles->addWidget(subtitle);
        head->addLayout(titles, 1);
        const bool expanded = m_expanded.value(int(category));
        auto *toggle = new QToolButton(card);
        toggle->setObjectName(QStringLiteral("expandCategory"));
        toggle->setAutoRaise(true);
        toggle->setIcon(materialIcon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
        toggle->setToolTip(expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
        connect(toggle, &QToolButton::clicked, this, [this, category] {
            // Flips the stored state and not the card, which the deferred redraw then builds anew,
            // with or without its tiles.
            m_expanded[int(category)] = !m_expanded.value(int(category));
            QTimer::singleShot(0, this, &LayoutRecoveryWizardPage::redraw);
        });
        head->addWidget(toggle, 0, Qt::AlignTop);
        column->addLayout(head);
        if (expanded) {
            auto *selectionRow = new QHBoxLayout;
            QPushButton *all = recoveryActionButton(QStringLiteral("Select all fixable in category"), card);
            all->setObjectName(QStringLiteral("selectCategory"));
            all->setEnabled(k != 0);
            // Works on the copy of the members from the time of drawing, but asks canApplyFix
            // again at the click, as the layout may have changed since.
            connect(all, &QPushButton::clicked, this, [this, members] {
                for (const LayoutIssue &issue : members)
                    if (canApplyFix(issue))
                        m_selected.insert(issue.batchSelectionKey());
                QTimer::singleShot(0, this, &LayoutRecoveryWizardPage::redraw);
            });
            QPushButton *clear = recoveryActionButton(QStringLiteral("Clear category selection"), card);
            clear->setObjectName(QStringLiteral("clearCategory"));
            connect(clear, &QPushButton::clicked, this, [this, members] {
                // Removes the keys of the members without asking whether they are fixable, so no
                // tick of this category is left behind.
                for (const LayoutIssue &issue : members)
                    m_selected.remove(issue.batchSelectionKey());
                QTimer::singleShot(0, this, &LayoutRecoveryWizardPage::redraw);
            });
            selectionRow->addWidget(all);
            selectionRow->addWidget(clear);
            selectionRow->addStretch(1);
            column->addLayout(selectionRow);
            // A collapsed card has no tiles, yet its ticks remain in m_selected and go on counting
            // in the bottom bar.
            for (const LayoutIssue &issue : members)
                column->addWidget(buildTile(issue, card));
        }
        m_listColumn->addWidget(card);
    }
}

// Gives the spot the user wants to open in the editor, or nothing when the page ends without one.
// Repairs are not part of the answer, as they were made on the layout object in inputs.
QCoro::Task<std::optional<LayoutRecoveryFocusTarget>> showLayoutRecoveryWizard(DevicePage *host,
                                                                              LayoutRecoveryInputs inputs)
{
    // Checked before the page is built, whose constructor already dereferences layout and device,
    // and before inputs is moved away.
    if (!host || !inputs.layout || !inputs.device)
        co_return std::nullopt;
    auto *page = new LayoutRecoveryWizardPage(contextOf(host->services()), std::move(inputs));
    const QVariant answer = co_await host->openHeld(page, QStringLiteral("/LayoutRecovery"));
    // An answer without a focus target, such as the invalid QVariant of a page that closed with no
    // result, can't be converted and becomes nullopt; value() alone would turn it into a
    // default-constructed target that looks like a real choice.
    if (!answer.canConvert<LayoutRecoveryFocusTarget>())
        co_return std::nullopt;
    co_return answer.value<LayoutRecoveryFocusTarget>();
}

} // namespace kelzo::layout
