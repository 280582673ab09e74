// Feeds arbitrary matrix text to the KV-661 login page, caption page and
// routing list readers, and writes what they read back as a caption form.
#include "core/common/json.h"
#include "core/devices/kv661/parser.h"
#include "platform/kelzo_exception.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo::kv661;
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const Json variables = parseLoginVariables(reply);
        if (withoutKey(variables).contains("mx_key"))
            std::abort();
    } catch (const kelzo::KelzoException &) {
        // A numeric page variable that is not a number is refused.
    }
    const Json caption = parseCaptionPage(reply);
    if (!caption["scenes"].is_array() || !caption["inputs"].is_array() || !caption["outputs"].is_array())
        std::abort();
    // Names and values go out encoded: a caption can add no field of its own.
    qsizetype fields = 0;
    for (const char *list : {"scenes", "inputs", "outputs"})
        for (const Json &entry : caption[list])
            fields += entry["name"] == "input1" ? 2 : 1;
    const QByteArray body = captionFormBody(caption);
    if (fields > 0 && body.count('&') != fields - 1)
        std::abort();
    Json settings = {{kRoutingKey, nullptr}};
    try {
        settings[kRoutingKey] = kelzo::parseJson(reply.toUtf8());
    } catch (const std::exception &) {
    }
    routingList(settings);
    return 0;
}
