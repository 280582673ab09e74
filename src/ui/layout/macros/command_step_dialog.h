#pragma once

// A command step: which layout command to run, optional target and port
// overrides, and a binding for each placeholder of the command's payload.
// Bindings made for one command stay while another is chosen, so switching
// back finds them as they were.
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_macro.h"
#include "core/layout/model/layout_variable.h"
#include "ui/layout/macros/step_dialog_frame.h"

#include <functional>
#include <memory>

class QVBoxLayout;

namespace kelzo::layout {

class LayoutModel;
class PlaceholderBindingRow;

using PlaceholderBindings = QList<QPair<QString, PlaceholderBinding>>;

struct CommandStepAnswer
{
    QString commandId;
    std::optional<QString> target;
    std::optional<qint64> port;
    std::optional<PlaceholderBindings> overrides;
};

class CommandStepDialog : public StepDialogFrame
{
    Q_OBJECT
public:
    struct Inputs
    {
        QList<LayoutCommand> commands;
        // Only its variables are read, for the binding rows.
        const LayoutModel *layoutModel = nullptr;
        QList<MacroVariable> macroVariables;
        std::optional<QString> initialCommandId;
        std::optional<QString> initialTarget;
        Json initialPort; // null when absent
        std::optional<PlaceholderBindings> initialOverrides;
        std::function<void(const CommandStepAnswer &)> onSave;
    };
    explicit CommandStepDialog(Inputs inputs, QWidget *parent = nullptr);

    const PlaceholderBindings &bindings() const { return m_bindings; }

protected:
    void answer() override;

private:
    QStringList placeholdersForCommand(const std::optional<QString> &commandId) const;
    PlaceholderBinding defaultBindingForPlaceholder(const QString &name) const;
    const PlaceholderBinding *bindingFor(const QString &name) const;
    void putBinding(const QString &name, const PlaceholderBinding &binding);
    void chooseCommand(const QString &id);
    void rebuildRows();

    Inputs m_inputs;
    QList<std::shared_ptr<LayoutVariable>> m_layoutVariables;
    std::optional<QString> m_selectedCommandId;
    PlaceholderBindings m_bindings;
    QLineEdit *m_targetController;
    QLineEdit *m_portController;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
};

} // namespace kelzo::layout
