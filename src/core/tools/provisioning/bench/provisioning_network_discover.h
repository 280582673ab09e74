#pragma once

// The wizard's quick search for the managed switch: the /24 of the computer's
// Wi-Fi address, port 80, the answering addresses in address order, added to
// the network scanner's last session for the switch address suggestions.
#include <QCoro/QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {
class AppData;
class NetworkInfo;
}

namespace kelzo::scanner {
class NetworkScanService;
}

namespace kelzo::provisioning {

struct ProvisioningDiscoverResult {
    QStringList addresses;
    std::optional<QString> subnetLabel;
    std::optional<QString> error;
};

class ProvisioningNetworkDiscover
{
public:
    using Progress = std::function<void(int done, int total)>;

    ProvisioningNetworkDiscover(AppData &settings, const NetworkInfo *network);
    ~ProvisioningNetworkDiscover();

    // The caller keeps the instance alive while a run is in progress.
    QCoro::Task<ProvisioningDiscoverResult> run(Progress onProgress);
    bool cancel();

    // The stored session's addresses followed by the new ones it lacks.
    static QStringList mergeAddresses(const QStringList &stored, const QStringList &found);

private:
    AppData &m_settings;
    const NetworkInfo *m_network;
    std::shared_ptr<scanner::NetworkScanService> m_activeScan;
};

} // namespace kelzo::provisioning
