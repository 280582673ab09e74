// What a KV-661 matrix sends a session, cut apart by lines "--": the login
// reply's header lines, the caption page and the routing list. The cookie is
// taken from the headers as the login takes it; the caption page and the
// routing list go into a matrix's settings as a poll swaps them in, and are
// read into its port and preset maps, its caption lists and the state the
// pages show. The cookie holds one name=value part per Set-Cookie line; each
// port is shown once, numbered within the matrix; an output shows the input
// number the routing list gave it (from 1), or none.
#include "core/common/value_helpers.h"
#include "core/devices/kv661/device.h"
#include "core/devices/kv661/family.h"
#include "support/fuzz_services.h"
#include "support/input_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

kelzo::HttpHeaders headerLines(const QByteArray &text)
{
    kelzo::HttpHeaders headers;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return headers;
}

void checkPorts(const kelzo::PortList &list, int count)
{
    std::set<int> seen;
    for (const kelzo::MatrixPort &port : list)
        if (port.port < 1 || port.port > count || !seen.insert(port.port).second)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv661;
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QList<QByteArray> pages = fuzz::inputParts(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 3);

    const QString cookie = kv661Cookie(headerLines(pages[0]));
    if (cookie.contains(QLatin1Char('\n')))
        std::abort();
    if (!cookie.isEmpty())
        for (const QString &pair : cookie.split(QStringLiteral("; ")))
            if (pair.isEmpty() || pair.contains(QLatin1Char(';')))
                std::abort();

    Device device(fuzz::FuzzServices::instance());
    DeviceItem record;
    record.kvId = QString::fromLatin1(k661);
    device.init(record);
    const ModelCounts counts = *modelCounts(QString::fromLatin1(k661));
    device.settings[kCaptionKey] = parseCaptionPage(QString::fromUtf8(pages[1]));
    try {
        device.settings[kRoutingKey] = jsonDecode(QString::fromUtf8(pages[2]));
    } catch (const std::exception &) {
        device.settings[kRoutingKey] = Json::array();
    }
    device.ports = device.parsePorts(device.settings);
    device.modes = device.parsePresets(device.settings);
    device.parseSettings();
    device.setCounts(counts);
    const MatrixState &state = device.state();
    checkPorts(state.inputs, counts.inputs);
    checkPorts(state.outputs, counts.outputs);
    for (const MatrixPort &output : state.outputs)
        if (output.feed != -1 && output.feed < 1)
            std::abort();
    for (const char *side : {"inputs", "outputs"}) {
        const QList<int> numbers = kv661Numbers(device.ports[side], 0);
        if (!std::is_sorted(numbers.begin(), numbers.end()))
            std::abort();
    }
    return 0;
}
