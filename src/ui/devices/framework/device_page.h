#pragma once

// The frame of a family's control page. It keeps the device object for as
// long as the page is open, polls it, follows the application's life cycle
// one change at a time, hosts the tabs of the bottom navigation and the
// overflow menu, and opens sub-pages with the poll held until they close.
// A family adds its tabs, its table of menu entries and what it does on top
// of the shared steps when the program leaves and comes back.
#include "core/common/app_lifecycle_state.h"
#include "core/devices/framework/device_object.h"
#include "core/common/lifecycle_queue.h"
#include "core/services/services_of.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;
class QToolButton;

namespace kelzo {

class PageScaffold;

class DevicePage : public QWidget
{
    Q_OBJECT
public:
    struct Tab
    {
        QString label;
        QString icon;
        // Builds the tab's page when the tab is shown.
        std::function<QWidget *(QWidget *parent)> make;
    };

    // One entry of the overflow menu.
    struct MenuEntry
    {
        MenuEntry() = default;
        MenuEntry(QString label, QString lockKey = QString(), std::function<QCoro::Task<void>()> run = {},
                  QString name = QString(), std::optional<bool> checked = std::nullopt)
            : label(std::move(label)), lockKey(std::move(lockKey)), run(std::move(run)), name(std::move(name)),
              checked(checked)
        {
        }

        QString label;
        // The installer-lock function the entry needs; empty when none.
        QString lockKey;
        // What choosing it does; an entry without it is a line of information.
        std::function<QCoro::Task<void>()> run;
        // The action's object name, where one is looked for.
        QString name;
        // Set for an entry that shows a setting with a check mark.
        std::optional<bool> checked;
        bool enabled = true;
        // A divider stands between offered entries of different groups.
        int group = 0;
    };

    DevicePage(ServiceProvider &services, DeviceObjectPtr device, QWidget *parent = nullptr);
    ~DevicePage() override;

    // The services of the instance, which a family's page reaches through their headers.
    ServiceProvider &services() const { return m_services; }
    const DeviceObjectPtr &deviceObject() const { return m_deviceObject; }
    PageScaffold *scaffold() const { return m_scaffold; }
    QToolButton *menuButton() const { return m_menuButton; }

    int selectedTab() const { return m_tab; }
    QWidget *currentTab() const { return m_tabPage; }
    QStringList tabLabels() const;
    void selectTab(int index);

    // The labels of the menu entries offered now (what the lock leaves open), in order.
    QStringList menuLabels();
    // Runs the entry of that label (or action name): nothing when the page has none, the lock
    // message when its function is locked now. A failure is logged and shown.
    QCoro::Task<void> runMenuEntry(QString label);

    // Opens `page` above this one and holds the poll until it closes.
    QCoro::Task<QVariant> openHeld(QWidget *page, QString name);

    // One change of the application's state, after those before it finished.
    QCoro::Task<void> didChangeAppLifecycleState(AppLifecycleState state);

protected:
    // Sets the tabs; the shown tab stays when it is still offered.
    void setTabs(QList<Tab> tabs);
    // Puts the body above the bottom navigation.
    QWidget *body() const { return m_body; }
    // Starts the poll; `tag` names it in the log. The period and whether the
    // changes it finds are logged hold after a return to the foreground too.
    void startPolling(const QString &tag, int periodSeconds = 5, bool logsChanges = true);
    // The overflow menu's entries, in order, asked each time it opens and
    // each time one is run; the frame leaves out those the lock closes.
    virtual QList<MenuEntry> menuEntries() { return {}; }
    // The entries the device pages share.
    MenuEntry aboutEntry();
    // The model's manual; `model` when it differs from the record's kind.
    MenuEntry manualEntry(const QString &model = QString());
    MenuEntry portSetupEntry(std::function<QCoro::Task<void>()> run);
    MenuEntry filterPortsEntry(std::function<QCoro::Task<void>()> run);
    MenuEntry rebootEntry(std::function<QCoro::Task<void>()> run);
    // The entries' lock keys count: the kind's installer lock can close them.
    void menuFollowsUserLock() { m_menuFollowsLock = true; }
    QCoro::Task<void> openAbout();
    void openManual(const QString &model = QString());
    // Called when the selected tab changes, before its page is built.
    virtual void tabChanging(int index) { Q_UNUSED(index); }
    // What is done when the program leaves the foreground, after the poll
    // has stopped: by default the device's state is kept in its record. A
    // family that holds connections releases them, then calls this.
    virtual QCoro::Task<void> enteredBackground(AppLifecycleState state);
    // The family's part when the program comes back, after the login was
    // tried again and the poll restarted.
    virtual void returned() {}
    // The family stores the record itself when the page closes (after its
    // writes went out); the frame then only stops the poll.
    void storeRecordOnCloseByFamily() { m_familyStoresOnClose = true; }

private:
    void showTab();
    void fillMenu();
    bool entryOpen(const MenuEntry &entry);

    ServiceProvider &m_services;
    DeviceObjectPtr m_deviceObject;
    LifecycleQueue m_lifecycleSteps;
    PageScaffold *m_scaffold;
    QWidget *m_body;
    QWidget *m_nav;
    QToolButton *m_menuButton;
    QMenu *m_menu;
    QList<Tab> m_tabs;
    QList<QToolButton *> m_tabButtons;
    QPointer<QWidget> m_tabPage;
    QString m_pollTag;
    int m_pollSeconds = 5;
    bool m_pollLogsChanges = true;
    int m_tab = 0;
    bool m_familyStoresOnClose = false;
    bool m_menuFollowsLock = false;
};

} // namespace kelzo
