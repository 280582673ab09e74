#include "core/devices/fabric/cgi_data.h"

#include "core/common/value_helpers.h"
#include "platform/kelzo_exception.h"

namespace kelzo::fabric {

Json decodeCgiData(const QString &body)
{
    const QString text = body.trimmed();
    if (text.isEmpty())
        return Json::object();
    try {
        return parseJson(text.toUtf8());
    } catch (const KelzoException &) {
        // The lenient reader drops only the commas outside quoted text, so a
        // name holding ",}" keeps it.
        return jsonDecode(text);
    }
}

} // namespace kelzo::fabric
