// Feeds arbitrary bodies to what the receive server does with a layout pushed
// to "/kv2/portable-layout": the device identity it matches by, the images
// that travel with the layout (checked, stored in a scratch folder and taken
// out again) and the strict and the lenient layout reader.
#include "core/data/device_identity.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_catalog.h"
#include "core/layout/portable/portable_layout.h"
#include "core/layout/storage/layout_serializer.h"
#include "platform/kelzo_exception.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdint>

static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::layout;
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    static int argc = 1;
    static char name[] = "fuzz_portable_layout";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    static QTemporaryDir scratch;
    static LayoutImageStore images(scratch.path());
    static MediaCatalogRepository catalog(scratch.path(), images);
    const LayoutMediaStores stores{images, catalog};

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        Json body = parseJson(bytes);
        if (!body.is_object())
            return 0;
        body.erase("token");
        if (const auto device = body.find("device"); device != body.end() && device->is_object()) {
            DeviceIdentity::syncIdentityKey(*device);
            DeviceIdentity::identityHw(*device);
            DeviceIdentity::identityTag(*device);
            DeviceIdentity::identityKv(*device);
        }
        Json layout = body.contains("layout") && body["layout"].is_object() ? body["layout"] : body;
        LayoutImageUnpackResult unpack = unpackLayoutImageAssets(stores, layout, MediaProvenance::portableImport);
        // What could not be put back is only told; the fuzzer has no one to tell.
        (void)restoreImagesBefore(stores, unpack.before);
        try {
            LayoutSerializer::deserialize(unpack.layout);
        } catch (const KelzoException &) {
            LayoutIssues issues;
            deserializeStrictThenLenient(unpack.layout, &issues);
        }
    } catch (const KelzoException &) {
    }
    return 0;
}
