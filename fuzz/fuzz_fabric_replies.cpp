// A fabric switch's reply body as a read stores it, then the port views of
// two switches that both answered it, the views written back into the
// stored records and the names routed to or from every port. A bad reply may
// be refused, never crash; every port of the views is a map of its switch.
#include "core/devices/fabric/parser.h"
#include "core/devices/fabric/switch_blocks.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::fabric;
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Json> reply = decodeReply(body);
    if (!reply)
        return 0;
    if (!reply->is_object())
        std::abort();
    const Json stored = transformResponse(*reply);
    Json settings = Json{{"options", Json::object()}};
    for (const char *id : {"1", "2"}) {
        settings[id] = Json::object();
        settings[id][kPortsPath.toStdString()] = stored;
    }
    const Json views = portViews(settings, Json::object());
    for (const char *view : {"inputs", "outputs", "switch", "trunk"})
        for (const Json &entry : views[view])
            if (!entry.is_object() || !entry["switchId"].is_number_integer() || !entry["portNumber"].is_number_integer())
                std::abort();
    writeViewsIntoSettings(settings, views);
    for (const char *view : {"inputs", "outputs", "switch", "trunk"})
        for (const Json &entry : views[view])
            connectedPorts(entry, views);
    portViews(settings, views);
    return 0;
}
