// Feeds arbitrary bytes to what the provisioning clients read from units: the
// IP681 console replies and factory root page, the IP687 LAN page, and the
// IP687 HTTP reply reader in uneven chunks, which must keep its bounds.
#include "core/devices/kv627/provisioning/ip681_response_parser.h"
#include "core/devices/kv627/provisioning/ip681_root_parser.h"
#include "core/devices/kv627/provisioning/ip687_http_reply_reader.h"
#include "core/devices/kv627/provisioning/ip687_lanset_parser.h"
#include "platform/kelzo_exception.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv627;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const auto settings = Ip681ResponseParser::parseNetworkSettings(text, text);
    if (settings && (settings->ip.isEmpty() || settings->mac != settings->mac.toLower()))
        std::abort();
    Ip681ResponseParser::parseGroupId(text);
    Ip681ResponseParser::isOkResponse(text);
    Ip681ResponseParser::isRebootAcknowledged(Ip681ResponseParser::withoutEcho(text, QStringLiteral("reboot")));
    if (const auto root = Ip681RootParser::parse(text))
        if (root->ip.count(QLatin1Char('.')) != 3 || root->netmask.count(QLatin1Char('.')) != 3)
            std::abort();
    if (const auto lan = Ip687LansetParser::parse(text))
        if (lan->mac != lan->mac.toLower())
            std::abort();

    Ip687HttpReplyReader reader;
    try {
        qsizetype at = 0;
        while (at < bytes.size() && !reader.isComplete()) {
            const qsizetype take = qMin<qsizetype>(1 + quint8(bytes[at]) % 37, bytes.size() - at);
            reader.append(QByteArrayView(bytes).sliced(at, take));
            at += take;
        }
        reader.finish();
        if (reader.response().body.size() > Ip687HttpReplyReader::kMaxBodyBytes)
            std::abort();
    } catch (const KelzoException &) {
    }
    return 0;
}
