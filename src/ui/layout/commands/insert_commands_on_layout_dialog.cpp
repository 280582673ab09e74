/*
 * Builds a scrollable form over a list of commands and turns its fields into one edit of the open
 * layout document. The constructor makes the widgets section by section, then the display methods
 * refresh the preview line, the type summary and the visible blocks from the fields and m_types.
 * Pressing Insert checks the fields, may hold for a second look, gathers the parameters, runs the
 * edit and only then records the outcome and accepts. In a layout without pages the form ends
 * after a short notice, so the field pointers stay null and the methods that need them test for
 * that first.
 */
#include "ui/layout/commands/insert_commands_on_layout_dialog.h"

#include "core/common/error_text.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/kits/layout_command_grid_inserter.h"
#include "core/layout/model/layout_variable.h"
#include "ui/base/theme.h"
#include "ui/layout/commands/insert_commands_customize_dialog.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/selectable_chip.h"
#include "ui/widgets/standard_dialog_buttons.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/number_field.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace kelzo::layout {

namespace {

constexpr int kInsertDialogWidth = 520;
// How long a text from showMessage stays up: 4000 milliseconds are four seconds.
constexpr int kInsertMessageMs = 4000;

QLabel *insertCaption(const QString &text, QWidget *parent, TextRole role = TextRole::caption)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // QLabel guesses the format by default, so a text that looks like markup would be rendered
    // instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    setTextRole(label, role);
    return label;
}

QLabel *insertSectionTitle(const QString &text, QWidget *parent)
{
    QLabel *label = insertCaption(text, parent, TextRole::section);
    label->setObjectName(QStringLiteral("insertSectionTitle"));
    return label;
}

// A field with its label above and its error line below.
QWidget *insertField(const QString &label, QLineEdit *edit, QLabel *error, QWidget *parent, QLabel **labelOut = nullptr)
{
    // The layout moves edit and error under the box whatever parent they were made with, so the
    // whole field is hidden or deleted together with the box. A null error gives a field without
    // an error line; labelOut hands back the title to a caller that renames it later.
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *title = insertCaption(label, box, TextRole::fieldCaption);
    // The buddy link lets assistive technology read the title as the name of the edit.
    title->setBuddy(edit);
    column->addWidget(title);
    column->addWidget(edit);
    if (error) {
        setTextRole(error, TextRole::fieldError);
        // A hidden label takes no room in the layout, so the form only grows once a check gives
        // the label a text.
        error->hide();
        column->addWidget(error);
    }
    if (labelOut)
        *labelOut = title;
    return box;
}

QLineEdit *insertLineEdit(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    return edit;
}

// The grouping switch changes the note only when all types are buttons. In a mixed list both
// positions of the switch give the same text.
QString insertTypeNote(const QList<InsertCommandCellType> &types, bool groupButtons)
{
    if (allButtonCells(types))
        return groupButtons ? QStringLiteral("All buttons: one Button group (same as the layout palette grid). Mixed "
                                             "types use independent controls per cell.")
                            : QStringLiteral("All buttons: independent controls. Mixed types use independent controls per "
                                             "cell.");
    return QStringLiteral("Mixed or non-button types: each control is placed in grid order. Dropdown cells share the "
                          "options below; each uses its command as override.");
}

} // namespace

InsertCommandsOnLayoutDialog::InsertCommandsOnLayoutDialog(QList<LayoutCommand> commands,
                                                           QList<InsertCommandCellType> types,
                                                           std::shared_ptr<LayoutDocument> document, QWidget *parent)
    : QDialog(parent), m_commands(std::move(commands)), m_document(std::move(document))
{
    setObjectName(QStringLiteral("insertCommandsOnLayoutDialog"));
    setWindowTitle(QStringLiteral("Insert commands on layout"));
    // The size is compared with m_commands, because the commands parameter has already been moved
    // from. Equal sizes are an invariant from here on: openCustomizeTypes indexes both lists with
    // the same i. With 3 commands and 2 types the given types are dropped and all 3 become
    // buttons.
    m_types = types.size() == m_commands.size() ? types
                                                : QList<InsertCommandCellType>(m_commands.size(), InsertCommandCellType::button);
    const LayoutModel &layout = m_document->layout();
    // The first page is the default target. In a layout without pages the id stays empty and
    // Insert is disabled below.
    if (!layout.pages.isEmpty())
        m_pageId = layout.pages.first()->id;

    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(windowTitle(), this);
    setTextRole(heading, TextRole::titleLarge);
    outer->addWidget(heading);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("insertDialogScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // This fills in the field pointers that showTypes and showPreview read, so it has to run
    // before those two calls at the end of the constructor.
    scroll->setWidget(buildContent(scroll));
    outer->addWidget(scroll, 1);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("insertMessage"));
    m_message->setWordWrap(true);
    setTextRole(m_message, TextRole::error);
    m_message->hide();
    outer->addWidget(m_message);
    m_hideMessage = new QTimer(this);
    m_hideMessage->setSingleShot(true);
    m_hideMessage->setInterval(kInsertMessageMs);
    connect(m_hideMessage, &QTimer::timeout, m_message, &QLabel::hide);

    const DialogButtons buttons = addDialogButtons(this, outer, QStringLiteral("Insert"));
    m_insert = buttons.accept;
    m_insert->setObjectName(QStringLiteral("insertButton"));
    // With no page there is nothing to insert into, so only the cancelling way out of the dialog
    // remains.
    m_insert->setEnabled(!layout.pages.isEmpty());
    connect(m_insert, &QPushButton::clicked, this, [this] { applyInsert(); });

    // The first refresh waits until the whole form exists, because showTypes touches widgets made
    // by several build functions, including the dropdown and group blocks that are created last.
    showTypes();
    showPreview();
    // The preferred size is cut to the parent's window less 40 pixels each way. A window of 500 by
    // 600 gives a dialog of 460 by 560, while one of 1200 by 900 leaves 520 by 640.
    QSize size(kInsertDialogWidth, 640);
    if (parent)
        size = size.boundedTo(parent->window()->size() - QSize(40, 40));
    resize(size);
}

// The grid section must be built before the size section: both append to m_fieldErrors, and
// showFieldErrors matches that list to the error texts by position.
QWidget *InsertCommandsOnLayoutDialog::buildContent(QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(10);
    QLabel *count = insertCaption(commandCountText(m_commands.size()) + QStringLiteral(" (library order)"), content,
                            TextRole::secondary);
    count->setObjectName(QStringLiteral("insertCommandCount"));
    column->addWidget(count);
    const LayoutModel &layout = m_document->layout();
    // Returning here leaves every field pointer below null. showPreview, showTypes, grid and
    // applyInsert rely on those null values to recognise a form without fields.
    if (layout.pages.isEmpty()) {
        QLabel *none = insertCaption(QStringLiteral("No pages in layout."), content, TextRole::body);
        none->setObjectName(QStringLiteral("noPagesText"));
        column->addWidget(none);
        column->addStretch(1);
        return content;
    }

    column->addWidget(insertSectionTitle(QStringLiteral("Target page"), content));
    m_page = new QComboBox(content);
    m_page->setObjectName(QStringLiteral("targetPageChoice"));
    m_page->setAccessibleName(QStringLiteral("Target page"));
    // The page id travels as item data, so two pages with the same name stay distinct; the visible
    // number counts from 1.
    for (qsizetype i = 0; i < layout.pages.size(); ++i)
        m_page->addItem(QString::number(i + 1) + QStringLiteral(". ") + layout.pages.at(i)->name, layout.pages.at(i)->id);
    // findData gives -1 for an id that is not in the list, and the lower bound turns that into the
    // first page.
    m_page->setCurrentIndex(std::max(0, m_page->findData(m_pageId)));
    // The activated signal comes from a choice by the user only, so setting the index in code
    // above does not write m_pageId.
    connect(m_page, &QComboBox::activated, this, [this](int index) { m_pageId = m_page->itemData(index).toString(); });
    column->addWidget(m_page);

    column->addWidget(buildGridSection(content));
    column->addWidget(buildSizeSection(content));
    column->addWidget(buildTypesSection(content));
    m_dropdownBlock = buildDropdownBlock(content);
    column->addWidget(m_dropdownBlock);

    m_groupBlock = new QWidget(content);
    auto *group = new QVBoxLayout(m_groupBlock);
    group->setContentsMargins(0, 0, 0, 0);
    m_groupButtons = new ToggleSwitch(QStringLiteral("Insert as grouped controls"), m_groupBlock);
    m_groupButtons->setObjectName(QStringLiteral("groupButtonsSwitch"));
    // Checked before the connection is made, so that showTypes does not run while the form is
    // still being built.
    m_groupButtons->setChecked(true);
    connect(m_groupButtons, &QCheckBox::toggled, this, [this] { showTypes(); });
    group->addWidget(m_groupButtons);
    group->addWidget(insertCaption(QStringLiteral("On: create one Button group. Off: place independent buttons."), m_groupBlock));
    column->addWidget(m_groupBlock);
    column->addStretch(1);
    return content;
}

QWidget *InsertCommandsOnLayoutDialog::buildGridSection(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(insertSectionTitle(QStringLiteral("Grid shape"), box));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_axis = new QButtonGroup(box);
    m_axis->setExclusive(true);
    for (const auto &[mode, label, name] :
         {std::tuple{GridAxisMode::fixedColumns, QStringLiteral("Fixed columns"), QStringLiteral("fixedColumnsChoice")},
          std::tuple{GridAxisMode::fixedRows, QStringLiteral("Fixed rows"), QStringLiteral("fixedRowsChoice")}}) {
        auto *chip = new SelectableChip(label, box);
        chip->setObjectName(name);
        chip->setAutoDefault(false);
        chip->setChecked(mode == m_axisMode);
        // The enum value doubles as the button id, which the idClicked handler casts back to a
        // mode.
        m_axis->addButton(chip, int(mode));
        segments->addWidget(chip);
    }
    segments->addStretch(1);
    column->addLayout(segments);
    // idClicked reports clicks and not programmatic checks, so m_axisMode follows the user alone.
    // The title is renamed along with it, since one edit serves both meanings.
    connect(m_axis, &QButtonGroup::idClicked, this, [this](int id) {
        m_axisMode = GridAxisMode(id);
        m_countLabel->setText(m_axisMode == GridAxisMode::fixedColumns ? QStringLiteral("Column count")
                                                                        : QStringLiteral("Row count"));
        // The same number now fixes the other dimension: for 6 commands a count of 2 means 2
        // columns and 3 rows in one mode, and 2 rows and 3 columns in the other.
        showPreview();
    });
    // As the dialog starts with fixed columns, a count equal to the number of commands puts them
    // all side by side in a single row.
    m_count = insertLineEdit(QStringLiteral("axisCountField"), QString::number(m_commands.size()), box);
    auto *countError = new QLabel(box);
    countError->setObjectName(QStringLiteral("axisCountError"));
    // This has to be the first pair in the list, because showFieldErrors takes the count's error
    // as its first text.
    m_fieldErrors.append({m_count, countError});
    column->addWidget(insertField(QStringLiteral("Column count"), m_count, countError, box, &m_countLabel));
    column->addWidget(insertCaption(QStringLiteral("The other dimension is computed from the number of commands."), box));
    connect(m_count, &QLineEdit::textChanged, this, &InsertCommandsOnLayoutDialog::showPreview);
    m_preview = insertCaption(QString(), box, TextRole::body);
    m_preview->setObjectName(QStringLiteral("gridPreview"));
    column->addWidget(m_preview);
    return box;
}

QWidget *InsertCommandsOnLayoutDialog::buildSizeSection(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(insertSectionTitle(QStringLiteral("Cell size & spacing"), box), 0, 0, 1, 2);
    // Makes one labelled edit with its error line, places it in the grid and appends the pair to
    // m_fieldErrors. The order of the four calls below is therefore part of the contract with
    // showFieldErrors: width, height, horizontal, vertical.
    const auto add = [&](const QString &name, const QString &label, const QString &text, int row, int col) {
        QLineEdit *edit = insertLineEdit(name, text, box);
        auto *error = new QLabel(box);
        error->setObjectName(name + QStringLiteral("Error"));
        m_fieldErrors.append({edit, error});
        grid->addWidget(insertField(label, edit, error, box), row, col);
        return edit;
    };
    // The starting values 100, 50, 10 and 10 are repeated as fallbacks in applyInsert, so a change
    // to one of them belongs in both places.
    m_width = add(QStringLiteral("cellWidthField"), QStringLiteral("Width"), shownWholeNumber(100), 1, 0);
    m_height = add(QStringLiteral("cellHeightField"), QStringLiteral("Height"), shownWholeNumber(50), 1, 1);
    m_horizontalSpacing =
        add(QStringLiteral("horizontalSpacingField"), QStringLiteral("Horizontal spacing"), shownWholeNumber(10), 2, 0);
    m_verticalSpacing =
        add(QStringLiteral("verticalSpacingField"), QStringLiteral("Vertical spacing"), shownWholeNumber(10), 2, 1);
    return box;
}

QWidget *InsertCommandsOnLayoutDialog::buildTypesSection(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(insertSectionTitle(QStringLiteral("Control types"), box));
    m_summary = insertCaption(QString(), box, TextRole::body);
    m_summary->setObjectName(QStringLiteral("typeSummary"));
    column->addWidget(m_summary);
    auto *edit = new QPushButton(QStringLiteral("Edit per command…"), box);
    edit->setObjectName(QStringLiteral("editPerCommandButton"));
    edit->setAutoDefault(false);
    // openCustomizeTypes is a coroutine that outlives this click, so its task is handed to
    // detachShown instead of being awaited here.
    connect(edit, &QPushButton::clicked, this,
            [this] { detachShown(this, openCustomizeTypes(), QStringLiteral("Choosing control types")); });
    column->addWidget(edit, 0, Qt::AlignLeft);
    m_typesNote = insertCaption(QString(), box);
    m_typesNote->setObjectName(QStringLiteral("typesNote"));
    column->addWidget(m_typesNote);
    return box;
}

QWidget *InsertCommandsOnLayoutDialog::buildDropdownBlock(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("dropdownBlock"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(insertSectionTitle(QStringLiteral("Dropdown values & labels"), box));
    // These edits have no error line. What is wrong with them comes back as one text from
    // readDropdownInsertSettings and is shown through showMessage.
    m_options = insertLineEdit(QStringLiteral("optionsField"), QStringLiteral("Input 1|Input 2|Input 3|Input 4"), box);
    column->addWidget(insertField(QStringLiteral("Options (pipe-separated)"), m_options, nullptr, box));
    column->addWidget(insertCaption(QStringLiteral("Stored in variables and sent as {{selectedValue}}"), box));
    m_menuLabels = insertLineEdit(QStringLiteral("menuLabelsField"), QString(), box);
    column->addWidget(insertField(QStringLiteral("Menu labels (optional, pipe-separated)"), m_menuLabels, nullptr, box));
    column->addWidget(insertCaption(QStringLiteral("Shown in the open dropdown beside each option. Not the title on a dropdown "
                                             "button — use Top label template for that."),
                              box));
    // A block of its own, so that showTypes can hide the template and its switch while the rest of
    // the dropdown settings stays visible.
    m_labelTemplateBlock = new QWidget(box);
    auto *labels = new QVBoxLayout(m_labelTemplateBlock);
    labels->setContentsMargins(0, 0, 0, 0);
    m_labelTemplate = insertLineEdit(QStringLiteral("labelTemplateField"), QStringLiteral("Button {{index}}"), m_labelTemplateBlock);
    labels->addWidget(insertField(QStringLiteral("Top label template"), m_labelTemplate, nullptr, m_labelTemplateBlock));
    labels->addWidget(insertCaption(QStringLiteral("Title above each dropdown. Tokens: {{index}}, {{rowIndex}}, {{colIndex}}. "
                                             "Example: Button {{index}}"),
                              m_labelTemplateBlock));
    m_startAtOne = new ToggleSwitch(QStringLiteral("Start {{index}} at 1"), m_labelTemplateBlock);
    m_startAtOne->setObjectName(QStringLiteral("startAtOneSwitch"));
    labels->addWidget(m_startAtOne);
    labels->addWidget(insertCaption(QStringLiteral("Off: 0, 1, 2… — On: 1, 2, 3… in the label template"), m_labelTemplateBlock));
    column->addWidget(m_labelTemplateBlock);

    m_variable = new QComboBox(box);
    m_variable->setObjectName(QStringLiteral("variableBindingChoice"));
    // The empty item data stands for no shared variable; applyInsert sets sharedVariableId only
    // when the data is not empty.
    m_variable->addItem(QStringLiteral("Separate variable per control (default)"), QString());
    // A copy of the list is sorted, so the order of the variables in the document does not change.
    // Names are compared in lower case, and the stable sort keeps names that differ only in case
    // in document order.
    QList<std::shared_ptr<LayoutVariable>> variables = m_document->layout().variables;
    std::stable_sort(variables.begin(), variables.end(), [](const auto &a, const auto &b) {
        return a->name.toLower() < b->name.toLower();
    });
    for (const std::shared_ptr<LayoutVariable> &variable : std::as_const(variables))
        m_variable->addItem(variable->name + QStringLiteral(" (") + variableTypeName(variable->type) + QStringLiteral(")"),
                            variable->id);
    auto *variableBox = new QWidget(box);
    auto *variableColumn = new QVBoxLayout(variableBox);
    variableColumn->setContentsMargins(0, 0, 0, 0);
    QLabel *variableTitle = insertCaption(QStringLiteral("Variable binding"), variableBox, TextRole::fieldCaption);
    variableTitle->setBuddy(m_variable);
    variableColumn->addWidget(variableTitle);
    variableColumn->addWidget(m_variable);
    column->addWidget(variableBox);
    m_initialValue = insertLineEdit(QStringLiteral("initialValueField"), QString(), box);
    column->addWidget(insertField(QStringLiteral("Initial selected value (optional)"), m_initialValue, nullptr, box));
    column->addWidget(insertCaption(QStringLiteral("Must match one option exactly; empty = first option"), box));
    return box;
}

CommandGridShape InsertCommandsOnLayoutDialog::grid() const
{
    // Worked out afresh from the current text on each call, so the preview and the insert cannot
    // disagree. Without a count field the text passed on is empty.
    return computeCommandGrid(m_commands.size(), m_count ? m_count->text() : QString(), m_axisMode);
}

void InsertCommandsOnLayoutDialog::showPreview()
{
    if (m_preview)
        m_preview->setText(commandGridPreviewLine(grid(), m_commands.size()));
}

void InsertCommandsOnLayoutDialog::showTypes()
{
    // m_summary is null in a form without pages, and then none of the other widgets used here
    // exist either.
    if (!m_summary)
        return;
    m_summary->setText(summarizeCellTypes(m_types));
    m_typesNote->setText(insertTypeNote(m_types, m_groupButtons->isChecked()));
    // Hiding a block keeps the texts in it, so they are back when the types change again. For
    // three buttons only the group block shows; making one of them a dropdown hides it and shows
    // the dropdown block.
    m_dropdownBlock->setVisible(hasDropdownCell(m_types));
    m_labelTemplateBlock->setVisible(hasLabelledDropdownCell(m_types));
    m_groupBlock->setVisible(allButtonCells(m_types));
}

void InsertCommandsOnLayoutDialog::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->show();
    // Starting a running timer begins its interval again, so a second message gets its full time
    // and is not hidden by the timer of the first.
    m_hideMessage->start();
}

void InsertCommandsOnLayoutDialog::showFieldErrors(const InsertFieldErrors &errors)
{
    // The order must equal the order in which the build functions fill m_fieldErrors. A swapped
    // pair would put the text for one field under another.
    const QList<std::optional<QString>> texts{errors.count, errors.width, errors.height, errors.horizontalSpacing,
                                              errors.verticalSpacing};
    for (qsizetype i = 0; i < m_fieldErrors.size() && i < texts.size(); ++i) {
        QLabel *label = m_fieldErrors.at(i).second;
        label->setText(texts.at(i).value_or(QString()));
        // A field without an error has its label emptied and hidden, which also clears what an
        // earlier press left there.
        label->setVisible(texts.at(i).has_value());
    }
}

QCoro::Task<> InsertCommandsOnLayoutDialog::openCustomizeTypes()
{
    // Each row carries the type currently set, so reopening the chooser starts from the earlier
    // choices.
    QList<InsertCommandsCustomizeRow> rows;
    for (qsizetype i = 0; i < m_commands.size(); ++i)
        rows.append({m_commands.at(i).id, m_commands.at(i).name, m_types.at(i)});
    // The dialog can be closed or destroyed while the chooser is open. After the await members are
    // reached only through this pointer, which turns null when the dialog is deleted.
    const QPointer<InsertCommandsOnLayoutDialog> self(this);
    const std::optional<QHash<QString, InsertCommandCellType>> chosen = co_await InsertCommandsCustomizeDialog::ask(this, rows);
    // The order matters: self is tested before isVisible is called on it. A cancelled chooser, or
    // a dialog closed in the meantime, leaves m_types as it was.
    if (!chosen || !self || !self->isVisible())
        co_return;
    // Types are matched by command id. A command whose id is absent from the answer keeps its
    // type, and commands that share an id receive the same one.
    for (qsizetype i = 0; i < self->m_commands.size(); ++i)
        if (const auto it = chosen->constFind(self->m_commands.at(i).id); it != chosen->cend())
            self->m_types[i] = it.value();
    self->showTypes();
}

bool InsertCommandsOnLayoutDialog::applyInsert()
{
    // No count field means that the form was built without pages.
    if (!m_count)
        return false;
    // The sizes as the user's locale writes them, handed on in the C form
    // the rules read; a text that is no number goes as typed, for them to
    // refuse.
    const auto cForm = [](QLineEdit *field) {
        const std::optional<double> value = readNumberField(field);
        if (!value) {
            clearRefused(field);
            return field->text();
        }
        // QString::number writes the C form whatever the locale, and the shortest precision still
        // reads back as the same double. Where the locale uses a decimal comma, 12,5 is handed on
        // as 12.5.
        return QString::number(*value, 'g', QLocale::FloatingPointShortest);
    };
    const QString width = cForm(m_width);
    const QString height = cForm(m_height);
    const QString horizontal = cForm(m_horizontalSpacing);
    const QString vertical = cForm(m_verticalSpacing);
    // The count goes in as typed, the same text that grid() reads; only the four sizes pass
    // through cForm.
    const InsertFieldErrors errors = checkInsertFields({m_count->text(), width, height, horizontal, vertical});
    // Shown before the return below, so that a press that fails marks its fields and a press that
    // passes wipes the old marks.
    showFieldErrors(errors);
    const LayoutModel &layout = m_document->layout();
    const CommandGridShape shape = grid();
    // A shape with a zero dimension has no cells to fill, so it stops the insert even when no
    // field reports an error.
    if (errors.any() || layout.pages.isEmpty() || shape.columns == 0 || shape.rows == 0)
        return false;
    // A size with another meaning ("1.000") says which it takes, once.
    const bool holds = holdsForASecondLook({m_width, m_height, m_horizontalSpacing, m_verticalSpacing}, m_insert->text());
    // Runs whether or not the press is held. With nothing to say the text is empty and the label
    // hides, so a note from the previous press is gone when the insert goes ahead.
    for (const auto &[field, label] : std::as_const(m_fieldErrors)) {
        label->setText(refusalOf(field));
        label->setVisible(!label->text().isEmpty());
    }
    if (holds)
        return false;
    InsertGridParams params;
    params.pageId = m_pageId;
    params.commands = m_commands;
    // Only the columns are passed on, even with fixed rows, since the shape has already converted
    // the row count into columns.
    params.columns = shape.columns;
    // The fallbacks apply to a text that yields no number, and they equal the values the fields
    // start with.
    params.cellWidth = insertNumberOr(width, 100);
    params.cellHeight = insertNumberOr(height, 50);
    params.hGap = insertNumberOr(horizontal, 10);
    params.vGap = insertNumberOr(vertical, 10);
    // The dropdown fields are read only when a dropdown cell exists. A faulty text in the hidden
    // block thus cannot stop an insert of buttons.
    if (hasDropdownCell(m_types)) {
        const DropdownInsertReading reading =
            readDropdownInsertSettings(m_options->text(), m_menuLabels->text(), m_initialValue->text());
        if (!reading.settings) {
            showMessage(reading.error);
            return false;
        }
        params.dropdownOptions = reading.settings->options;
        params.dropdownDisplayLabels = reading.settings->menuLabels;
        params.initialValue = reading.settings->initialValue;
    }
    // Both forms are filled: a single type taken from the first command, and the full list with
    // one type per command.
    params.cellType = m_types.isEmpty() ? InsertCommandCellType::button : m_types.first();
    params.cellTypes = m_types;
    // Taken from the switch even when a mixed list hides it, so the value may be true although not
    // all cells are buttons.
    params.groupButtons = m_groupButtons->isChecked();
    params.commandsInLibrary = true;
    params.labelTemplate = m_labelTemplate->text().trimmed();
    params.labelIndexStartAtOne = m_startAtOne->isChecked();
    if (const QString variable = m_variable->currentData().toString(); !variable.isEmpty())
        params.sharedVariableId = variable;
    // The id source is a member that the edit below draws from. An earlier press may have used it
    // before its edit threw, so each attempt starts with a reset.
    m_ids.reset();
    LayoutChange change;
    // Names the parts of the layout that the edit touches: besides the controls it can add a
    // button group and variables, and the epoch is bumped as well.
    change.parts = LayoutChange::Parts(LayoutChange::components | LayoutChange::groups | LayoutChange::variables
                                       | LayoutChange::metadata);
    change.pageId = m_pageId;
    QString pageName;
    // Looked up before the edit, for the outcome only; the name stays empty if no page has this
    // id.
    if (const PagePtr page = layout.getPageById(m_pageId))
        pageName = page->name;
    try {
        // The insert and the epoch bump share one call to edit, so they reach the document as one
        // change.
        m_document->edit(change, [&](LayoutModel &model) {
            insertCommandGrid(model, [this] { return m_ids.next(); }, params);
            model.bumpModificationEpoch();
        });
    } catch (const std::exception &e) {
        // An exception keeps the dialog open with its fields intact, so the user can change
        // something and press Insert again.
        showMessage(errorText(e));
        return false;
    }
    // Has to be set before accept(), because the accepted handler in ask() copies the outcome
    // during that call.
    m_outcome = InsertCommandsOnLayoutOutcome{m_commands.size(), pageName};
    accept();
    return true;
}

QCoro::Task<std::optional<InsertCommandsOnLayoutOutcome>>
InsertCommandsOnLayoutDialog::ask(QWidget *context, const QList<LayoutCommand> &commands,
                                  const QList<InsertCommandCellType> &types, const std::shared_ptr<LayoutDocument> &document)
{
    // The constructor takes its own copies here, before the first suspension, so the references
    // passed to this coroutine are not needed later.
    auto *dialog = new InsertCommandsOnLayoutDialog(commands, types, document, context ? context->window() : nullptr);
    std::optional<InsertCommandsOnLayoutOutcome> outcome;
    // The outcome is copied into this coroutine's frame when the dialog is accepted, so the dialog
    // is not read after the await. Any other way of closing leaves it empty, and the caller gets
    // none.
    connect(dialog, &QDialog::accepted, dialog, [dialog, &outcome] { outcome = dialog->outcome(); });
    co_await execAsync(dialog);
    co_return outcome;
}

} // namespace kelzo::layout
