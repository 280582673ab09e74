/*
 * Builds shared pieces for property panel sections: turning text into line lists, rewriting and
 * sizing multi-line fields, and assembling command, macro and variable pickers. The field helpers
 * keep their state as dynamic properties on the widget, so a repeated call on the same field adds
 * no second connection. The pickers take their entries from the panel, pass through its place(),
 * and hand a choice to a callback as an optional id, where no value means unbound.
 */
#include "ui/layout/editor/property_panel/choice_section_controls.h"

#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/command_field_frame.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

// Property names under which a field carries its line bounds and the mark that it is already
// connected. refitToLines reads the bounds at each run, so new ones take effect without
// reconnecting.
constexpr char kFitMinLines[] = "kelzoMinLines";
constexpr char kFitMaxLines[] = "kelzoMaxLines";
constexpr char kFitHooked[] = "kelzoFitHooked";

// Lines as drawn: a wrapped block counts each of its lines.
int shownTextLines(const QPlainTextEdit *field)
{
    int lines = 0;
    for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
        // A block that is not laid out yet has no lines to count and is taken as one.
        const int count = block.layout() ? block.layout()->lineCount() : 0;
        lines += std::max(count, 1);
    }
    return std::max(lines, 1);
}

void refitToLines(QPlainTextEdit *field)
{
    const int minLines = field->property(kFitMinLines).toInt();
    // A maximum below the minimum is raised to it, because std::clamp is undefined when its bounds
    // are reversed.
    const int maxLines = std::max(minLines, field->property(kFitMaxLines).toInt());
    const int shown = shownTextLines(field);
    // With bounds 2 and 6, one shown line gives a height of 2 lines, and nine give 6 with
    // scrolling allowed.
    const int lines = std::clamp(shown, minLines, maxLines);
    // A scroll bar that came and went would change the width the text wraps
    // in, and with it the line count: it shows only beyond the tallest size.
    const auto policy = shown > maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (field->verticalScrollBarPolicy() != policy)
        field->setVerticalScrollBarPolicy(policy);
    // Brings the style's font in before the metrics are read, since the field may not have been
    // shown yet.
    field->ensurePolished();
    // A laid-out line stands as tall as the font's ascent and descent rounded
    // up, which can be more than its line spacing.
    qreal lineHeight = std::max<qreal>(field->fontMetrics().lineSpacing(),
                                       std::ceil(QFontMetricsF(field->document()->defaultFont()).height()));
    const QTextBlock first = field->document()->firstBlock();
    if (first.layout() && first.layout()->lineCount() > 0)
        lineHeight = std::max(lineHeight, first.layout()->lineAt(0).height());
    // The view needs a pixel beyond the lines and both margins before it
    // stops offering to scroll; a few more keep rounding away.
    const QMargins chrome = field->contentsMargins();
    // For example, 3 lines of 16 with a document margin of 4 and frame margins of 1 give 48 + 8 +
    // 1 + 1 + 4 = 62.
    const int height = int(std::ceil(lineHeight * lines + 2 * field->document()->documentMargin())) + chrome.top()
        + chrome.bottom() + 4;
    // This also runs from the view's own update signal, so a settled field is left alone. The
    // minimum is compared too, because a layout may have given the field this height without its
    // being fixed.
    if (field->height() != height || field->minimumHeight() != height)
        field->setFixedHeight(height);
}

} // namespace

QStringList parseStateLines(const QString &text)
{
    QStringList lines;
    if (text.trimmed().isEmpty())
        return lines;
    // " Low ", an empty line, "High" and "Low" become Low, High, Low.
    for (const QString &part : text.split(u'\n')) {
        const QString line = part.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

void rewriteFieldText(QPlainTextEdit *field, const QString &text)
{
    {
        // Holds back the field's own signals, textChanged among them; the document and its layout
        // are separate objects and still signal. The block ends before the caret moves.
        const QSignalBlocker quiet(field);
        field->setPlainText(text);
    }
    QTextCursor cursor = field->textCursor();
    cursor.movePosition(QTextCursor::End);
    field->setTextCursor(cursor);
}

// The first handler stays connected; one passed later under the same marker is dropped. What the
// first captures, and `context`, must therefore serve across later builds. A plain setPlainText
// would run the handler too, which rewriteFieldText avoids.
void onEachTextChange(QPlainTextEdit *field, const char *marker, QObject *context, std::function<void()> handler)
{
    if (field->property(marker).toBool())
        return;
    field->setProperty(marker, true);
    QObject::connect(field, &QPlainTextEdit::textChanged, context, std::move(handler));
}

void fitToLines(QPlainTextEdit *field, int minLines, int maxLines)
{
    field->setProperty(kFitMinLines, minLines);
    field->setProperty(kFitMaxLines, maxLines);
    // Hooks the layout that the document has now, so giving the field another document afterwards
    // would leave the size following the old one.
    if (!field->property(kFitHooked).toBool()) {
        field->setProperty(kFitHooked, true);
        const QPointer<QPlainTextEdit> guard(field);
        const auto follow = [guard] {
            if (guard)
                refitToLines(guard);
        };
        // The layout tells each change of the line count; a block wrapped
        // only once it is drawn shows up in the view's next update.
        QObject::connect(field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                         field, follow);
        QObject::connect(field, &QPlainTextEdit::updateRequest, field, follow);
    }
    refitToLines(field);
}

QWidget *wrappedLabelledField(const QString &label, QWidget *field)
{
    QWidget *box = labelledField(label, field);
    // Direct children only, so labels nested inside the field keep their own wrapping.
    for (QLabel *caption : box->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        caption->setWordWrap(true);
    return box;
}

QWidget *commandListPicker(PropertyPanel &panel, const QString &label, const QString &name,
                           const std::optional<QString> &current,
                           std::function<void(const std::optional<QString> &)> onPicked)
{
    auto *frame = new CommandFieldFrame(label, PropertyPanelCommandFieldKind::command);
    // The frame carries the object name here, while in macroListPicker the combo box itself does.
    frame->setObjectName(name);
    QComboBox *picker = frame->picker();
    // Added without data: its invalid QVariant is what later turns into no id.
    picker->addItem(QStringLiteral("None"));
    for (const LayoutCommand &command : panel.filteredCommandsWithSelected(current))
        picker->addItem(panel.commandPickerDisplayName(command), command.id);
    // findData gives -1 for an id that is not listed, which is raised to 0 and shows "None".
    picker->setCurrentIndex(std::max(current ? picker->findData(*current) : 0, 0));
    panel.place(picker);
    // activated comes only from the user, so setting the index in code reports nothing. It also
    // comes when the same entry is chosen again, so onPicked may receive the id already bound.
    QObject::connect(picker, &QComboBox::activated, picker, [picker, onPicked = std::move(onPicked)](int index) {
        const QVariant id = picker->itemData(index);
        onPicked(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    return frame;
}

QWidget *macroListPicker(PropertyPanel &panel, const QString &label, const QString &name,
                         const std::optional<QString> &current,
                         std::function<void(const std::optional<QString> &)> onPicked)
{
    auto *picker = new QComboBox;
    picker->setObjectName(name);
    // Set by hand here, whereas CommandFieldFrame does it for the command picker.
    picker->setAccessibleName(label);
    picker->addItem(QStringLiteral("None"));
    for (const LayoutMacro &macro : panel.filteredMacrosWithSelected(current))
        picker->addItem(macro.name, macro.id);
    picker->setCurrentIndex(std::max(current ? picker->findData(*current) : 0, 0));
    panel.place(picker);
    QObject::connect(picker, &QComboBox::activated, picker, [picker, onPicked = std::move(onPicked)](int index) {
        const QVariant id = picker->itemData(index);
        onPicked(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    return wrappedLabelledField(label, picker);
}

VariablePickerField *sectionVariablePicker(PropertyPanel &panel, const SectionVariablePicker &options)
{
    VariablePickerField::Params params;
    params.variables = panel.config().variables;
    params.selectedVariableId = options.current;
    params.allowNone = options.allowNone;
    params.labelText = options.labelText;
    params.helpText = options.helpText;
    params.showType = options.showType;
    params.initialScope = VariablePickerScope::all;
    params.pageId = panel.config().pageId;
    params.group = panel.config().selectedGroup;
    auto *field = new VariablePickerField(params);
    field->setObjectName(options.name);
    panel.place(field->box());
    QObject::connect(field, &VariablePickerField::chosen, field,
                     [current = options.current, onChosen = options.onChosen](const std::optional<QString> &picked) {
                         // Compares with the binding at build time: with A bound, choosing A is
                         // dropped while B or none is passed on. Once the binding changes, a newly
                         // built picker is needed for this to hold.
                         if (picked == current || !onChosen)
                             return;
                         onChosen(picked);
                     });
    return field;
}

} // namespace kelzo::layout
