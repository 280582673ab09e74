#pragma once

// The KV-717 of the demo: a new splicer's state (or the one the record
// keeps), any login, the six resources as quoted pairs, and the command
// lines it takes, which change what the next read gives.
#include "core/devices/framework/demo_http_device.h"
#include "core/devices/kv717/splicer_state.h"

#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv717 {

class DemoSplicer : public DemoHttpDevice
{
public:
    explicit DemoSplicer(SplicerState state = SplicerState::demo());

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);
    // The resource as the splicer sends it.
    static QByteArray quoted(const Section &pairs);
    // Applies one command line as the splicer does; false for one it does not know.
    static bool apply(SplicerState &state, const QString &line);

    const SplicerState &state() const { return m_state; }

private:
    SplicerState m_state;
};

} // namespace kelzo::kv717
