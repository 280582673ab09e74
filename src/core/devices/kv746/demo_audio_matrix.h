#pragma once

// The audio matrix of the demo (KV-746 or KV-737 by the record): it keeps the
// mixes, levels and volumes the record stored, or a new matrix's, and like
// the matrix sends its whole status on every connection to its port. It
// takes the commands of both command sets (mix rows and volume elements, the
// short "s out" texts) and answers none, as the matrix does.
#include "core/common/json.h"
#include "core/devices/framework/demo_endpoint.h"
#include "core/devices/kv746/status_reply.h"

#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv746 {

class DemoAudioMatrix : public DemoEndpoint
{
public:
    DemoAudioMatrix(MatrixSize size, Json ports);

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    std::optional<QByteArray> lineOpened(const Line &line) override;
    QByteArray lineReceived(const Line &line, const QByteArray &bytes) override;

    // The status stream as the matrix sends it.
    QByteArray status() const;

private:
    void takeShortCommand(int output, int input, std::optional<int> level);

    MatrixSize m_size;
    Json m_ports;
    QString m_partial;
};

} // namespace kelzo::kv746
