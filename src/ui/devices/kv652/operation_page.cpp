/*
 * Shows the PoE content of one switch at a time and polls while the tab exists. A tab change
 * replaces the content through showSwitch(), the device's changed signal refreshes it, and the
 * first read is followed by the timer that the destructor cancels.
 */
#include "ui/devices/kv652/operation_page.h"

#include "core/devices/framework/refresh_timer.h"
#include "core/devices/kv652/device.h"
#include "ui/devices/kv652/poe_page_content.h"
#include "ui/widgets/detach_shown.h"

#include <QTabBar>
#include <QVBoxLayout>

namespace kelzo::kv652 {

namespace {

constexpr int kSwitchTabs = 4;

// Reads the switches, then polls for as long as `page` is shown.
QCoro::Task<void> kv652FirstRead(QPointer<Device> device, QPointer<QWidget> page, QString tag)
{
    if (!device)
        co_return;
    // Either object may go during the read, so both are checked before the timer starts.
    co_await device->getAllSettings();
    if (device && page)
        refreshTimer(tag, device.data(), page.data(), 5);
}

} // namespace

OperationPage::OperationPage(Device *device, QWidget *parent)
    : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("kv652OperationPage"));
    device->setLastViewed(QStringLiteral("operation"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    const int switches = device->switchCount();
    if (switches > 1) {
        m_tabs = new QTabBar(this);
        m_tabs->setObjectName(QStringLiteral("switchTabs"));
        m_tabs->setExpanding(true);
        m_tabs->setFixedHeight(50);
        for (int i = 0; i < kSwitchTabs; ++i)
            m_tabs->addTab(i < switches ? QString::number(i + 1) : QString());
        m_column->addWidget(m_tabs);
        // Connected after the tabs are added, so the currentChanged of the first one does not
        // arrive here; showSwitch(0) below fills the page.
        connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
            if (!m_device)
                return;
            const int last = m_device->switchCount() - 1;
            // Going back emits currentChanged again, and that call shows the switch. With 2
            // switches, tab index 3 returns to index 1 and shows switch 2.
            if (index > last) {
                m_tabs->setCurrentIndex(last);
                return;
            }
            showSwitch(index);
            m_device->announce(DeviceChange::selection);
        });
    }
    connect(device, &DeviceObject::changed, this, [this] {
        if (m_content)
            m_content->refreshView();
    });
    showSwitch(0);
    detachShown(this, kv652FirstRead(device, this, QStringLiteral("operation")), QStringLiteral("Reading the switches"));
}

OperationPage::~OperationPage()
{
    if (m_device)
        cancelRefreshTimer(m_device.data());
}

PoePageContent *OperationPage::content() const
{
    return m_content;
}

// The id counts from 1: index 1 gives switch 2. The old content is hidden at once, so the two do
// not show together, and deleted when control is back in the event loop.
void OperationPage::showSwitch(int index)
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new PoePageContent(m_device.data(), QString::number(index + 1), this);
    m_column->addWidget(m_content, 1);
    m_content->show();
}

} // namespace kelzo::kv652
