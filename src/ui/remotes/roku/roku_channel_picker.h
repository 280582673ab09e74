#pragma once

// "My channels": lists the channels installed on the Roku and lets the user
// pick the ones pinned on the remote. Save keeps the earlier pin order and
// adds new picks in the device's order; it stays off until the list has
// loaded, so a failed load cannot clear the pinned channels.
#include "core/remotes/roku/roku_app.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

namespace kelzo {
class BusySpinner;
}

namespace kelzo::roku {

class RokuEcpClient;
class RokuIconCache;

class RokuChannelPicker : public QDialog
{
    Q_OBJECT
public:
    using SaveHandler = std::function<QCoro::Task<>(QList<RokuApp>)>;

    RokuChannelPicker(std::shared_ptr<RokuEcpClient> client, QList<RokuApp> favorites, SaveHandler onSave,
                      RokuIconCache *icons, QWidget *parent);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QListWidget *list() const { return m_list; }
    QPushButton *saveButton() const { return m_save; }
    // Ticks or clears the channel of this id.
    void setChecked(const QString &id, bool checked);
    // The selected listed channels: pinned ones in pin order first, then new ones in the device's order.
    QList<RokuApp> selection() const;

    static QString emptyText();
    // Starts the load; done on construction.
    void load();
    void save();
    // The save did not go through: the picker stays open for another try.
    void saveFailed(const QString &reason);

private:
    void showApps(QList<RokuApp> apps);
    void refreshSave();

    std::shared_ptr<RokuEcpClient> m_client;
    SaveHandler m_onSave;
    RokuIconCache *m_icons;
    QList<RokuApp> m_apps;
    bool m_loading = true;
    QList<QString> m_selected;
    QHash<QString, int> m_previous;
    bool m_saving = false;

    QPushButton *m_save;
    BusySpinner *m_saveSpinner;
    QStackedWidget *m_body;
    QListWidget *m_list;
    // The row whose check box the list itself just ticked or cleared: the
    // click that did it must not toggle the row back.
    QListWidgetItem *m_toggledByBox = nullptr;
    bool m_togglingRow = false;
};

// Opens the picker over `parent`; it closes itself after a save.
RokuChannelPicker *showRokuChannelPicker(QWidget *parent, std::shared_ptr<RokuEcpClient> client,
                                         QList<RokuApp> favorites, RokuChannelPicker::SaveHandler onSave,
                                         RokuIconCache *icons);

} // namespace kelzo::roku
