// The sections that belong to no one component kind: id cards, the Position
// and Size cards, z-order, alignment, the multiselection actions, the
// placeholder recovery card, the per-kind dispatch, the single and member
// bodies, and the delete confirmations.
#include "ui/layout/editor/property_panel/button_properties_section.h"
#include "ui/layout/editor/property_panel/dropdown_properties_section.h"
#include "ui/layout/editor/property_panel/navigation_properties_section.h"
#include "ui/layout/editor/property_panel/slider_properties_section.h"
#include "ui/layout/editor/property_panel/commit_on_blur_field.h"
#include "ui/layout/editor/property_panel/group_properties_section.h"
#include "ui/layout/editor/property_panel/image_properties_section.h"
#include "ui/layout/editor/property_panel/cyclic_toggle_section.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/radio_group_section.h"
#include "ui/layout/editor/property_panel/radio_option_section.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/editor/property_panel/stream_preview_section.h"
#include "ui/layout/editor/property_panel/text_properties_section.h"
#include "ui/layout/editor/property_panel/toggle_group_section.h"

#include "core/layout/editor/component_arrangement.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/placeholder_component.h"
#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/standard_dialog_buttons.h"
#include "ui/widgets/number_field.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace kelzo::layout {

namespace {

// Callers pass in a null `column` and get back through the reference the layout that belongs to
// the returned frame, then add their content to it. Nothing may be added before this call, since
// there is no layout to add to yet.
QFrame *card(const QString &title, QVBoxLayout *&column, const QString &name)
{
    return sectionCard(title, column, name);
}

// The id can be selected and copied by mouse or keyboard, but not edited. The callers do not pass
// this label to place(), so it stays out of the panel's explicit tab chain. It has no parent until
// a card's column takes it over.
QLabel *selectableId(const QString &id)
{
    auto *label = new QLabel(id);
    label->setObjectName(QStringLiteral("idText"));
    QFont mono = monospaceFont();
    mono.setPixelSize(12);
    label->setFont(mono);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// The button comes back without a parent and without a handler. The caller has to add it to a
// layout, connect it and, for keyboard use, pass it to place().
QPushButton *outlinedButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    return button;
}

// The replacement kinds of a placeholder, in menu order.
const QList<QPair<QString, QString>> &replacementKinds()
{
    // The left text is what the menu shows, the right one is the component type that
    // replacePlaceholder() receives. The two can differ widely: "Cyclic toggle" stands for
    // "toggleButton". The right side has to match the type strings compared in
    // buildComponentSpecificProperties(), or the replaced component would get no section of its
    // own. The list is static because a reference to it is returned.
    static const QList<QPair<QString, QString>> kinds{
        {QStringLiteral("Button"), QStringLiteral("button")},
        {QStringLiteral("Text"), QStringLiteral("text")},
        {QStringLiteral("Dropdown"), QStringLiteral("dropdown")},
        {QStringLiteral("Dropdown with label"), QStringLiteral("dropdownWithLabel")},
        {QStringLiteral("Radio group"), QStringLiteral("radioGroup")},
        {QStringLiteral("Cyclic toggle"), QStringLiteral("toggleButton")},
        {QStringLiteral("Toggle group"), QStringLiteral("toggleGroup")},
        {QStringLiteral("Image"), QStringLiteral("image")},
        {QStringLiteral("Stream preview"), QStringLiteral("rtsp")},
        {QStringLiteral("Slider"), QStringLiteral("slider")},
        {QStringLiteral("Page jump button"), QStringLiteral("pageJumpButton")},
        {QStringLiteral("Device panel button"), QStringLiteral("devicePanelButton")},
        {QStringLiteral("Page jump dropdown"), QStringLiteral("pageJumpDropdown")},
    };
    return kinds;
}

} // namespace

// The row has up to two parts: a count chip on the left and one delete button on the right. A
// whole group counts as one object, so it gets no chip, and its delete button takes precedence
// over the one for a single component. Three loose components with no selected component give "3
// selected" and no delete button.
QWidget *PropertyPanel::buildHeader()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("panelHeader"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool wholeGroup = isWholeGroup();
    if (m_config.selectionCount > 1 && !wholeGroup) {
        auto *chip = new QLabel(QString::number(m_config.selectionCount) + QStringLiteral(" selected"));
        chip->setObjectName(QStringLiteral("selectionChip"));
        setChipTone(chip, ChipTone::primary);
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    // Captures by reference, which holds because the lambda is only called while this function
    // runs. It must not be stored or connected to a signal.
    const auto deleteButton = [&](const QString &tip) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("deleteButton"));
        button->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error));
        button->setIconSize(QSize(22, 22));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        setButtonKind(button, ButtonKind::bare);
        layout->addWidget(button);
        place(button);
        return button;
    };
    if (wholeGroup) {
        QToolButton *button = deleteButton(QStringLiteral("Delete group"));
        // The handler reads the configuration at the time of the click, not of the build, so the
        // group is tested again before it is dereferenced. The same goes for the component below.
        connect(button, &QToolButton::clicked, this, [this] {
            if (m_config.selectedGroup)
                showDeleteGroupDialog(*m_config.selectedGroup);
        });
    } else if (m_config.selectedComponent) {
        QToolButton *button = deleteButton(QStringLiteral("Delete component"));
        connect(button, &QToolButton::clicked, this, [this] {
            if (m_config.selectedComponent)
                showDeleteComponentDialog(m_config.selectedComponent);
        });
    }
    return row;
}

QWidget *PropertyPanel::buildComponentIdDisplay()
{
    if (!m_config.selectedComponent)
        return nullptr;
    QVBoxLayout *column = nullptr;
    QFrame *frame = card(QStringLiteral("Component ID"), column, QStringLiteral("componentIdCard"));
    column->addWidget(selectableId(m_config.selectedComponent->id));
    return frame;
}

QWidget *PropertyPanel::buildGroupIdDisplay()
{
    if (!m_config.selectedGroup)
        return nullptr;
    QVBoxLayout *column = nullptr;
    QFrame *frame = card(QStringLiteral("Group ID"), column, QStringLiteral("groupIdCard"));
    column->addWidget(selectableId(m_config.selectedGroup->id));
    return frame;
}

// Safe to call on each rebuild with the same key: the field lives on in the map, and its committer
// is found again instead of being added twice. The first `commit` stays in force for the life of
// the field, so it should read the current configuration when it runs and not capture a component.
// The position and size callers do so by capturing only `this`.
QLineEdit *PropertyPanel::commitOnBlurNumberField(const QString &key, const QString &initialText,
                                                  std::function<void()> commit, std::function<void()> onFocusGained)
{
    QLineEdit *edit = ensureLineField(key, initialText);
    // The committer is looked up as a direct child of the field, so the field itself records
    // whether it has been wired. Without this test each rebuild would add another committer, and
    // one edit would be committed several times.
    auto *committer = edit->findChild<CommitOnBlurField *>(QString(), Qt::FindDirectChildrenOnly);
    if (!committer) {
        // The last argument tells the committer when the panel itself is at work. Rebuilding moves
        // focus and a refill changes text, and neither is an edit by the user.
        committer = new CommitOnBlurField(edit, std::move(commit), [this] { return m_rebuilding || m_writing; });
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    // Unlike `commit`, the focus callback is replaced on each call that gives one; a call without
    // one leaves the earlier callback in place.
    if (onFocusGained)
        committer->setOnFocusGained(std::move(onFocusGained));
    return edit;
}

// Turns what the user typed into a neutral form, independent of the locale: QString::number writes
// a point as the decimal sign. The shortest precision keeps just the digits needed to read the
// same double back, so 0.1 becomes "0.1" without trailing noise. A text that `rule` does not
// accept gives an empty string, which the commit functions pass on as it is.
QString PropertyPanel::committedNumberText(const QString &key, NumberRule rule)
{
    const std::optional<double> value = readNumberField(lineField(key), rule);
    return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QString();
}

// Runs when either field commits and sends both, so x and y always travel together. The numbers
// are read with the default rule, not the positive one that the size uses. Without a sink or a
// selected component the edit is dropped.
void PropertyPanel::commitPosition()
{
    if (m_config.edits && m_config.selectedComponent)
        commitPositionFromFields(editTarget(), *m_config.edits, committedNumberText(QStringLiteral("x")),
                                 committedNumberText(QStringLiteral("y")));
}

// Both sides are sent together with the side that had the focus last, so the edit can tell which
// one the user was working on. That value is recorded by the focus callbacks set in
// buildSizeProperties() and is empty until one of the two fields has had the focus.
void PropertyPanel::commitSize()
{
    // A side of 0 or less could neither be seen nor picked on the canvas.
    if (m_config.edits && m_config.selectedComponent)
        commitSizeFromFields(editTarget(), *m_config.edits, committedNumberText(QStringLiteral("width"), NumberRule::positive),
                             committedNumberText(QStringLiteral("height"), NumberRule::positive), m_lastFocusedSizeField);
}

// Needs a selected component, which is dereferenced without a test; addSingleButtonContent()
// checks for it first. The component's numbers are only the initial texts: a field already in the
// map is reused, and its text then follows the refresh rules.
QWidget *PropertyPanel::buildPositionProperties()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = card(QStringLiteral("Position"), column, QStringLiteral("positionCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    const ComponentPtr c = m_config.selectedComponent;
    QLineEdit *x = commitOnBlurNumberField(QStringLiteral("x"), shownNumber(c->x, 0), [this] { commitPosition(); });
    QLineEdit *y = commitOnBlurNumberField(QStringLiteral("y"), shownNumber(c->y, 0), [this] { commitPosition(); });
    row->addWidget(labelledField(QStringLiteral("X"), x), 1);
    row->addWidget(labelledField(QStringLiteral("Y"), y), 1);
    // The place() calls set the keyboard order, so they follow the visual order, X before Y.
    place(x);
    place(y);
    column->addLayout(row);
    return frame;
}

// Like the Position card, this needs a selected component. Besides the shared commit, each field
// notes that it had the focus last, which commitSize() hands on.
QWidget *PropertyPanel::buildSizeProperties()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = card(QStringLiteral("Size"), column, QStringLiteral("sizeCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    const ComponentPtr c = m_config.selectedComponent;
    QLineEdit *width = commitOnBlurNumberField(
        QStringLiteral("width"), shownNumber(c->width, 0), [this] { commitSize(); },
        [this] { m_lastFocusedSizeField = SizeField::width; });
    QLineEdit *height = commitOnBlurNumberField(
        QStringLiteral("height"), shownNumber(c->height, 0), [this] { commitSize(); },
        [this] { m_lastFocusedSizeField = SizeField::height; });
    row->addWidget(labelledField(QStringLiteral("Width"), width), 1);
    row->addWidget(labelledField(QStringLiteral("Height"), height), 1);
    place(width);
    place(height);
    column->addLayout(row);
    // The aspect controls are optional: a null result means that the card ends after the two
    // fields.
    if (QWidget *aspect = buildAspectControls())
        column->addWidget(aspect);
    return frame;
}

// The card appears for a selected component, or for a list of components when the selection count
// is above one. With no selected component, a list of two and a count of 2 it is built; with a
// count of 1 it is not. Both the single and the multiple case use the same buttons, because the
// target is worked out by editTarget().
QWidget *PropertyPanel::buildZOrderButtons()
{
    if (!m_config.selectedComponent && (m_config.selectedComponents.isEmpty() || m_config.selectionCount <= 1))
        return nullptr;
    QVBoxLayout *column = nullptr;
    QFrame *frame = card(QString(), column, QStringLiteral("zOrderCard"));
    // One above the other: side by side the two labels are wider than the
    // sidebar and push every card under its scroll bar.
    auto *row = new QVBoxLayout;
    row->setSpacing(8);
    QPushButton *back = outlinedButton(QStringLiteral("Send to back"), QStringLiteral("sendToBack"));
    QPushButton *front = outlinedButton(QStringLiteral("Bring to front"), QStringLiteral("bringToFront"));
    row->addWidget(back);
    row->addWidget(front);
    place(back);
    place(front);
    column->addLayout(row);
    // The target and the sink are fetched on the click, so the button acts on the selection as it
    // is then.
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_config.edits)
            sendToBack(editTarget(), *m_config.edits);
    });
    connect(front, &QPushButton::clicked, this, [this] {
        if (m_config.edits)
            bringToFront(editTarget(), *m_config.edits);
    });
    return frame;
}

// Each card decides for itself whether it applies, and a null one is left out. With a single
// component in the list the alignment card is missing, since it needs at least two.
QWidget *PropertyPanel::buildMultiselectActions()
{
    if (m_config.selectedComponents.isEmpty())
        return nullptr;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (QWidget *alignment = buildAlignmentActionsCard(m_config.selectedComponents))
        column->addWidget(alignment);
    if (QWidget *z = buildZOrderButtons())
        column->addWidget(z);
    return box;
}

// Returns null below two components, as there is nothing to align against. `perRow` must be above
// zero, because it is used as a divisor for the grid position.
QWidget *PropertyPanel::buildAlignmentActionsCard(const QList<ComponentPtr> &components, int perRow)
{
    if (components.size() < 2)
        return nullptr;
    QVBoxLayout *column = nullptr;
    QFrame *frame = card(QStringLiteral("Alignment"), column, QStringLiteral("alignmentCard"));
    using Action = bool (*)(const QList<ComponentPtr> &, EditSink &);
    // One row per button: its text, the edit it runs and whether it gets the accent colour. The
    // order here is the order on screen and in the tab chain. An edit added here must have the
    // signature of `Action`.
    const QList<std::tuple<QString, Action, bool>> buttons{
        {QStringLiteral("Left"), &alignLeft, true},       {QStringLiteral("Center"), &alignCenter, true},
        {QStringLiteral("Right"), &alignRight, true},     {QStringLiteral("Top"), &alignTop, true},
        {QStringLiteral("Middle"), &alignMiddle, true},   {QStringLiteral("Bottom"), &alignBottom, true},
        {QStringLiteral("Distribute H"), &distributeHorizontal, false},
        {QStringLiteral("Distribute V"), &distributeVertical, false},
        {QStringLiteral("Trim Space"), &trimSpace, false},
    };
    // Three to a row: the sidebar is too narrow for six.
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    int index = 0;
    for (const auto &[text, action, accent] : buttons) {
        auto *button = new QPushButton(text);
        // remove() changes the string it is called on, so it works on a copy and the shown text
        // keeps its space. "Distribute H" gets the object name "align_DistributeH".
        button->setObjectName(QStringLiteral("align_") + QString(text).remove(u' '));
        setButtonKind(button, ButtonKind::compact);
        if (accent)
            setAccent(button);
        // The running index fills the grid row by row. With three per row, "Distribute V" has
        // index 7 and lands in row 7 / 3 = 2, column 7 % 3 = 1, both counted from zero.
        grid->addWidget(button, index / perRow, index % perRow);
        place(button);
        ++index;
        // The function pointer and the component list are copied into the handler, since the local
        // table and the parameter are gone by the time of a click. The button therefore acts on
        // the components it was built for, while the sink is the one configured at the click.
        connect(button, &QPushButton::clicked, this, [this, act = action, components] {
            if (m_config.edits)
                act(components, *m_config.edits);
        });
    }
    column->addLayout(grid);
    return frame;
}

// The cast gives null both for an empty selection and for any other kind of component, so this one
// test covers both. The card shows what is known of the failed component and offers two ways on:
// replacing it with another kind or copying its kept JSON.
QWidget *PropertyPanel::buildPlaceholderRecoveryCard()
{
    const auto placeholder = std::dynamic_pointer_cast<PlaceholderComponent>(m_config.selectedComponent);
    if (!placeholder)
        return nullptr;
    QVBoxLayout *column = nullptr;
    QFrame *frame = card(QStringLiteral("Placeholder / failed parse"), column, QStringLiteral("placeholderCard"));
    auto *type = new QLabel(QStringLiteral("Original type: ") + placeholder->placeholderOriginalType.value_or(QStringLiteral("—")));
    type->setObjectName(QStringLiteral("originalType"));
    type->setWordWrap(true);
    column->addWidget(type);
    // A missing error and an empty one are treated alike: no line is added.
    if (const QString error = placeholder->placeholderParseError.value_or(QString()); !error.isEmpty()) {
        auto *label = new QLabel(error);
        label->setObjectName(QStringLiteral("parseError"));
        label->setWordWrap(true);
        setTextRole(label, TextRole::small);
        setTextColor(label, QColor(0xFFFFC107u));
        column->addWidget(label);
    }
    auto *replace = new QLabel(QStringLiteral("Replace with"));
    setTextRole(replace, TextRole::fieldCaption);
    column->addWidget(replace);
    auto *kinds = new QComboBox;
    kinds->setObjectName(QStringLiteral("replaceWith"));
    kinds->setAccessibleName(QStringLiteral("Component type"));
    for (const auto &[label, kind] : replacementKinds())
        kinds->addItem(label, kind);
    kinds->setPlaceholderText(QStringLiteral("Component type"));
    // Adding the first item makes a combo box select it, so the selection is cleared after the
    // items are in. Otherwise "Button" would look chosen already and the placeholder text would
    // not show.
    kinds->setCurrentIndex(-1);
    column->addWidget(labelledField(QStringLiteral("Component type"), kinds));
    place(kinds);
    // activated comes only from a choice by the user, and also when the same entry is picked
    // again. A kind whose conversion failed can thus be tried once more. The type string is read
    // from the item data, not from the visible label.
    connect(kinds, &QComboBox::activated, this, [this, kinds](int index) {
        replacePlaceholder(kinds->itemData(index).toString());
    });
    QPushButton *copy = outlinedButton(QStringLiteral("Copy preserved JSON"), QStringLiteral("copyPreservedJson"));
    column->addWidget(copy);
    place(copy);
    connect(copy, &QPushButton::clicked, this, [this] { copyPreservedJson(); });
    return frame;
}

// The placeholder is looked up again here, as the selection may have changed since the card was
// built. The replacement is built completely first and only then reported to the sink, so a failed
// conversion leaves the layout as it was.
void PropertyPanel::replacePlaceholder(const QString &kind)
{
    const auto placeholder = std::dynamic_pointer_cast<PlaceholderComponent>(m_config.selectedComponent);
    if (!placeholder || !m_config.edits || kind.isEmpty())
        return;
    ComponentPtr replacement;
    // This runs inside a signal handler, and Qt does not support exceptions passing through its
    // signal and slot calls. A failure is therefore caught here, written to the log and ends the
    // attempt.
    try {
        replacement = materializePlaceholderAs(*placeholder, kind);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("PropertyPanel: placeholder materialize failed: ")
                                    + QString::fromUtf8(error.what());
        return;
    }
    m_config.edits->componentUpdated(replacement);
}

// With no kept JSON, or an empty value, the clipboard keeps its content and no message appears.
// The message is shown only after the text has been set.
void PropertyPanel::copyPreservedJson()
{
    const auto placeholder = std::dynamic_pointer_cast<PlaceholderComponent>(m_config.selectedComponent);
    if (!placeholder || placeholder->placeholderRaw.is_null() || placeholder->placeholderRaw.empty())
        return;
    QGuiApplication::clipboard()->setText(toJsonText(placeholder->placeholderRaw, 2));
    showRSnackbar(QStringLiteral("Copied preserved component JSON"), 4);
}

// Chooses the section by the component's type string, not by its class. A new kind needs its own
// branch here; without one the result is null and addSingleButtonContent() shows just the Position
// and Size cards.
QWidget *PropertyPanel::buildComponentSpecificProperties()
{
    const ComponentPtr c = m_config.selectedComponent;
    if (!c)
        return nullptr;
    // Every kind has its slot; the kinds' own sections fill theirs.
    const QString &type = c->type;
    if (type == QLatin1String("placeholder"))
        return buildPlaceholderRecoveryCard();
    if (type == QLatin1String("button"))
        return ButtonPropertiesSection::build(*this);
    if (type == QLatin1String("text"))
        return TextPropertiesSection::build(*this);
    if (type == QLatin1String("slider"))
        return SliderPropertiesSection::build(*this);
    if (type == QLatin1String("dropdown"))
        return DropdownPropertiesSection::buildPlain(*this);
    if (type == QLatin1String("dropdownWithLabel"))
        return DropdownPropertiesSection::buildWithLabel(*this);
    if (type == QLatin1String("popupMenu"))
        return NavigationPropertiesSection::buildPopupMenu(*this);
    if (type == QLatin1String("pageJumpDropdown"))
        return NavigationPropertiesSection::buildPageJumpDropdown(*this);
    if (type == QLatin1String("pageJumpButton"))
        return NavigationPropertiesSection::buildPageJumpButton(*this);
    if (type == QLatin1String("devicePanelButton"))
        return NavigationPropertiesSection::buildDevicePanelButton(*this);
    if (type == QLatin1String("toggleButton"))
        return CyclicToggleSection::build(*this);
    if (type == QLatin1String("toggleGroup"))
        return ToggleGroupSection::build(*this);
    if (type == QLatin1String("rtsp"))
        return StreamPreviewSection::build(*this);
    if (type == QLatin1String("image"))
        return ImagePropertiesSection::build(*this);
    // One type has two bodies: a single option chosen inside a radio group gets the option's
    // section, anything else the section of the whole group.
    if (type == QLatin1String("radioGroup"))
        return isSingleOptionInRadio() ? RadioOptionSection::build(*this) : RadioGroupSection::build(*this);
    // "button", "text", "dropdown", "dropdownWithLabel", "slider", the radio
    // group and its option, "toggleButton", "toggleGroup", "rtsp", "image",
    // "pageJumpButton", "devicePanelButton", "pageJumpDropdown" and
    // "popupMenu" each get their section here as it is built; any other type
    // has none.
    return nullptr;
}

QWidget *PropertyPanel::buildGroupProperties()
{
    return GroupPropertiesSection::build(*this);
}

// Adds the kind's own section first, then Position and Size. The test at the top is also what
// allows those two builders to dereference the component. A kind without a section is no error;
// its slot is skipped.
void PropertyPanel::addSingleButtonContent(QBoxLayout *column)
{
    if (!m_config.selectedComponent)
        return;
    if (QWidget *section = buildComponentSpecificProperties())
        column->addWidget(section);
    column->addWidget(buildPositionProperties());
    column->addWidget(buildSizeProperties());
}

// Shows the normal single-component body under a banner that names the member and leads back to
// the group. The switch checks that the member really is of the kind the group holds. A button
// selected in a dropdown group, for instance, returns before anything is added, so there is
// neither a banner nor a body.
void PropertyPanel::addSingleInGroupProperties(QBoxLayout *column)
{
    const ComponentPtr c = m_config.selectedComponent;
    if (!c || !m_config.selectedGroup)
        return;
    QString text;
    switch (m_config.selectedGroup->childType) {
    case GroupChildType::dropdown:
        if (!std::dynamic_pointer_cast<DropdownComponent>(c))
            return;
        text = QStringLiteral("Editing individual dropdown in group");
        break;
    case GroupChildType::dropdownWithLabel:
        if (!std::dynamic_pointer_cast<DropdownWithLabelComponent>(c))
            return;
        text = QStringLiteral("Editing individual dropdown button in group");
        break;
    case GroupChildType::button:
        if (c->type != QLatin1String("button"))
            return;
        text = QStringLiteral("Editing individual button in group");
        break;
    case GroupChildType::toggleButton:
        // No member body is defined for toggle groups.
        return;
    }
    auto *banner = new QFrame;
    banner->setObjectName(QStringLiteral("memberBanner"));
    // A plain frame does not paint its palette's window colour by itself; without this flag the
    // colour set below would not show.
    banner->setAutoFillBackground(true);
    QPalette palette = banner->palette();
    // The number is read as alpha, red, green and blue, one byte each: 0D, 2A and 4A give red 13,
    // green 42 and blue 74, a dark blue.
    palette.setColor(QPalette::Window, QColor(0xFF0D2A4Au));
    banner->setPalette(palette);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(10, 8, 6, 8);
    row->setSpacing(8);
    auto *icon = new QLabel;
    // The device pixel ratio is passed along because the 20-pixel icon covers 40 physical pixels
    // on a screen with a ratio of 2.
    icon->setPixmap(materialIconPixmap(QStringLiteral("info"), 20, colorScheme().secondary, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("memberBannerText"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    auto *back = new QPushButton(QStringLiteral("Back to Group"));
    back->setObjectName(QStringLiteral("backToGroup"));
    setButtonKind(back, ButtonKind::link);
    row->addWidget(back, 0, Qt::AlignVCenter);
    place(back);
    // The click only asks the controller to clear the member selection; the handler does not touch
    // the panel's own widgets.
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_config.editController)
            m_config.editController->clearSingleSelectionInGroup();
    });
    column->addWidget(banner);
    addSingleButtonContent(column);
}

// Builds the dialog but does not show it: the caller connects to accepted and then opens it. The
// dialog deletes itself when closed, so a caller must not use the pointer after that.
QDialog *PropertyPanel::confirmationDialog(QWidget *parent, const QString &title, const QString &message,
                                          const QString &name, const QString &acceptText)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *text = new QLabel(message);
    text->setObjectName(QStringLiteral("messageText"));
    text->setWordWrap(true);
    // A wrapping label can shrink to a narrow, tall column; the minimum width keeps the message
    // readable.
    text->setMinimumWidth(360);
    column->addWidget(text);
    const DialogButtons buttons = addDialogButtons(dialog, column, acceptText, QStringLiteral("Cancel"),
                                                   DialogTone::destructive);
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

void PropertyPanel::showDeleteComponentDialog(const ComponentPtr &component)
{
    if (!component)
        return;
    // The message names the type, as in "delete this slider?". Only a button is named by its own
    // text, and one whose text is missing or empty falls back to "Button".
    QString name = component->type;
    if (component->type == QLatin1String("button")) {
        const auto *button = dynamic_cast<const ButtonComponent *>(component.get());
        const QString text = button ? button->text.value_or(QString()) : QString();
        name = text.isEmpty() ? QStringLiteral("Button") : text;
    }
    const QString message = QStringLiteral("Are you sure you want to delete this ") + name
        + QStringLiteral("?\n\nThis will permanently remove it from the canvas.\n\n"
                         "Commands associated with this component will be preserved and can be reused later.");
    QDialog *dialog = confirmationDialog(this, QStringLiteral("Delete Component"), message,
                                         QStringLiteral("deleteComponentDialog"), QStringLiteral("Delete"));
    // The accepting button is found by the name "okButton", so the lookup has to come before the
    // renaming. The new name is also that of the header's delete button, and this dialog is a
    // child of the panel: a search from the panel should give the type too, QPushButton here and
    // QToolButton there.
    auto *accept = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
    accept->setObjectName(QStringLiteral("deleteButton"));
    setButtonKind(accept, ButtonKind::destructive);
    // The id, not the component: the panel may be rebuilt or gone meanwhile.
    QPointer<PropertyPanel> self(this);
    connect(dialog, &QDialog::accepted, this, [self, id = component->id] {
        if (self)
            Q_EMIT self->deleteComponentRequested(id);
    });
    // open() returns at once and does not wait for an answer, so the deletion is requested from
    // the accepted handler above and nothing may be done here as if the user had agreed.
    dialog->open();
}

// When called from the header, `group` refers into the current configuration, which reconfigure()
// can replace while a dialog is open. Whatever is needed after the answer has to be copied
// beforehand, as the component dialog does with the id.
void PropertyPanel::showDeleteGroupDialog(const ButtonGroup &group)
{
    GroupPropertiesSection::showDeleteGroupDialog(*this, group);
}

} // namespace kelzo::layout
