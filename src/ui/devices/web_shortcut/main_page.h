#pragma once

// The page of a web shortcut: shows its address, opens it in the browser
// once after it is first drawn, and again on request.
#include "core/devices/framework/page_lifecycle.h"
#include "ui/widgets/page_scaffold.h"

#include <memory>

class QLabel;
class QPushButton;

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::web_shortcut {

class Device;

class MainPage : public PageScaffold
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    // Opens the address unless an automatic opening already happened on this page.
    void openInBrowser(bool automatic);
    bool autoOpened() const { return m_autoOpened; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ServiceProvider &m_services;
    std::shared_ptr<Device> m_device;
    QLabel *m_address;
    QPushButton *m_open;
    QPushButton *m_back;
    bool m_autoOpened = false;
    bool m_autoOpenScheduled = false;
};

} // namespace kelzo::web_shortcut
