// The controls every kind's section builds its pickers and typography from:
// the command and macro filters with their filtered lists, the command card
// toolbar, the label typography block and the colour rows.
#include "ui/layout/editor/property_panel/color_swatch_button.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"

#include "core/layout/editor/panel_picker_lists.h"
#include "ui/base/theme.h"
#include "ui/layout/shared/layout_color_picker_dialog.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/toggle_switch.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kelzo::layout {

// The field starts out as a child of m_parking, so it belongs to no section until one adds it to a
// layout and so takes over as its parent. The hint is set twice because a placeholder disappears
// as soon as text is typed, while the accessible name stays.
QLineEdit *PropertyPanel::makeFilterField(const QString &hint, const QString &name)
{
    auto *field = new QLineEdit(m_parking);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    field->setClearButtonEnabled(true);
    field->addAction(materialIcon(QStringLiteral("filter_list"), colorScheme().onSurfaceVariant, 18),
                     QLineEdit::LeadingPosition);
    // Every picker of the panel refilters; the field itself survives.
    connect(field, &QLineEdit::textChanged, this, [this] { scheduleRebuild(); });
    return field;
}

// Hands out the one m_commandFilter instead of a new field, so what the user types is the text
// filteredCommandsWithSelected() reads. A widget has one parent at a time: adding it to a second
// card takes it out of the first.
QWidget *PropertyPanel::commandFilterField()
{
    place(m_commandFilter);
    return m_commandFilter;
}

QWidget *PropertyPanel::macroFilterField()
{
    place(m_macroFilter);
    return m_macroFilter;
}

QList<LayoutCommand> PropertyPanel::filteredCommandsWithSelected(const std::optional<QString> &selectedCommandId) const
{
    // Without a document there are no folders to pass on, but the commands from m_config are still
    // filtered.
    const QList<CommandFolder> folders = m_config.document ? m_config.document->layout().commandFolders
                                                           : QList<CommandFolder>();
    // The namespace must be spelled out here: an unqualified name would find this member first and
    // hide the free function that does the filtering.
    return layout::filteredCommandsWithSelected(m_config.commands, folders, m_commandFilter->text(), selectedCommandId);
}

QList<LayoutMacro> PropertyPanel::filteredMacrosWithSelected(const std::optional<QString> &selectedMacroId) const
{
    return layout::filteredMacrosWithSelected(m_config.macros, m_macroFilter->text(), selectedMacroId);
}

std::optional<QString> PropertyPanel::resolvedFolderTitle(const std::optional<QString> &folderId) const
{
    // With no document, no folder id can be resolved, so the answer is the same as for a folder
    // without a title: nullopt.
    if (!m_config.document)
        return std::nullopt;
    return layout::resolvedFolderTitle(m_config.document->layout().commandFolders, folderId);
}

QString PropertyPanel::commandPickerDisplayName(const LayoutCommand &command) const
{
    return layout::commandPickerDisplayName(
        command, m_config.document ? m_config.document->layout().commandFolders : QList<CommandFolder>());
}

// The button creates nothing by itself. A click only emits createCommandRequested(), and whoever
// is connected to the panel carries on from there. The stretch added before the button pushes it
// to the right edge.
QWidget *PropertyPanel::commandCardToolbar()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("addCustomCommand"));
    add->setIcon(materialIcon(QStringLiteral("add"), colorScheme().primary));
    add->setMinimumSize(40, 40);
    add->setToolTip(QStringLiteral("Add custom command"));
    add->setAccessibleName(QStringLiteral("Add custom command"));
    setButtonKind(add, ButtonKind::bare);
    layout->addWidget(add);
    place(add);
    connect(add, &QToolButton::clicked, this, [this] { Q_EMIT createCommandRequested(); });
    return row;
}

// One caption, a swatch and, if onClearColor is given, a clear button. The row stores no colour:
// `current` is copied at build time and is both the swatch's colour and the picker's starting
// colour, so a new value shows up only once the row is built again. An empty onClearColor is how
// callers say that there is nothing to clear.
QWidget *PropertyPanel::buildColorRow(const QString &label, const QColor &current,
                                      std::function<void(const QColor &)> onColorPicked,
                                      std::function<void()> onClearColor)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("colorRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *caption = new QLabel(label + u':');
    caption->setFixedWidth(100);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    auto *swatch = new ColorSwatchButton(current, label, row);
    layout->addWidget(swatch);
    place(swatch);
    QPointer<PropertyPanel> self(this);
    connect(swatch, &QAbstractButton::clicked, this, [self, current, onColorPicked, swatch] {
        // The dialog's parent is the window, not the swatch, so deleting this row in a rebuild
        // does not take an open picker with it.
        auto *dialog = new LayoutColorPickerDialog(current, swatch->window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The panel may be rebuilt or gone when the picker closes.
        connect(dialog, &QDialog::accepted, dialog, [self, dialog, onColorPicked] {
            if (self && onColorPicked)
                onColorPicked(dialog->selectedColor());
        });
        // open() returns at once, so the result arrives through accepted(); cancelling calls
        // nothing. WA_DeleteOnClose then frees the dialog.
        dialog->open();
    });
    if (onClearColor) {
        auto *clear = new QToolButton;
        clear->setObjectName(QStringLiteral("clearColor"));
        clear->setIcon(materialIcon(QStringLiteral("close"), colorScheme().onSurfaceVariant, 18));
        clear->setToolTip(QStringLiteral("Clear color"));
        clear->setAccessibleName(QStringLiteral("Clear color: ") + label);
        setButtonKind(clear, ButtonKind::bare);
        layout->addWidget(clear);
        place(clear);
        connect(clear, &QToolButton::clicked, this, [onClearColor] { onClearColor(); });
    }
    layout->addStretch(1);
    return row;
}

// Builds the typography block from a snapshot in `options` and reports each user action as a
// TypographyChange with just the touched property set. Style buttons, switch and colour rows are
// new on each build and hold their callback directly. The size field is kept under fontSizeKey, so
// it finds its callback through m_typographyHandlers instead.
QWidget *PropertyPanel::buildLabelTypographyControls(const TypographyOptions &options)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("labelTypography"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Label typography"));
    setTextRole(title, TextRole::strong);
    column->addWidget(title);

    // Must be asked before ensureLineField(), after which the field exists in either case. Without
    // this check each rebuild would connect the kept field once more, and one keystroke would be
    // reported several times.
    const bool created = !lineField(options.fontSizeKey);
    QLineEdit *size = ensureLineField(options.fontSizeKey,
                                      options.fontSize ? shownNumber(*options.fontSize) : QString());
    size->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The field outlives this build; it reports through the latest callback.
    if (created)
        connect(size, &QLineEdit::textEdited, this, [this, size, key = options.fontSizeKey](const QString &text) {
            // Takes a copy on purpose: the handler may lead to a rebuild that replaces this map
            // entry, and the function being run must outlive that. An unknown key gives an empty
            // function, which is skipped.
            const auto handler = m_typographyHandlers.value(key);
            if (!handler)
                return;
            TypographyChange change;
            // Empty text means "no own size" and is sent as clearFontSize, not as a number. Typing
            // 14 sends fontSize = 14; text that readNumberField() refuses sends nothing, so the
            // last accepted size stays.
            if (text.trimmed().isEmpty()) {
                clearRefused(size);
                change.clearFontSize = true;
            } else {
                const std::optional<double> value = readNumberField(size, NumberRule::positive);
                if (!value)
                    return;
                change.fontSize = value;
            }
            handler(change);
        });
    // Runs on each build, not just the first, so the kept field reports to the callback of the
    // current options and not to one from an earlier build.
    m_typographyHandlers.insert(options.fontSizeKey, options.onTypographyChanged);
    column->addWidget(labelledField(QStringLiteral("Font size"), size));
    place(size);

    auto *style = new QLabel(QStringLiteral("Style"));
    setTextRole(style, TextRole::fieldCaption);
    column->addWidget(style);
    auto *styles = new QHBoxLayout;
    styles->setSpacing(6);
    const auto styleButton = [&](const QString &icon, const QString &name, bool on, auto makeChange) {
        QToolButton *button = styleToggle(icon, name, on);
        styles->addWidget(button);
        place(button);
        // Sends the opposite of the value this block was built with, without reading the button's
        // own checked state. Built with bold on, a click sends bold = false and leaves italic and
        // underline unset.
        connect(button, &QToolButton::clicked, this, [on, makeChange, callback = options.onTypographyChanged] {
            if (callback)
                callback(makeChange(!on));
        });
    };
    styleButton(QStringLiteral("format_bold"), QStringLiteral("Bold"), options.bold, [](bool v) {
        TypographyChange c;
        c.bold = v;
        return c;
    });
    styleButton(QStringLiteral("format_italic"), QStringLiteral("Italic"), options.italic, [](bool v) {
        TypographyChange c;
        c.italic = v;
        return c;
    });
    styleButton(QStringLiteral("format_underlined"), QStringLiteral("Underline"), options.underline, [](bool v) {
        TypographyChange c;
        c.underline = v;
        return c;
    });
    styles->addStretch(1);
    column->addLayout(styles);

    if (options.showLabelOutline) {
        auto *outline = new ToggleSwitch(QStringLiteral("Text outline"));
        outline->setObjectName(QStringLiteral("textOutline"));
        // Set before toggled is connected below; the other way round, building the block for a
        // label with an outline would itself report a change.
        outline->setChecked(options.labelOutline);
        column->addWidget(outline);
        place(outline);
        auto *subtitle = new QLabel(QStringLiteral(
            "Stroke behind the label. Off by default — enable when the fill makes the text hard to read."));
        subtitle->setWordWrap(true);
        setTextRole(subtitle, TextRole::secondary);
        column->addWidget(subtitle);
        connect(outline, &QCheckBox::toggled, this, [callback = options.onTypographyChanged](bool on) {
            TypographyChange c;
            c.labelOutline = on;
            if (callback)
                callback(c);
        });
        // The colour row exists only while the outline is on, so after switching it on the row
        // appears with the next build. Black is merely what the swatch shows when no colour is
        // stored, and in that case nullptr leaves out the clear button.
        if (options.labelOutline) {
            column->addWidget(buildColorRow(QStringLiteral("Outline color"),
                                            options.labelOutlineColor.value_or(QColor(Qt::black)),
                                            options.onOutlineColorPicked,
                                            options.labelOutlineColor ? options.onClearOutlineColor : nullptr));
            auto *note = new QLabel(QStringLiteral(
                "Leave cleared for auto contrast from label fill. Presets include black and white."));
            note->setWordWrap(true);
            setTextRole(note, TextRole::secondary);
            column->addWidget(note);
        }
    }
    // Same pattern as the outline colour: white stands in on the swatch while no text colour is
    // stored, and the clear button appears only once there is one to remove.
    if (options.showTextColor) {
        column->addWidget(buildColorRow(QStringLiteral("Text color"), options.textColor.value_or(QColor(Qt::white)),
                                        options.onTextColorPicked,
                                        options.textColor ? options.onClearTextColor : nullptr));
        auto *note = new QLabel(QStringLiteral("Leave cleared for auto contrast from fill"));
        note->setWordWrap(true);
        setTextRole(note, TextRole::secondary);
        column->addWidget(note);
    }
    return box;
}

} // namespace kelzo::layout
