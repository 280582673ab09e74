/*
 * Adds three rows to a card's column, each showing the component's present value and sending a
 * change object of kind `C` through the panel member it is given. The handlers hold the panel by a
 * guarded pointer and do nothing once it is gone. The aspect-ratio row also looks the component up
 * again on each edit, because it derives the height from the current width.
 */
#pragma once

// The framing rows an image card and a stream preview card share: the
// aspect-ratio field, the fit picker and the lock on the canvas. `C` is the
// kind (ImageComponent, RTSPComponent); its edit goes through the panel
// member `update`.
#include "core/layout/model/image_component.h"
#include "ui/layout/editor/property_panel/image_sizing.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::layout {

// `C` cannot be deduced from this type, as it only appears inside `C::Changes`; the `component`
// argument of each function settles it.
template <typename C>
using KindUpdate = void (PropertyPanel::*)(const typename C::Changes &);

// The order is the order in the picker, and the first entry doubles as the fallback when a fit is
// not found.
inline const QList<QPair<QString, ImageFit>> &framingFitChoices()
{
    static const QList<QPair<QString, ImageFit>> items{
        {QStringLiteral("Cover"), ImageFit::cover},          {QStringLiteral("Contain"), ImageFit::contain},
        {QStringLiteral("Fill (stretch)"), ImageFit::fill},  {QStringLiteral("Fit width"), ImageFit::fitWidth},
        {QStringLiteral("Fit height"), ImageFit::fitHeight}, {QStringLiteral("Scale down"), ImageFit::scaleDown},
        {QStringLiteral("None"), ImageFit::none}};
    return items;
}

// A ratio r > 0 locks the box to it and sets the height from the width;
// empty text removes the ratio; anything else is ignored.
template <typename C>
void addAspectRatioField(PropertyPanel &panel, QVBoxLayout *column, const QString &key, const char *marker,
                         const C &component, KindUpdate<C> update)
{
    QPointer<PropertyPanel> self(&panel);
    QLineEdit *ratio = panel.ensureLineField(
        key, component.aspectRatio ? ImageSizing::ratioText(*component.aspectRatio) : QString());
    onEachEdit(ratio, marker, &panel, [self, update, ratio](const QString &typed) {
        // Looked up at edit time, so the width used below is the present one and not that of the
        // build; another kind being selected ends the edit here.
        const auto shown = self ? selectedComponentAs<C>(self->config()) : nullptr;
        if (!shown)
            return;
        typename C::Changes changes;
        if (typed.trimmed().isEmpty()) {
            clearRefused(ratio);
            // Only the ratio is cleared; the lock flag and the height are left out of this change.
            changes.clearAspectRatio = true;
            (self.data()->*update)(changes);
            return;
        }
        const std::optional<double> value = readNumberField(ratio, NumberRule::positive);
        if (!value)
            return;
        // A width of 320 with a typed ratio of 1.6 gives a height of 200. The positive rule above
        // keeps 0 out of the division. Ratio, lock and height go out in one change, so they are
        // applied together.
        const double height = shown->width / *value;
        changes.aspectRatio = *value;
        changes.lockAspectRatio = true;
        changes.height = height;
        (self.data()->*update)(changes);
        // The height has its own field in the panel, which would otherwise keep showing the old
        // number; it may be absent, and then only the model changes.
        if (QLineEdit *heightField = self->lineField(QStringLiteral("height")))
            heightField->setText(ImageSizing::sizeText(height));
    });
    column->addWidget(labelledField(QStringLiteral("Aspect ratio (width ÷ height)"), ratio));
    panel.place(ratio);
}

template <typename C>
void addFitPicker(PropertyPanel &panel, QVBoxLayout *column, const QString &name, const C &component,
                  KindUpdate<C> update)
{
    QPointer<PropertyPanel> self(&panel);
    auto *fit = new QComboBox;
    fit->setObjectName(name);
    for (const auto &[label, value] : framingFitChoices())
        fit->addItem(label, int(value));
    // findData returns -1 for a value that is not in the list, which max turns into index 0,
    // "Cover".
    fit->setCurrentIndex(std::max(fit->findData(int(component.fit)), 0));
    column->addWidget(labelledField(QStringLiteral("Object fit"), fit));
    panel.place(fit);
    // `activated` fires for the user's choice only, so setting the index from code sends no edit.
    QObject::connect(fit, &QComboBox::activated, fit, [self, fit, update](int index) {
        if (!self)
            return;
        typename C::Changes changes;
        // The enum value travels as the item's data, so the list can be reordered without changing
        // what is sent.
        changes.fit = ImageFit(fit->itemData(index).toInt());
        (self.data()->*update)(changes);
    });
}

// `freeNote` is the subtitle while the component is not locked.
template <typename C>
void addLockOnCanvas(PropertyPanel &panel, QVBoxLayout *column, const QString &name, const QString &freeNote,
                     const C &component, KindUpdate<C> update)
{
    QPointer<PropertyPanel> self(&panel);
    auto *lock = new ToggleSwitch(QStringLiteral("Lock on canvas"));
    lock->setObjectName(name);
    lock->setChecked(component.locked);
    column->addWidget(lock);
    // The note is picked from the state at build time; toggling the switch does not rewrite it
    // here.
    column->addWidget(sectionNote(component.locked ? QStringLiteral("Drag pans the canvas. Click to select, click again "
                                                                    "to deselect. Unlock (or the canvas chip) to move.")
                                                   : freeNote,
                                  name + QStringLiteral("Note")));
    panel.place(lock);
    // `clicked` is not emitted by setChecked, so showing the stored state sends nothing back.
    QObject::connect(lock, &QCheckBox::clicked, lock, [self, update](bool on) {
        if (!self)
            return;
        typename C::Changes changes;
        changes.locked = on;
        (self.data()->*update)(changes);
    });
}

} // namespace kelzo::layout
