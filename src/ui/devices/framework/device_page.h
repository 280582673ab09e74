#pragma once

// The frame of a family's control page. It keeps the device object for as
// long as the page is open, polls it, follows the application's life cycle
// one change at a time, hosts the tabs of the bottom navigation and the
// overflow menu, and opens sub-pages with the poll held until they close.
// A family adds its tabs, its menu entries and what it does on top of the
// shared steps when the program leaves and comes back.
#include "core/common/app_lifecycle_state.h"
#include "core/devices/framework/device_object.h"
#include "core/common/lifecycle_queue.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

class QMenu;
class QToolButton;

namespace kelzo {

class AppContext;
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

    DevicePage(AppContext &context, DeviceObjectPtr device, QWidget *parent = nullptr);
    ~DevicePage() override;

    AppContext &context() const { return m_context; }
    const DeviceObjectPtr &deviceObject() const { return m_deviceObject; }
    PageScaffold *scaffold() const { return m_scaffold; }
    QToolButton *menuButton() const { return m_menuButton; }

    int selectedTab() const { return m_tab; }
    QWidget *currentTab() const { return m_tabPage; }
    QStringList tabLabels() const;
    void selectTab(int index);

    // Opens `page` above this one and holds the poll until it closes.
    QCoro::Task<QVariant> openHeld(QWidget *page, QString name);

    // One change of the application's state, after those before it finished.
    QCoro::Task<void> didChangeAppLifecycleState(AppLifecycleState state);

protected:
    // Sets the tabs; the shown tab stays when it is still offered.
    void setTabs(QList<Tab> tabs);
    // Puts the body above the bottom navigation.
    QWidget *body() const { return m_body; }
    // Starts the poll; `tag` names it in the log. The period holds after a
    // return to the foreground too.
    void startPolling(const QString &tag, int periodSeconds = 5);
    // The overflow menu's entries, asked each time it opens.
    virtual void fillMenu(QMenu *menu) { Q_UNUSED(menu); }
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

    AppContext &m_context;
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
    int m_tab = 0;
    bool m_familyStoresOnClose = false;
};

} // namespace kelzo
