#pragma once

// What the chosen switch can do for bulk provisioning, as a banner tinted
// by how ready it is: error when it can neither move ports between VLANs nor
// disable them, warning when the line's encoders cannot be detected, else info.
#include "core/tools/provisioning/provisioning_models.h"

#include <QFrame>

namespace kelzo::provisioning {

enum class BannerStyle { info, warning, error };

class SwitchCapabilityBanner : public QFrame
{
    Q_OBJECT
public:
    SwitchCapabilityBanner(SwitchModel model, EndpointProductLine line, QWidget *parent = nullptr);

    static BannerStyle styleFor(SwitchModel model, EndpointProductLine line);
    static QString textFor(SwitchModel model);
    BannerStyle style() const { return m_style; }

private:
    BannerStyle m_style;
};

} // namespace kelzo::provisioning
