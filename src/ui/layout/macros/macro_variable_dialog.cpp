/*
 * Edits a macro variable through three text fields and gives the result to the onSave callback.
 * The constructor fills the fields from the variable and keeps a copy of it; nothing is written
 * back while the user types. answer() then passes that copy and the three texts to
 * MacroEditorForm::editedMacroVariable(), which makes the variable to report.
 */
#include "ui/layout/macros/macro_variable_dialog.h"

#include "core/layout/macros/macro_editor_form.h"
#include "core/layout/model/layout_json.h"

#include <QLineEdit>

namespace kelzo::layout {

MacroVariableDialog::MacroVariableDialog(const MacroVariable &variable, std::function<void(const MacroVariable &)> onSave,
                                         QWidget *parent)
    : StepDialogFrame(tr("Edit Macro Variable"), 360, parent), m_variable(variable), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("macroVariableDialog"));
    m_name = addTextField(QStringLiteral("nameField"), tr("Name"), variable.name);
    // A null initial value appears as an empty field rather than as text for null.
    m_initial = addTextField(QStringLiteral("initialValueField"), tr("Initial value"),
                             variable.initialValue.is_null() ? QString() : valueText(variable.initialValue),
                             tr("Optional starting value (number or text)"));
    m_placeholder = addTextField(QStringLiteral("placeholderField"), tr("Maps to placeholder (optional)"),
                                 variable.placeholderName.value_or(QString()),
                                 tr("Links this variable to {{name}} in commands (e.g. selectedValue, rowIndex, colIndex)."));
    finishButtons();
}

void MacroVariableDialog::answer()
{
    if (m_onSave)
        m_onSave(MacroEditorForm::editedMacroVariable(m_variable, m_name->text(), m_initial->text(), m_placeholder->text()));
}

} // namespace kelzo::layout
