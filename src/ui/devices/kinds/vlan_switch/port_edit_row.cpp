/*
 * Ties one set of widgets to one row of the port editor model, which holds the values. The
 * constructor builds the widgets and connects them, so that what the user types, picks or ticks
 * goes to the model under this row's index. The way back is update(), which copies the model's
 * state into the widgets. A change made here shows in full only once update() runs again.
 */
#include "ui/devices/kinds/vlan_switch/port_edit_row.h"

#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "core/devices/kinds/vlan_switch/port_editor_model.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/vlan_switch/port_editor_cells.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedLayout>

namespace kelzo::vlanswitch {

// The last step is update(), which reads m_model->rows().at(index), so the model must already hold
// this row when the widget is made. The model is kept as a plain pointer and must outlive the row.
PortEditRow::PortEditRow(PortEditorModel *model, int index, QWidget *parent) : QFrame(parent), m_model(model), m_index(index)
{
    setObjectName(QStringLiteral("portRow%1").arg(index));
    setFixedHeight(kHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 4, 2);
    layout->setSpacing(6);

    m_check = new QCheckBox(this);
    m_check->setFixedWidth(34);
    m_check->setAccessibleName(QStringLiteral("Select port"));
    layout->addWidget(m_check);

    auto *labelBox = new QWidget(this);
    labelBox->setFixedWidth(72);
    auto *labelRow = new QHBoxLayout(labelBox);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(4);
    m_mark = new QLabel(QStringLiteral("●"), labelBox);
    m_mark->setToolTip(QStringLiteral("Not yet applied to the switch"));
    setTextColor(m_mark, colorScheme().primary);
    setTextRole(m_mark, TextRole::small);
    labelRow->addWidget(m_mark);
    m_label = new QLabel(labelBox);
    setTextRole(m_label, TextRole::strong);
    labelRow->addWidget(m_label, 1);
    layout->addWidget(labelBox);

    // Made without a parent because EditCell takes the field as its child.
    auto *alias = new QLineEdit;
    alias->setAccessibleName(QStringLiteral("Alias"));
    m_aliasCell = new EditCell(alias, this);
    layout->addWidget(m_aliasCell, 1);

    m_type = new QComboBox(this);
    m_type->setFixedWidth(100);
    m_type->setAccessibleName(QStringLiteral("Type"));
    fillTypeChoice(m_type, model->types());
    layout->addWidget(m_type);

    // The slot keeps its 64 pixels even when the cell in it is hidden, so the columns of input and
    // output rows stay in line.
    m_inputSlot = new QWidget(this);
    m_inputSlot->setFixedWidth(64);
    auto *slotLayout = new QHBoxLayout(m_inputSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    QLineEdit *inputId = inputIdField(nullptr);
    inputId->setAccessibleName(QStringLiteral("VLAN"));
    m_inputCell = new EditCell(inputId, m_inputSlot);
    slotLayout->addWidget(m_inputCell);
    layout->addWidget(m_inputSlot);

    // Staged rows are typed through: Tab runs alias, type, VLAN, next row.
    if (model->rules().stagesEdits)
        m_check->setFocusPolicy(Qt::ClickFocus);
    // toggled also fires when code changes the check box, which is why update() blocks its
    // signals. textEdited and activated come only from the user, so those connections need no such
    // guard.
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) { m_model->toggleSelected(m_index, on); });
    connect(alias, &QLineEdit::textEdited, this, [this](const QString &text) { m_model->editAlias(m_index, text); });
    connect(inputId, &QLineEdit::textEdited, this, [this](const QString &text) { m_model->editInputId(m_index, text); });
    connect(m_type, &QComboBox::activated, this,
            [this](int item) { m_model->editType(m_index, m_type->itemData(item).toString()); });
    update();
}

QLineEdit *PortEditRow::alias() const
{
    return m_aliasCell->field();
}

QLineEdit *PortEditRow::inputId() const
{
    return m_inputCell->field();
}

// Hides QWidget::update(): a call on a PortEditRow refreshes the contents from the model and does
// not merely ask for a repaint.
void PortEditRow::update()
{
    const PortEditorModel::Row &row = m_model->rows().at(m_index);
    const bool enabled = !m_model->busy();
    {
        const QSignalBlocker block(m_check);
        m_check->setChecked(m_model->selected().contains(m_index));
    }
    m_check->setEnabled(enabled);
    m_mark->setVisible(!row.changedFields.isEmpty());
    m_label->setText(m_model->rowLabel(m_index));
    // setText moves the cursor to the end and drops the undo history, so the text is set only when
    // it differs. A refresh caused by the user's own typing then leaves the cursor where it is.
    if (alias()->text() != row.alias)
        alias()->setText(row.alias);
    alias()->setEnabled(enabled);
    m_aliasCell->setInvalid(row.invalidFields.contains(kAlias), QStringLiteral("Use letters, digits, _ and - only"));
    showType(m_type, row.type);
    m_type->setEnabled(enabled);
    const bool input = row.type == kInput;
    // Only the cell is hidden. The field's text is still brought up to date below, so it is right
    // as soon as the type becomes an input.
    m_inputCell->setVisible(input);
    if (inputId()->text() != row.inputId)
        inputId()->setText(row.inputId);
    inputId()->setEnabled(enabled);
    m_inputCell->setInvalid(row.invalidFields.contains(kInputId),
                            QStringLiteral("Give a VLAN from 2 to 4094 that no other input uses"));
}

} // namespace kelzo::vlanswitch
