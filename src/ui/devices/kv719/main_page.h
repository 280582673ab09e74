#pragma once

// The device page of a KV-719 matrix: owns the device object while it is
// open, polls it, shows the Operation, Inputs, Outputs and Status tabs and
// offers the management pages in its overflow menu. It logs out and keeps the
// device's state in the record when the application leaves the foreground
// and when it closes.
#include "core/common/app_lifecycle_state.h"
#include "core/common/lifecycle_queue.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <memory>

class QMenu;
class QToolButton;

namespace kelzo {

class AppContext;
class PageScaffold;
}

namespace kelzo::kv719 {

class Device;
class StreamCache;

enum class KebabMenu { about, manual, portInfo, editModeAlias, manageUsers, streamSettings, filterPorts, switchManagement, reboot };

class MainPage : public QWidget
{
    Q_OBJECT
public:
    MainPage(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    Device *device() const { return m_device.get(); }
    int selectedTab() const { return m_tab; }
    QWidget *currentTab() const { return m_tabPage; }
    QStringList tabLabels() const;
    void selectTab(int index);
    // The overflow entries offered now, in order.
    QList<KebabMenu> menuEntries() const;
    static QString menuLabel(KebabMenu entry);
    QCoro::Task<void> runMenuEntry(KebabMenu entry);
    QToolButton *menuButton() const { return m_menuButton; }

    QCoro::Task<void> didChangeAppLifecycleState(AppLifecycleState state);

private:
    AppContext &m_context;
    void rebuild();
    void rebuildTabs();
    void showTab();
    QCoro::Task<void> pushAndWait(QWidget *page, QString name);
    QCoro::Task<void> rebootDevice();

    std::shared_ptr<Device> m_device;
    StreamCache *m_cache;
    LifecycleQueue m_lifecycleSteps;
    PageScaffold *m_scaffold;
    QWidget *m_body;
    QWidget *m_nav;
    QList<QToolButton *> m_tabButtons;
    QPointer<QWidget> m_tabPage;
    QToolButton *m_menuButton;
    QMenu *m_menu;
    int m_tab = 0;
};

} // namespace kelzo::kv719
