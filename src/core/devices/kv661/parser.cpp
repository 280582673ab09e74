#include "core/devices/kv661/parser.h"

#include "core/common/json_read.h"
#include "platform/kelzo_exception.h"

#include <QRegularExpression>
#include <QUrl>

namespace kelzo::kv661 {

std::string presetRoutingKey(int number)
{
    return "get_json_scene.php?id=" + std::to_string(number);
}

Json parseLoginVariables(const QString &body)
{
    static const QRegularExpression variable(
        QStringLiteral("var (mx_port|mx_scene|mx_keypad|mx_host|mx_key|mx_login)=(.*?);"),
        QRegularExpression::MultilineOption);
    Json variables = Json::object();
    for (auto it = variable.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const QString value = match.captured(2);
        if (name == QLatin1String("mx_host") || name == QLatin1String("mx_key")) {
            variables[name.toStdString()] = value;
            continue;
        }
        bool number = false;
        const qint64 parsed = value.trimmed().toLongLong(&number);
        if (!number)
            throw KelzoException(QStringLiteral("the login page's %1 is not a number").arg(name));
        variables[name.toStdString()] = parsed;
    }
    return variables;
}

Json withoutKey(const Json &variables)
{
    Json copy = variables;
    if (copy.is_object())
        copy.erase("mx_key");
    return copy;
}

namespace {

// One section of the caption page: from its title to the next section's title.
Json captionSection(const QString &html, const QString &title, const QString &nextTitle)
{
    static const QRegularExpression field(QStringLiteral("<div>(\\d+) : <input id='(.*?)' name='(.*?)' type='(.*?)' "
                                                         "value='(.*?)' maxlength='(.*?)' /></div>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    Json entries = Json::array();
    const qsizetype start = html.indexOf(QStringLiteral("<h2>") + title);
    if (start < 0)
        return entries;
    qsizetype end = html.size();
    if (!nextTitle.isEmpty()) {
        const qsizetype next = html.indexOf(QStringLiteral("<h2>") + nextTitle, start);
        if (next >= 0)
            end = next;
    }
    const QString section = html.mid(start, end - start);
    for (auto it = field.globalMatch(section); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        entries.push_back(Json{{"index", match.captured(1)}, {"id", match.captured(2)},    {"name", match.captured(3)},
                               {"type", match.captured(4)},  {"value", match.captured(5)}, {"maxlength", match.captured(6)}});
    }
    return entries;
}

} // namespace

Json parseCaptionPage(const QString &html)
{
    return Json{{"scenes", captionSection(html, QStringLiteral("Scene"), QStringLiteral("Input"))},
                {"inputs", captionSection(html, QStringLiteral("Input"), QStringLiteral("Output"))},
                {"outputs", captionSection(html, QStringLiteral("Output"), QString())}};
}

Json defaultCaptionEntry(int number)
{
    const std::string n = std::to_string(number);
    return Json{{"index", QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'))},
                {"id", n},
                {"name", n},
                {"type", "text"},
                {"value", n},
                {"maxlength", "16"}};
}

QByteArray formEncode(const QString &text)
{
    QByteArray encoded = QUrl::toPercentEncoding(text, QByteArrayLiteral(" *"), QByteArrayLiteral("~"));
    encoded.replace(' ', '+');
    return encoded;
}

QByteArray captionFormBody(const Json &caption)
{
    QList<QByteArray> fields;
    for (const char *list : {"scenes", "inputs", "outputs"}) {
        const Json &entries = json::arrayAt(caption, {list});
        for (const Json &entry : entries) {
            if (!entry.is_object())
                continue;
            const QString name = json::memberText(entry, "name");
            // The form's save button goes along as an empty field just before the first input.
            if (name == QLatin1String("input1"))
                fields << QByteArrayLiteral("btn_save=");
            fields << formEncode(name) + '=' + formEncode(json::memberText(entry, "value"));
        }
    }
    return fields.join('&');
}

QList<int> routingList(const Json &settings)
{
    QList<int> list;
    const Json &entries = json::arrayAt(settings, {kRoutingKey});
    for (const Json &entry : entries)
        list << (isUnrouted(entry) ? kUnrouted : json::toInt32(entry, kUnrouted));
    return list;
}

bool isUnrouted(const Json &entry)
{
    if (entry.is_null())
        return true;
    if (entry.is_string()) {
        const QString text = QString::fromStdString(entry.get<std::string>()).trimmed();
        bool number = false;
        const int value = text.toInt(&number);
        return text.isEmpty() || !number || value == kUnrouted;
    }
    return !entry.is_number() || json::toInt32(entry, kUnrouted) == kUnrouted;
}

} // namespace kelzo::kv661
