#pragma once

// The stream decoders' reply records, the per-model capabilities and the
// reading of the XML replies of "/get_status", "/get_vopos" and "/get_playlist".
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>

namespace kelzo::decoders {

struct VlmDecoderCapabilities
{
    QString modelLabel;
    QString kvId;
    QString sampleUriBase;
    QString windowCountKey;   // key of the window count in "/set_vopos"
    bool sendsShowParams = false;

    static const VlmDecoderCapabilities &vlm4417();
    static const VlmDecoderCapabilities &vlm581();
};

struct VlmStatus
{
    std::optional<QString> version, module, vo, deviceName;
    std::optional<int> wndnum;
    QMap<QString, QString> raw;
};

struct VlmWindowGeom
{
    int x = 0, y = 0, w = 0, h = 0;
    int priority = 0;
    int show = 0;
    bool operator==(const VlmWindowGeom &) const = default;
};

struct VlmVopos
{
    int screenWidth = 1920;
    int screenHeight = 1080;
    int wndnum = 4;
    int enable = 0;
    QList<VlmWindowGeom> windows;
    QMap<QString, QString> extra;   // kept, never sent
};

struct VlmPlaylistUri
{
    QString uri;
    std::optional<QString> cache, audio, pindex;
    QMap<QString, QString> extra;   // kept, never sent
    bool operator==(const VlmPlaylistUri &) const = default;
};

struct VlmPlaylist
{
    int wnd = 4;
    QList<VlmPlaylistUri> uris;
};

// Ordered query entries, sent in list order.
using QueryEntries = QList<QPair<QString, QString>>;

// Reply readers: lenient about every value, with a default for each missing
// one. They fail (nullopt, with the parser's message in error) only when the
// text is not well-formed XML or has no root element. DTDs and entity
// references are never expanded.
namespace VlmDecoderXml {
std::optional<VlmStatus> parseStatus(const QString &text, QString *error = nullptr);
std::optional<VlmVopos> parseVopos(const QString &text, QString *error = nullptr);
std::optional<VlmPlaylist> parsePlaylist(const QString &text, QString *error = nullptr);
// The number of an element's text or an attribute: decimal with an optional
// sign, or hexadecimal with "0x"; blanks around it are ignored.
std::optional<int> readNumber(const QString &text);
} // namespace VlmDecoderXml

// Read-modify-write of the records and the queries of the two writes.
namespace VlmDecoderRmw {
QueryEntries toSetVoposQuery(const VlmVopos &vopos, const VlmDecoderCapabilities &caps);
QueryEntries toSetPlaylistQuery(const VlmPlaylist &playlist);
VlmPlaylist replaceAllSlots(const VlmPlaylist &playlist, const QList<VlmPlaylistUri> &slotList);
VlmPlaylist replaceAllUris(const VlmPlaylist &playlist, const QStringList &uris);
VlmPlaylist withPlaylistWnd(const VlmPlaylist &playlist, int n);
QString encodeQuery(const QueryEntries &query);
QString pathWithQuery(const QString &path, const QueryEntries &query);
QStringList defaultRoster(QString base);
} // namespace VlmDecoderRmw

} // namespace kelzo::decoders
