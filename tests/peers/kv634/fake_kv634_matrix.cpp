/*
 * Plays the matrix's HTTP side: the peer passes every request to handle(), which logs the target
 * and then answers from the public routes, names and credentials. Tests may change those members
 * between requests, and the next status reply shows it, because statusReply() and loginQuery()
 * compute their text on each call. Routing and naming requests write to the same members.
 */
#include "peers/kv634/fake_kv634_matrix.h"

#include <QRegularExpression>

namespace kelzo::test {

namespace {

// Each character becomes its code plus the shift minus its position, in decimal without
// separators. "admin" with shift 3 gives 100, 102, 110, 105, 109, so "100102110105109".
QString kv634Shifted(const QString &text, int shift)
{
    QString out;
    for (int i = 0; i < text.size(); ++i)
        out += QString::number(int(text.at(i).unicode()) + shift - i);
    return out;
}

} // namespace

FakeKv634Matrix::FakeKv634Matrix(QObject *parent) : QObject(parent)
{
    m_peer.setHandler([this](const HttpPeerRequest &request) { return handle(request); });
}

QStringList FakeKv634Matrix::commands() const
{
    // Refused commands are listed too, since handle() logs a target before it judges it.
    QStringList list;
    for (const QString &t : targets)
        if (t.startsWith(QLatin1String("/@PORT")) || t.startsWith(QLatin1String("/MdyBtn?")))
            list << t;
    return list;
}

QString FakeKv634Matrix::loginQuery(int shift) const
{
    return QString::number(shift) + kv634Shifted(user, shift) + QLatin1Char(',') + kv634Shifted(password, shift);
}

QByteArray FakeKv634Matrix::statusReply() const
{
    QStringList fields{"ID=00:1C:91:00:06:34", "127.0.0.1", "255.255.255.0", "127.0.0.1", "8*8HDMI2.0Matrix", "0"};
    for (int n = 0; n < 8; ++n)
        fields << QStringLiteral("3010001");
    // Inputs count from 1 in routes but from 0 in the reply: an output showing input 3 is sent as
    // "2".
    for (int n = 0; n < 8; ++n)
        fields << QString::number(routes.value(n) - 1);
    // The names of a side form one field joined by dots, so a name with a dot or "&" in it would
    // upset the split.
    fields << inputNames.join(QLatin1Char('.')) << outputNames.join(QLatin1Char('.'));
    return fields.join(QLatin1Char('&')).toUtf8();
}

HttpPeerReply FakeKv634Matrix::handle(const HttpPeerRequest &request)
{
    const QString target = QString::fromLatin1(request.target);
    targets << target;
    if (request.method != "GET")
        return HttpPeerReply::text(405, "GET only");
    if (target.startsWith(QLatin1String("/LGI?"))) {
        const QString query = target.mid(5);
        // The client picks the shift, so each one from 0 to 8 is tried. A wrong login is still a
        // 200, with "0" as its body.
        for (int shift = 0; shift <= 8; ++shift)
            if (query == loginQuery(shift))
                return HttpPeerReply::text(200, "1");
        return HttpPeerReply::text(200, "0");
    }
    if (target == QLatin1String("/AutoGetAllData"))
        return HttpPeerReply::text(200, statusReply());
    static const QRegularExpression one(QStringLiteral("^/@PORT(\\d)=(\\d)\\.0$"));
    static const QRegularExpression all(QStringLiteral("^/@PORTAll=(\\d)\\.0$"));
    static const QRegularExpression name(QStringLiteral("^/MdyBtn\\?(\\d+)=(.*)$"));
    const auto oneMatch = one.match(target);
    const auto allMatch = all.match(target);
    const auto nameMatch = name.match(target);
    if (!oneMatch.hasMatch() && !allMatch.hasMatch() && !nameMatch.hasMatch())
        return HttpPeerReply::text(404, "not found");
    // Comes after the pattern check, so an unknown target gets 404 even while commands are
    // refused, and before any change to the state.
    if (!takeCommands)
        return HttpPeerReply::text(500, "busy");
    if (oneMatch.hasMatch()) {
        const int output = oneMatch.captured(1).toInt();
        const int input = oneMatch.captured(2).toInt();
        // The pattern lets 0 and 9 through; they must stop here, before the index is used.
        // "/@PORT3=5.0" sets routes[2] to 5.
        if (output < 1 || output > 8 || input < 1 || input > 8)
            return HttpPeerReply::text(400, "bad port");
        routes[output - 1] = input;
    } else if (allMatch.hasMatch()) {
        const int input = allMatch.captured(1).toInt();
        if (input < 1 || input > 8)
            return HttpPeerReply::text(400, "bad port");
        for (int &r : routes)
            r = input;
    } else {
        const int slot = nameMatch.captured(1).toInt();
        // The name arrives percent-encoded, and the bytes have to be decoded before they are read
        // as UTF-8.
        const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(nameMatch.captured(2).toLatin1()));
        // Slots 1 to 8 name the inputs and 9 to 16 the outputs, so slot 11 is outputNames[2].
        if (slot < 1 || slot > 16)
            return HttpPeerReply::text(400, "bad slot");
        (slot <= 8 ? inputNames[slot - 1] : outputNames[slot - 9]) = value;
    }
    return HttpPeerReply::text(200, "1");
}

} // namespace kelzo::test
