#pragma once

// The wizard's secondary panels.
namespace kelzo::provisioning {

enum class AvWizardPanelKind { isolation, pipeline, technicalLog, ipPools, subnet, registry };

} // namespace kelzo::provisioning
