#pragma once

// "Hub groups": the hub's groups with their live member counts, leading to
// the group editor (a row, or "Add group") and to deletion. Opening it and
// every change drop former members from the groups and groups left empty.
// While it shows, its own notice line tells what went wrong; afterwards the
// page's message bar does.
#include "core/common/detach.h"
#include "ui/remotes/hub/hub_group_editor_dialog.h"

#include <QDialog>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kelzo::hub {

class HubManageGroupsDialog : public QDialog
{
    Q_OBJECT
public:
    HubManageGroupsDialog(DeviceData &store, DeviceItem hub, QList<DeviceItem> members, std::function<void()> onChanged,
                          HubShowMessage showMessage, QWidget *parent = nullptr);

    QToolButton *addButton() const { return m_add; }
    // The groups listed, in stored order.
    QList<RemoteHubGroup> groups() const { return m_groups; }
    QWidget *row(qint64 groupId) const;
    QToolButton *deleteButton(qint64 groupId) const;
    QLabel *emptyLabel() const { return m_empty; }
    QString notice() const;
    const DeviceItem &hub() const { return *m_hub; }

    QCoro::Task<> addGroup();
    QCoro::Task<> editGroup(RemoteHubGroup group);
    QCoro::Task<> deleteGroup(RemoteHubGroup group);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void reload();
    void rebuildRows();
    void notify(const QString &text);
    void setWorking(bool working);
    HubShowMessage notifier();
    FailureNotice failureHere();

    DeviceData &m_store;
    std::shared_ptr<DeviceItem> m_hub;
    QList<DeviceItem> m_members;
    std::function<void()> m_onChanged;
    HubShowMessage m_showMessage;
    QList<RemoteHubGroup> m_groups;
    bool m_working = false;

    QToolButton *m_add = nullptr;
    QWidget *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_notice = nullptr;
};

QCoro::Task<> showHubManageGroupsSheet(QWidget *parent, DeviceData &store, DeviceItem hub, QList<DeviceItem> members,
                                       std::function<void()> onChanged, HubShowMessage showMessage);

} // namespace kelzo::hub
