/*
 * Builds the card that edits the selected text component and turns the input of its controls into
 * TextChanges holding just the fields concerned. The card is filled from the component at build
 * time; later input reaches the panel through a guarded pointer, and the edit target is asked for
 * when the handler runs, not when the card is built. All changes made here end in editText, which
 * passes them to updateText together with the panel's edit sink.
 */
#include "ui/layout/editor/property_panel/text_properties_section.h"

#include "core/layout/editor/component_kind_edits.h"
#include "core/layout/model/text_component.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kelzo::layout {

namespace {

// The cast gives null both for an empty selection and for a component of another kind, so callers
// need just one check.
std::shared_ptr<TextComponent> selectedTextOf(const PropertyPanel &panel)
{
    return std::dynamic_pointer_cast<TextComponent>(panel.config().selectedComponent);
}

// Without an edit sink in the config the change is dropped silently, so the handlers need not test
// for one themselves.
void editText(PropertyPanel &panel, const TextChanges &changes)
{
    if (EditSink *sink = panel.config().edits)
        updateText(panel.editTarget(), *sink, changes);
}

// Showing the variable of another component (a radio group's, a toggle's).
bool isDrivenText(const PropertyPanel &panel, const TextComponent &text)
{
    if (!text.variableId)
        return false;
    const std::shared_ptr<LayoutVariable> variable = panel.firstVariableById(*text.variableId);
    // A variable with no owning component, or one owned by this very text, leaves the text
    // editable. An id that finds no variable counts as not driven too.
    return variable && variable->componentId && *variable->componentId != text.id;
}

// A colour row whose clear button is offered only while the colour is set.
QWidget *textColorRow(PropertyPanel &panel, const QString &label, const std::optional<QColor> &color,
                  const QColor &fallback, const QString &name, const std::function<void(const TextChanges &)> &send,
                  std::optional<QColor> TextChanges::*field, bool TextChanges::*clear)
{
    // The fallback just gives the row a colour to show; it is not sent from here, so a component
    // without a colour keeps none. The pointers to members choose which TextChanges fields the row
    // sets and clears, which lets one helper serve the text, border and background colours.
    QWidget *row = panel.buildColorRow(label, color.value_or(fallback), sendsAs(send, field),
                                       color ? raises(send, clear) : std::function<void()>());
    row->setObjectName(name);
    return row;
}

} // namespace

QWidget *TextPropertiesSection::build(PropertyPanel &panel)
{
    const std::shared_ptr<TextComponent> text = selectedTextOf(panel);
    if (!text)
        return nullptr;
    // The handlers may run after the panel is destroyed. A QPointer turns null then, where a
    // captured reference would dangle.
    QPointer<PropertyPanel> self(&panel);
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QStringLiteral("Text"), column, QStringLiteral("textCard"));

    const bool driven = isDrivenText(panel, *text);
    QLineEdit *field = panel.ensureLineField(QStringLiteral("text"), text->text);
    field->setReadOnly(driven);
    onEachEdit(field, "textTextEdits", &panel, [self](const QString &typed) {
        // Selection and driven state are asked again on each edit, because either may have changed
        // since the card set the field read-only.
        const std::shared_ptr<TextComponent> shown = self ? selectedTextOf(*self) : nullptr;
        if (!shown || isDrivenText(*self, *shown))
            return;
        TextChanges changes;
        changes.text = typed;
        editText(*self, changes);
    });
    column->addWidget(labelledField(QStringLiteral("Text"), field));
    panel.place(field);
    if (driven) {
        auto *hint = new QLabel(QStringLiteral("Driven by selected variable"));
        hint->setObjectName(QStringLiteral("drivenHint"));
        setTextRole(hint, TextRole::hint);
        column->addWidget(hint);
    }

    QLineEdit *fontSize = panel.ensureLineField(QStringLiteral("text_fontSize"), QStringLiteral("14"));
    // This is a hint to on-screen keyboards and does not stop other characters; the check is made
    // when the field is read.
    fontSize->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    onEachEdit(fontSize, "textFontSizeEdits", &panel, [self, fontSize](const QString &) {
        if (!self || !selectedTextOf(*self))
            return;
        // Input that gives no value under the positive rule sends nothing, so the component keeps
        // its last size while the user is between two valid entries.
        const std::optional<double> value = readNumberField(fontSize, NumberRule::positive);
        if (!value)
            return;
        TextChanges changes;
        changes.fontSize = value;
        editText(*self, changes);
    });
    column->addWidget(labelledField(QStringLiteral("Font size"), fontSize));
    panel.place(fontSize);

    // Shared by the colour rows and style buttons. Their handlers copy it, and the guarded pointer
    // with it, so it may outlive this call.
    const std::function<void(const TextChanges &)> send = [self](const TextChanges &changes) {
        if (self)
            editText(*self, changes);
    };
    column->addWidget(textColorRow(panel, QStringLiteral("Text color"), text->color, Qt::white,
                               QStringLiteral("textColorRow"), send, &TextChanges::color, &TextChanges::clearColor));

    auto *alignment = new QComboBox;
    alignment->setObjectName(QStringLiteral("alignmentPicker"));
    alignment->addItem(QStringLiteral("Left"), QStringLiteral("left"));
    alignment->addItem(QStringLiteral("Center"), QStringLiteral("center"));
    alignment->addItem(QStringLiteral("Right"), QStringLiteral("right"));
    // findData gives -1 for an alignment that is not listed, and the maximum turns that into 0, so
    // "center" selects index 1 and an unknown value shows Left. Nothing is written to the
    // component by this.
    alignment->setCurrentIndex(std::max(alignment->findData(text->alignment), 0));
    column->addWidget(labelledField(QStringLiteral("Alignment"), alignment));
    panel.place(alignment);
    // activated reports choices by the user and not setCurrentIndex, so filling the box sends no
    // edit. The box is also the context object, which keeps the captured pointer valid whenever
    // the handler runs.
    QObject::connect(alignment, &QComboBox::activated, alignment, [self, alignment](int index) {
        if (!self)
            return;
        TextChanges changes;
        changes.alignment = alignment->itemData(index).toString();
        editText(*self, changes);
    });

    column->addWidget(textColorRow(panel, QStringLiteral("Border color"), text->borderColor, QColor(0xFF9E9E9Eu),
                               QStringLiteral("borderColorRow"), send, &TextChanges::borderColor,
                               &TextChanges::clearBorderColor));
    column->addWidget(textColorRow(panel, QStringLiteral("Background"), text->backgroundColor, Qt::transparent,
                               QStringLiteral("backgroundColorRow"), send, &TextChanges::backgroundColor,
                               &TextChanges::clearBackgroundColor));

    auto *styleRow = new QWidget;
    styleRow->setObjectName(QStringLiteral("textStyleRow"));
    auto *styles = new QHBoxLayout(styleRow);
    styles->setContentsMargins(0, 0, 0, 0);
    styles->setSpacing(6);
    styles->addWidget(new QLabel(QStringLiteral("Style: ")));
    // Capturing by reference is fine for this helper because it is called just below, within
    // build. The click handler outlives build and therefore copies what it needs.
    const auto styleButton = [&](const QString &icon, const QString &name, bool on,
                                 std::optional<bool> TextChanges::*flag) {
        QToolButton *button = styleToggle(icon, name, on);
        styles->addWidget(button);
        panel.place(button);
        // The new value is the opposite of the state at build time, not of the button's present
        // look: a text that was bold when the card was built sends false. Sending true again takes
        // a newly built card.
        QObject::connect(button, &QToolButton::clicked, button, [send, on, flag] { sendsAs(send, flag)(!on); });
    };
    styleButton(QStringLiteral("format_bold"), QStringLiteral("Bold"), text->bold, &TextChanges::bold);
    styleButton(QStringLiteral("format_italic"), QStringLiteral("Italic"), text->italic, &TextChanges::italic);
    styleButton(QStringLiteral("format_underlined"), QStringLiteral("Underline"), text->underline,
                &TextChanges::underline);
    styleButton(QStringLiteral("format_strikethrough"), QStringLiteral("Strikethrough"), text->strikethrough,
                &TextChanges::strikethrough);
    styles->addStretch(1);
    column->addWidget(styleRow);

    VariablePickerField::Params params;
    params.variables = panel.config().variables;
    params.selectedVariableId = text->variableId;
    params.allowNone = true;
    params.labelText = QStringLiteral("Variable");
    params.showType = false;
    params.initialScope = VariablePickerScope::all;
    params.pageId = panel.config().pageId;
    params.group = panel.config().selectedGroup;
    auto *variable = new VariablePickerField(params);
    variable->setObjectName(QStringLiteral("textVariable"));
    column->addWidget(variable);
    panel.place(variable->box());
    QObject::connect(variable, &VariablePickerField::chosen, variable, [self](const std::optional<QString> &picked) {
        if (!self)
            return;
        TextChanges changes;
        changes.variableId = picked;
        // An empty variableId alone would read as no change, as it does in the other edits, so
        // choosing none needs its own flag. Picking "v1" sends that id with the flag false;
        // picking none sends no id with the flag true.
        changes.clearVariableId = !picked;
        editText(*self, changes);
    });
    return card;
}

} // namespace kelzo::layout
