#include "core/remotes/remote_brand.h"

#include "core/remotes/kv751/hub_scene_send_service.h"
#include "core/remotes/decoders/family.h"
#include "core/remotes/decoders/login_secret.h"

namespace kelzo::decoders {

namespace {

// A hub sends no keys to a decoder; it recalls its scenes.
std::unique_ptr<RemoteController> makeController(const DeviceItem &, DeviceData *)
{
    return std::make_unique<kv751::Ip694RemoteKeyNoOpController>();
}

} // namespace

const RemoteBrandDescriptor &remoteBrand()
{
    static const RemoteBrandDescriptor descriptor = [&] {
        RemoteBrandDescriptor brand;
        brand.name = QStringLiteral("VLM-4417");
        {
            RemoteKindDescriptor kind;
            kind.kvId = QString::fromLatin1(kVlm4417);
            kind.listOrder = 9;
            kind.pageTitle = QStringLiteral("VLM-4417 K7LITE");
            kind.controller = makeController;
            kind.addPage.accent = 0xFF00695Cu;
            kind.addPage.title = QStringLiteral("VLM-4417 K7LITE");
            kind.addPage.decoderModel = true;
            kind.addPage.loginSecret.read = VlmLoginSecret::read;
            kind.addPage.loginSecret.keep = VlmLoginSecret::keep;
            kind.hub.brandLabel = QStringLiteral("VLM-4417 K7LITE");
            kind.hub.route = QStringLiteral("MainPageRemoteVlm4417");
            kind.hub.pickerLabel = QStringLiteral("VLM-4417 K7LITE");
            kind.hub.accent = 0xFF00695Cu;
            kind.hub.probePorts = {80};
            brand.kinds << kind;
        }
        return brand;
    }();
    return descriptor;
}

} // namespace kelzo::decoders
