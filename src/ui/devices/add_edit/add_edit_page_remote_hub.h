#pragma once

// The add and edit page of a remote hub: its name, the stored remotes it
// claims and the starred default among them. The hub store keeps the
// membership in the hub's data; nothing is stored before Save.
#include "core/add_edit/record_actions.h"
#include "core/data/device_item.h"
#include "core/data/product_item.h"
#include "ui/devices/add_edit/hub_device_selection_config.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QVariantMap>
#include <optional>

class QPushButton;
class QToolButton;

namespace kelzo {

class AppContext;
class FormField;
class HubDeviceSelectionSection;

class AddEditPageRemoteHub : public PageScaffold
{
    Q_OBJECT
public:
    AddEditPageRemoteHub(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);

    const DeviceItem &record() const { return m_record; }
    const QList<qint64> &memberIds() const { return m_memberIds; }
    std::optional<qint64> defaultMemberId() const { return m_defaultMemberId; }
    FormField *nameField() const { return m_name; }
    HubDeviceSelectionSection *memberSection() const { return m_members; }
    QToolButton *deleteButton() const { return m_delete; }
    QPushButton *saveButton() const { return m_save; }

    // Remote records only, with the default star and the owning hub shown.
    static HubDeviceSelectionConfig memberConfig();

    QCoro::Task<> save();
    QCoro::Task<> deleteRecord();

private:
    QCoro::Task<bool> storeMembership();
    // What the store holds otherwise than the user saved, in words; empty
    // when it holds what was saved.
    QString changedMeanwhile(const QList<qint64> &wanted, std::optional<qint64> wantedDefault) const;
    void showStoredMembers();
    void rememberLabels();

    AppContext &m_context;
    EditMode m_mode;
    ProductItem m_product;
    DeviceItem m_record;
    QList<qint64> m_memberIds;
    std::optional<qint64> m_defaultMemberId;
    // The membership as the page last showed it from the store: Save
    // changes only what the user changed since.
    QList<qint64> m_shownMemberIds;
    std::optional<qint64> m_shownDefaultId;
    // The names of the remotes the page listed, for those gone since.
    QHash<qint64, QString> m_labels;
    bool m_busy = false;

    FormField *m_name = nullptr;
    HubDeviceSelectionSection *m_members = nullptr;
    QToolButton *m_delete = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace kelzo
