// Feeds arbitrary switch pages to the KV-612/613 pages reader: the input is
// the poll's eight replies in their order (accounts, panel, ports, routing,
// the four stored routings), separated by "\n--\n". Whatever reads is turned
// into the typed state and a routing request, routes are set and recalled,
// roles and accounts changed. The outputs come in ascending order.
#include "core/devices/kv612/parser.h"
#include "platform/kelzo_exception.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv612;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> replies = bytes.split('\n');
    Json settings = kv612::Pages::defaults(16);
    qsizetype page = 0;
    QByteArray reply;
    const auto take = [&] {
        if (page < pollPaths().size()) {
            try {
                settings[pollPaths().at(page).toStdString()] = Pages::decode(reply);
            } catch (const KelzoException &) {
                // A page that does not decode keeps what the switch had.
            }
        }
        ++page;
        reply.clear();
    };
    for (const QByteArray &line : replies) {
        if (line == "--") {
            take();
            continue;
        }
        if (!reply.isEmpty())
            reply += '\n';
        reply += line;
    }
    take();

    Pages pages(settings);
    for (const int portCount : {0, 16, 24}) {
        pages.state(portCount, pages.viewOptions());
        pages.state(portCount, MatrixViewOptions{true, PortRole::output});
    }
    pages.privilegeFor(QStringLiteral("admin"));
    pages.switchModes();
    pages.aliases();
    pages.accounts();
    const int mode = pages.activeMode();
    const Feeds feeds = pages.feeds();
    const QList<int> outputs = pages.outputs();
    if (!std::is_sorted(outputs.begin(), outputs.end()))
        std::abort();
    routingBody(mode, feeds, outputs);
    for (int m = 1; m <= kModeCount; ++m)
        pages.recall(m);
    pages.setRoutes(feeds, 1 + mode % kModeCount, 16);
    for (const int port : outputs)
        pages.setRole(port, PortRole::input, QStringLiteral("In %1").arg(port));
    pages.addAccount(QStringLiteral("guest"), 1);
    pages.removeAccount(QStringLiteral("admin"));
    pages.resetRoles(16);
    return 0;
}
