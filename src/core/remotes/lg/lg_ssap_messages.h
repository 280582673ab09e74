#pragma once

// The JSON messages of the main socket, with their keys in the order the TV
// is sent them: requests, the registration with its app manifest, and the
// text of an error frame.
#include "core/common/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelzo::lg {

class LgSsapMessages
{
public:
    static const QStringList &permissions();
    static QString manifestSerial();
    static QString manifestSignature();

    // "client-key" only when the key is not empty.
    static Json registrationPayload(const QString &clientKey);
    static QByteArray registrationMessage(const QString &id, const QString &clientKey);
    static QByteArray requestMessage(const QString &id, const QString &uri, const Json &payload = Json::object());

    // The reason an "error" frame gives: the payload's "errorText", else the
    // payload written out ("{}" when empty), else "LG error". An empty or
    // missing payload gives way to the frame's own "error" text, where TVs
    // put the reason of a refused registration.
    static QString frameErrorText(const Json &frame);
    // A value as text: maps as "{key: value, ...}", lists as "[a, b]", texts bare.
    static QString valueText(const Json &value);
};

} // namespace kelzo::lg
