#pragma once

// The sources a KV-751 decoder can show in a pane: encoders of the line (by
// their encoder channel) and RTSP streams (which this library gives channel
// ids of their own), their stored JSON form, and the text functions of
// channel-id input fields.
#include "core/common/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace kelzo::kv751 {

enum class Ip694SourceKind { tx, stream };

class Ip694SourceKindX
{
public:
    // "tx"/"encoder" and "stream"/"rtsp", trimmed, any case.
    static std::optional<Ip694SourceKind> tryParse(const QString &text);
    static QString wire(Ip694SourceKind kind) { return kind == Ip694SourceKind::tx ? QStringLiteral("tx") : QStringLiteral("stream"); }
};

struct Ip694Source {
    QString id;
    QString label;
    Ip694SourceKind kind = Ip694SourceKind::tx;
    QString encoderChannel;
    QString encoderIp;
    QString rtspUrl;
    bool visible = true;

    // The channel ids this library invents for streams start with this.
    static QString streamCidPrefix() { return QStringLiteral("eb-51-ed-81-ee-93-49-"); }

    static std::optional<Ip694Source> tryParse(const Json &value);
    Json toJson() const;

    Ip694Source copyWith(std::optional<QString> encoderChannel = {}, std::optional<QString> encoderIp = {},
                         std::optional<bool> visible = {}) const;
    QString effectiveStreamAddr() const;
    QString streamDestIp() const;
    bool operator==(const Ip694Source &other) const = default;

    static bool sameLibrary(const QList<Ip694Source> &a, const QList<Ip694Source> &b) { return a == b; }
    static QList<Ip694Source> ensureStreamCids(const QList<Ip694Source> &sources, const QStringList &reserved = {});
    // `nowMs` is read only when the whole range of 254 ids is taken.
    static QString allocateSourceCid(const QStringList &taken, qint64 nowMs = -1);
    static Ip694Source reconcileStreamUrlChange(const std::optional<Ip694Source> &previous, const Ip694Source &incoming);
    static QList<Ip694Source> reconcileLibrary(const QList<Ip694Source> &stored, const QList<Ip694Source> &edited);

    static std::optional<QString> hostFromRtsp(const QString &url);
    static int destPortFromRtsp(const QString &url);
    // (user, password), percent-decoded.
    static std::pair<QString, QString> credentialsFromRtsp(const QString &url);
    static QString streamAddrForBind(const QString &url);
    static QString defaultTxRtsp(const QString &encoderIp);
    // The URL with the password taken out of its user information (the user
    // stays); the URL as given when it carries none.
    static QString withoutPassword(const QString &url);
    // The URL with this password put into its user information; as given
    // when it names no user or the password is empty.
    static QString withPassword(const QString &url, const QString &password);
};

class Ip694ChannelInput
{
public:
    static QString hexOnly(const QString &text);
    static QString formatChannelInput(const QString &text);
    // What a channel field shows after an edit: the new text formatted, the
    // caret at its end.
    static std::pair<QString, int> formatEditUpdate(const QString &oldText, const QString &newText);
    static QString commitChannel(const QString &text);
    static QString commitEncoderChannel(const QString &text);
    static std::optional<QString> ethMacForWol(const QString &channelId);
};

} // namespace kelzo::kv751
