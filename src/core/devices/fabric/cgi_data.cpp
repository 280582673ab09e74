#include "core/devices/fabric/cgi_data.h"

#include "platform/kelzo_exception.h"

#include <QRegularExpression>

namespace kelzo::fabric {

Json decodeCgiData(const QString &body)
{
    const QString text = body.trimmed();
    if (text.isEmpty())
        return Json::object();
    try {
        return parseJson(text.toUtf8());
    } catch (const KelzoException &) {
        static const QRegularExpression objectComma(QStringLiteral(",\\s*\\}"));
        static const QRegularExpression listComma(QStringLiteral(",\\s*\\]"));
        QString repaired = text;
        repaired.replace(objectComma, QStringLiteral("}"));
        repaired.replace(listComma, QStringLiteral("]"));
        return parseJson(repaired.toUtf8());
    }
}

} // namespace kelzo::fabric
