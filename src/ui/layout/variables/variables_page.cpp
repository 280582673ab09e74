/*
 * Draws the variables of a document as collapsible sections and carries out what their buttons ask
 * for. Nothing is updated in place: a change of the document, its values or the open section leads
 * to scheduleRedraw, and redraw rebuilds the whole content from a fresh grouping. Widgets
 * therefore carry variable ids, not variables, and handlers look the variable up when they run.
 * Clearing and deleting from the list ask first in a coroutine, then go through applyValues or
 * removeVariables. One key, m_expanded, says which page section or the ungrouped one is open.
 */
#include "ui/layout/variables/variables_page.h"

#include "ui/base/theme.h"
#include "ui/layout/model/layout_edit_advice.h"
#include "ui/widgets/question_dialog.h"
#include "ui/layout/shared/layout_tap_card.h"
#include "ui/layout/variables/variable_detail_dialog.h"
#include "ui/layout/variables/variable_grouping.h"
#include "ui/layout/variables/variable_section.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/message_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Shared by component columns and ungrouped tiles, so both wrap in equal steps in their flow
// layouts.
constexpr int kColumnWidth = 260;

QLabel *textLabel(const QString &objectName, const QString &text, TextRole role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    setTextRole(label, role);
    return label;
}

QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &tip, const QColor &color,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(materialIcon(icon, color, 18));
    button->setToolTip(tip);
    setButtonKind(button, ButtonKind::bare);
    return button;
}

QStringList idsOf(const VariableList &variables)
{
    QStringList ids;
    for (const std::shared_ptr<LayoutVariable> &each : variables)
        ids << each->id;
    return ids;
}

// Expects at least one variable, as the callers return early on an empty list. A count of 4 gives
// "Clear values of 4 variables?".
QString clearQuestion(qsizetype count)
{
    return count == 1 ? QStringLiteral("Clear this variable's value?")
                      : QStringLiteral("Clear values of ") + QString::number(count) + QStringLiteral(" variables?");
}

QString deleteQuestion(qsizetype count)
{
    return count == 1 ? QStringLiteral("Delete this variable? This cannot be undone.")
                      : QStringLiteral("Delete ") + QString::number(count) + QStringLiteral(" variables? This cannot be undone.");
}

// Describes an edit that touches variables only, naming the ones concerned, for the listeners of
// the document's notice.
LayoutChange variablesChange(const QStringList &ids)
{
    LayoutChange change;
    change.parts = LayoutChange::variables;
    change.variableIds = ids;
    return change;
}

} // namespace

// A null document is allowed: no signals are connected and redraw shows a hint in place of the
// list.
VariablesPage::VariablesPage(std::shared_ptr<LayoutDocument> document, QWidget *parent)
    : QWidget(parent), m_document(std::move(document))
{
    setObjectName(QStringLiteral("variablesPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = textLabel(QStringLiteral("variablesTitle"), QStringLiteral("Variables"), TextRole::titleLarge, this);
    title->setContentsMargins(16, 12, 16, 8);
    column->addWidget(title);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("variableList"));
    // Lets the content follow the width of the viewport, which the flow layouts need in order to
    // wrap.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    setTransparent(m_scroll);
    column->addWidget(m_scroll, 1);
    if (m_document) {
        // The connections are kept so that the destructor can cut them itself.
        m_links << connect(m_document.get(), &LayoutDocument::changed, this, &VariablesPage::scheduleRedraw);
        m_links << connect(&m_document->variables(), &VariableManager::changed, this, &VariablesPage::scheduleRedraw);
    }
    redraw();
}

// QObject would drop the connections only in its own destructor, after this class's members are
// gone. The document is shared and can outlive the page, or be released with those members, so the
// links are cut while the page is still whole.
VariablesPage::~VariablesPage()
{
    for (const QMetaObject::Connection &link : std::as_const(m_links))
        disconnect(link);
}

// Holds a page id, kUngroupedKey or an empty string for none. As there is a single key, opening
// one section closes the other; the change shows with the next redraw.
void VariablesPage::setExpandedSection(const QString &key)
{
    if (m_expanded == key)
        return;
    m_expanded = key;
    scheduleRedraw();
}

// The search goes through all levels and so also finds the group sections nested in a page. Those
// carry "groupKey" and no "sectionKey", which is how they are left out.
QList<VariableSection *> VariablesPage::sections() const
{
    QList<VariableSection *> found;
    if (QWidget *content = m_scroll->widget())
        for (VariableSection *each : content->findChildren<VariableSection *>())
            if (each->property("sectionKey").isValid())
                found << each;
    return found;
}

VariableSection *VariablesPage::section(const QString &key) const
{
    for (VariableSection *each : sections())
        if (each->property("sectionKey").toString() == key)
            return each;
    return nullptr;
}

// Searches the current layout on each call and returns null for an id that is gone, which can
// happen while a question or the detail dialog is open.
std::shared_ptr<LayoutVariable> VariablesPage::variable(const QString &id) const
{
    if (!m_document)
        return nullptr;
    for (const std::shared_ptr<LayoutVariable> &each : m_document->layout().variables)
        if (each->id == id)
            return each;
    return nullptr;
}

bool VariablesPage::editLayout(const LayoutChange &change, const std::function<void(LayoutModel &)> &apply)
{
    return editLayoutOrAdvise(m_document.get(), this, change, apply);
}

void VariablesPage::addUngroupedVariable()
{
    if (!m_document)
        return;
    // The new id is generated against the ids already in the layout. No page or component is set
    // here, so the variable is meant for the ungrouped section.
    auto added = std::make_shared<LayoutVariable>(QStringLiteral("var_") + generateId(m_document->layout().ids()),
                                                  QStringLiteral("New variable"), VariableType::string);
    try {
        m_document->addVariable(std::move(added));
    } catch (const LayoutUnreadableError &e) {
        showAdvice(this, e.message());
    }
}

// Sets several values in one go; a null value clears, and ids no longer in the layout are passed
// over. While the document is being edited this is one edit, so clearing ten variables makes one
// change, not ten.
void VariablesPage::applyValues(const QList<std::pair<QString, Json>> &values)
{
    if (!m_document || values.isEmpty())
        return;
    if (m_document->isEditing()) {
        QStringList ids;
        for (const auto &[id, value] : values)
            ids << id;
        editLayout(variablesChange(ids), [&](LayoutModel &layout) {
            for (const auto &[id, value] : values)
                for (const std::shared_ptr<LayoutVariable> &each : layout.variables)
                    if (each->id == id)
                        each->setValue(value);
        });
        return;
    }
    // The document saves the values as runtime state; no edit is told, so
    // the tab draws them itself.
    for (const auto &[id, value] : values)
        if (const std::shared_ptr<LayoutVariable> live = variable(id))
            live->setValue(value);
    scheduleRedraw();
}

// Takes the variables out in one edit and disposes of them afterwards, and only if the edit was
// made.
void VariablesPage::removeVariables(const QStringList &ids)
{
    VariableList gone;
    const bool edited = editLayout(variablesChange(ids), [&](LayoutModel &layout) {
        // Runs from the end because takeAt shifts the later items down, which would make a forward
        // loop skip one. Prepending restores the order: removing a and c from a, b, c takes c
        // first, then a, and leaves gone as a, c.
        for (qsizetype i = layout.variables.size() - 1; i >= 0; --i)
            if (ids.contains(layout.variables.at(i)->id))
                gone.prepend(layout.variables.takeAt(i));
    });
    // Released once the notice has let every listener go of them.
    if (edited)
        for (const std::shared_ptr<LayoutVariable> &each : gone)
            each->dispose();
}

// The ids are taken by value because the coroutine goes on after its caller has returned, when a
// reference could point to a list that no longer exists.
QCoro::Task<> VariablesPage::clearVariables(QStringList variableIds)
{
    if (variableIds.isEmpty())
        co_return;
    // The page can be destroyed while the question is open. After the co_await, this may no longer
    // be valid, so only self is used from there on, and only once it has been checked.
    const QPointer<VariablesPage> self(this);
    const Question asked{QStringLiteral("clearVariablesDialog"), QStringLiteral("Clear values?"),
                         clearQuestion(variableIds.size()), QStringLiteral("Clear"), QuestionTone::destructive};
    const bool yes = co_await askQuestion(this, asked);
    if (!yes || !self)
        co_return;
    QList<std::pair<QString, Json>> values;
    // A default Json is null, which stands for no value.
    for (const QString &id : std::as_const(variableIds))
        values.append({id, Json()});
    self->applyValues(values);
}

// Follows the same steps as clearVariables, including the check of self after the wait. A refusal
// leaves everything as it was.
QCoro::Task<> VariablesPage::deleteVariables(QStringList variableIds)
{
    if (variableIds.isEmpty())
        co_return;
    const QPointer<VariablesPage> self(this);
    const Question asked{QStringLiteral("deleteVariablesDialog"), QStringLiteral("Delete variables?"),
                         deleteQuestion(variableIds.size()), QStringLiteral("Delete"), QuestionTone::destructive};
    const bool yes = co_await askQuestion(this, asked);
    if (!yes || !self)
        co_return;
    self->removeVariables(variableIds);
}

// Returns null when the variable is gone or m_detail still holds a dialog, so there is one detail
// dialog at a time.
VariableDetailDialog *VariablesPage::showVariableDetail(const QString &variableId)
{
    const std::shared_ptr<LayoutVariable> shown = variable(variableId);
    if (!shown || m_detail)
        return nullptr;
    // The parent is the window and not a row, since a redraw deletes the rows while the dialog may
    // still be open.
    auto *dialog = new VariableDetailDialog(*shown, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_detail = dialog;
    // The handlers keep the id and not the variable, so each one finds out at the moment of the
    // click whether it still exists.
    connect(dialog, &VariableDetailDialog::saved, this,
            [this, variableId](const QString &name, VariableType type, const Json &value) {
                saveDetail(variableId, name, type, value);
                if (m_detail)
                    m_detail->close();
            });
    // Clearing from the dialog asks no question and leaves the dialog open, unlike the clear
    // button of a row.
    connect(dialog, &VariableDetailDialog::clearRequested, this, [this, variableId] { applyValues({{variableId, Json()}}); });
    connect(dialog, &VariableDetailDialog::deleteRequested, this,
            [this, variableId] { detachShown(this, deleteFromDetail(variableId), QStringLiteral("Deleting variable")); });
    // open() returns at once, so the caller gets the dialog while it is still showing.
    dialog->open();
    return dialog;
}

// Chooses between a plain value change and an edit. If neither the name nor the type differs, the
// value goes through applyValues, which can store it without an edit when the document is not
// being edited.
void VariablesPage::saveDetail(const QString &id, const QString &name, VariableType type, const Json &value)
{
    const std::shared_ptr<LayoutVariable> live = variable(id);
    if (!live)
        return;
    // The dialog sends a trimmed name, so the stored one is trimmed too; otherwise spaces around
    // it would count as a rename.
    const QString before = live->name.trimmed();
    if (name == before && type == live->type) {
        applyValues({{id, value}});
        return;
    }
    // A new name or type is structural: all three fields in one edit.
    editLayout(variablesChange({id}), [&](LayoutModel &) {
        live->name = name;
        live->type = type;
        live->setValue(value);
    });
}

// Deletes the variable the dialog shows, then closes the dialog. If the answer is no, the dialog
// stays open.
QCoro::Task<> VariablesPage::deleteFromDetail(QString id)
{
    const QPointer<VariablesPage> self(this);
    // Kept separately because the dialog can be closed and deleted while the question is shown,
    // just as the page can.
    const QPointer<VariableDetailDialog> over = m_detail;
    const Question asked{QStringLiteral("deleteVariablesDialog"), QStringLiteral("Delete variables?"),
                         deleteQuestion(1), QStringLiteral("Delete"), QuestionTone::destructive};
    // Placed over the dialog so that it is not hidden behind it; the page serves as the parent if
    // there is no dialog.
    const bool yes = co_await askQuestion(over ? static_cast<QWidget *>(over) : this, asked);
    if (!yes || !self)
        co_return;
    self->removeVariables({id});
    if (over)
        over->close();
}

// Merges requests: when one action makes both the document and its variables report a change, a
// single rebuild follows. The delay also lets the handler of a tapped widget return before redraw
// throws that widget away.
void VariablesPage::scheduleRedraw()
{
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before drawing, so a change reported during redraw schedules another one and is
        // not lost.
        m_redrawPending = false;
        redraw();
    });
}

bool VariablesPage::eventFilter(QObject *watched, QEvent *event)
{
    // A tap on the free space below the sections closes the open one.
    if (watched == m_scroll->widget() && event->type() == QEvent::MouseButtonRelease && !m_expanded.isEmpty()) {
        setExpandedSection(QString());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The ids are copied when the section is built and the menu acts on exactly those. Any value other
// than "bulk_delete" clears, so a further menu entry needs its own branch here.
void VariablesPage::hookBulk(VariableSection *section, const QStringList &ids)
{
    connect(section, &VariableSection::bulkChosen, this, [this, ids](const QString &value) {
        if (value == QLatin1String("bulk_delete"))
            detachShown(this, deleteVariables(ids), QStringLiteral("Deleting variables"));
        else
            detachShown(this, clearVariables(ids), QStringLiteral("Clearing values"));
    });
}

// Builds both forms of an entry: a tile for an ungrouped variable, with a card, an id line and a
// wrapping value, and a plain row inside a component column.
QWidget *VariablesPage::buildRow(const LayoutVariable &shown, bool tile, QWidget *parent)
{
    auto *row = new LayoutTapCard(parent);
    row->setObjectName(tile ? QStringLiteral("ungroupedVariableTile") : QStringLiteral("variableRow"));
    row->setProperty("variableId", shown.id);
    if (tile)
        setCard(row);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(8, 6, 4, 6);
    column->setSpacing(2);
    auto *top = new QHBoxLayout;
    // A tile shows the name as stored, while a row shows it trimmed; both fall back to the id when
    // the name is blank.
    const QString name = tile ? (shown.name.trimmed().isEmpty() ? shown.id : shown.name) : variableDisplayName(shown);
    auto *nameLabel = new QLabel(name, row);
    nameLabel->setObjectName(QStringLiteral("variableName"));
    // The theme's text roles set their own family, so an id keeps none.
    if (name == shown.id)
        setMonospace(nameLabel);
    else
        setTextRole(nameLabel, TextRole::strong);
    top->addWidget(nameLabel, 1);
    const ColorScheme scheme = colorScheme();
    QToolButton *clear = iconButton(QStringLiteral("clearValueButton"), QStringLiteral("backspace"),
                                    QStringLiteral("Clear value"), scheme.onSurfaceVariant, row);
    QToolButton *remove = iconButton(QStringLiteral("deleteVariableButton"), QStringLiteral("delete"),
                                     QStringLiteral("Delete variable"), scheme.error, row);
    top->addWidget(clear);
    top->addWidget(remove);
    column->addLayout(top);
    if (tile) {
        QLabel *id = textLabel(QStringLiteral("variableIdLine"), QStringLiteral("ID: ") + shown.id, TextRole::caption, row);
        setMonospace(id);
        column->addWidget(id);
    }
    auto *bottom = new QHBoxLayout;
    QLabel *value = textLabel(QStringLiteral("variableValue"), variableValueText(shown.value()), TextRole::secondary, row);
    value->setWordWrap(tile);
    bottom->addWidget(value, 1);
    bottom->addWidget(textLabel(QStringLiteral("variableType"), variableTypeName(shown.type), TextRole::caption, row));
    column->addLayout(bottom);
    // Copied because the handlers run long after this call, when the reference to the variable may
    // no longer be valid.
    const QString id = shown.id;
    connect(clear, &QToolButton::clicked, this, [this, id] { detachShown(this, clearVariables({id}), QStringLiteral("Clearing value")); });
    connect(remove, &QToolButton::clicked, this,
            [this, id] { detachShown(this, deleteVariables({id}), QStringLiteral("Deleting variable")); });
    connect(row, &LayoutTapCard::tapped, this, [this, id] { showVariableDetail(id); });
    return row;
}

// The page id is needed for the label, because componentDisplayLabel looks for the component among
// that page's components.
QWidget *VariablesPage::buildColumn(const QString &pageId, const VariableComponentColumn &column, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("componentColumn"));
    box->setProperty("componentId", column.componentId);
    box->setFixedWidth(kColumnWidth);
    setOutlined(box);
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(4);
    QLabel *id = textLabel(QStringLiteral("componentIdText"), column.componentId, TextRole::caption, box);
    setMonospace(id);
    id->setWordWrap(true);
    rows->addWidget(id);
    QLabel *label = textLabel(QStringLiteral("componentLabel"),
                              componentDisplayLabel(m_document->layout(), pageId, column.componentId), TextRole::strong, box);
    label->setWordWrap(true);
    rows->addWidget(label);
    // "Delete all" and "Clear all" act on this component's variables only, through the same
    // questions as the section menus.
    const QStringList ids = idsOf(column.variables);
    if (!ids.isEmpty()) {
        auto *buttons = new QHBoxLayout;
        auto *deleteAll = new QPushButton(QStringLiteral("Delete all"), box);
        deleteAll->setObjectName(QStringLiteral("deleteAllButton"));
        setButtonKind(deleteAll, ButtonKind::compact);
        auto *clearAll = new QPushButton(QStringLiteral("Clear all"), box);
        clearAll->setObjectName(QStringLiteral("clearAllButton"));
        setButtonKind(clearAll, ButtonKind::compact);
        buttons->addWidget(deleteAll);
        buttons->addWidget(clearAll);
        buttons->addStretch(1);
        rows->addLayout(buttons);
        connect(deleteAll, &QPushButton::clicked, this,
                [this, ids] { detachShown(this, deleteVariables(ids), QStringLiteral("Deleting variables")); });
        connect(clearAll, &QPushButton::clicked, this,
                [this, ids] { detachShown(this, clearVariables(ids), QStringLiteral("Clearing values")); });
    }
    for (const std::shared_ptr<LayoutVariable> &each : column.variables)
        rows->addWidget(buildRow(*each, false, box));
    rows->addStretch(1);
    return box;
}

// Builds the header for each page but the groups only for the open one. The count and the bulk
// menu cover all variables of the page even while it is closed.
QWidget *VariablesPage::buildPageSection(const VariablePageBlock &page, QWidget *parent)
{
    const LayoutModel &layout = m_document->layout();
    const VariableList all = page.variables();
    auto *section = new VariableSection(variablePageName(layout, page.pageId) + QStringLiteral(" | ") + page.pageId,
                                        int(all.size()), m_expanded == page.pageId, parent);
    section->setProperty("sectionKey", page.pageId);
    const QString key = page.pageId;
    // The section does not open itself: the request changes m_expanded, and the redraw that
    // follows builds it in its new state.
    connect(section, &VariableSection::toggleRequested, this,
            [this, key](bool open) { setExpandedSection(open ? key : QString()); });
    hookBulk(section, idsOf(all));
    if (!section->isOpen())
        return section;
    for (const QString &groupKey : orderedGroupKeys(layout, page)) {
        // Not null, since orderedGroupKeys returns only keys taken from this page's blocks.
        const VariableGroupBlock *block = page.group(groupKey);
        const VariableList variables = block->variables();
        auto *group = new VariableSection(variableGroupTitle(layout, groupKey), int(variables.size()), true, section);
        group->setObjectName(QStringLiteral("variableGroupSection"));
        group->setProperty("groupKey", groupKey);
        // A group section opens and closes on its own, without a redraw. Its state is not stored,
        // and as it is created open, the next redraw shows it open again.
        connect(group, &VariableSection::toggleRequested, group, &VariableSection::setOpen);
        hookBulk(group, idsOf(variables));
        // The flow layout needs a widget of its own, because the group's body already has a
        // vertical layout.
        auto *holder = new QWidget(group);
        auto *flow = new FlowLayout(holder);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacings(12, 12);
        for (const VariableComponentColumn &column : block->columns)
            flow->addWidget(buildColumn(page.pageId, column, holder));
        group->body()->addWidget(holder);
        section->body()->addWidget(group);
    }
    return section;
}

// Replaces the whole content, and apart from m_expanded takes nothing over from the old one. Other
// code should call scheduleRedraw; only the constructor draws directly.
void VariablesPage::redraw()
{
    // takeWidget hands ownership over, so the old content must be deleted here. deleteLater waits
    // for the event loop in case one of its handlers is still running, and hide() keeps it from
    // showing until then.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    if (!m_document) {
        auto *empty = textLabel(QStringLiteral("variablesNoLayout"), QStringLiteral("Load a layout to view variables"),
                                TextRole::secondary, nullptr);
        empty->setAlignment(Qt::AlignCenter);
        m_scroll->setWidget(empty);
        return;
    }
    const VariableGrouping grouping = VariableGrouping::of(m_document->layout());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("variableListContent"));
    // Installed on each new content widget, as the filter went away with the old one; eventFilter
    // uses it to close the open section.
    content->installEventFilter(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(8);
    for (const VariablePageBlock &page : grouping.pages)
        column->addWidget(buildPageSection(page, content));

    const QString ungroupedKey = QString::fromLatin1(kUngroupedKey);
    // Built even without ungrouped variables, because its header holds the "Add variable" button.
    auto *ungrouped = new VariableSection(QStringLiteral("Ungrouped"), int(grouping.ungrouped.size()),
                                          m_expanded == ungroupedKey, content);
    ungrouped->setProperty("sectionKey", ungroupedKey);
    QToolButton *add = iconButton(QStringLiteral("addVariableButton"), QStringLiteral("add"), QStringLiteral("Add variable"),
                                  colorScheme().primary, ungrouped);
    ungrouped->addHeaderButton(add);
    connect(add, &QToolButton::clicked, this, &VariablesPage::addUngroupedVariable);
    connect(ungrouped, &VariableSection::toggleRequested, this,
            [this, ungroupedKey](bool open) { setExpandedSection(open ? ungroupedKey : QString()); });
    // With no ungrouped variables the section has no menu, so this connection simply never fires.
    hookBulk(ungrouped, idsOf(grouping.ungrouped));
    if (ungrouped->isOpen()) {
        if (grouping.ungrouped.isEmpty()) {
            QLabel *hint = textLabel(QStringLiteral("ungroupedHint"),
                                     QStringLiteral("Variables created here can store data from commands or macros later."),
                                     TextRole::hint, ungrouped);
            hint->setWordWrap(true);
            ungrouped->body()->addWidget(hint);
        }
        auto *holder = new QWidget(ungrouped);
        auto *flow = new FlowLayout(holder);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacings(12, 12);
        for (const std::shared_ptr<LayoutVariable> &each : grouping.ungrouped) {
            QWidget *tile = buildRow(*each, true, holder);
            tile->setFixedWidth(kColumnWidth);
            flow->addWidget(tile);
        }
        ungrouped->body()->addWidget(holder);
    }
    column->addWidget(ungrouped);
    column->addStretch(1);
    // Handed over only when complete: the scroll area takes ownership here, and a layout has to be
    // in place before setWidget for the content to be sized and shown.
    m_scroll->setWidget(content);
}

} // namespace kelzo::layout
