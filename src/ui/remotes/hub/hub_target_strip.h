#pragma once

// The strip above the command board that says where the next key goes, with
// the "All" chip, one chip per group, "Clear", "Save as group" and "Manage".
// It holds no state; an absent callback hides its chip.
#include "core/remotes/hub/remote_hub_group.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kelzo {
class FlowLayout;
}

namespace kelzo::hub {

struct HubTargetStripInputs
{
    int memberCount = 0;
    int selectedCount = 0;
    bool allSelected = false;
    // The visible groups, each with only its live member ids.
    QList<RemoteHubGroup> groups;
    std::optional<qint64> activeGroupId;
    std::function<void()> onSelectAll;
    std::function<void()> onClear;
    std::function<void(const RemoteHubGroup &)> onApplyGroup;
    std::function<void()> onManage;
    std::function<void()> onSaveAsGroup;
    bool enabled = true;
};

class HubTargetStrip : public QWidget
{
    Q_OBJECT
public:
    explicit HubTargetStrip(QWidget *parent = nullptr);
    void setInputs(HubTargetStripInputs inputs);

    static QString subtitle(const HubTargetStripInputs &inputs);
    QString subtitleText() const;
    // The chips in their order, by object name: hubChipAll, hubChipGroup_<id>,
    // hubChipClear, hubChipSaveGroup, hubChipManage.
    QList<QPushButton *> chips() const;
    QPushButton *chip(const QString &objectName) const;

private:
    HubTargetStripInputs m_inputs;
    QLabel *m_subtitle;
    QWidget *m_chipHost;
    FlowLayout *m_chips;
    QHash<QString, std::function<void()>> m_actions;
    QHash<QString, bool> m_chosen;
};

} // namespace kelzo::hub
