/*
 * Edits one option of a radio group through two fields, its label and its value. build() takes the
 * option's position from the edit controller, and each field writes its text back to that position
 * in a copy of the whole list, which then goes to the edit sink. The fields are kept by a key made
 * of group id and position, and their handlers are wired only once. Before writing, a handler
 * therefore checks that its group is still the selected one.
 */
#include "ui/layout/editor/property_panel/radio_option_section.h"

#include "core/layout/editor/component_kind_edits.h"
#include "core/layout/model/choice_group_components.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/choice_section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

const QColor kRadioOptionHeaderBlue(0xFF0D2A4Au);

// Null when nothing is selected or the selected component is no radio group.
std::shared_ptr<RadioGroupComponent> radioOfOption(const PropertyPanel &panel)
{
    return std::dynamic_pointer_cast<RadioGroupComponent>(panel.config().selectedComponent);
}

QFrame *radioOptionHeader(PropertyPanel &panel, int index)
{
    auto *banner = new QFrame;
    banner->setObjectName(QStringLiteral("radioOptionHeader"));
    banner->setAutoFillBackground(true);
    QPalette palette = banner->palette();
    palette.setColor(QPalette::Window, kRadioOptionHeaderBlue);
    banner->setPalette(palette);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(10, 8, 6, 8);
    row->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(materialIconPixmap(QStringLiteral("radio_button_checked"), 20, colorScheme().secondary,
                                       banner->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    // Positions count from 0 but are shown from 1: index 2 reads "Editing option 3".
    auto *text = new QLabel(QStringLiteral("Editing option ") + QString::number(index + 1));
    text->setObjectName(QStringLiteral("radioOptionHeaderText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto *back = new QPushButton(QStringLiteral("Back to Group"));
    back->setObjectName(QStringLiteral("radioBackToGroup"));
    setButtonKind(back, ButtonKind::link);
    row->addWidget(back, 0, Qt::AlignVCenter);
    panel.place(back);
    QPointer<PropertyPanel> self(&panel);
    QObject::connect(back, &QPushButton::clicked, back, [self] {
        // Only the option's selection is cleared here, through the controller; the radio group
        // itself is not edited. Without a controller the click does nothing.
        if (self && self->config().editController)
            self->config().editController->clearSingleSelectionInRadio();
    });
    return banner;
}

// One field of the option: its text, as typed, goes to position `index` of
// the labels (or the values) of the radio group shown when it is typed.
QLineEdit *radioOptionField(PropertyPanel &panel, const QString &key, const QString &initial, const QString &radioId,
                       int index, bool label)
{
    QLineEdit *field = panel.ensureLineField(key, initial);
    QPointer<PropertyPanel> self(&panel);
    // The handler of the first build stays connected, which works because all it captures also
    // follows from the field's key: group id, position, and label or value. A key lacking one of
    // these would send text to the wrong entry.
    onEachEdit(field, "radioOptionEdits", &panel, [self, radioId, index, label](const QString &typed) {
        const std::shared_ptr<RadioGroupComponent> radio = self ? radioOfOption(*self) : nullptr;
        // Compares ids because another radio group may be selected by now; its option at the same
        // position must not receive this text.
        if (!radio || radio->id != radioId || !self->config().edits)
            return;
        QStringList list = label ? radio->options : radio->optionValues;
        // Options may have been removed since the field was built, and writing past the end of the
        // list is not allowed.
        if (index >= list.size())
            return;
        // `list` is a copy, so the component itself changes only through the edit sink. Typing
        // "Off" at index 1 of the labels On, Old sends On, Off.
        list[index] = typed;
        RadioGroupChanges changes;
        (label ? changes.options : changes.optionValues) = list;
        updateRadioGroup(self->editTarget(), *self->config().edits, changes);
    });
    panel.place(field);
    return field;
}

} // namespace

QWidget *RadioOptionSection::build(PropertyPanel &panel)
{
    const std::shared_ptr<RadioGroupComponent> radio = radioOfOption(panel);
    if (!radio)
        return nullptr;
    const EditModeController *controller = panel.config().editController;
    // With no controller or no chosen option the first one is edited. The range check below still
    // applies, so a group without options yields nullptr.
    const int index = controller ? controller->selectedRadioOptionIndex().value_or(0) : 0;
    if (index < 0 || index >= radio->options.size())
        return nullptr;
    const QString n = QString::number(index);

    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("radioOptionSection"));
    auto *cards = new QVBoxLayout(section);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);
    cards->addWidget(radioOptionHeader(panel, index));

    QVBoxLayout *column = nullptr;
    cards->addWidget(sectionCard(QStringLiteral("Option label"), column, QStringLiteral("radioOptionCard")));
    column->addWidget(sectionNote(QStringLiteral("Label shown on this button")));
    // For group "r1" and index 2 the key is radio_option_label_r1_2. The value field below uses
    // another prefix, so the two do not share one widget.
    column->addWidget(radioOptionField(panel, QStringLiteral("radio_option_label_") + radio->id + u'_' + n,
                                  radio->options.at(index), radio->id, index, true));
    auto *valueHeading = new QLabel(QStringLiteral("Value (for selected check)"));
    setTextRole(valueHeading, TextRole::strong);
    column->addSpacing(6);
    column->addWidget(valueHeading);
    column->addWidget(sectionNote(QStringLiteral("Variable value that selects this option")));
    column->addWidget(radioOptionField(panel, QStringLiteral("radio_option_value_") + radio->id + u'_' + n,
                                  index < radio->optionValues.size() ? radio->optionValues.at(index) : QString(),
                                  radio->id, index, false));
    return section;
}

} // namespace kelzo::layout
