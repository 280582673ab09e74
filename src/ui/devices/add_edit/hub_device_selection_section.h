#pragma once

// The members of a page's selection of stored records: a header with their
// count and "Add Devices", one card per member with remove and, where the
// page allows it, the default star. The page owns the list and the default;
// the section only announces changes and is told the new values.
#include "ui/devices/add_edit/hub_device_selection_config.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelzo {

class DeviceData;

class HubDeviceSelectionSection : public QWidget
{
    Q_OBJECT
public:
    HubDeviceSelectionSection(const DeviceData &store, HubDeviceSelectionConfig config, QWidget *parent = nullptr);

    void setSelectedIds(const QList<qint64> &ids);
    void setDefaultId(std::optional<qint64> id);
    void setCurrentHubId(std::optional<qint64> id);
    const QList<qint64> &selectedIds() const { return m_selectedIds; }

    // The ids of the cards shown: the selected ids that name a stored record.
    QList<qint64> shownIds() const;
    QPushButton *addButton() const { return m_add; }
    QLabel *titleLabel() const { return m_title; }

    // Opens the picker and announces its answer.
    QCoro::Task<> openPicker();

Q_SIGNALS:
    void selectedIdsChanged(QList<qint64> ids);
    void defaultIdChanged(std::optional<qint64> id);

private:
    void rebuild();
    QWidget *memberCard(const DeviceItem &record);
    void removeMember(qint64 id);
    void toggleDefault(qint64 id);

    const DeviceData &m_store;
    const HubDeviceSelectionConfig m_config;
    QList<qint64> m_selectedIds;
    std::optional<qint64> m_defaultId;
    std::optional<qint64> m_currentHubId;
    bool m_picking = false;

    QLabel *m_title;
    QPushButton *m_add;
    QWidget *m_members = nullptr;
    QVBoxLayout *m_column;
};

} // namespace kelzo
