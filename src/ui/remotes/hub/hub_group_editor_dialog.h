#pragma once

// Making and editing a hub's named groups: the group editor ("New group",
// "Edit group": a name and ticked members) and "Save as group", which names
// the page's current selection. Both store only once confirmed, write the
// groups into the hub record and save it; a save the device store refuses is
// told through `showMessage` and counts as not saved.
#include "core/data/device_item.h"
#include "core/remotes/hub/remote_hub_group.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace kelzo {
class DeviceData;
}

namespace kelzo::hub {

class HubTickRow;

using HubShowMessage = std::function<void(const QString &text)>;

// What the user reads when the device store did not keep the hub record:
// why it refused the write (DeviceData::lastWriteProblem), or when it gave
// none, that the device list could not be written.
QString hubSaveFailedMessage(const QString &problem);

// The editor itself; it stores nothing.
class HubGroupEditorDialog : public QDialog
{
    Q_OBJECT
public:
    HubGroupEditorDialog(const QList<DeviceItem> &members, const std::optional<RemoteHubGroup> &existing,
                         QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }
    QList<HubTickRow *> rows() const { return m_rows; }
    HubTickRow *row(qint64 memberId) const;
    // The field's text without surrounding blanks.
    QString name() const;
    // The ticked members, in member order.
    QList<qint64> tickedIds() const;

private:
    QLineEdit *m_name = nullptr;
    QPushButton *m_save = nullptr;
    QList<HubTickRow *> m_rows;
    QList<qint64> m_ids;
};

// "Save as group": one name field; Enter saves.
class HubGroupNameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HubGroupNameDialog(QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QString name() const;

private:
    QLineEdit *m_name = nullptr;
};

// Runs the editor over `parent` (creating without `existing`) and, once
// confirmed with a name and members, stores the group in `hub` and saves it.
// True when the groups were stored.
QCoro::Task<bool> editHubGroupOn(QWidget *parent, DeviceData &store, std::shared_ptr<DeviceItem> hub,
                                 QList<DeviceItem> members, std::optional<RemoteHubGroup> existing,
                                 HubShowMessage showMessage);

QCoro::Task<> showHubEditGroupSheet(QWidget *parent, DeviceData &store, DeviceItem hub, QList<DeviceItem> members,
                                    std::optional<RemoteHubGroup> existing, HubShowMessage showMessage);

// The new group once it is stored; nothing when nothing was selected, the
// dialog was cancelled, no name was given or the hub could not be saved.
QCoro::Task<std::optional<RemoteHubGroup>> showHubSaveSelectionAsGroupSheet(QWidget *parent, DeviceData &store,
                                                                            DeviceItem hub, QList<DeviceItem> members,
                                                                            QSet<qint64> selectedIds,
                                                                            HubShowMessage showMessage);

} // namespace kelzo::hub
