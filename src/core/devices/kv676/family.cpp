/*
 * Describes both kinds with a single descriptor, which is built on the first call and shared
 * afterwards. Device serves both ids, and the demo is the generic command matrix given the request
 * paths it takes.
 */
#include "core/devices/kv676/family.h"

#include "core/devices/kv676/device.h"
#include "core/devices/kinds/status_matrix/demo_command_matrix.h"

namespace kelzo::kv676 {

namespace {

std::unique_ptr<DemoEndpoint> kv676Demo(const DeviceItem &)
{
    return std::make_unique<sxmatrix::DemoCommandMatrix>(
        QStringList{"/video_set", "/video.set", "/output.set", "/input.set", "/preset.set"});
}

} // namespace

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-676/684"), {QString(k676), QString(k684)}, makeDevice<Device>,
                                             FamilyOffer::lockEditor, LoginRule::logIn, nullptr, kv676Demo};
    return descriptor;
}

} // namespace kelzo::kv676
