#pragma once

// The full-page editor of one macro of a layout. It edits a working copy
// (name, trigger, interval, switches, macro variables, steps) and hands a new
// macro to onSave once, on "Save"; leaving the page any other way calls
// nothing. Storing the macro in the layout is the caller's work.
#include "core/data/device_item.h"
#include "core/layout/macros/macro_editor_form.h"
#include "core/layout/macros/macro_step_edit_rules.h"
#include "ui/widgets/page_scaffold.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelzo {
class ToggleSwitch;
}

namespace kelzo::layout {

class CommandExecutor;
class ForLoopStepDialog;
class LayoutModel;
class MacroEditorStepTiles;
class StepDialogFrame;

class MacroEditorPage : public PageScaffold
{
    Q_OBJECT
public:
    struct Inputs
    {
        // None for a new macro.
        std::optional<LayoutMacro> macro;
        // Read only: names for the tiles, choices for the dialogs, the id source.
        const LayoutModel *layout = nullptr;
        std::function<void(const LayoutMacro &)> onSave;
        // Handed on to the command editor only.
        std::optional<DeviceItem> device;
        // The command queue the command editor's tests go through; not owned.
        CommandExecutor *executor = nullptr;
    };
    explicit MacroEditorPage(Inputs inputs, QWidget *parent = nullptr);
    ~MacroEditorPage() override;

    const MacroEditorForm &form() const { return m_form; }
    MacroEditorStepTiles *stepTiles() const { return m_tiles; }
    bool redrawPending() const { return m_redrawPending; }

    void addStep(StepType type);
    void selectStep(int index);
    void moveStep(int oldIndex, int dropIndex);
    void removeStep(int index);
    void duplicateStep(int index);
    using StepAnswer = std::function<void(const MacroStep &)>;
    // Opens the dialog of the step's kind; a loop step expands or collapses.
    void editStep(int index);
    void showSetVariableStepDialog(int index, bool removeIfIncomplete = false);
    // The edit of a loop block's body step; an empty one starts with the chooser.
    void openEditStepDialog(const MacroStep &step, StepAnswer onSave);
    void showStepTypeChooser(StepAnswer onSave);
    // Opened over `over`, which is the page or the loop dialog it nests in.
    ForLoopStepDialog *showForLoopStepDialog(const MacroStep &step, StepAnswer onSave, QWidget *over);

    void toggleForLoopExpanded(int index);
    void updateForLoopParams(int index, std::optional<qint64> count, std::optional<qint64> start,
                             std::optional<qint64> step, const std::optional<QString> &variableId);
    void addBodyStep(int index);
    void moveBodyStep(int index, int oldPosition, int dropPosition);
    void duplicateBodyStep(int index, int position);
    void removeBodyStep(int index, int position);
    void editBodyStep(int index, int position);
    void addMacroVariable();
    void showEditMacroVariableDialog(int index);
    void updateMacroVariable(int index, const MacroVariable &variable);
    void removeMacroVariable(int index);
    void setOverlayCardOpen(bool open);
    void save();

Q_SIGNALS:
    void closed();

private:
    QWidget *buildSettingsCard();
    QWidget *buildStepsCard();
    QWidget *buildVariablesCard();
    QWidget *buildOverlayCard();
    QWidget *buildForLoopBlock(int index);
    void showAddMenu();
    void replaceStep(int index, const MacroStep &step);
    void openDialog(StepDialogFrame *dialog, std::function<void(std::optional<bool>)> onClosed = {});
    void openStepEdit(StepEdit rule, const MacroStep &current, QWidget *over, const StepAnswer &onSave);
    void showChooser(bool withTcp, QWidget *over, const StepAnswer &onSave);
    void editBodyStepAt(ForLoopStepDialog *dialog, int position);
    void openCommandEditor(const LayoutCommand &base, const MacroStep &current, QWidget *over, const StepAnswer &onSave);
    QList<LayoutMacro> otherMacros() const;
    void scheduleRedraw();
    void redraw();
    void moveSelected(int by);
    void close();

    Inputs m_inputs;
    std::unique_ptr<LayoutModel> m_emptyLayout;
    const LayoutModel *m_layout;
    MacroEditorForm m_form;
    bool m_redrawPending = false;
    bool m_closed = false;
    QComboBox *m_trigger = nullptr;
    QWidget *m_intervalBox = nullptr;
    QPushButton *m_addButton = nullptr;
    QLabel *m_stepsHint = nullptr;
    QLabel *m_noSteps = nullptr;
    MacroEditorStepTiles *m_tiles = nullptr;
    QWidget *m_variableRows = nullptr;
    QVBoxLayout *m_variableRowsLayout = nullptr;
    QToolButton *m_overlayHeader = nullptr;
    QWidget *m_overlayBody = nullptr;
    QWidget *m_overlayFields = nullptr;
    ToggleSwitch *m_disableIfInProgress = nullptr;
};

} // namespace kelzo::layout
