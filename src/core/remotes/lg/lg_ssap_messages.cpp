#include "core/remotes/lg/lg_ssap_messages.h"

namespace kelzo::lg {

const QStringList &LgSsapMessages::permissions()
{
    static const QStringList list{
        QStringLiteral("LAUNCH"),
        QStringLiteral("LAUNCH_WEBAPP"),
        QStringLiteral("APP_TO_APP"),
        QStringLiteral("CONTROL_AUDIO"),
        QStringLiteral("CONTROL_INPUT_MEDIA_PLAYBACK"),
        QStringLiteral("CONTROL_POWER"),
        QStringLiteral("READ_CURRENT_CHANNEL"),
        QStringLiteral("READ_RUNNING_APPS"),
        QStringLiteral("READ_INPUT_DEVICE_LIST"),
        QStringLiteral("CONTROL_INPUT_JOYSTICK"),
        QStringLiteral("CONTROL_INPUT_TEXT"),
        QStringLiteral("CONTROL_MOUSE_AND_KEYBOARD"),
        QStringLiteral("CONTROL_INPUT_TV"),
        QStringLiteral("READ_TV_CHANNEL_LIST"),
        QStringLiteral("WRITE_NOTIFICATION_TOAST"),
        QStringLiteral("CONTROL_TV_SCREEN"),
    };
    return list;
}

// The serial and signature that public webOS clients send with a prompted
// registration. The TV asks the user either way; what it grants follows
// the permissions, which the user approves on screen.
QString LgSsapMessages::manifestSerial()
{
    return QStringLiteral("2f930e2d2cfe083771f68e4fe7bb07");
}

QString LgSsapMessages::manifestSignature()
{
    return QStringLiteral(
        "eyJhbGdvcml0aG0iOiJSU0EtU0hBMjU2Iiwia2V5SWQiOiJ0ZXN0LXNpZ25pbmctY2VydCIsInNpZ25hdHVyZVZlcnNpb24iOjF9."
        "hrVRgjCwXVvE2OOSpDZ58hR+59aFNwYDyjQgKk3auukd7pcegmE2CzPCa0bJ0ZsRAcKkCTJrWo5iDzNhMBWRyaMOv5zWSrthlf7G128qvIlp"
        "MT0YNY+n/FaOHE73uLrS/g7swl3/qH/BGFG2Hu4RlL48eb3lLKqTt2xKHdCs6Cd4RMfJPYnzgvI4BNrFUKsjkcu+WD4OO2A27Pq1n50cMchm"
        "caXadJhGrOqH5YmHdOCj5NSHzJYrsW0HPlpuAx/ECMeIZYDh6RMqaFM2DXzdKX9NmmyqzJ3o/0lkk/N97gfVRLW5hA29yeAwaCViZNCP8iC9"
        "aO0q9fQojoa7NQnAtw==");
}

Json LgSsapMessages::registrationPayload(const QString &clientKey)
{
    const Json permissionList = permissions();
    Json appNames = Json::object();
    appNames[""] = "Kelzo Control";
    appNames["en-US"] = "Kelzo Control";
    Json vendorNames = Json::object();
    vendorNames[""] = "Kelzo";

    Json signedPart = Json::object();
    signedPart["created"] = "20140509";
    signedPart["appId"] = "com.kelzo.control";
    signedPart["vendorId"] = "com.kelzo";
    signedPart["localizedAppNames"] = appNames;
    signedPart["localizedVendorNames"] = vendorNames;
    signedPart["permissions"] = permissionList;
    signedPart["serial"] = manifestSerial();

    Json signature = Json::object();
    signature["signatureVersion"] = 1;
    signature["signature"] = manifestSignature();

    Json manifest = Json::object();
    manifest["manifestVersion"] = 1;
    manifest["appVersion"] = "1.1";
    manifest["signed"] = signedPart;
    manifest["permissions"] = permissionList;
    manifest["signatures"] = Json::array({signature});

    Json payload = Json::object();
    payload["forcePairing"] = false;
    payload["pairingType"] = "PROMPT";
    payload["manifest"] = manifest;
    if (!clientKey.isEmpty())
        payload["client-key"] = clientKey;
    return payload;
}

QByteArray LgSsapMessages::registrationMessage(const QString &id, const QString &clientKey)
{
    Json message = Json::object();
    message["type"] = "register";
    message["id"] = id;
    message["payload"] = registrationPayload(clientKey);
    return toJsonBytes(message);
}

QByteArray LgSsapMessages::requestMessage(const QString &id, const QString &uri, const Json &payload)
{
    Json message = Json::object();
    message["type"] = "request";
    message["id"] = id;
    message["uri"] = uri;
    message["payload"] = payload.is_object() ? payload : Json::object();
    return toJsonBytes(message);
}

QString LgSsapMessages::valueText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_object()) {
        QStringList entries;
        for (auto it = value.begin(); it != value.end(); ++it)
            entries << QString::fromStdString(it.key()) + QStringLiteral(": ") + valueText(it.value());
        return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.is_array()) {
        QStringList items;
        for (const Json &item : value)
            items << valueText(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return QString::fromStdString(value.dump());
}

QString LgSsapMessages::frameErrorText(const Json &frame)
{
    const auto payload = frame.find("payload");
    const bool hasPayload = payload != frame.end() && payload->is_object();
    if (hasPayload) {
        const auto reason = payload->find("errorText");
        if (reason != payload->end() && !reason->is_null())
            return valueText(*reason);
    }
    const auto own = frame.find("error");
    if (own != frame.end() && own->is_string() && !own->get<std::string>().empty()
        && (!hasPayload || payload->empty()))
        return QString::fromStdString(own->get<std::string>());
    if (hasPayload)
        return valueText(*payload);
    return QStringLiteral("LG error");
}

} // namespace kelzo::lg
