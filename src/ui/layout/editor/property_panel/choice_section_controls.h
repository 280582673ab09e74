#pragma once

// Controls the sections of the stepping and choosing kinds (cyclic toggle,
// toggle group, radio group) share: their line lists, multi-line fields that
// grow with their text, and the command, macro and variable pickers they bind
// with.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QObject;
class QPlainTextEdit;
class QWidget;

namespace kelzo::layout {

class PropertyPanel;
class VariablePickerField;

// One entry per line, each trimmed; empty lines dropped, order and
// duplicates kept.
QStringList parseStateLines(const QString &text);

// Replaces the field's text, caret after the last character, without
// reporting it as an edit.
void rewriteFieldText(QPlainTextEdit *field, const QString &text);

// `handler` runs on each change of the field's text by the user; `marker`
// names the connection so that later builds do not add it again.
void onEachTextChange(QPlainTextEdit *field, const char *marker, QObject *context, std::function<void()> handler);

// The field is as tall as its lines, from `minLines` to `maxLines`, and
// scrolls beyond; the bounds may change from one build to the next.
void fitToLines(QPlainTextEdit *field, int minLines, int maxLines);


// The field with its label above it, the label wrapping in a narrow sidebar.
QWidget *wrappedLabelledField(const QString &label, QWidget *field);

// The command list of one binding in its orange frame: "None", then the
// filtered commands with `current` kept. `onPicked` gets the chosen id, none
// for "None".
QWidget *commandListPicker(PropertyPanel &panel, const QString &label, const QString &name,
                           const std::optional<QString> &current,
                           std::function<void(const std::optional<QString> &)> onPicked);

// The macro list, labelled: "None", then the filtered macros with `current`
// kept.
QWidget *macroListPicker(PropertyPanel &panel, const QString &label, const QString &name,
                         const std::optional<QString> &current,
                         std::function<void(const std::optional<QString> &)> onPicked);

struct SectionVariablePicker
{
    QString name;
    QString labelText;
    QString helpText;
    bool allowNone = true;
    bool showType = true;
    std::optional<QString> current;
    // Not called when the bound variable is chosen again.
    std::function<void(const std::optional<QString> &)> onChosen;
};

// The variable picker over the layout's variables, scoped to the shown page
// and the selected group.
VariablePickerField *sectionVariablePicker(PropertyPanel &panel, const SectionVariablePicker &options);

} // namespace kelzo::layout
