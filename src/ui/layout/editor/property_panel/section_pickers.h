#pragma once

// The choice fields the kinds' sections share: command and macro pickers,
// the shape picker, entries cut to the panel's width with the whole text as
// tooltip, notes in a colour of their own, and the number rules of the
// free-text fields.
#include "core/data/device_item.h"
#include "core/layout/model/button_component.h"
#include "ui/layout/editor/property_panel/command_field_frame.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/property_panel_config.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/widgets/number_field.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QComboBox;
class QIcon;
class QLineEdit;
class QPushButton;
class QLabel;
class QWidget;

class QPlainTextEdit;

namespace kelzo::layout {

class VariablePickerField;

// The panel's component when it is a T.
template <typename T>
std::shared_ptr<T> selectedComponentAs(const PropertyPanelConfig &config)
{
    return std::dynamic_pointer_cast<T>(config.selectedComponent);
}

// The label typography block's options for a kind whose edit is `Changes`:
// its change reports go to `send`; the text colour is offered when the kind
// has one.
template <typename Changes>
PropertyPanel::TypographyOptions labelTypographyOptions(const QString &fontSizeKey, const LabelTypography &look,
                                                        std::function<void(const Changes &)> send)
{
    PropertyPanel::TypographyOptions typography;
    typography.fontSizeKey = fontSizeKey;
    typography.fontSize = look.fontSize;
    typography.bold = look.bold;
    typography.italic = look.italic;
    typography.underline = look.underline;
    typography.labelOutline = look.labelOutline;
    typography.labelOutlineColor = look.labelOutlineColor;
    typography.onTypographyChanged = [send](const PropertyPanel::TypographyChange &change) {
        Changes changes;
        changes.fontSize = change.fontSize;
        changes.clearFontSize = change.clearFontSize;
        changes.bold = change.bold;
        changes.italic = change.italic;
        changes.underline = change.underline;
        changes.labelOutline = change.labelOutline;
        send(changes);
    };
    typography.onOutlineColorPicked = sendsAs(send, &Changes::labelOutlineColor);
    typography.onClearOutlineColor = raises(send, &Changes::clearLabelOutlineColor);
    if constexpr (requires(Changes c) { c.textColor = QColor(); c.clearTextColor = true; }) {
        typography.showTextColor = true;
        typography.textColor = look.textColor;
        typography.onTextColorPicked = sendsAs(send, &Changes::textColor);
        typography.onClearTextColor = raises(send, &Changes::clearTextColor);
    }
    return typography;
}

// A radius as a field shows it: at least one decimal place (4 gives 4.0).
QString radiusFieldText(double value);

inline const QColor kSectionWarningOrange{0xFFFF9800u};
inline const QColor kSectionMissingAmber{0xFFFFC107u};

// A picker whose entries are cut with "…" to the panel's width; the whole
// text is the entry's and, for the shown one, the picker's tooltip.
QComboBox *sectionPicker(const QString &name);
void addPickerEntry(QComboBox *picker, const QString &text, const QVariant &value = {},
                    const std::optional<QColor> &color = std::nullopt);
// Shows the entry holding `value` (the first when none does).
void showPickerValue(QComboBox *picker, const QVariant &value);

// `first` (no value), then the filtered commands with `bound` kept, in the
// frame of its kind; the choice reports the id, or none for `first`.
QWidget *sectionCommandPicker(PropertyPanel &panel, const QString &label, PropertyPanelCommandFieldKind kind,
                              const QString &first, const std::optional<QString> &bound, const QString &name,
                              std::function<void(const std::optional<QString> &)> onChosen);
// One entry of a picker: its text, the value it stands for (none: invalid),
// and a colour of its own for an entry standing for something missing.
struct PickerEntry
{
    QString text;
    QVariant value;
    std::optional<QColor> color;
};
void addPickerEntries(QComboBox *picker, const QList<PickerEntry> &entries);

// "(missing page)" (no page), then the layout's pages by name; a target id
// that no page has comes right after the first entry as "(missing) " + id,
// in amber, so that the stale target can be shown.
QList<PickerEntry> operationPageDropdownItems(const PropertyPanel &panel, const std::optional<QString> &currentPageId);
// "(select remote)" (no device), then the records that are remotes, as
// "tag (kvId)" (the display name for an empty tag) standing for their ids; a
// selected id that none of them has comes last as "Missing device (id)", in
// orange.
QList<PickerEntry> remoteDeviceDropdownItems(const QList<DeviceItem> &devices, const std::optional<qint64> &selectedId);

// "None", then the filtered macros by name with `bound` kept.
QWidget *sectionMacroPicker(PropertyPanel &panel, const QString &label, const std::optional<QString> &bound,
                            const QString &name, std::function<void(const std::optional<QString> &)> onChosen);
// The "Variable" picker over the layout's variables, with "None", any type
// and every scope, for the panel's page and group; reports the chosen id or
// none.
VariablePickerField *sectionVariablePicker(PropertyPanel &panel, const std::optional<QString> &bound,
                                           const QString &helpText, const QString &name,
                                           std::function<void(const std::optional<QString> &)> onChosen);
// "Circle", "Rounded Rectangle", "Square", "Rectangle".
QWidget *sectionShapePicker(PropertyPanel &panel, ButtonShape shape, const QString &name,
                            std::function<void(ButtonShape)> onChosen);

// A labelled text field whose long text scrolls inside it rather than
// widening the card past the sidebar.
QWidget *scrollingLabelledField(const QString &label, QLineEdit *field);
// A push button whose text wraps onto more lines in a narrow card; its
// accessible name is the text.
QPushButton *wrappingButton(const QIcon &icon, const QString &text, const QString &name);

// A wrapping line of small text; in `color` when one is given.
QLabel *sectionNote(const QString &text, const QString &name = {}, const std::optional<QColor> &color = std::nullopt);

// A panel text field two lines tall that wraps, made once per key.
QPlainTextEdit *twoLineTextField(PropertyPanel &panel, const QString &key, const QString &seed);

} // namespace kelzo::layout
