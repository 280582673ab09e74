/*
 * Builds the pickers, notes, text fields and buttons that property panel sections put in their
 * cards. Pickers made here pair a cut entry text with the full text kept as item data, and each
 * entry carries a value whose invalid state means "none". A builder fills its picker, selects the
 * bound value and only then connects the handler for user choices, so filling reports nothing.
 * Handlers that take a panel guard hold a QPointer and do nothing once the panel is gone. The two
 * dropdown list functions create no widgets; they return entries for addPickerEntries.
 */
#include "ui/layout/editor/property_panel/section_pickers.h"

#include "ui/widgets/number_field.h"

#include "core/remotes/hub/remote_hub_store.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

// What an entry may take of a picker in the panel's column.
constexpr int kEntryTextWidth = PropertyPanel::kWidth - 110;

// Reads the full text back from the current entry's tooltip role. With no current entry the data
// is invalid, its string is empty, and the tooltip is cleared.
void showWholeTextAsTooltip(QComboBox *picker)
{
    picker->setToolTip(picker->currentData(Qt::ToolTipRole).toString());
}

} // namespace

QComboBox *sectionPicker(const QString &name)
{
    auto *picker = new QComboBox;
    picker->setObjectName(name);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(8);
    // The entries are cut on purpose; the tooltip holds the whole text.
    picker->setProperty("kelzoElides", true);
    // currentIndexChanged also fires for changes made in code, so the tooltip follows both the
    // user and showPickerValue. The picker is its own context object, which ends the connection
    // with it.
    QObject::connect(picker, &QComboBox::currentIndexChanged, picker, [picker] { showWholeTextAsTooltip(picker); });
    return picker;
}

// Adds the entry first and attaches its roles by index afterwards, so the value, the full text and
// the colour all sit on the same item. The cut uses the font the picker has at this moment; a
// later font change does not cut the entry again.
void addPickerEntry(QComboBox *picker, const QString &text, const QVariant &value, const std::optional<QColor> &color)
{
    const QString shown = picker->fontMetrics().elidedText(text, Qt::ElideRight, kEntryTextWidth);
    picker->addItem(shown, value);
    const int index = picker->count() - 1;
    picker->setItemData(index, text, Qt::ToolTipRole);
    if (color)
        picker->setItemData(index, *color, Qt::ForegroundRole);
    // The first entry added to an empty combo box becomes current inside addItem, before its
    // tooltip role is set. The change handler has then already read an empty text, so the tooltip
    // is set again here.
    if (index == picker->currentIndex())
        showWholeTextAsTooltip(picker);
}

void showPickerValue(QComboBox *picker, const QVariant &value)
{
    // An invalid value goes straight to the first entry. A value that no entry holds gives -1 from
    // findData, which the clamp below also turns into 0.
    const int index = value.isValid() ? picker->findData(value) : 0;
    picker->setCurrentIndex(std::max(index, 0));
    // setCurrentIndex emits nothing when the index stays the same, so the tooltip is refreshed by
    // hand.
    showWholeTextAsTooltip(picker);
}

void addPickerEntries(QComboBox *picker, const QList<PickerEntry> &entries)
{
    for (const PickerEntry &entry : entries)
        addPickerEntry(picker, entry.text, entry.value, entry.color);
}

// Walks the pages once, collecting entries and noting whether the current target is among them.
// With pages A and B and a target "p9" that neither has, the result is "(missing page)",
// "(missing) p9", A, B.
QList<PickerEntry> operationPageDropdownItems(const PropertyPanel &panel, const std::optional<QString> &currentPageId)
{
    QList<PickerEntry> entries{{QStringLiteral("(missing page)"), {}, std::nullopt}};
    bool found = false;
    if (const std::shared_ptr<LayoutDocument> &document = panel.config().document)
        for (const PagePtr &page : document->layout().pages) {
            entries.append({page->name, page->id, std::nullopt});
            found = found || (currentPageId && page->id == *currentPageId);
        }
    // An empty target id gets no entry of its own. The stale entry carries the id as its value, so
    // showPickerValue can find and select it instead of falling back to the first entry.
    if (currentPageId && !currentPageId->isEmpty() && !found)
        entries.insert(1, {QStringLiteral("(missing) ") + *currentPageId, *currentPageId, kSectionMissingAmber});
    return entries;
}

// Lists the usable remotes and remembers whether the selected one was among them. A remote tagged
// "Den" with kvId 7 reads "Den (7)".
QList<PickerEntry> remoteDeviceDropdownItems(const QList<DeviceItem> &devices, const std::optional<qint64> &selectedId)
{
    QList<PickerEntry> entries{{QStringLiteral("(select remote)"), {}, std::nullopt}};
    bool found = false;
    for (const DeviceItem &device : devices) {
        // A record without an id or a kvId cannot be offered. If such a record, or one that is not
        // a remote, is the selected one, it counts as not found and appears as missing below.
        if (!device.id.isSet() || !device.kvId.isSet() || !hub::RemoteHubStore::isRemote(device))
            continue;
        const QString tag = device.tag.isSet() ? device.tag.get() : QString();
        // The tag wins when it is not empty, then the display name. With neither, the entry is
        // just the kvId in brackets after a space.
        const QString name = !tag.isEmpty() ? tag : (device.displayName.isSet() ? device.displayName.get() : QString());
        entries.append({name + QStringLiteral(" (") + device.kvId.get() + u')', device.id.get(), std::nullopt});
        found = found || (selectedId && device.id.get() == *selectedId);
    }
    if (selectedId && !found)
        entries.append({QStringLiteral("Missing device (") + QString::number(*selectedId) + u')', *selectedId,
                        kSectionWarningOrange});
    return entries;
}

// Sets up the frame's own picker the way sectionPicker does, because CommandFieldFrame already
// brings one. Returns the frame, not the picker, and gives the object name to the frame.
QWidget *sectionCommandPicker(PropertyPanel &panel, const QString &label, PropertyPanelCommandFieldKind kind,
                              const QString &first, const std::optional<QString> &bound, const QString &name,
                              std::function<void(const std::optional<QString> &)> onChosen)
{
    auto *frame = new CommandFieldFrame(label, kind);
    frame->setObjectName(name);
    QComboBox *picker = frame->picker();
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(8);
    picker->setProperty("kelzoElides", true);
    QObject::connect(picker, &QComboBox::currentIndexChanged, picker, [picker] { showWholeTextAsTooltip(picker); });
    addPickerEntry(picker, first);
    // The filter keeps the bound command in the list, so a filter text that does not match it
    // cannot make the picker show `first` instead.
    for (const LayoutCommand &command : panel.filteredCommandsWithSelected(bound))
        addPickerEntry(picker, panel.commandPickerDisplayName(command), command.id);
    showPickerValue(picker, bound ? QVariant(*bound) : QVariant());
    panel.place(picker);
    QPointer<PropertyPanel> self(&panel);
    // activated fires for user choices only, so selecting the bound command above does not send an
    // edit.
    QObject::connect(picker, &QComboBox::activated, picker, [self, picker, onChosen](int index) {
        if (!self)
            return;
        const QVariant id = picker->itemData(index);
        // The `first` entry was added without a value, so its data is invalid and is reported as
        // no command.
        onChosen(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    return frame;
}

// Works like sectionCommandPicker but on a plain sectionPicker under a caption, with "None" as the
// entry that has no value.
QWidget *sectionMacroPicker(PropertyPanel &panel, const QString &label, const std::optional<QString> &bound,
                            const QString &name, std::function<void(const std::optional<QString> &)> onChosen)
{
    QComboBox *picker = sectionPicker(name);
    addPickerEntry(picker, QStringLiteral("None"));
    for (const LayoutMacro &macro : panel.filteredMacrosWithSelected(bound))
        addPickerEntry(picker, macro.name, macro.id);
    showPickerValue(picker, bound ? QVariant(*bound) : QVariant());
    panel.place(picker);
    QPointer<PropertyPanel> self(&panel);
    QObject::connect(picker, &QComboBox::activated, picker, [self, picker, onChosen](int index) {
        if (!self)
            return;
        const QVariant id = picker->itemData(index);
        onChosen(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    return labelledField(label, picker);
}

VariablePickerField *sectionVariablePicker(PropertyPanel &panel, const std::optional<QString> &bound,
                                           const QString &helpText, const QString &name,
                                           std::function<void(const std::optional<QString> &)> onChosen)
{
    VariablePickerField::Params params;
    params.variables = panel.config().variables;
    params.selectedVariableId = bound;
    params.allowNone = true;
    params.labelText = QStringLiteral("Variable");
    params.helpText = helpText;
    params.showType = false;
    params.initialScope = VariablePickerScope::all;
    params.pageId = panel.config().pageId;
    params.group = panel.config().selectedGroup;
    auto *variable = new VariablePickerField(params);
    variable->setObjectName(name);
    // The panel places the field's inner box, not the VariablePickerField around it.
    panel.place(variable->box());
    QObject::connect(variable, &VariablePickerField::chosen, variable, std::move(onChosen));
    return variable;
}

// Shapes travel as ints in the item data and are cast back when chosen. A shape outside the four
// listed would show as Circle, the first entry.
QWidget *sectionShapePicker(PropertyPanel &panel, ButtonShape shape, const QString &name,
                            std::function<void(ButtonShape)> onChosen)
{
    QComboBox *picker = sectionPicker(name);
    addPickerEntry(picker, QStringLiteral("Circle"), int(ButtonShape::circle));
    addPickerEntry(picker, QStringLiteral("Rounded Rectangle"), int(ButtonShape::roundedRectangle));
    addPickerEntry(picker, QStringLiteral("Square"), int(ButtonShape::square));
    addPickerEntry(picker, QStringLiteral("Rectangle"), int(ButtonShape::rectangle));
    showPickerValue(picker, int(shape));
    panel.place(picker);
    QPointer<PropertyPanel> self(&panel);
    QObject::connect(picker, &QComboBox::activated, picker, [self, picker, onChosen](int index) {
        const QVariant value = picker->itemData(index);
        if (self && value.isValid())
            onChosen(ButtonShape(value.toInt()));
    });
    return labelledField(QStringLiteral("Shape"), picker);
}

QLabel *sectionNote(const QString &text, const QString &name, const std::optional<QColor> &color)
{
    auto *note = new QLabel(text);
    note->setObjectName(name);
    note->setWordWrap(true);
    if (color) {
        // No text role: its style rule would put the palette's colour back.
        setTextColor(note, *color);
    } else {
        setTextRole(note, TextRole::hint);
    }
    return note;
}

// Lowers the field's minimum width to 96 at most: 200 becomes 96, while 40 stays 40. The caption
// may wrap, so a long label does not widen the box either.
QWidget *scrollingLabelledField(const QString &label, QLineEdit *field)
{
    constexpr int kNarrowest = 96;
    QWidget *box = labelledField(label, field);
    if (auto *caption = box->findChild<QLabel *>(QStringLiteral("fieldLabel")))
        caption->setWordWrap(true);
    field->setMinimumWidth(std::min(field->minimumWidth(), kNarrowest));
    return box;
}

QPushButton *wrappingButton(const QIcon &icon, const QString &text, const QString &name)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    // The text lives in a child label and the button's own text stays empty, so assistive tools
    // need the name set explicitly.
    button->setAccessibleName(text);
    // As tall as its lines: a push button is otherwise one line high.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    auto *mark = new QLabel;
    mark->setPixmap(icon.pixmap(18, 18));
    auto *words = new QLabel(text);
    words->setObjectName(QStringLiteral("buttonText"));
    words->setWordWrap(true);
    words->setForegroundRole(QPalette::ButtonText);
    // The labels cover the button's surface; without this they would be the targets of the mouse
    // events meant for the button.
    for (QLabel *part : {mark, words})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addWidget(words, 1);
    return button;
}

QString radiusFieldText(double value)
{
    if (value == std::trunc(value))
        return shownNumber(value, 1);
    return shownNumber(value);
}

QPlainTextEdit *twoLineTextField(PropertyPanel &panel, const QString &key, const QString &seed)
{
    // Has to be asked before ensureTextField, which makes the field when there is none. Wrapping
    // and height are then set up once, on the build that creates the field.
    const bool created = !panel.textField(key);
    QPlainTextEdit *field = panel.ensureTextField(key, seed);
    if (created) {
        field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        field->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const QFontMetrics metrics(field->font());
        // With a line spacing of 16, a document margin of 4 and a frame of 1, the height is 32 +
        // 10 + 16 = 58.
        const int margins = int(field->document()->documentMargin() * 2) + field->frameWidth() * 2;
        // Two lines, and the padding the theme gives fields.
        field->setFixedHeight(metrics.lineSpacing() * 2 + margins + 16);
    }
    return field;
}

} // namespace kelzo::layout
