#pragma once

// The device page of a KV-742 matrix: Video, Audio, Input and CEC tabs, the
// command transport under the title, and the menu with the manual, the port
// and preset names, saving, loading and clearing presets, the network mode
// and reboot. Every function can be locked by the installer.
#include "core/devices/kv742/device.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

#include <functional>

class QLabel;

namespace kelzo::kv742 {

class MainPage : public sxmatrix::StatusMatrixPageOf<Device>
{
    Q_OBJECT
public:
    enum class Report { nothing, sent };

    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    // The title's second line: "TCP:5000" or "HTTP".
    QLabel *transportLabel() const { return m_transport; }

    // One change: refused with the lock message while `lockKey` is locked,
    // before anything changes; else sent with the poll held until a second
    // after the send finished.
    QCoro::Task<void> change(QString lockKey, std::function<QCoro::Task<Outcome>()> send, Report report = Report::nothing);
    QCoro::Task<void> pickNetworkMode();

protected:
    QList<MenuEntry> menuEntries() override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, bool missing, QWidget *parent);
    QWidget *videoTab(QWidget *parent);
    QWidget *audioTab(QWidget *parent);
    QWidget *inputTab(QWidget *parent);
    QWidget *cecTab(QWidget *parent);
    void updateHeader();

    QLabel *m_transport = nullptr;
};

} // namespace kelzo::kv742
