#include "ui/remotes/hub/hub_target_strip.h"

#include "ui/app/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/selectable_chip.h"

#include <QApplication>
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
    if (m_inputs.selectedCount != 0)
        setTextColor(m_subtitle, colorScheme().onSurfaceVariant);

    // The chips are made anew; the keyboard focus stays on the chip of the same name.
    QWidget *focused = QApplication::focusWidget();
    const QString focusedName = focused && focused->parentWidget() == m_chipHost ? focused->objectName() : QString();
    // A chip may be the one whose click led here: it goes once its signal is done.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const bool enabled = m_inputs.enabled;
    auto selectable = [this](const QString &text, const QString &name, bool chosen, bool on,
                             std::function<void()> run) {
        auto *chip = new SelectableChip(text, m_chipHost);
        chip->setObjectName(name);
        chip->setChecked(chosen);
        chip->setEnabled(on);
        // The page decides what is chosen; a click only asks.
        connect(chip, &QPushButton::clicked, chip, [chip, chosen, run] {
            chip->setChecked(chosen);
            if (run)
                run();
        });
        m_chips->addWidget(chip);
    };
    auto action = [this](const QString &text, const QString &name, const QString &icon, bool on,
                         std::function<void()> run) {
        auto *chip = new QPushButton(text, m_chipHost);
        chip->setObjectName(name);
        chip->setAutoDefault(false);
        if (!icon.isEmpty())
            chip->setIcon(materialIcon(icon, colorScheme().onSurface, 18));
        setButtonKind(chip, ButtonKind::compact);
        chip->setEnabled(on);
        connect(chip, &QPushButton::clicked, chip, [run] {
            if (run)
                run();
        });
        m_chips->addWidget(chip);
    };

    selectable(QStringLiteral("All"), QStringLiteral("hubChipAll"), m_inputs.allSelected && m_inputs.memberCount > 0,
               enabled && m_inputs.memberCount > 0, m_inputs.onSelectAll);
    for (const RemoteHubGroup &group : std::as_const(m_inputs.groups)) {
        auto apply = m_inputs.onApplyGroup;
        selectable(QStringLiteral("%1 (%2)").arg(group.name).arg(group.memberIds.size()),
                   QStringLiteral("hubChipGroup_%1").arg(group.id),
                   m_inputs.activeGroupId && *m_inputs.activeGroupId == group.id, enabled, [apply, group] {
                       if (apply)
                           apply(group);
                   });
    }
    action(QStringLiteral("Clear"), QStringLiteral("hubChipClear"), QString(), enabled && m_inputs.selectedCount > 0,
           m_inputs.onClear);
    if (m_inputs.onSaveAsGroup)
        action(QStringLiteral("Save as group"), QStringLiteral("hubChipSaveGroup"), QStringLiteral("bookmark_border"),
               enabled, m_inputs.onSaveAsGroup);
    if (m_inputs.onManage)
        action(QStringLiteral("Manage"), QStringLiteral("hubChipManage"), QStringLiteral("folder_open"), enabled,
               m_inputs.onManage);
    if (!focusedName.isEmpty())
        if (QPushButton *again = chip(focusedName))
            again->setFocus(Qt::OtherFocusReason);
    m_chipHost->updateGeometry();
}

} // namespace kelzo::hub
