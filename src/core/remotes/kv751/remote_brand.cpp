/*
 * Describes the KV-IP694TR to the remote framework: how its units are found, how the add page
 * edits a channel and how a hub presents them. The descriptor mostly holds functions defined
 * elsewhere, so control passes through it to the discovery sweep, the channel input and the scene
 * persistence code.
 */
#include "core/remotes/remote_brand.h"

#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/kv751/family.h"
#include "core/remotes/kv751/hub_scene_send_service.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/devices/kv751/source.h"
#include "core/remotes/kv751/decoder_sweep.h"

namespace kelzo::kv751 {

namespace {

// A hub sends no keys to a decoder; it recalls its scenes.
std::unique_ptr<RemoteController> makeController(const DeviceItem &, DeviceData *)
{
    // Record and store are ignored because the no-op controller needs neither.
    return std::make_unique<Ip694RemoteKeyNoOpController>();
}

} // namespace

// The KV-751's IP694 decoders are members of remote hubs and are found on the LAN.
const RemoteBrandDescriptor &remoteBrand()
{
    // Built by the lambda on the first call and kept for the life of the program, so callers may
    // hold the reference.
    static const RemoteBrandDescriptor descriptor = [&] {
        RemoteBrandDescriptor brand;
        brand.name = QStringLiteral("KV-IP694TR");
        {
            RemoteKindDescriptor kind;
            // This is the id that ip694Members filters on, so records of this kind are the ones
            // scenes reach.
            kind.kvId = QString::fromLatin1(kKv751);
            kind.listOrder = 8;
            kind.pageTitle = QStringLiteral("KV-IP694TR");
            kind.controller = makeController;
            kind.discovery.find = true;
            kind.discovery.label = QStringLiteral("KV-IP694TR units");
            kind.discovery.defaultPort = 13003;
            kind.discovery.sweep = sweepDecoders;
            kind.discovery.probe = probeDecoderHost;
            kind.addPage.accent = 0xFF1B5E20u;
            kind.addPage.channel.format = Ip694ChannelInput::formatChannelInput;
            kind.addPage.channel.editUpdate = Ip694ChannelInput::formatEditUpdate;
            kind.addPage.channel.commit = Ip694ChannelInput::commitChannel;
            kind.addPage.channel.wakeMac = Ip694ChannelInput::ethMacForWol;
            // Reading and writing the channel both go through the scene persistence class and
            // should be changed together.
            kind.addPage.channel.read = Ip694ScenePersistence::decoderChannelOf;
            kind.addPage.channel.write = Ip694ScenePersistence::setDecoderChannel;
            kind.addPage.channel.same = ip694::Ip694Allocate::sameChannelId;
            kind.hub.brandLabel = QStringLiteral("KV-IP694TR");
            kind.hub.route = QStringLiteral("MainPageKV751");
            kind.hub.pickerLabel = QStringLiteral("KV-IP694TR / KV-751");
            kind.hub.accent = 0xFF1565C0u;
            kind.hub.probePorts = {80, 443, 23, 8080};
            brand.kinds << kind;
        }
        return brand;
    }();
    return descriptor;
}

} // namespace kelzo::kv751
