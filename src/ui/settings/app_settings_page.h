#pragma once

// The application's settings screen: single-device mode and the device it
// opens, links to the other settings screens, the settings lock and the
// agent server. While the lock is on it first asks for the lock password.
#include "core/common/login_backoff.h"
#include "core/data/device_item.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kelzo {

class AppContext;
class McpSettingsSection;
class ToggleSwitch;

class AppSettingsPage : public PageScaffold
{
    Q_OBJECT
public:
    explicit AppSettingsPage(AppContext &context, const QVariantMap &arguments = {}, QWidget *parent = nullptr);

    bool unlocked() const { return m_unlocked; }
    bool singleDeviceLoading() const { return m_singleDeviceLoading; }
    bool showsGate() const;
    McpSettingsSection *mcpSection() const { return m_mcp; }
    // The device single-device mode opens: the chosen one while it exists,
    // else the first of the list.
    std::optional<qint64> effectiveSingleDeviceId() const;

    QCoro::Task<> onUnlock();
    QCoro::Task<> onSettingsLockSwitchChanged(bool on);
    QCoro::Task<> showChangeSettingsLockPasswordDialog();
    QCoro::Task<> onSingleDeviceSwitchChanged(bool on);
    QCoro::Task<> onDefaultDeviceChanged(qint64 id);

private:
    QWidget *buildGate();
    QWidget *buildList();
    QWidget *settingTile(const QString &icon, const QString &title, const QString &subtitle, const QString &route);
    QCoro::Task<> loadLock();
    QCoro::Task<> loadSingleDevicePrefs();
    void updateFace();
    void updateSingleDevice();
    void setLockSwitch(bool on);

    AppContext &m_context;
    LoginBackoff m_backoff;
    QStackedWidget *m_faces;
    bool m_unlocked = false;
    bool m_unlocking = false;

    QLineEdit *m_gateField = nullptr;
    QLabel *m_gateError = nullptr;
    QPushButton *m_gateBack = nullptr;
    QPushButton *m_gateUnlock = nullptr;

    bool m_singleDeviceEnabled = false;
    bool m_singleDeviceLoading = true;
    QList<DeviceItem> m_devices;
    std::optional<qint64> m_defaultDeviceId;
    ToggleSwitch *m_singleSwitch = nullptr;
    QLabel *m_singleSubtitle = nullptr;
    QWidget *m_deviceRow = nullptr;
    QComboBox *m_deviceCombo = nullptr;
    QLabel *m_noDeviceNote = nullptr;

    ToggleSwitch *m_lockSwitch = nullptr;
    QPushButton *m_changePassword = nullptr;
    McpSettingsSection *m_mcp = nullptr;
};

} // namespace kelzo
