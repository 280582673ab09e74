/*
 * Lets the user pick the kind of control for a new row or grid and turns that pick into a record.
 * The kind travels as item data of the combo box: chosenKind() reads it back, refreshNote() words
 * the hint from it, and next() branches on it. Button kinds get a record of defaults and close the
 * chooser, while dropdown kinds are awaited in a second dialog whose answer is converted.
 * runRowOrGridFlow() runs the chooser first and swaps a defaults-only record for the result of the
 * button grid or row dialog.
 */
#include "ui/layout/editor/dialogs/row_grid_dialog.h"

#include "core/common/detach.h"
#include "ui/layout/editor/dialogs/button_grid_dialog.h"
#include "ui/layout/editor/dialogs/button_row_dialog.h"
#include "ui/layout/editor/dialogs/dropdown_group_dialog.h"
#include "ui/layout/editor/dialogs/dropdown_with_label_group_dialog.h"
#include "ui/widgets/exec_for_answer.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::layout {

RowGridDialog::RowGridDialog(QList<LayoutCommand> commands, bool isGrid, LayoutVariables variables, QWidget *parent)
    : GroupDialogShell(QStringLiteral("rowGridDialog"), isGrid ? QStringLiteral("Create Grid") : QStringLiteral("Create Row"),
                       380, parent),
      m_commands(std::move(commands)), m_isGrid(isGrid), m_variables(std::move(variables))
{
    addNote(QStringLiteral("Component type"), TextRole::strong);
    auto *box = new QWidget(content());
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(4);
    auto *caption = new QLabel(QStringLiteral("Type of component in each cell"), box);
    setTextRole(caption, TextRole::fieldCaption);
    boxColumn->addWidget(caption);
    m_kind = new QComboBox(box);
    m_kind->setObjectName(QStringLiteral("kindChoice"));
    // Each item carries its GroupChildType as an int, so labels and their order can change without
    // touching chosenKind().
    m_kind->addItem(QStringLiteral("Button"), int(GroupChildType::button));
    m_kind->addItem(QStringLiteral("Cycle button"), int(GroupChildType::toggleButton));
    m_kind->addItem(QStringLiteral("Dropdown"), int(GroupChildType::dropdown));
    m_kind->addItem(QStringLiteral("Dropdown Button"), int(GroupChildType::dropdownWithLabel));
    caption->setBuddy(m_kind);
    boxColumn->addWidget(m_kind);
    column()->addWidget(box);
    m_note = addNote(QString(), TextRole::caption);
    m_note->setObjectName(QStringLiteral("kindNote"));
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { refreshNote(); });
    // The first item became current while the list was being filled, before the connection
    // existed, so the note is set once by hand.
    refreshNote();
    addButtons(QStringLiteral("Next"));
    // next() is a coroutine and a click cannot await it, so it is started through detach().
    connect(acceptButton(), &QPushButton::clicked, this,
            [this] { detach(next(), QStringLiteral("Opening the dropdown group dialog")); });
    m_kind->setFocus();
}

GroupChildType RowGridDialog::chosenKind() const
{
    return GroupChildType(m_kind->currentData().toInt());
}

void RowGridDialog::refreshNote()
{
    switch (chosenKind()) {
    case GroupChildType::button:
        m_note->setText(QStringLiteral("Configure commands, labels, and layout in the next step."));
        break;
    case GroupChildType::toggleButton:
        m_note->setText(QStringLiteral("Configure cyclic states (default A/B) and optional edge command seed in the "
                                       "next step."));
        break;
    case GroupChildType::dropdownWithLabel:
        m_note->setText(QStringLiteral("Configure label template, options, and layout below."));
        break;
    case GroupChildType::dropdown:
        m_note->setText(QStringLiteral("Configure dropdown options and layout below."));
        break;
    }
}

QCoro::Task<> RowGridDialog::next()
{
    // Turns null if the dialog is destroyed during an await below; the test after the two branches
    // relies on it.
    const QPointer<RowGridDialog> self(this);
    const GroupChildType kind = chosenKind();
    if (kind == GroupChildType::button || kind == GroupChildType::toggleButton) {
        RowGridDialogResult record;
        record.isGrid = m_isGrid;
        record.childType = kind;
        record.cellWidth = 100;
        record.cellHeight = 50;
        record.horizontalSpacing = 10;
        record.verticalSpacing = 10;
        record.cellControlType =
            kind == GroupChildType::toggleButton ? RowGridCellControlType::toggleButton : RowGridCellControlType::button;
        // The two states are filled in for plain buttons as well; only childType and
        // cellControlType tell the two kinds apart in this record.
        record.stateLabels = {QStringLiteral("A"), QStringLiteral("B")};
        record.stateValues = {QStringLiteral("0"), QStringLiteral("1")};
        record.seedEdgeCommands = true;
        // Stored before accept(), because show() hands out result() as the answer of the finished
        // dialog.
        m_result = record;
        accept();
        co_return;
    }
    // Next stays disabled while the group dialog is open, so a second click cannot start another
    // run of next().
    acceptButton()->setEnabled(false);
    std::optional<RowGridDialogResult> record;
    if (kind == GroupChildType::dropdownWithLabel) {
        const std::optional<DropdownWithLabelGroupDialogResult> chosen =
            co_await DropdownWithLabelGroupDialog::show(this, m_commands, m_isGrid, m_variables);
        if (chosen)
            record = RowGridDialogResult::fromDropdownWithLabelResult(*chosen, m_isGrid);
    } else {
        const std::optional<DropdownGroupDialogResult> chosen =
            co_await DropdownGroupDialog::show(this, m_commands, m_isGrid, m_variables);
        if (chosen)
            record = RowGridDialogResult::fromDropdownResult(*chosen, m_isGrid);
    }
    // A chooser that was closed or hidden during the wait has already ended, so no record is
    // stored in it any more.
    if (!self || !self->isVisible())
        co_return;
    acceptButton()->setEnabled(true);
    // Cancelling the group dialog leads here: the chooser stays open with Next enabled again, and
    // another kind can be picked.
    if (!record)
        co_return;
    m_result = record;
    accept();
}

QCoro::Task<std::optional<RowGridDialogResult>> RowGridDialog::show(QWidget *parent, QList<LayoutCommand> commands,
                                                                   bool isGrid, LayoutVariables variables)
{
    return execForAnswer(new RowGridDialog(std::move(commands), isGrid, std::move(variables), parent ? parent->window() : nullptr),
                         &RowGridDialog::result);
}

QCoro::Task<std::optional<RowGridDialogResult>> runRowOrGridFlow(QWidget *parent, QList<LayoutCommand> commands,
                                                                 LayoutVariables variables, bool isGrid)
{
    // Guards the parent across the awaits; it is tested after each one, since the next dialog
    // needs it.
    const QPointer<QWidget> self(parent);
    const std::optional<RowGridDialogResult> chosen = co_await RowGridDialog::show(parent, commands, isGrid, variables);
    if (!chosen || !self)
        co_return std::nullopt;
    const bool buttons = chosen->childType == GroupChildType::button || chosen->childType == GroupChildType::toggleButton;
    // Dropdown records are complete, and so is a button record with a command. next() sets no
    // command, so its button records go on to the second step.
    if (!buttons || chosen->command)
        co_return chosen;
    if (isGrid) {
        const std::optional<ButtonGridDialogResult> grid =
            co_await ButtonGridDialog::show(parent, commands, chosen->cellControlType);
        if (!grid || !self)
            co_return std::nullopt;
        // Of the first record only the control type was passed on; its default sizes, spacing and
        // states give way to what the second dialog returns.
        co_return RowGridDialogResult::fromButtonGrid(*grid);
    }
    const std::optional<ButtonRowDialogResult> row = co_await ButtonRowDialog::show(parent, commands, chosen->cellControlType);
    if (!row || !self)
        co_return std::nullopt;
    co_return RowGridDialogResult::fromButtonRow(*row);
}

} // namespace kelzo::layout
