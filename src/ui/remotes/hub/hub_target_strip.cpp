/*
 * Turns one set of inputs into a subtitle and a row of chips. setInputs() first describes the
 * wanted chips as a list of specs, then either keeps the present buttons or builds new ones, and
 * last refreshes the action and chosen state stored under each chip's name. A click looks its
 * action up by that name, so a button that is kept still runs the newest callback. The chosen look
 * comes from the inputs alone, not from the click.
 */
#include "ui/remotes/hub/hub_target_strip.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/selectable_chip.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::hub {

namespace {

QString stripRemotesWord(int count)
{
    return count == 1 ? QStringLiteral(" remote") : QStringLiteral(" remotes");
}

} // namespace

HubTargetStrip::HubTargetStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hubTargetStrip"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("hubStripSubtitle"));
    m_subtitle->setWordWrap(true);
    column->addWidget(m_subtitle);
    m_chipHost = new QWidget(this);
    m_chips = new FlowLayout(m_chipHost);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacings(6, 6);
    column->addWidget(m_chipHost);
}

// The first case that fits wins, from an empty hub to a plain count. Three selected members that
// match the group "Den" give "Sending to Den · 3 remotes"; if the active id is not among the
// groups, the text falls through to "3 remotes selected".
QString HubTargetStrip::subtitle(const HubTargetStripInputs &inputs)
{
    if (inputs.memberCount == 0)
        return QStringLiteral("Add remotes to the hub");
    if (inputs.selectedCount == 0)
        return QStringLiteral("Nothing selected — pick remotes or All");
    if (inputs.allSelected)
        return QStringLiteral("Sending to all · %1").arg(inputs.memberCount) + stripRemotesWord(inputs.memberCount);
    if (inputs.activeGroupId)
        for (const RemoteHubGroup &group : inputs.groups)
            if (group.id == *inputs.activeGroupId)
                return QStringLiteral("Sending to %1 · %2").arg(group.name).arg(inputs.selectedCount)
                       + stripRemotesWord(inputs.selectedCount);
    return QString::number(inputs.selectedCount) + stripRemotesWord(inputs.selectedCount) + QStringLiteral(" selected");
}

QString HubTargetStrip::subtitleText() const
{
    return m_subtitle->text();
}

// Read from the layout, not from a separate list, so the order is the one shown and chips already
// taken out are not found.
QList<QPushButton *> HubTargetStrip::chips() const
{
    QList<QPushButton *> list;
    for (int i = 0; i < m_chips->count(); ++i)
        if (auto *button = qobject_cast<QPushButton *>(m_chips->itemAt(i)->widget()))
            list << button;
    return list;
}

QPushButton *HubTargetStrip::chip(const QString &objectName) const
{
    for (QPushButton *button : chips())
        if (button->objectName() == objectName)
            return button;
    return nullptr;
}

void HubTargetStrip::setInputs(HubTargetStripInputs inputs)
{
    m_inputs = std::move(inputs);
    m_subtitle->setText(subtitle(m_inputs));
    setTextRole(m_subtitle, m_inputs.selectedCount == 0 ? TextRole::error : TextRole::strong);
    // Replaces the colour of the strong role, so only the empty selection stands out as an error.
    if (m_inputs.selectedCount != 0)
        setTextColor(m_subtitle, colorScheme().onSurfaceVariant);

    struct Spec
    {
        QString name;
        QString text;
        QString icon;
        bool selectable = false;
        bool chosen = false;
        bool enabled = false;
        std::function<void()> run;
    };
    const bool enabled = m_inputs.enabled;
    QList<Spec> specs;
    specs.append({QStringLiteral("hubChipAll"), QStringLiteral("All"), QString(), true,
                  m_inputs.allSelected && m_inputs.memberCount > 0, enabled && m_inputs.memberCount > 0,
                  m_inputs.onSelectAll});
    for (const RemoteHubGroup &group : std::as_const(m_inputs.groups)) {
        auto apply = m_inputs.onApplyGroup;
        // The id makes the name unique even when two groups share a title. The size is part of the
        // text, so going from "Den (3)" to "Den (4)" rebuilds the chips. The action holds its own
        // copy of the group and does not depend on m_inputs staying unchanged.
        specs.append({QStringLiteral("hubChipGroup_%1").arg(group.id),
                      QStringLiteral("%1 (%2)").arg(group.name).arg(group.memberIds.size()), QString(), true,
                      m_inputs.activeGroupId && *m_inputs.activeGroupId == group.id, enabled, [apply, group] {
                          if (apply)
                              apply(group);
                      }});
    }
    specs.append({QStringLiteral("hubChipClear"), QStringLiteral("Clear"), QString(), false, false,
                  enabled && m_inputs.selectedCount > 0, m_inputs.onClear});
    if (m_inputs.onSaveAsGroup)
        specs.append({QStringLiteral("hubChipSaveGroup"), QStringLiteral("Save as group"), QStringLiteral("bookmark_border"),
                      false, false, enabled, m_inputs.onSaveAsGroup});
    if (m_inputs.onManage)
        specs.append({QStringLiteral("hubChipManage"), QStringLiteral("Manage"), QStringLiteral("folder_open"), false,
                      false, enabled, m_inputs.onManage});

    // The chips stay while their names and texts do, so the keyboard focus stays too.
    QList<QPushButton *> current = chips();
    // Chosen and enabled are left out of the comparison because they are updated in place below;
    // the size check keeps the indexing within both lists.
    bool same = current.size() == specs.size();
    for (int i = 0; same && i < specs.size(); ++i)
        same = current[i]->objectName() == specs[i].name && current[i]->text() == specs[i].text;
    if (!same) {
        // A chip may be the one whose click led here: it goes once its signal is done.
        while (QLayoutItem *item = m_chips->takeAt(0)) {
            if (QWidget *old = item->widget()) {
                // Deletion waits for the event loop, so the old chip is hidden now to keep it from
                // showing beside its replacement.
                old->hide();
                old->deleteLater();
            }
            // takeAt() hands over the layout item, and deleting that does not delete the widget it
            // held.
            delete item;
        }
        current.clear();
        for (const Spec &spec : std::as_const(specs)) {
            QPushButton *chip = spec.selectable ? new SelectableChip(spec.text, m_chipHost)
                                                : new QPushButton(spec.text, m_chipHost);
            chip->setObjectName(spec.name);
            chip->setAutoDefault(false);
            // The actions look like the chips beside them, without a chosen state.
            if (!spec.selectable)
                chip->setProperty("chip", true);
            if (!spec.icon.isEmpty())
                chip->setIcon(materialIcon(spec.icon, colorScheme().onSurface, 18));
            const QString name = spec.name;
            // The page decides what is chosen; a click only asks.
            connect(chip, &QPushButton::clicked, this, [this, chip, name] {
                // A checkable button has already flipped itself when clicked arrives, so the
                // stored state is put back before the action runs.
                if (chip->isCheckable())
                    chip->setChecked(m_chosen.value(name));
                // Runs a copy, because the action may lead back into setInputs(), which clears
                // m_actions. An absent callback does nothing.
                if (const std::function<void()> run = m_actions.value(name))
                    run();
            });
            m_chips->addWidget(chip);
            current << chip;
        }
    }
    // Refilled on every call, also when the buttons were kept; otherwise they would go on running
    // the callbacks of the previous inputs.
    m_actions.clear();
    m_chosen.clear();
    for (int i = 0; i < specs.size(); ++i) {
        m_actions.insert(specs[i].name, specs[i].run);
        m_chosen.insert(specs[i].name, specs[i].chosen);
        // The specs and the buttons share one order here, whether kept or rebuilt. On a button
        // that is not checkable, setChecked() has no effect.
        current[i]->setChecked(specs[i].chosen);
        current[i]->setEnabled(specs[i].enabled);
    }
    // A chosen chip grows by its check mark.
    m_chips->invalidate();
    m_chipHost->updateGeometry();
}

} // namespace kelzo::hub
