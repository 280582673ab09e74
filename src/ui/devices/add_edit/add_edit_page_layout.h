#pragma once

// The add and edit page of a layout device: the display name and user lock of
// every record, the remote hub whose remotes its remote commands reach, and
// the devices chosen for the layout. Save writes both into the record's
// "layout" data and keeps every other entry of it.
#include "ui/devices/add_edit/add_edit_page.h"
#include "ui/devices/add_edit/hub_device_selection_config.h"

#include <QList>
#include <optional>

class QComboBox;

namespace kelzo {

class HubDeviceSelectionSection;

class AddEditPageLayout : public AddEditPage
{
    Q_OBJECT
public:
    AddEditPageLayout(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);

    QComboBox *hubBox() const { return m_hubBox; }
    HubDeviceSelectionSection *memberSection() const { return m_members; }
    const QList<qint64> &memberIds() const { return m_memberIds; }
    std::optional<qint64> hubId() const { return m_hubId; }

    // Any stored record but layouts, layout products and hubs can be a member.
    static HubDeviceSelectionConfig memberConfig();

protected:
    void applyKindFields() override;

private:
    QList<qint64> m_memberIds;
    std::optional<qint64> m_hubId;
    QComboBox *m_hubBox;
    HubDeviceSelectionSection *m_members;
};

} // namespace kelzo
