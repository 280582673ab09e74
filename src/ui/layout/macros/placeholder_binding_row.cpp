/*
 * Edits how one placeholder gets its value, with a type list and three editors of which one is
 * shown at a time. Each user change builds a fresh PlaceholderBinding and goes through report(),
 * which shows it with setBinding() and then tells the owner. The owner can call setBinding()
 * itself to bring the row in line. The handlers listen to activated and textEdited, which Qt emits
 * for user input only, so setBinding() can change the widgets without setting off another report.
 */
#include "ui/layout/macros/placeholder_binding_row.h"

#include "core/layout/model/layout_json.h"
#include "ui/base/theme.h"
#include "ui/layout/macros/step_dialog_frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// A missing or null value gives an empty text, so a binding without a literal opens with a blank
// field.
QString literalText(const PlaceholderBinding &binding)
{
    return binding.value && !binding.value->is_null() ? valueText(*binding.value) : QString();
}

} // namespace

PlaceholderBindingRow::PlaceholderBindingRow(const QString &placeholder, const PlaceholderBinding &binding,
                                             const QList<MacroVariable> &macroVariables,
                                             const QList<std::shared_ptr<LayoutVariable>> &layoutVariables,
                                             std::function<void(const PlaceholderBinding &)> onChanged, QWidget *parent)
    : QWidget(parent), m_placeholder(placeholder), m_binding(binding), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("bindingRow_") + placeholder);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel(QStringLiteral("{{") + placeholder + QStringLiteral("}}"), this);
    label->setObjectName(QStringLiteral("placeholderLabel"));
    setTextRole(label, TextRole::small);
    column->addWidget(label);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);

    m_typeCombo = new QComboBox(this);
    m_typeCombo->setObjectName(QStringLiteral("bindingTypeCombo"));
    m_typeCombo->addItem(tr("Literal"), QStringLiteral("literal"));
    m_typeCombo->addItem(tr("Macro variable"), QStringLiteral("macroVar"));
    m_typeCombo->addItem(tr("Layout variable"), QStringLiteral("layoutVar"));
    row->addWidget(m_typeCombo, 1);

    m_literalController = new QLineEdit(literalText(binding), this);
    m_literalController->setObjectName(QStringLiteral("literalField"));
    m_literalController->setAccessibleName(label->text());
    row->addWidget(m_literalController, 1);
    m_macroCombo = new QComboBox(this);
    m_macroCombo->setObjectName(QStringLiteral("macroVariableCombo"));
    for (const MacroVariable &variable : macroVariables)
        m_macroCombo->addItem(variable.name, variable.id);
    row->addWidget(m_macroCombo, 1);
    m_layoutCombo = new QComboBox(this);
    m_layoutCombo->setObjectName(QStringLiteral("layoutVariableCombo"));
    for (const auto &variable : layoutVariables)
        m_layoutCombo->addItem(variable->name, variable->id);
    row->addWidget(m_layoutCombo, 1);

    connect(m_typeCombo, &QComboBox::activated, this, [this](int index) {
        const QString type = m_typeCombo->itemData(index).toString();
        if (type.isEmpty())
            return;
        PlaceholderBinding changed;
        changed.type = type;
        // The literal is carried along, so going from Literal to Macro variable and back keeps the
        // text, unless a variable is picked in between, since that binding is built without a
        // value.
        changed.value = m_binding.value;
        report(changed);
    });
    connect(m_literalController, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The type is left at its default here, and the text is stored as it stands, without
        // parsing a number out of it.
        PlaceholderBinding changed;
        changed.value = Json(text);
        report(changed);
    });
    const auto chooseVariable = [this](QComboBox *combo, const QString &type) {
        connect(combo, &QComboBox::activated, this, [this, combo, type](int index) {
            PlaceholderBinding changed;
            changed.type = type;
            changed.variableId = combo->itemData(index).toString();
            report(changed);
        });
    };
    chooseVariable(m_macroCombo, QStringLiteral("macroVar"));
    chooseVariable(m_layoutCombo, QStringLiteral("layoutVar"));
    // Runs last because it fills the editors and decides which one is visible, so all of them must
    // exist.
    setBinding(binding);
}

// The row updates before the callback runs, so a setBinding() call made from within the callback
// has the last word on what is shown.
void PlaceholderBindingRow::report(const PlaceholderBinding &binding)
{
    setBinding(binding);
    if (m_onChanged)
        m_onChanged(binding);
}

void PlaceholderBindingRow::setBinding(const PlaceholderBinding &binding)
{
    m_binding = binding;
    const bool literal = binding.type == QStringLiteral("literal");
    const bool macroVar = binding.type == QStringLiteral("macroVar");
    StepDialogFrame::showId(m_typeCombo, binding.type);
    // setText() moves the cursor to the end, so the field is left alone while it already holds the
    // text. Otherwise typing in the middle of a literal would throw the cursor to the end with
    // each key.
    if (literal && literalText(binding) != m_literalController->text())
        m_literalController->setText(literalText(binding));
    // With no variable chosen yet the list shows its first entry.
    QComboBox *variables = macroVar ? m_macroCombo : m_layoutCombo;
    if (!literal) {
        const std::optional<QString> shown =
            binding.variableId ? binding.variableId
                               : (variables->count() ? std::optional<QString>(variables->itemData(0).toString()) : std::nullopt);
        StepDialogFrame::showId(variables, shown);
    }
    m_literalController->setVisible(literal);
    m_macroCombo->setVisible(macroVar);
    // Any type other than literal or macroVar is shown as a layout variable.
    m_layoutCombo->setVisible(!literal && !macroVar);
}

} // namespace kelzo::layout
