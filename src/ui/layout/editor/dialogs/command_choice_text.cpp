/*
 * Turns a command into the strings the dialogs display, without changing the command or keeping
 * any state. Both preview functions pass their text through maskedRequestText() before returning
 * it.
 */
#include "ui/layout/editor/dialogs/command_choice_text.h"

#include <QRegularExpression>

namespace kelzo::layout {

QString commandChoiceText(const LayoutCommand &command)
{
    QString kind = protocolName(command.protocol).toUpper();
    if (command.protocol == Protocol::http)
        kind += QLatin1Char(' ') + (command.httpMethod ? httpMethodName(*command.httpMethod).toUpper() : QString());
    return command.name + QStringLiteral(" (") + kind + QLatin1Char(')');
}

QString maskedRequestText(const QString &text)
{
    // The mask has a fixed length, so it does not reveal how long the hidden value is.
    const QString mask = QStringLiteral("\u2022\u2022\u2022\u2022");
    QString masked = text;
    // A header's value runs to the end of its line, or to the quote that
    // closes it in a command line.
    const QRegularExpression header(
        QStringLiteral("\\b(authorization|proxy-authorization|cookie)(\\s*:\\s*)[^\\r\\n'\"]*"),
        QRegularExpression::CaseInsensitiveOption);
    // Groups 1 and 2 put back the header name and the colon with its spacing as typed: "cookie:
    // a=1" becomes "cookie: ••••".
    masked.replace(header, QStringLiteral("\\1\\2") + mask);
    const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^/\\s:@]*:)[^@/\\s]*@"));
    // Only the password is replaced: "user:pw@" after the scheme becomes "user:••••@", while a
    // user name without a colon does not match.
    masked.replace(userInfo, QStringLiteral("\\1") + mask + QLatin1Char('@'));
    return masked;
}

QString commandTemplatePreview(const LayoutCommand &command)
{
    // Being set is what counts: an empty payload string still wins over the advanced request.
    if (command.payloadString)
        return maskedRequestText(*command.payloadString);
    if (command.httpAdvancedRequest)
        return maskedRequestText(*command.httpAdvancedRequest);
    return {};
}

QString commandTargetPreview(const LayoutCommand &command)
{
    return command.target ? maskedRequestText(*command.target) : QStringLiteral("Not set");
}

} // namespace kelzo::layout
