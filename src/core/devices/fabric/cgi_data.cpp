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

QList<Json> cgiRecords(const Json &reply, const char *member)
{
    QList<Json> out;
    if (!reply.is_object())
        return out;
    const auto found = reply.find(member);
    if (found == reply.end() || !found->is_array())
        return out;
    for (const Json &element : *found)
        if (element.is_object())
            out.append(element);
    return out;
}

} // namespace kelzo::fabric
