// Feeds arbitrary answers to the Roku readers of the channel list and the
// device-info record. They never throw; every channel read has an id and a
// name, and every field of the device-info record is none or not empty.
#include "core/remotes/roku/roku_ecp_client.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo::roku;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const RokuApp &app : RokuEcpClient::parseAppsXml(text))
        if (app.id.isEmpty() || app.name.isEmpty() || app.name != app.name.trimmed())
            std::abort();
    const RokuDeviceInfo info = RokuEcpClient::parseDeviceInfoXml(text);
    for (const std::optional<QString> &field : {info.model, info.name, info.serial})
        if (field && field->isEmpty())
            std::abort();
    return 0;
}
