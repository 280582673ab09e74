#include "core/remotes/remote_brand.h"

#include "core/remotes/kv751/hub_scene_send_service.h"
#include "core/remotes/decoders/family.h"
#include "core/remotes/decoders/login_secret.h"

// The VLM-581 shares the decoder code; its kind has a look of its own.
namespace kelzo::vlm581 {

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
        brand.name = QStringLiteral("VLM-581");
        {
            RemoteKindDescriptor kind;
            kind.kvId = QString::fromLatin1(decoders::kVlm581);
            kind.listOrder = 10;
            kind.pageTitle = QStringLiteral("VLM-581 QT4NDI");
            kind.controller = makeController;
            kind.addPage.accent = 0xFF00838Fu;
            kind.addPage.title = QStringLiteral("VLM-581 QT4NDI");
            kind.addPage.decoderModel = true;
            kind.addPage.loginSecret.read = decoders::VlmLoginSecret::read;
            kind.addPage.loginSecret.keep = decoders::VlmLoginSecret::keep;
            kind.hub.brandLabel = QStringLiteral("VLM-581 QT4NDI");
            kind.hub.route = QStringLiteral("MainPageRemoteVlm581");
            kind.hub.pickerLabel = QStringLiteral("VLM-581 QT4NDI");
            kind.hub.accent = 0xFF00838Fu;
            kind.hub.probePorts = {80};
            brand.kinds << kind;
        }
        return brand;
    }();
    return descriptor;
}

} // namespace kelzo::vlm581
