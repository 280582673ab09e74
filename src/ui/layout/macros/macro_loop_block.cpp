/*
 * Draws a loop step as a framed block: a header, and below it, when expanded, the loop's
 * parameters and body steps. It reads the step while being built and keeps no copy; what the user
 * does leaves as signals, and applying it is the receiver's work. Whether the body is shown is
 * fixed at construction, so the chevron only asks for a toggle and the block has to be built again
 * to open or close. Body steps reuse the editor's tile list in its body mode, with indices counted
 * within the body.
 */
#include "ui/layout/macros/macro_loop_block.h"

#include "core/layout/macros/macro_step_list.h"
#include "core/layout/macros/macro_step_titles.h"
#include "core/layout/macros/macro_step_values.h"
#include "ui/base/theme.h"
#include "ui/layout/macros/macro_editor_step_tiles.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

// The body is built only for an expanded block, so m_bodyTiles is assigned only then.
MacroLoopBlock::MacroLoopBlock(const MacroStep &loop, const MacroStepTitles &titles,
                               const QList<MacroVariable> &macroVariables, bool selected, bool expanded,
                               QWidget *parent)
    : QFrame(parent), m_expanded(expanded)
{
    setObjectName(QStringLiteral("loopBlock"));
    setOutlined(this);
    setCurrentRow(this, selected);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(6);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("loopHeader"));
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_handle = new QLabel(m_header);
    m_handle->setObjectName(QStringLiteral("dragHandle"));
    m_handle->setPixmap(materialIconPixmap(QStringLiteral("drag_indicator"), 20, colorScheme().outline));
    m_handle->setCursor(Qt::OpenHandCursor);
    m_handle->setToolTip(tr("Drag to reorder (Alt+Up / Alt+Down)"));
    row->addWidget(m_handle);
    auto *icon = new QLabel(m_header);
    icon->setPixmap(materialIconPixmap(QStringLiteral("loop"), 20, colorScheme().onSurface));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new QLabel(titles.loopHeaderTitle(loop), m_header);
    m_title->setObjectName(QStringLiteral("stepTitle"));
    setTextRole(m_title, TextRole::strong);
    texts->addWidget(m_title);
    m_subtitle = new QLabel(MacroStepTitles::loopHeaderSubtitle(loop), m_header);
    m_subtitle->setObjectName(QStringLiteral("stepSubtitle"));
    setTextRole(m_subtitle, TextRole::small);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_chevron = new QToolButton(m_header);
    m_chevron->setObjectName(QStringLiteral("chevronButton"));
    m_chevron->setToolTip(expanded ? tr("Collapse") : tr("Expand"));
    m_chevron->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
    setButtonKind(m_chevron, ButtonKind::bare);
    connect(m_chevron, &QToolButton::clicked, this, &MacroLoopBlock::toggleRequested);
    row->addWidget(m_chevron);
    auto *duplicate = new QPushButton(tr("Duplicate"), m_header);
    duplicate->setObjectName(QStringLiteral("duplicateButton"));
    // In a dialog push buttons are auto-default, and Enter in one of the number fields could press
    // one. The same goes for the other push buttons of this block.
    duplicate->setAutoDefault(false);
    setButtonKind(duplicate, ButtonKind::compact);
    connect(duplicate, &QPushButton::clicked, this, &MacroLoopBlock::duplicateRequested);
    row->addWidget(duplicate);
    auto *remove = new QPushButton(tr("Remove"), m_header);
    remove->setObjectName(QStringLiteral("removeButton"));
    remove->setAutoDefault(false);
    setButtonKind(remove, ButtonKind::destructive);
    connect(remove, &QPushButton::clicked, this, &MacroLoopBlock::removeRequested);
    row->addWidget(remove);
    column->addWidget(m_header);
    if (expanded)
        column->addWidget(buildBody(loop, titles, macroVariables));
}

QWidget *MacroLoopBlock::buildBody(const MacroStep &loop, const MacroStepTitles &titles,
                                   const QList<MacroVariable> &macroVariables)
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("loopBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto *parameters = new QLabel(tr("Loop parameters"), body);
    setTextRole(parameters, TextRole::section);
    column->addWidget(parameters);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    auto *variable = new QComboBox(body);
    variable->setObjectName(QStringLiteral("loopVariableCombo"));
    for (const MacroVariable &macroVariable : macroVariables)
        variable->addItem(macroVariable.name, macroVariable.id);
    // Judged by the macro's own variables alone: a foreign variable added below is displayed, but
    // does not enable the box.
    variable->setEnabled(!macroVariables.isEmpty());
    // Another scope's variable is shown by its label but cannot be chosen again.
    if (loop.loopVariableId && variable->findData(*loop.loopVariableId) < 0) {
        variable->addItem(titles.setVariableScopeLabel(loop.loopVariableId), *loop.loopVariableId);
        // A disabled item cannot be picked by the user, yet setCurrentIndex can still show it.
        // With two macro variables and a foreign one, the foreign one becomes item 2, disabled and
        // current. It has to be added before the search below, which would otherwise find nothing.
        if (auto *model = qobject_cast<QStandardItemModel *>(variable->model()))
            model->item(variable->count() - 1)->setEnabled(false);
    }
    // Shown, not written, when the loop names no variable.
    const int shown = loop.loopVariableId ? variable->findData(*loop.loopVariableId) : 0;
    variable->setCurrentIndex(shown);
    // activated fires for a user's choice only, so the index set above is not reported as an edit.
    // What is sent is the variable's id, not its place in the box.
    connect(variable, &QComboBox::activated, this,
            [this, variable](int index) { emit variableChosen(variable->itemData(index).toString()); });
    fields->addWidget(labelledField(tr("Variable"), variable, body), 2);
    // Builds one labelled number field and ties it to the signal given as a member pointer. The
    // fallback is only displayed: a loop without a count shows 8, but nothing is emitted until the
    // user types.
    const auto numberField = [this, body, fields](const QString &name, const QString &label,
                                                  std::optional<qint64> value, qint64 fallback,
                                                  void (MacroLoopBlock::*signal)(qint64)) {
        auto *edit = new QLineEdit(QString::number(value.value_or(fallback)), body);
        edit->setObjectName(name);
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Each accepted keystroke is sent, so typing 12 emits 1 and then 12. Text that is no whole
        // number emits nothing and stays in the field, while the receiver keeps the last number it
        // got.
        connect(edit, &QLineEdit::textEdited, this, [this, signal](const QString &text) {
            if (const std::optional<qint64> number = MacroStepValues::wholeNumber(text))
                emit(this->*signal)(*number);
        });
        fields->addWidget(labelledField(label, edit, body), 1);
    };
    numberField(QStringLiteral("loopCountField"), tr("Count"), loop.loopCount, 8, &MacroLoopBlock::countEdited);
    numberField(QStringLiteral("loopStartField"), tr("Start"), loop.loopStart, 0, &MacroLoopBlock::startEdited);
    numberField(QStringLiteral("loopStepField"), tr("Step"), loop.loopStep, 1, &MacroLoopBlock::stepEdited);
    column->addLayout(fields);

    auto *heading = new QLabel(tr("Body steps"), body);
    setTextRole(heading, TextRole::section);
    column->addWidget(heading);
    m_bodyTiles = new MacroEditorStepTiles(body);
    m_bodyTiles->setObjectName(QStringLiteral("bodyStepTiles"));
    // Has to come before showSteps, which reads the mode while it builds the tiles. In this mode a
    // loop step inside the body gets a plain tile and not a block of its own.
    m_bodyTiles->setBodyList(true);
    // A temporary wrapper: showSteps needs the list only during the call, as the tiles capture
    // indices and not steps. A loop without body steps counts as an empty list, and its tile list
    // is hidden.
    MacroStepList bodyList;
    bodyList.steps = loop.bodySteps.value_or(QList<MacroStep>());
    m_bodyTiles->showSteps(bodyList, titles);
    m_bodyTiles->setVisible(!bodyList.steps.isEmpty());
    // A drop is taken once the list has finished its own move.
    connect(m_bodyTiles, &MacroEditorStepTiles::stepMoved, this, [this](int from, int to) {
        // Emitted directly, the signal could make a receiver rebuild this block and delete the
        // list while it is still handling the drop. Both positions are passed on unchanged, the
        // target still counted before the move.
        QTimer::singleShot(0, this, [this, from, to] { emit bodyStepMoved(from, to); });
    });
    connect(m_bodyTiles, &MacroEditorStepTiles::duplicateRequested, this, &MacroLoopBlock::bodyDuplicateRequested);
    connect(m_bodyTiles, &MacroEditorStepTiles::editRequested, this, &MacroLoopBlock::bodyEditRequested);
    connect(m_bodyTiles, &MacroEditorStepTiles::removeRequested, this, &MacroLoopBlock::bodyRemoveRequested);
    column->addWidget(m_bodyTiles);
    auto *add = new QPushButton(tr("Add step to loop body"), body);
    add->setObjectName(QStringLiteral("addLoopBodyStepButton"));
    add->setIcon(materialIcon(QStringLiteral("add"), colorScheme().onSurface, 18));
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &MacroLoopBlock::addBodyStepRequested);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch(1);
    column->addLayout(addRow);
    return body;
}

QString MacroLoopBlock::title() const
{
    return m_title->text();
}

// Lets the owner renew the header's text without building the block again, so a field being typed
// in keeps its focus and cursor.
void MacroLoopBlock::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString MacroLoopBlock::subtitle() const
{
    return m_subtitle->text();
}

// Sorts presses into three cases: on the handle they go on to the list, on the rest of the header
// a left press may become a tap, and in the body they stop here, so they neither select nor drag
// the row.
void MacroLoopBlock::mousePressEvent(QMouseEvent *event)
{
    // The position is in the block's coordinates but the handle's geometry is in the header's, so
    // the latter is shifted by the header's place in the block before the two are compared.
    const QPoint at = event->position().toPoint();
    // The list under the block starts the drag from the handle.
    if (m_handle->geometry().translated(m_header->pos()).contains(at)) {
        event->ignore();
        return;
    }
    m_pressed = event->button() == Qt::LeftButton && m_header->geometry().contains(at);
    event->accept();
}

void MacroLoopBlock::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs press and release both over the header; sliding off before letting go cancels
    // it.
    const bool tap = m_pressed && m_header->geometry().contains(event->position().toPoint());
    // Cleared before the signal goes out. tapped is emitted last because a receiver may rebuild
    // the list and delete this block, so no member may be touched after it.
    m_pressed = false;
    event->accept();
    if (tap)
        emit tapped();
}

} // namespace kelzo::layout
