/*
 * Builds the property cards for four navigation components: popup menu, page jump dropdown, page
 * jump button and device panel button. Each build function casts the selection to its kind,
 * returns null if that fails, and gets a sender from kindSender that the card's controls share. A
 * control fills a Changes object with what it touched, and the sender passes it to the edit
 * function of that kind through the panel's edit sink. Label fields, the macro picker and the look
 * of the two buttons come from common templates, which work for any Changes type with the matching
 * members.
 */
#include "ui/layout/editor/property_panel/navigation_properties_section.h"

#include "core/layout/editor/component_kind_edits.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/dropdown_components.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/action_items_editor.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace kelzo::layout {

namespace {

// Shown in the colour row when a button has no background colour of its own. It is only a display
// value and is not written to the component.
const QColor kJumpButtonBlue(0xFF2196F3u);

// A label field of the map whose every keystroke goes to `onTyped`.
QWidget *navigationLabelField(PropertyPanel &panel, const QString &key, const QString &caption, const QString &seed,
                    const char *marker, std::function<void(const QString &)> onTyped)
{
    QLineEdit *field = panel.ensureLineField(key, seed);
    onEachEdit(field, marker, &panel, std::move(onTyped));
    panel.place(field);
    return labelledField(caption, field);
}

// The colour row, typography, shape and radius the two buttons share.
template <typename Changes>
void addButtonLook(PropertyPanel &panel, QVBoxLayout *column, const QString &keyPrefix, const QString &id,
                   const ButtonLook &look, const LabelTypography &typography,
                   std::function<void(const Changes &)> send)
{
    // The clear action is passed only when a colour is stored; otherwise an empty function tells
    // the row there is nothing to clear.
    QWidget *colorRow = panel.buildColorRow(
        QStringLiteral("Color"), look.backgroundColor.value_or(kJumpButtonBlue), sendsAs(send, &Changes::backgroundColor),
        look.backgroundColor ? raises(send, &Changes::clearBackgroundColor) : std::function<void()>());
    colorRow->setObjectName(QStringLiteral("backgroundColorRow"));
    column->addWidget(colorRow);
    // The key joins the card's prefix, "fontSize_" and the component's id, so prefix "pjb_" and id
    // "b1" give "pjb_fontSize_b1". Two buttons of one kind therefore do not share a font size key.
    column->addWidget(
        panel.buildLabelTypographyControls(labelTypographyOptions(keyPrefix + QStringLiteral("fontSize_") + id, typography, send)));
    column->addWidget(sectionShapePicker(panel, look.shape, QStringLiteral("shapePicker"), [send](ButtonShape shape) {
        Changes changes;
        changes.shape = shape;
        send(changes);
    }));
    // Only a rounded rectangle has a radius to edit. Because of this early return, a control meant
    // for every shape must be added above this line.
    if (look.shape != ButtonShape::roundedRectangle)
        return;
    QLineEdit *radius = panel.ensureLineField(keyPrefix + QStringLiteral("borderRadius"), radiusFieldText(look.borderRadius));
    radius->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Reads the field itself and not the signal's text. A text that is no number, or a negative
    // one, sends nothing, so the last valid radius stays.
    onEachEdit(radius, "navigationRadiusEdits", &panel, [send, radius](const QString &) {
        if (const std::optional<double> value = readNumberField(radius, NumberRule::nonNegative)) {
            Changes changes;
            changes.borderRadius = value;
            send(changes);
        }
    });
    column->addWidget(labelledField(QStringLiteral("Border Radius"), radius));
    panel.place(radius);
}

template <typename Changes>
QWidget *followUpMacro(PropertyPanel &panel, const std::optional<QString> &bound,
                       std::function<void(const Changes &)> send)
{
    return sectionMacroPicker(panel, QStringLiteral("Follow-up macro (optional)"), bound, QStringLiteral("macroPicker"),
                              [send](const std::optional<QString> &picked) {
                                  Changes changes;
                                  // Choosing no macro arrives as an empty optional, which on its
                                  // own would look like an untouched field. The clear flag tells
                                  // the two apart: a picked macro sends its id with the flag off,
                                  // no macro sends no id with the flag on.
                                  changes.macroId = picked;
                                  changes.clearMacroId = !picked;
                                  send(changes);
                              });
}

// Ties a card's edits to one component kind. The returned function can be copied into any number
// of handlers, since it holds only a guarded panel pointer and a plain function pointer.
template <typename T, typename Changes>
std::function<void(const Changes &)> kindSender(PropertyPanel &panel,
                                            bool (*edit)(const EditTarget &, EditSink &, const Changes &))
{
    QPointer<PropertyPanel> self(&panel);
    return [self, edit](const Changes &changes) {
        // The kind is checked at sending time as well as at build time. A late signal from this
        // card's controls is dropped if the panel is gone or now shows another kind.
        if (!self || !selectedComponentAs<T>(self->config()))
            return;
        // A panel without an edit sink drops the change silently. The edit's bool result is not
        // passed on, so controls do not learn whether it took effect.
        if (EditSink *sink = self->config().edits)
            edit(self->editTarget(), *sink, changes);
    };
}

} // namespace

QWidget *NavigationPropertiesSection::buildPopupMenu(PropertyPanel &panel)
{
    const auto menu = selectedComponentAs<PopupMenuComponent>(panel.config());
    if (!menu)
        return nullptr;
    // T cannot be deduced from the edit function and is therefore named here, while Changes
    // follows from the signature of updatePopupMenu.
    const auto send = kindSender<PopupMenuComponent>(panel, &updatePopupMenu);
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QStringLiteral("Popup Menu"), column, QStringLiteral("popupMenuCard"));
    // A missing label is shown as an empty field. Emptying the field sends an empty text, not a
    // removal of the label.
    column->addWidget(navigationLabelField(panel, QStringLiteral("popupMenu_label"), QStringLiteral("Label"),
                                 menu->label.value_or(QString()), "popupMenuLabelEdits", [send](const QString &typed) {
                                     PopupMenuChanges changes;
                                     changes.label = typed;
                                     send(changes);
                                 }));
    column->addWidget(
        panel.buildLabelTypographyControls(labelTypographyOptions(QStringLiteral("pm_fontSize_") + menu->id, *menu, send)));
    // The items editor hands back the complete list after a change, so the edit replaces the list
    // instead of describing a single insertion or move.
    column->addWidget(ActionItemsEditor::build(
        panel, menu->items,
        [send](const QList<LayoutActionItem> &items) {
            PopupMenuChanges changes;
            changes.items = items;
            send(changes);
        },
        ActionItemsEditor::Options()));
    return card;
}

QWidget *NavigationPropertiesSection::buildPageJumpDropdown(PropertyPanel &panel)
{
    const auto dropdown = selectedComponentAs<PageJumpDropdownComponent>(panel.config());
    if (!dropdown)
        return nullptr;
    const auto send = kindSender<PageJumpDropdownComponent>(panel, &updatePageJumpDropdown);
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QStringLiteral("Page Jump Dropdown"), column, QStringLiteral("pageJumpDropdownCard"));
    column->addWidget(navigationLabelField(panel, QStringLiteral("pjd_label"), QStringLiteral("Field label"),
                                 dropdown->label.value_or(QString()), "pageJumpDropdownLabelEdits",
                                 [send](const QString &typed) {
                                     PageJumpDropdownChanges changes;
                                     changes.label = typed;
                                     send(changes);
                                 }));
    column->addWidget(panel.macroFilterField());
    column->addWidget(followUpMacro(panel, dropdown->macroId, send));

    // Without a document the list stays empty, which disables the switch below and leaves no page
    // boxes to build.
    QList<PagePtr> pages;
    if (panel.config().document)
        pages = panel.config().document->layout().pages;
    QStringList allIds;
    for (const PagePtr &page : pages)
        allIds << page->id;
    // An empty id list has a meaning of its own here, namely every page. The flag marks it as
    // intended, so it is set on each send, whether the list is empty or not.
    const auto sendPages = [send](const QStringList &ids) {
        PageJumpDropdownChanges changes;
        changes.pageIds = ids;
        changes.allowEmptyPageIds = true;
        send(changes);
    };
    // There is no separate stored setting for "all pages"; it is derived from the empty list.
    const bool everyPage = dropdown->pageIds.isEmpty();
    auto *all = new ToggleSwitch(QStringLiteral("Include all pages"));
    all->setObjectName(QStringLiteral("includeAllPages"));
    all->setChecked(everyPage);
    all->setEnabled(!pages.isEmpty());
    column->addWidget(all);
    panel.place(all);
    // Turning the switch on sends an empty list. Turning it off sends the ids of all current
    // pages, so the dropdown keeps its contents and the user unticks from there: with pages a, b
    // and c, switching off gives a, b, c, and unticking b leaves a, c. The ids are those known
    // when the card was built.
    QObject::connect(all, &QCheckBox::clicked, all,
                     [sendPages, allIds](bool on) { sendPages(on ? QStringList() : allIds); });
    column->addWidget(sectionNote(everyPage ? QStringLiteral("Dropdown lists every operation page at runtime")
                                            : QStringLiteral("Only checked pages appear in the dropdown"),
                                  QStringLiteral("includeAllPagesNote")));
    // The boxes exist only for an explicit list. In the other case each would be unticked, since
    // the stored list is empty, although every page is shown.
    if (!everyPage) {
        auto *caption = new QLabel(QStringLiteral("Pages in dropdown"));
        setTextRole(caption, TextRole::strong);
        column->addWidget(caption);
        for (const PagePtr &page : pages) {
            auto *box = new QCheckBox(page->name);
            box->setObjectName(QStringLiteral("pageInDropdown_") + page->id);
            box->setChecked(dropdown->pageIds.contains(page->id));
            column->addWidget(box);
            panel.place(box);
            // The handler captures the page's id by value and reads the stored list anew on each
            // click. Working from the list seen at build time would undo ticks made since then.
            QObject::connect(box, &QCheckBox::clicked, box,
                             [self = QPointer<PropertyPanel>(&panel), sendPages, pageId = page->id](bool on) {
                                 const auto shown =
                                     self ? selectedComponentAs<PageJumpDropdownComponent>(self->config()) : nullptr;
                                 if (!shown)
                                     return;
                                 // A newly ticked page goes to the end, so the stored order
                                 // follows the ticking and not the page order. The contains test
                                 // prevents duplicates, and removeAll takes out every occurrence.
                                 // Unticking the last page leaves an empty list, which stands for
                                 // every page.
                                 QStringList next = shown->pageIds;
                                 if (on && !next.contains(pageId))
                                     next.append(pageId);
                                 else if (!on)
                                     next.removeAll(pageId);
                                 sendPages(next);
                             });
        }
    }
    return card;
}

QWidget *NavigationPropertiesSection::buildPageJumpButton(PropertyPanel &panel)
{
    const auto button = selectedComponentAs<PageJumpButtonComponent>(panel.config());
    if (!button)
        return nullptr;
    const auto send = kindSender<PageJumpButtonComponent>(panel, &updatePageJumpButton);
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QStringLiteral("Page Jump Button"), column, QStringLiteral("pageJumpButtonCard"));
    column->addWidget(navigationLabelField(panel, QStringLiteral("pjb_text"), QStringLiteral("Label"),
                                 button->text.value_or(QString()), "pageJumpButtonTextEdits",
                                 [send](const QString &typed) {
                                     PageJumpButtonChanges changes;
                                     changes.text = typed;
                                     send(changes);
                                 }));
    QComboBox *target = sectionPicker(QStringLiteral("targetPagePicker"));
    // The bound page's id is passed along with the panel, so the entries are made with knowledge
    // of the current target.
    addPickerEntries(target, operationPageDropdownItems(panel, button->targetPageId));
    // An invalid QVariant stands for "no target", both here when showing the value and below when
    // reading the chosen entry.
    showPickerValue(target, button->targetPageId ? QVariant(*button->targetPageId) : QVariant());
    column->addWidget(labelledField(QStringLiteral("Target page"), target));
    panel.place(target);
    // Reacts to the user's choice only; setting the shown value from code does not emit activated.
    // An entry without an id becomes the clear flag, because leaving the id unset would mean no
    // change.
    QObject::connect(target, &QComboBox::activated, target, [send, target](int index) {
        const QVariant id = target->itemData(index);
        PageJumpButtonChanges changes;
        if (id.isValid())
            changes.targetPageId = id.toString();
        else
            changes.clearTargetPageId = true;
        send(changes);
    });
    column->addWidget(panel.macroFilterField());
    column->addWidget(followUpMacro(panel, button->macroId, send));
    // The button is passed twice since it serves both as the look and as the typography source.
    // The shared controls come last in the card, and their keys start with the given prefix.
    addButtonLook(panel, column, QStringLiteral("pjb_"), button->id, *button, *button, send);
    return card;
}

QWidget *NavigationPropertiesSection::buildDevicePanelButton(PropertyPanel &panel)
{
    const auto button = selectedComponentAs<DevicePanelButtonComponent>(panel.config());
    if (!button)
        return nullptr;
    const auto send = kindSender<DevicePanelButtonComponent>(panel, &updateDevicePanelButton);
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QStringLiteral("Device Panel Button"), column, QStringLiteral("devicePanelButtonCard"));
    column->addWidget(navigationLabelField(panel, QStringLiteral("dpb_text"), QStringLiteral("Label"),
                                 button->text.value_or(QString()), "devicePanelButtonTextEdits",
                                 [send](const QString &typed) {
                                     DevicePanelButtonChanges changes;
                                     changes.text = typed;
                                     send(changes);
                                 }));
    // The list is fetched once, so the picker's entries and the missing-device check below work
    // from the same devices.
    const QList<DeviceItem> devices = panel.homeDevices();
    QComboBox *target = sectionPicker(QStringLiteral("targetRemotePicker"));
    addPickerEntries(target, remoteDeviceDropdownItems(devices, button->targetDeviceId));
    showPickerValue(target, button->targetDeviceId ? QVariant(*button->targetDeviceId) : QVariant());
    column->addWidget(labelledField(QStringLiteral("Target remote"), target));
    panel.place(target);
    QObject::connect(target, &QComboBox::activated, target, [send, target](int index) {
        // Device ids are 64-bit numbers, unlike the text ids of pages, hence toLongLong. An entry
        // without an id clears the target.
        const QVariant id = target->itemData(index);
        DevicePanelButtonChanges changes;
        if (id.isValid())
            changes.targetDeviceId = id.toLongLong();
        else
            changes.clearTargetDeviceId = true;
        send(changes);
    });
    // The warning needs a bound device that matches none in the list; an unbound button gives
    // none. isSet is tested before get, so a device that has no id yet is passed over and cannot
    // count as a match. The binding itself is left as it is.
    if (button->targetDeviceId
        && std::none_of(devices.begin(), devices.end(), [id = *button->targetDeviceId](const DeviceItem &device) {
               return device.id.isSet() && device.id.get() == id;
           }))
        column->addWidget(sectionNote(QStringLiteral("Bound device is missing from the home list."),
                                      QStringLiteral("missingDeviceWarning"), kSectionWarningOrange));
    addButtonLook(panel, column, QStringLiteral("dpb_"), button->id, *button, *button, send);
    return card;
}

} // namespace kelzo::layout
