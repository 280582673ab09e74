#pragma once

// "Find KV-IP694TR": scans the LAN for IP694 decoder channels that are not
// stored devices yet, lists them all ticked and hands the ticked ones back as
// decoders to claim onto the hub. It stores nothing itself.
#include "core/remotes/discovery/remote_discovered_host.h"
#include "core/remotes/hub/remote_hub_store.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QSet>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kelzo {
class ServiceProvider;
class DeviceData;
namespace discovery {
class RemoteBrandDiscovery;
}
} // namespace kelzo

namespace kelzo::hub {

class HubTickRow;

class HubIp694FindDialog : public QDialog
{
    Q_OBJECT
public:
    HubIp694FindDialog(ServiceProvider &services, QWidget *parent = nullptr);
    ~HubIp694FindDialog() override;

    // The sheet's own discovery, for a test to give it a scan of its own
    // before the sheet shows.
    discovery::RemoteBrandDiscovery &discovery() { return *m_discovery; }

    QCoro::Task<> scan();
    // The ticked decoders with a channel id, in list order.
    QList<FoundIp694Decoder> claimed() const;

    bool scanning() const { return m_scanning; }
    QString error() const { return m_error.value_or(QString()); }
    QList<discovery::RemoteDiscoveredHost> found() const { return m_found; }
    QSet<QString> selectedIps() const { return m_selectedIps; }
    QPushButton *scanAgainButton() const { return m_scanAgain; }
    QPushButton *claimButton() const { return m_claim; }
    QToolButton *closeButton() const { return m_close; }
    QList<HubTickRow *> rows() const { return m_rows; }
    // The text the body shows instead of the list (the error or "none found"), empty otherwise.
    QString bodyText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    void rebuildRows();

    DeviceData &m_devices;
    std::unique_ptr<discovery::RemoteBrandDiscovery> m_discovery;
    QList<discovery::RemoteDiscoveredHost> m_found;
    QSet<QString> m_selectedIps;
    bool m_scanning = true;
    std::optional<QString> m_error;
    bool m_started = false;

    QPushButton *m_scanAgain = nullptr;
    QToolButton *m_close = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<HubTickRow *> m_rows;
    QPushButton *m_claim = nullptr;
};

// Shows the sheet over `parent`; the decoders to claim, or nothing when the
// sheet was closed without claiming.
QCoro::Task<std::optional<QList<FoundIp694Decoder>>> showIp694FindAddSheet(QWidget *parent, ServiceProvider &services);

} // namespace kelzo::hub
