#pragma once

// The panel of a TV, streamer or decoder of the remote hub: the kind's own
// control page, built as its route builds it but told that it is embedded,
// on the first route of a navigator of its own, so that pages it opens stay
// inside the panel. A kind whose page this build lacks shows a note. Closing
// the panel lets the hub's pooled controller of the device go.
#include "ui/layout/panel/device_panel_adapter.h"

#include <QPointer>

namespace kelzo::hub {
class RemoteControllerPool;
}

namespace kelzo::layout {

class RemoteDevicePanelAdapter : public DevicePanelAdapter
{
public:
    RemoteDevicePanelAdapter(AppContext &context, hub::RemoteControllerPool *pool);

    bool supports(const DeviceItem &record) const override;
    QCoro::Task<DevicePanelBuildResult> buildPanel(DeviceObjectPtr device, DeviceItem record,
                                                   std::function<void()> onClose) override;
    // The kind's control page with {"deviceItem", "device", "embedded": true};
    // nullptr when this build has no page for the kind.
    QWidget *buildRemoteMainPage(DeviceObjectPtr device, const DeviceItem &record) const;

private:
    AppContext &m_context;
    QPointer<hub::RemoteControllerPool> m_pool;
};

} // namespace kelzo::layout
