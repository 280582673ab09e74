#include "ui/layout/macros/command_step_dialog.h"

#include "core/layout/exec/macros/macro_command_resolution.h"
#include "core/layout/macros/macro_step_values.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "ui/base/empty_layout.h"
#include "ui/base/theme.h"
#include "ui/layout/macros/placeholder_binding_row.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelzo::layout {

CommandStepDialog::CommandStepDialog(Inputs inputs, QWidget *parent)
    : StepDialogFrame(tr("Command Step"), 420, parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("commandStepDialog"));
    if (m_inputs.layoutModel)
        m_layoutVariables = m_inputs.layoutModel->variables;
    m_selectedCommandId = m_inputs.initialCommandId;
    for (const QString &name : placeholdersForCommand(m_selectedCommandId)) {
        const PlaceholderBindings overrides = m_inputs.initialOverrides.value_or(PlaceholderBindings());
        const auto given = std::find_if(overrides.begin(), overrides.end(), [&](const auto &entry) { return entry.first == name; });
        putBinding(name, given != overrides.end() ? given->second : defaultBindingForPlaceholder(name));
    }

    if (m_inputs.commands.isEmpty()) {
        auto *none = new QLabel(tr("No commands available"));
        none->setObjectName(QStringLiteral("noCommandsText"));
        setTextRole(none, TextRole::secondary);
        addToColumn(none);
    } else {
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("commandCombo"));
        for (const LayoutCommand &command : m_inputs.commands)
            combo->addItem(command.name, command.id);
        showId(combo, m_selectedCommandId);
        connect(combo, &QComboBox::activated, this,
                [this, combo](int index) { chooseCommand(combo->itemData(index).toString()); });
        addToColumn(labelledField(tr("Select Command"), combo));
    }
    auto *note = new QLabel(tr("Optional: Override target/port for this step"));
    note->setObjectName(QStringLiteral("overrideNote"));
    setTextRole(note, TextRole::secondary);
    addToColumn(note);
    m_targetController = addTextField(QStringLiteral("targetField"), tr("Override Target (optional)"),
                                      m_inputs.initialTarget.value_or(QString()),
                                      tr("Hostname or IP when this step should not use the command default"));
    m_portController = addTextField(QStringLiteral("portField"), tr("Override Port (optional)"),
                                    m_inputs.initialPort.is_null() ? QString() : valueText(m_inputs.initialPort));
    m_portController->setInputMethodHints(Qt::ImhDigitsOnly);

    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("bindingRows"));
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    addToColumn(m_rows);
    rebuildRows();
    finishButtons();
    setSaveEnabled(m_selectedCommandId.has_value());
}

QStringList CommandStepDialog::placeholdersForCommand(const std::optional<QString> &commandId) const
{
    if (!commandId)
        return {};
    for (const LayoutCommand &command : m_inputs.commands) {
        if (command.id != *commandId)
            continue;
        if (command.payloadString)
            return placeholderNamesFromTemplate(*command.payloadString);
        // A stored payload that is not hexadecimal holds no placeholders.
        try {
            return placeholderNamesFromTemplate(LayoutCommand::hexToString(command.payload));
        } catch (const LayoutFormatError &) {
            return {};
        }
    }
    return {};
}

PlaceholderBinding CommandStepDialog::defaultBindingForPlaceholder(const QString &name) const
{
    const QString braced = QStringLiteral("{{") + name + QStringLiteral("}}");
    PlaceholderBinding binding;
    for (const MacroVariable &variable : m_inputs.macroVariables)
        if (variable.placeholderName == name || variable.placeholderName == braced) {
            binding.type = QStringLiteral("macroVar");
            binding.variableId = variable.id;
            return binding;
        }
    binding.value = Json(QString());
    return binding;
}

const PlaceholderBinding *CommandStepDialog::bindingFor(const QString &name) const
{
    for (const auto &entry : m_bindings)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

void CommandStepDialog::putBinding(const QString &name, const PlaceholderBinding &binding)
{
    for (auto &entry : m_bindings)
        if (entry.first == name) {
            entry.second = binding;
            return;
        }
    m_bindings.append({name, binding});
}

void CommandStepDialog::chooseCommand(const QString &id)
{
    m_selectedCommandId = id;
    for (const QString &name : placeholdersForCommand(m_selectedCommandId))
        if (!bindingFor(name))
            putBinding(name, defaultBindingForPlaceholder(name));
    rebuildRows();
    setSaveEnabled(true);
}

void CommandStepDialog::rebuildRows()
{
    emptyLayout(m_rowsLayout, TakenWidgets::deletedLater);
    const QStringList names = placeholdersForCommand(m_selectedCommandId);
    m_rows->setVisible(!names.isEmpty());
    if (names.isEmpty())
        return;
    auto *heading = new QLabel(tr("Placeholder bindings (for {{name}} in command payload)"), m_rows);
    heading->setObjectName(QStringLiteral("bindingsHeading"));
    heading->setWordWrap(true);
    setTextRole(heading, TextRole::strong);
    m_rowsLayout->addWidget(heading);
    auto *note = new QLabel(tr("Bind each placeholder to a macro variable, layout variable, or literal for this step."),
                            m_rows);
    note->setWordWrap(true);
    setTextRole(note, TextRole::secondary);
    m_rowsLayout->addWidget(note);
    for (const QString &name : names) {
        PlaceholderBinding binding;
        binding.value = Json(QString());
        if (const PlaceholderBinding *held = bindingFor(name))
            binding = *held;
        m_rowsLayout->addWidget(new PlaceholderBindingRow(
            name, binding, m_inputs.macroVariables, m_layoutVariables,
            [this, name](const PlaceholderBinding &changed) { putBinding(name, changed); }, m_rows));
    }
}

void CommandStepDialog::answer()
{
    if (!m_inputs.onSave)
        return;
    CommandStepAnswer result;
    result.commandId = *m_selectedCommandId;
    if (const QString target = m_targetController->text().trimmed(); !target.isEmpty())
        result.target = target;
    result.port = MacroStepValues::wholeNumber(m_portController->text());
    if (!placeholdersForCommand(m_selectedCommandId).isEmpty())
        result.overrides = m_bindings;
    m_inputs.onSave(result);
}

} // namespace kelzo::layout
