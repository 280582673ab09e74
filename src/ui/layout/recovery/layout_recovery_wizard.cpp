#include "ui/layout/recovery/layout_recovery_wizard.h"

#include "core/app/app_context.h"
#include "core/layout/analysis/layout_integrity_analyzer.h"
#include "core/layout/analysis/layout_recovery_fixes.h"
#include "core/layout/exec/scheduler/scheduler_command_library.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_device.h"
#include "core/layout/model/placeholder_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"
#include "core/layout/portable/portable_layout.h"
#include "core/layout/storage/layout_serializer.h"
#include "platform/kelzo_exception.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/device_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::layout {

namespace {

using RecoveryPickItems = QList<QPair<QString, QString>>;

bool hasRecoveryText(const std::optional<QString> &value) { return value && !value->isEmpty(); }

bool recoveryHasCommand(const LayoutModel &layout, const QString &id)
{
    return std::any_of(layout.commands.begin(), layout.commands.end(),
                       [&id](const LayoutCommand &command) { return command.id == id; });
}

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

QString recoveryErrorText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const KelzoException *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

QPushButton *recoveryActionButton(const QString &label, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    setButtonKind(button, ButtonKind::compact);
    return button;
}

// A question with "Cancel" and the caller's confirm button; true only for it.
QCoro::Task<bool> askRecoveryConfirm(QWidget *context, QString title, QString message, QString confirm, bool destructive)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("recoveryConfirm"));
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 12);
    auto *heading = new QLabel(title, dialog);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    auto *body = new QLabel(message, dialog);
    body->setWordWrap(true);
    body->setMaximumWidth(480);
    column->addWidget(body);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    markCancelButton(cancel);
    auto *ok = new QPushButton(confirm, dialog);
    if (destructive)
        setButtonKind(ok, ButtonKind::destructive);
    else
        setAccent(ok);
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    co_return co_await execAsync(dialog) == QDialog::Accepted;
}

QSize recoveryScreenSize(QWidget *context)
{
    QScreen *screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1280, 800);
}

// The list to choose a replacement id from; the id tapped, or none.
QCoro::Task<std::optional<QString>> pickRecoveryId(QWidget *context, RecoveryPickItems items, QString prompt, QString title)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("recoveryPicker"));
    dialog->setWindowTitle(title);
    const QSize screen = recoveryScreenSize(context);
    dialog->setFixedWidth(std::clamp(screen.width() - 32, 200, 420));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 12);
    auto *heading = new QLabel(title, dialog);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    auto *hint = new QLabel(prompt, dialog);
    hint->setWordWrap(true);
    setTextRole(hint, TextRole::small);
    column->addWidget(hint);
    auto *filter = new QLineEdit(dialog);
    filter->setObjectName(QStringLiteral("pickerFilter"));
    filter->setPlaceholderText(QStringLiteral("Filter…"));
    column->addWidget(filter);
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("pickerList"));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideRight);
    list->setFixedHeight(std::clamp(int(screen.height() * 0.45), 160, 400));
    column->addWidget(list);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    markCancelButton(cancel);
    row->addWidget(cancel);
    column->addLayout(row);
    const auto fill = [list, items](const QString &raw) {
        list->clear();
        const QString needle = raw.trimmed().toLower();
        for (const auto &[id, label] : items) {
            if (!needle.isEmpty() && !id.toLower().contains(needle) && !label.toLower().contains(needle))
                continue;
            auto *item = new QListWidgetItem(label, list);
            item->setData(Qt::UserRole, id);
            item->setToolTip(label);
        }
    };
    fill(QString());
    std::optional<QString> chosen;
    QObject::connect(filter, &QLineEdit::textChanged, dialog, fill);
    QObject::connect(list, &QListWidget::itemClicked, dialog, [dialog, &chosen](QListWidgetItem *item) {
        chosen = item->data(Qt::UserRole).toString();
        dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    const int result = co_await execAsync(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return chosen;
}

void sortRecoveryItems(RecoveryPickItems &items)
{
    std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
}

QString recoveryPickLabel(const QString &name, const QString &id) { return name + QStringLiteral(" (") + id + QStringLiteral(")"); }

} // namespace

QString maskStoredPasswords(QString value)
{
    const QRegularExpression secret(QStringLiteral("(\"basicAuthPassword\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\""));
    return value.replace(secret, QStringLiteral("\\1\"********\""));
}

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
    m_undoAction = menu->addAction(QStringLiteral("Undo last bulk edit"), this, &LayoutRecoveryWizardPage::restoreUndo);
    menu->addAction(QStringLiteral("Edit layout JSON (strict)…"), this,
                    [this] { detachShown(this, editRawJson(), QStringLiteral("Editing the layout JSON")); });
    more->setMenu(menu);
    m_scaffold->addAction(more);

    auto *body = new QWidget(m_scaffold);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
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
    const auto tool = [this, toolbar, flow](const QString &name, const QString &label) {
        auto *button = new QPushButton(label, toolbar);
        button->setObjectName(name);
        flow->addWidget(button);
        return button;
    };
    QPushButton *safe = tool(QStringLiteral("applySafeFixes"), QStringLiteral("Apply all safe fixes"));
    m_repairs << safe;
    setAccent(safe);
    safe->setToolTip(QStringLiteral("Removes stale commandOrder lines, invalid command folder assignments on commands, "
                                    "and missing component ids from button groups. Does not remap references."));
    connect(safe, &QPushButton::clicked, this, &LayoutRecoveryWizardPage::applyAllSafeFixes);
    m_repairs << tool(QStringLiteral("clearMissingCommands"), QStringLiteral("Clear all missing command references"));
    connect(m_repairs.last(), &QPushButton::clicked, this,
            [this] { detachShown(this, clearAllMissingCommandRefs(), QStringLiteral("Clearing command references")); });
    m_repairs << tool(QStringLiteral("clearMissingPages"), QStringLiteral("Clear all missing page references"));
    connect(m_repairs.last(), &QPushButton::clicked, this,
            [this] { detachShown(this, clearAllMissingPageRefs(), QStringLiteral("Clearing page references")); });
    m_repairs << tool(QStringLiteral("removePlaceholders"), QStringLiteral("Remove all placeholders"));
    connect(m_repairs.last(), &QPushButton::clicked, this,
            [this] { detachShown(this, removeAllPlaceholders(), QStringLiteral("Removing placeholders")); });
    m_selectAll = tool(QStringLiteral("selectAllFixable"), QStringLiteral("Select all fixable"));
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

    m_list = new QWidget(content);
    m_list->setObjectName(QStringLiteral("recoveryIssueList"));
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(10);
    contentColumn->addWidget(m_list);
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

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
    redraw();
}

// --- issue list ---

ComponentPtr LayoutRecoveryWizardPage::component(const std::optional<QString> &id) const
{
    if (!id)
        return nullptr;
    for (const ComponentPtr &each : m_in.layout->allComponents())
        if (each->id == *id)
            return each;
    return nullptr;
}

QSet<QString> LayoutRecoveryWizardPage::knownCommandIds() const
{
    return mergedKnownCommandIds(*m_in.layout, *m_in.device);
}

QSet<QString> LayoutRecoveryWizardPage::knownMacroIds() const
{
    return LayoutIntegrityAnalyzer::macroIdsFromLayout(*m_in.layout);
}

LayoutIssues LayoutRecoveryWizardPage::integrityIssues() const
{
    return LayoutIntegrityAnalyzer::analyze(*m_in.layout, knownCommandIds(), knownMacroIds());
}

void LayoutRecoveryWizardPage::pruneStaleLoadIssues()
{
    m_loadIssues.removeIf([this](const LayoutIssue &issue) {
        if (!issue.componentId)
            return false;
        const ComponentPtr found = component(issue.componentId);
        if (!found)
            return true;
        const bool placeholderIssue = issue.category == LayoutIssueCategory::unknownComponentType
                                      || issue.category == LayoutIssueCategory::parseError;
        return placeholderIssue && !std::dynamic_pointer_cast<PlaceholderComponent>(found);
    });
}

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

QWidget *LayoutRecoveryWizardPage::issueTile(const LayoutIssue &issue) const
{
    return m_list->findChild<QWidget *>(QStringLiteral("issue_") + issue.batchSelectionKey());
}

// --- tests of an issue ---

bool LayoutRecoveryWizardPage::missingVariableIsClearable(const LayoutIssue &issue) const
{
    if (!issue.componentId || !issue.variableId)
        return false;
    const ComponentPtr found = component(issue.componentId);
    if (!found)
        return false;
    const QString &variable = *issue.variableId;
    const auto is = [&variable](const std::optional<QString> &id) { return id && *id == variable; };
    if (auto menu = std::dynamic_pointer_cast<PopupMenuComponent>(found))
        return std::any_of(menu->items.begin(), menu->items.end(),
                           [&](const LayoutActionItem &item) { return is(item.setVariableId); });
    if (auto stream = std::dynamic_pointer_cast<RTSPComponent>(found))
        return is(stream->variableId) || std::any_of(stream->tapActions.begin(), stream->tapActions.end(),
                                                     [&](const LayoutActionItem &item) { return is(item.setVariableId); });
    if (auto c = std::dynamic_pointer_cast<TextComponent>(found))
        return is(c->variableId);
    if (auto c = std::dynamic_pointer_cast<ToggleGroupComponent>(found))
        return is(c->variableId);
    if (auto c = std::dynamic_pointer_cast<ToggleButtonComponent>(found))
        return is(c->variableId);
    if (auto c = std::dynamic_pointer_cast<DropdownWithLabelComponent>(found))
        return is(c->variableId);
    if (auto c = std::dynamic_pointer_cast<DropdownComponent>(found))
        return is(c->variableId);
    if (auto c = std::dynamic_pointer_cast<ButtonComponent>(found))
        return is(c->variableId);
    return false;
}

bool LayoutRecoveryWizardPage::missingGroupVariableIsClearable(const LayoutIssue &issue) const
{
    if (!issue.groupId || !issue.variableId)
        return false;
    const ButtonGroup *group = m_in.layout->getGroupById(*issue.groupId);
    return group && group->sharedVariableId && *group->sharedVariableId == *issue.variableId;
}

bool LayoutRecoveryWizardPage::canApplyFix(const LayoutIssue &issue) const
{
    LayoutModel &layout = *m_in.layout;
    const bool componentExists = component(issue.componentId) != nullptr;
    const bool groupExists = issue.groupId && layout.getGroupById(*issue.groupId);
    switch (issue.category) {
    case LayoutIssueCategory::parseError:
    case LayoutIssueCategory::unknownComponentType: return componentExists;
    case LayoutIssueCategory::missingCommand:
    case LayoutIssueCategory::missingMacro: return componentExists || groupExists;
    case LayoutIssueCategory::missingVariable:
        return missingVariableIsClearable(issue) || missingGroupVariableIsClearable(issue);
    case LayoutIssueCategory::invalidCommandFolder:
        return hasRecoveryText(issue.folderId) && issue.commandId && recoveryHasCommand(layout, *issue.commandId);
    case LayoutIssueCategory::buttonGroupStaleComponentIds: return issue.groupId.has_value();
    case LayoutIssueCategory::buttonGroupMissingSharedCommand: return groupExists;
    case LayoutIssueCategory::orphanGroupMembership: {
        const ComponentPtr found = component(issue.componentId);
        return std::dynamic_pointer_cast<ButtonComponent>(found) || std::dynamic_pointer_cast<DropdownComponent>(found)
               || std::dynamic_pointer_cast<DropdownWithLabelComponent>(found);
    }
    case LayoutIssueCategory::commandOrderStaleEntry:
        return issue.commandOrderEntry && layout.commandOrder.contains(*issue.commandOrderEntry);
    case LayoutIssueCategory::reauthCommandMissing: return issue.commandId && recoveryHasCommand(layout, *issue.commandId);
    case LayoutIssueCategory::missingPage: {
        const ComponentPtr found = component(issue.componentId);
        if (std::dynamic_pointer_cast<PageJumpDropdownComponent>(found)
            || std::dynamic_pointer_cast<PageJumpButtonComponent>(found)
            || std::dynamic_pointer_cast<PopupMenuComponent>(found) || std::dynamic_pointer_cast<RTSPComponent>(found))
            return hasRecoveryText(issue.detail);
        return issue.macroId && hasRecoveryText(issue.pageId);
    }
    default: return false;
    }
}

bool LayoutRecoveryWizardPage::canRemapIssue(const LayoutIssue &issue) const
{
    switch (issue.category) {
    case LayoutIssueCategory::missingCommand:
    case LayoutIssueCategory::missingMacro: return canApplyFix(issue);
    case LayoutIssueCategory::missingVariable: {
        if (issue.groupId)
            return missingGroupVariableIsClearable(issue);
        if (auto radio = std::dynamic_pointer_cast<RadioGroupComponent>(component(issue.componentId)))
            if (issue.variableId && radio->variableId == *issue.variableId)
                return true;
        return canApplyFix(issue);
    }
    case LayoutIssueCategory::commandOrderStaleEntry:
        return issue.commandOrderEntry && issue.commandOrderEntry->startsWith(QStringLiteral("c:"))
               && m_in.layout->commandOrder.contains(*issue.commandOrderEntry);
    case LayoutIssueCategory::reauthCommandMissing: return canApplyFix(issue) && hasRecoveryText(issue.detail);
    default: return false;
    }
}

std::optional<LayoutRecoveryFocusTarget> LayoutRecoveryWizardPage::focusTargetForIssue(const LayoutIssue &issue) const
{
    const auto pageHolding = [this](const QString &componentId) -> PagePtr {
        for (const PagePtr &page : m_in.layout->pages)
            for (const ComponentPtr &each : page->components)
                if (each->id == componentId)
                    return page;
        return nullptr;
    };
    if (issue.componentId) {
        if (issue.pageId)
            return LayoutRecoveryFocusTarget{issue.pageId, *issue.componentId};
        if (const PagePtr page = pageHolding(*issue.componentId))
            return LayoutRecoveryFocusTarget{page->id, *issue.componentId};
    }
    if (issue.groupId)
        if (const ButtonGroup *group = m_in.layout->getGroupById(*issue.groupId))
            for (const QString &member : group->componentIds)
                if (const PagePtr page = pageHolding(member))
                    return LayoutRecoveryFocusTarget{page->id, member};
    return std::nullopt;
}

// --- repairs ---

bool LayoutRecoveryWizardPage::applyFixForIssue(const LayoutIssue &issue)
{
    LayoutModel &layout = *m_in.layout;
    const auto clearOnComponent = [&]() {
        const ComponentPtr found = component(issue.componentId);
        return found && LayoutRecoveryFixes::clearCommandRefsOnComponent(*found, knownCommandIds(), knownMacroIds());
    };
    switch (issue.category) {
    case LayoutIssueCategory::parseError:
    case LayoutIssueCategory::unknownComponentType:
        if (!issue.componentId)
            return false;
        LayoutRecoveryFixes::removeComponent(layout, *issue.componentId);
        return true;
    case LayoutIssueCategory::missingCommand:
        if (clearOnComponent())
            return true;
        return issue.groupId && LayoutRecoveryFixes::clearGroupSharedCommand(layout, *issue.groupId, knownCommandIds());
    case LayoutIssueCategory::missingMacro:
        if (clearOnComponent())
            return true;
        return issue.groupId && LayoutRecoveryFixes::clearGroupSharedMacro(layout, *issue.groupId, knownMacroIds());
    case LayoutIssueCategory::missingVariable:
        if (!issue.variableId)
            return false;
        if (issue.groupId)
            return LayoutRecoveryFixes::clearGroupSharedVariable(layout, *issue.groupId, *issue.variableId);
        return issue.componentId
               && LayoutRecoveryFixes::clearMissingVariableRef(layout, *issue.componentId, *issue.variableId);
    case LayoutIssueCategory::invalidCommandFolder:
        return hasRecoveryText(issue.folderId)
               && LayoutRecoveryFixes::createMissingCommandFolder(
                   layout, *issue.folderId, QStringLiteral("Recovered (") + *issue.folderId + QStringLiteral(")"));
    case LayoutIssueCategory::buttonGroupStaleComponentIds:
        return LayoutRecoveryFixes::applySafeFixes(layout, knownCommandIds()) > 0;
    case LayoutIssueCategory::buttonGroupMissingSharedCommand:
        return issue.groupId && LayoutRecoveryFixes::clearGroupSharedCommand(layout, *issue.groupId, knownCommandIds());
    case LayoutIssueCategory::orphanGroupMembership: {
        const ComponentPtr found = component(issue.componentId);
        if (auto button = std::dynamic_pointer_cast<ButtonComponent>(found)) {
            button->groupIndexValues.reset();
            return true;
        }
        if (auto dropdown = std::dynamic_pointer_cast<DropdownComponent>(found)) {
            dropdown->groupIndexValues.reset();
            return true;
        }
        if (auto labelled = std::dynamic_pointer_cast<DropdownWithLabelComponent>(found)) {
            labelled->groupIndexValues.reset();
            return true;
        }
        return false;
    }
    case LayoutIssueCategory::commandOrderStaleEntry: {
        if (!issue.commandOrderEntry)
            return false;
        if (const auto folder = LayoutRecoveryFixes::folderIdFromFolderOrderEntry(*issue.commandOrderEntry))
            return LayoutRecoveryFixes::createMissingCommandFolder(
                layout, *folder, QStringLiteral("Recovered (") + *folder + QStringLiteral(")"));
        return LayoutRecoveryFixes::removeCommandOrderEntries(layout, {*issue.commandOrderEntry}) > 0;
    }
    case LayoutIssueCategory::reauthCommandMissing:
        return issue.commandId && LayoutRecoveryFixes::clearReauthCommandId(layout, *issue.commandId);
    case LayoutIssueCategory::missingPage: return LayoutRecoveryFixes::clearMissingPageRefForIssue(layout, issue);
    default: return false;
    }
}

void LayoutRecoveryWizardPage::snapshotUndo()
{
    m_undoSnapshot = LayoutSerializer::exportToJsonString(*m_in.layout);
}

void LayoutRecoveryWizardPage::changed()
{
    m_in.layout->invalidateComponentGroupIndex();
    if (m_in.onLayoutChanged)
        m_in.onLayoutChanged();
}

void LayoutRecoveryWizardPage::tell(const QString &message)
{
    if (!m_closed)
        showNSnackbar(this, message);
}

void LayoutRecoveryWizardPage::afterIssueMutation(const LayoutIssue &issue, const QString &message)
{
    m_selected.remove(issue.batchSelectionKey());
    redraw();
    changed();
    tell(message.isEmpty() ? QStringLiteral("Applied fix.") : message);
}

void LayoutRecoveryWizardPage::afterBulk(const QString &message)
{
    m_selected.clear();
    redraw();
    changed();
    tell(message);
}

void LayoutRecoveryWizardPage::applyAllSafeFixes()
{
    snapshotUndo();
    const int n = LayoutRecoveryFixes::applySafeFixes(*m_in.layout, knownCommandIds());
    m_selected.clear();
    const qsizetype remain = issues().size();
    afterBulk(n == 0 ? QStringLiteral("No safe fixes needed.")
                     : QStringLiteral("Applied %1 safe fix(es) (pruned order/folders/groups). %2 issue(s) remain.")
                           .arg(n)
                           .arg(remain));
}

QCoro::Task<> LayoutRecoveryWizardPage::confirmedBulk(QString title, QString message, QString confirm,
                                                      std::function<QString()> run)
{
    const QPointer<LayoutRecoveryWizardPage> self(this);
    const bool ok = co_await askRecoveryConfirm(this, title, message, confirm, false);
    if (!self || !ok || m_closed)
        co_return;
    snapshotUndo();
    afterBulk(run());
}

QCoro::Task<> LayoutRecoveryWizardPage::clearAllMissingCommandRefs()
{
    const auto fix = [this] {
        const int n = LayoutRecoveryFixes::clearAllMissingCommandIdsEverywhere(*m_in.layout, knownCommandIds());
        return n == 0 ? QStringLiteral("No missing command references found.")
                      : QStringLiteral("Cleared missing command references in %1 place(s). %2 issue(s) remain.")
                            .arg(n)
                            .arg(issues().size());
    };
    co_await confirmedBulk(
        QStringLiteral("Clear all missing command references?"),
        QStringLiteral("Clears command ids on components, group shared commands, and macro steps when the id is not in "
                       "the merged command library. This does not remove macros or variables. Pruning stale "
                       "commandOrder lines is separate (use safe fixes)."),
        QStringLiteral("Clear"), fix);
}

QCoro::Task<> LayoutRecoveryWizardPage::clearAllMissingPageRefs()
{
    const auto fix = [this] {
        QSet<QString> pageIds;
        for (const PagePtr &page : std::as_const(m_in.layout->pages))
            pageIds.insert(page->id);
        const int n = LayoutRecoveryFixes::clearAllMissingPageIdsEverywhere(*m_in.layout, pageIds);
        return n == 0 ? QStringLiteral("No missing page references found.")
                      : QStringLiteral("Cleared missing page references in %1 place(s). %2 issue(s) remain.")
                            .arg(n)
                            .arg(issues().size());
    };
    co_await confirmedBulk(
        QStringLiteral("Clear all missing page references?"),
        QStringLiteral("Clears stale target page ids on page-jump buttons, page lists on page-jump dropdowns, and "
                       "pageJump steps in macros when the page no longer exists. This does not remap to another page."),
        QStringLiteral("Clear"), fix);
}

QCoro::Task<> LayoutRecoveryWizardPage::removeAllPlaceholders()
{
    const auto fix = [this] {
        const int n = LayoutRecoveryFixes::removeAllPlaceholderComponents(*m_in.layout);
        return n == 0 ? QStringLiteral("No placeholders to remove.")
                      : QStringLiteral("Removed %1 placeholder(s). %2 issue(s) remain.").arg(n).arg(issues().size());
    };
    co_await confirmedBulk(
        QStringLiteral("Remove all placeholder components?"),
        QStringLiteral("Deletes every lenient placeholder from all pages (same as removing each component)."),
        QStringLiteral("Remove"), fix);
}

void LayoutRecoveryWizardPage::applySelectedFixes()
{
    LayoutIssues chosen;
    for (const LayoutIssue &issue : issues())
        if (m_selected.contains(issue.batchSelectionKey()) && canApplyFix(issue))
            chosen.append(issue);
    if (chosen.isEmpty()) {
        tell(QStringLiteral("No selected issues can be fixed (or nothing selected)."));
        return;
    }
    snapshotUndo();
    int count = 0;
    bool safeRun = false;
    for (const LayoutIssue &issue : std::as_const(chosen)) {
        if (issue.category == LayoutIssueCategory::buttonGroupStaleComponentIds) {
            if (safeRun)
                continue;
            safeRun = true;
            if (LayoutRecoveryFixes::applySafeFixes(*m_in.layout, knownCommandIds()) > 0)
                ++count;
            continue;
        }
        if (applyFixForIssue(issue))
            ++count;
    }
    afterBulk(count == 0 ? QStringLiteral("No changes (issues may already be resolved).")
                         : QStringLiteral("Applied %1 batch fix operation(s). %2 issue(s) remain.")
                               .arg(count)
                               .arg(issues().size()));
}

// --- remaps and pickers ---

RecoveryPickItems LayoutRecoveryWizardPage::commandPickItems() const
{
    QList<LayoutCommand> commands = CommandLibrary::convertToLayoutCommands(CommandLibrary::extractDeviceCommands(*m_in.device));
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < commands.size(); ++i)
        at.insert(commands.at(i).id, i);
    for (const LayoutCommand &command : m_in.layout->commands) {
        if (at.contains(command.id)) {
            commands[at.value(command.id)] = command;
        } else {
            at.insert(command.id, commands.size());
            commands.append(command);
        }
    }
    RecoveryPickItems items;
    for (const LayoutCommand &command : std::as_const(commands))
        items.append({command.id, recoveryPickLabel(command.name, command.id)});
    sortRecoveryItems(items);
    return items;
}

RecoveryPickItems LayoutRecoveryWizardPage::macroPickItems() const
{
    RecoveryPickItems items;
    for (const LayoutMacro &macro : m_in.layout->macros)
        items.append({macro.id, recoveryPickLabel(macro.name, macro.id)});
    sortRecoveryItems(items);
    return items;
}

RecoveryPickItems LayoutRecoveryWizardPage::variablePickItems() const
{
    RecoveryPickItems items;
    for (const auto &variable : m_in.layout->variables)
        items.append({variable->id, recoveryPickLabel(variable->name, variable->id)});
    sortRecoveryItems(items);
    return items;
}

QCoro::Task<> LayoutRecoveryWizardPage::remapIssue(LayoutIssue issue)
{
    const QPointer<LayoutRecoveryWizardPage> self(this);
    if (!canRemapIssue(issue))
        co_return;
    std::optional<QString> picked;
    if (issue.category == LayoutIssueCategory::missingMacro)
        picked = co_await pickRecoveryId(this, macroPickItems(), QStringLiteral("Choose a macro defined in this layout."),
                                       QStringLiteral("Remap to macro"));
    else if (issue.category == LayoutIssueCategory::missingVariable)
        picked = co_await pickRecoveryId(this, variablePickItems(), QStringLiteral("Choose a layout variable."),
                                       QStringLiteral("Remap to variable"));
    else
        picked = co_await pickRecoveryId(this, commandPickItems(),
                                       QStringLiteral("Choose a command id from the merged library."),
                                       QStringLiteral("Remap to command"));
    if (!self || m_closed || !picked || picked->isEmpty())
        co_return;
    const QString id = *picked;
    if (issue.category == LayoutIssueCategory::missingMacro) {
        if (!knownMacroIds().contains(id)) {
            tell(QStringLiteral("Selected id is not a macro in this layout."));
            co_return;
        }
    } else if (issue.category == LayoutIssueCategory::missingVariable) {
        const auto &variables = m_in.layout->variables;
        if (std::none_of(variables.begin(), variables.end(), [&id](const auto &v) { return v->id == id; })) {
            tell(QStringLiteral("Selected id is not a layout variable."));
            co_return;
        }
    } else if (!knownCommandIds().contains(id)) {
        tell(QStringLiteral("Selected id is not a known command."));
        co_return;
    }
    if (LayoutRecoveryFixes::applyRemapForIssue(*m_in.layout, issue, id))
        afterIssueMutation(issue, QStringLiteral("Remapped reference."));
}

QCoro::Task<> LayoutRecoveryWizardPage::createMissingFolder(QString folderId)
{
    const QPointer<LayoutRecoveryWizardPage> self(this);
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("createFolderDialog"));
    dialog->setWindowTitle(QStringLiteral("Create command folder"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 12);
    auto *heading = new QLabel(QStringLiteral("Create command folder"), dialog);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    column->addWidget(new QLabel(QStringLiteral("Folder id: ") + folderId, dialog));
    auto *caption = new QLabel(QStringLiteral("Display name"), dialog);
    setTextRole(caption, TextRole::fieldCaption);
    column->addWidget(caption);
    auto *field = new QLineEdit(QStringLiteral("Recovered (") + folderId + QStringLiteral(")"), dialog);
    field->setObjectName(QStringLiteral("folderName"));
    field->setAccessibleName(QStringLiteral("Display name"));
    column->addWidget(field);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    markCancelButton(cancel);
    auto *create = new QPushButton(QStringLiteral("Create"), dialog);
    setAccent(create);
    row->addWidget(cancel);
    row->addWidget(create);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(create, &QPushButton::clicked, dialog, &QDialog::accept);
    field->setFocus();
    QString name;
    connect(dialog, &QDialog::accepted, dialog, [&name, field] { name = field->text(); });
    const int result = co_await execAsync(dialog);
    if (!self || m_closed || result != QDialog::Accepted)
        co_return;
    if (!LayoutRecoveryFixes::createMissingCommandFolder(*m_in.layout, folderId, name.trimmed())) {
        tell(QStringLiteral("No change (folder id may already exist in this layout)."));
        co_return;
    }
    LayoutIssue none;
    none.category = LayoutIssueCategory::invalidCommandFolder;
    none.folderId = folderId;
    afterIssueMutation(none);
}

// --- whole-layout tools ---

void LayoutRecoveryWizardPage::restoreUndo()
{
    if (!hasUndoSnapshot())
        return;
    try {
        const Json object = parseJson(m_undoSnapshot->toUtf8());
        if (!object.is_object())
            throw KelzoException(QStringLiteral("Layout JSON is not an object"));
        m_in.layout->replaceContentsFrom(deserializeStrictThenLenient(object, nullptr, m_in.layout->idSource()));
    } catch (const std::exception &error) {
        tell(QStringLiteral("Undo failed: ") + recoveryErrorText(error));
        return;
    }
    m_loadIssues.clear();
    afterBulk(QStringLiteral("Restored layout from undo snapshot."));
}

QCoro::Task<> LayoutRecoveryWizardPage::editRawJson()
{
    const QPointer<LayoutRecoveryWizardPage> self(this);
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("rawJsonEditor"));
    dialog->setWindowTitle(QStringLiteral("Layout JSON (strict parse)"));
    // On the desktop the editor fills the window it opens over, never less
    // than the small size.
    const QSize over = window()->size();
    dialog->resize(std::max(560, over.width() - 64), std::max(420, over.height() - 64));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 12);
    auto *heading = new QLabel(QStringLiteral("Layout JSON (strict parse)"), dialog);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    auto *hint = new QLabel(
        QStringLiteral("Edit JSON, then apply strict deserialize. Invalid JSON or schema errors will be reported."), dialog);
    hint->setWordWrap(true);
    setTextRole(hint, TextRole::small);
    column->addWidget(hint);
    auto *editor = new QPlainTextEdit(dialog);
    editor->setObjectName(QStringLiteral("rawJsonText"));
    QFont mono = monospaceFont();
    mono.setPointSize(12);
    editor->setFont(mono);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setPlainText(m_in.storedRawJson ? *m_in.storedRawJson : LayoutSerializer::exportToJsonString(*m_in.layout));
    column->addWidget(editor, 1);
    // Ctrl+F: find the next match of the selected text (or ask for one).
    auto *find = new QLineEdit(dialog);
    find->setObjectName(QStringLiteral("rawJsonFind"));
    find->setPlaceholderText(QStringLiteral("Find…"));
    find->hide();
    column->addWidget(find);
    auto *shortcut = new QShortcut(QKeySequence::Find, dialog);
    connect(shortcut, &QShortcut::activated, dialog, [find, editor] {
        if (editor->textCursor().hasSelection())
            find->setText(editor->textCursor().selectedText());
        find->show();
        find->setFocus();
        find->selectAll();
    });
    connect(find, &QLineEdit::returnPressed, dialog, [find, editor] {
        if (!editor->find(find->text())) {
            editor->moveCursor(QTextCursor::Start);
            editor->find(find->text());
        }
    });
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    markCancelButton(cancel);
    auto *apply = new QPushButton(QStringLiteral("Apply strict parse"), dialog);
    setAccent(apply);
    row->addWidget(cancel);
    row->addWidget(apply);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(apply, &QPushButton::clicked, dialog, &QDialog::accept);
    QString edited;
    connect(dialog, &QDialog::accepted, dialog, [&edited, editor] { edited = editor->toPlainText(); });
    const int result = co_await execAsync(dialog);
    if (!self || m_closed || result != QDialog::Accepted)
        co_return;
    const LayoutMediaStores stores{m_context.layoutImages(), m_context.mediaCatalog()};
    LayoutImageUnpackResult unpacked;
    try {
        const Json object = parseJson(edited.toUtf8());
        if (!object.is_object())
            throw KelzoException(QStringLiteral("Layout JSON is not an object"));
        unpacked = unpackLayoutImageAssets(stores, object, MediaProvenance::portableImport);
        LayoutModel read = deserializeStrictThenLenient(unpacked.layout, nullptr, m_in.layout->idSource());
        m_in.layout->replaceContentsFrom(std::move(read));
    } catch (const std::exception &error) {
        // Images stored for a layout that was then refused go again.
        removeNewlyStoredImages(stores, unpacked.newlyStored);
        tell(QStringLiteral("Strict parse failed: ") + recoveryErrorText(error));
        co_return;
    }
    m_loadIssues.clear();
    QString message = QStringLiteral("Replaced layout from portable JSON parse");
    if (unpacked.importedCount > 0)
        message += QStringLiteral(" · %1 image(s) imported").arg(unpacked.importedCount);
    if (!unpacked.rejected.isEmpty())
        message += QStringLiteral(" · %1 image(s) skipped").arg(unpacked.rejected.size());
    afterBulk(message);
}

void LayoutRecoveryWizardPage::copyStoredRaw()
{
    if (!hasRecoveryText(m_in.storedRawJson)) {
        tell(QStringLiteral("No raw JSON available."));
        return;
    }
    QGuiApplication::clipboard()->setText(maskStoredPasswords(*m_in.storedRawJson));
    tell(QStringLiteral("Copied raw layout JSON to clipboard."));
}

void LayoutRecoveryWizardPage::copyCurrentLayoutJson()
{
    const LayoutImagePackResult pack =
        packLayoutWithImageAssets({m_context.layoutImages(), m_context.mediaCatalog()}, *m_in.layout);
    QGuiApplication::clipboard()->setText(maskStoredPasswords(toJsonText(pack.layout, 2)));
    QString message = QStringLiteral("Copied portable layout JSON");
    if (pack.assetCount >= 1)
        message += QStringLiteral(" · %1 image asset(s)").arg(pack.assetCount);
    if (!pack.missingSha256.isEmpty())
        message += QStringLiteral(" · %1 missing locally").arg(pack.missingSha256.size());
    if (pack.exceedsSoftWarn)
        message += QStringLiteral(" · large package — prefer file export");
    tell(message);
}

QString LayoutRecoveryWizardPage::issueReport()
{
    const LayoutIssues list = issues();
    QString report = QStringLiteral("Layout recovery report (%1 issues)\n").arg(list.size());
    report += QStringLiteral("Device: ") + m_in.device->item.tag + QLatin1Char('\n');
    for (const LayoutIssue &issue : list) {
        report += QStringLiteral("[") + layoutIssueSeverityName(issue.severity) + QStringLiteral("] ")
                  + layoutIssueCategoryName(issue.category) + QStringLiteral(": ") + issue.message + QLatin1Char('\n');
        if (hasRecoveryText(issue.detail))
            report += QStringLiteral("  detail: ") + *issue.detail + QLatin1Char('\n');
    }
    return maskStoredPasswords(report);
}

void LayoutRecoveryWizardPage::copyIssueReport()
{
    QGuiApplication::clipboard()->setText(issueReport());
    tell(QStringLiteral("Issue report copied to clipboard."));
}

QCoro::Task<> LayoutRecoveryWizardPage::confirmScrapLayout()
{
    const QPointer<LayoutRecoveryWizardPage> self(this);
    const bool ok = co_await askRecoveryConfirm(
        this, QStringLiteral("Reset layout?"),
        QStringLiteral("This replaces the in-memory layout with a blank one. Save from the layout editor to persist. "
                       "This cannot be undone except by reloading from device if you have not saved."),
        QStringLiteral("Reset"), true);
    if (!self || !ok || m_closed)
        co_return;
    LayoutModel &layout = *m_in.layout;
    layout.pages.clear();
    auto page = std::make_shared<OperationPage>(generateId(layout.ids()), QStringLiteral("Page 1"));
    page->canvasWidth = layout.canvasWidth;
    page->canvasHeight = layout.canvasHeight;
    layout.pages.append(page);
    layout.variables.clear();
    layout.commands.clear();
    layout.macros.clear();
    layout.buttonGroups.clear();
    layout.invalidateComponentGroupIndex();
    layout.commandFolders.clear();
    layout.commandOrder.clear();
    layout.metadata.reset();
    m_loadIssues.clear();
    m_selected.clear();
    tell(QStringLiteral("Layout cleared. Save when ready."));
    changed();
    closeWith(std::nullopt);
}

void LayoutRecoveryWizardPage::closeWith(const std::optional<LayoutRecoveryFocusTarget> &target)
{
    if (m_closed)
        return;
    m_closed = true;
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(target ? QVariant::fromValue(*target) : QVariant());
}

// --- screen ---

QWidget *LayoutRecoveryWizardPage::buildActions(const LayoutIssue &issue, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *flow = new FlowLayout(row);
    flow->setContentsMargins(28, 0, 0, 0);
    flow->setSpacings(6, 6);
    const bool fixable = canApplyFix(issue);
    const bool remappable = canRemapIssue(issue);
    const std::optional<LayoutRecoveryFocusTarget> target = focusTargetForIssue(issue);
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
    const auto fix = [this, issue] {
        if (applyFixForIssue(issue))
            afterIssueMutation(issue);
    };
    const auto remap = [this, issue] { detachShown(this, remapIssue(issue), QStringLiteral("Remapping")); };
    if (!fixable && !remappable && !target)
        return info();
    switch (issue.category) {
    case LayoutIssueCategory::invalidCommandFolder: {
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
        if (!hasRecoveryText(issue.variableId))
            return info();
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
        const auto folder = LayoutRecoveryFixes::folderIdFromFolderOrderEntry(entry);
        if (folder && !folder->isEmpty()) {
            const QString id = *folder;
            button(QStringLiteral("Create folder…"),
                   [this, id] { detachShown(this, createMissingFolder(id), QStringLiteral("Creating a folder")); });
        } else {
            button(QStringLiteral("Remap…"), remap);
        }
        button(QStringLiteral("Remove from order"), [this, issue, entry] {
            if (LayoutRecoveryFixes::removeCommandOrderEntries(*m_in.layout, {entry}) > 0)
                afterIssueMutation(issue);
        });
        break;
    }
    default:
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
    check->setChecked(m_selected.contains(key));
    connect(check, &QCheckBox::toggled, this, [this, key](bool on) {
        if (on)
            m_selected.insert(key);
        else
            m_selected.remove(key);
        QTimer::singleShot(0, this, &LayoutRecoveryWizardPage::redraw);
    });
    top->addWidget(check, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *message = new QLabel(issue.message, tile);
    message->setObjectName(QStringLiteral("issueMessage"));
    message->setWordWrap(true);
    setTextRole(message, fixable ? TextRole::body : TextRole::muted);
    texts->addWidget(message);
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
    m_selected.intersect(listed);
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

    while (QLayoutItem *item = m_listColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the tree at once: a button of it may be running this redraw.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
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
        groups[int(issue.category)].append(issue);
    }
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
            connect(all, &QPushButton::clicked, this, [this, members] {
                for (const LayoutIssue &issue : members)
                    if (canApplyFix(issue))
                        m_selected.insert(issue.batchSelectionKey());
                QTimer::singleShot(0, this, &LayoutRecoveryWizardPage::redraw);
            });
            QPushButton *clear = recoveryActionButton(QStringLiteral("Clear category selection"), card);
            clear->setObjectName(QStringLiteral("clearCategory"));
            connect(clear, &QPushButton::clicked, this, [this, members] {
                for (const LayoutIssue &issue : members)
                    m_selected.remove(issue.batchSelectionKey());
                QTimer::singleShot(0, this, &LayoutRecoveryWizardPage::redraw);
            });
            selectionRow->addWidget(all);
            selectionRow->addWidget(clear);
            selectionRow->addStretch(1);
            column->addLayout(selectionRow);
            for (const LayoutIssue &issue : members)
                column->addWidget(buildTile(issue, card));
        }
        m_listColumn->addWidget(card);
    }
}

QCoro::Task<std::optional<LayoutRecoveryFocusTarget>> showLayoutRecoveryWizard(DevicePage *host,
                                                                              LayoutRecoveryInputs inputs)
{
    if (!host || !inputs.layout || !inputs.device)
        co_return std::nullopt;
    auto *page = new LayoutRecoveryWizardPage(contextOf(host->services()), std::move(inputs));
    const QVariant answer = co_await host->openHeld(page, QStringLiteral("/LayoutRecovery"));
    if (!answer.canConvert<LayoutRecoveryFocusTarget>())
        co_return std::nullopt;
    co_return answer.value<LayoutRecoveryFocusTarget>();
}

} // namespace kelzo::layout
