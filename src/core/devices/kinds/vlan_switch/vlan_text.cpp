/*
 * Turns what the switches write, membership text, ids and whole replies, into plain values,
 * falling back to a default instead of failing. The functions share no state; decodeSwitchReply
 * asks isHtmlPage first, so that a login or error page never reaches a parser.
 */
#include "core/devices/kinds/vlan_switch/vlan_text.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"

#include <QRegularExpression>

namespace kelzo::vlanswitch {

VlanText parseVlanString(const QString &text)
{
    VlanText vlan;
    if (text.isEmpty())
        return vlan;
    static const QRegularExpression digits(QStringLiteral("^(\\d+)"));
    const QRegularExpressionMatch match = digits.match(text);
    bool ok = false;
    // "30UP" gives 30, not tagged, PVID. Digits too large for an int fail the conversion and count
    // as VLAN 1, as text without leading digits does. The range is not checked here: "5000" comes
    // back as 5000.
    const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    vlan.vlanId = ok ? number : 1;
    vlan.tagged = text.contains(QLatin1Char('T'));
    vlan.pvid = text.contains(QLatin1Char('P'));
    return vlan;
}

QString formatVlanString(int vlan)
{
    return QString::number(vlan) + QStringLiteral("UP");
}

std::optional<int> switchIdFrom(const Json &value)
{
    if (value.is_number_integer())
        return value.get<int>();
    if (value.is_string()) {
        bool ok = false;
        const int id = QString::fromStdString(value.get<std::string>()).toInt(&ok);
        if (ok)
            return id;
    }
    return std::nullopt;
}

bool isHtmlPage(const QString &text)
{
    return text.contains(QLatin1String("<!DOCTYPE HTML>")) || text.contains(QLatin1String("<!DOCTYPE html>"))
           || text.contains(QLatin1String("<html")) || text.contains(QLatin1String("<HTML"));
}

Json decodeSwitchReply(const QString &body, SwitchReplyForm form)
{
    if (isHtmlPage(body))
        return Json::object();
    if (form == SwitchReplyForm::scriptLiteral)
        return json::parseScriptLiteral(body).value_or(Json::object());
    QString text = body.trimmed();
    if (text.count(QLatin1Char('{')) != text.count(QLatin1Char('}')))
        text += QLatin1Char('}');
    try {
        const Json decoded = jsonDecode(text);
        // Valid JSON of another kind, such as a list, also becomes an empty object, so callers of
        // this form can look up keys without a type check.
        return decoded.is_object() ? decoded : Json::object();
    } catch (const std::exception &) {
        return Json::object();
    }
}

} // namespace kelzo::vlanswitch
