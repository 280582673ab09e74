#include "core/remotes/decoders/records.h"

#include "core/remotes/decoders/family.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <QStringList>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

namespace kelzo::decoders {

const VlmDecoderCapabilities &VlmDecoderCapabilities::vlm4417()
{
    static const VlmDecoderCapabilities caps{QStringLiteral("VLM-4417 K7LITE"), QString::fromLatin1(kVlm4417),
                                             QStringLiteral("rtsp://192.168.1.168"), QStringLiteral("wnd"),
                                             false};
    return caps;
}

const VlmDecoderCapabilities &VlmDecoderCapabilities::vlm581()
{
    static const VlmDecoderCapabilities caps{QStringLiteral("VLM-581 QT4NDI"), QString::fromLatin1(kVlm581),
                                             QStringLiteral("rtsp://192.168.1.168"), QStringLiteral("wndnum"),
                                             true};
    return caps;
}

namespace {

struct Child
{
    QString name;
    QMap<QString, QString> attributes;
    QString text;
};

struct Document
{
    QMap<QString, QString> rootAttributes;
    QList<Child> children;   // direct children of the root, in document order

    const Child *child(const QString &name) const
    {
        for (const Child &c : children) {
            if (c.name == name)
                return &c;
        }
        return nullptr;
    }
};

QMap<QString, QString> attributeMap(const QXmlStreamAttributes &attributes)
{
    QMap<QString, QString> map;
    for (const QXmlStreamAttribute &a : attributes)
        map.insert(a.qualifiedName().toString(), a.value().toString());
    return map;
}

// Reads the root and its direct children; the text of a child is all text
// and CDATA inside it at any depth.
std::optional<Document> readDocument(const QString &text, QString *error)
{
    QXmlStreamReader reader(text);
    Document doc;
    bool sawRoot = false;
    int depth = 0;
    Child current;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                sawRoot = true;
                doc.rootAttributes = attributeMap(reader.attributes());
            } else if (depth == 2) {
                current = Child{reader.qualifiedName().toString(), attributeMap(reader.attributes()), {}};
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2) {
                current.text = current.text.trimmed();
                doc.children.append(current);
            }
            --depth;
        } else if (token == QXmlStreamReader::Characters && depth >= 2) {
            current.text += reader.text();
        }
    }
    if (reader.hasError() || !sawRoot) {
        if (error)
            *error = reader.hasError() ? reader.errorString() : QStringLiteral("no root element");
        return std::nullopt;
    }
    return doc;
}

// A child element of that name decides; without one, the root's attribute.
int readInt(const Document &doc, const QString &name, int fallback)
{
    if (const Child *c = doc.child(name))
        return VlmDecoderXml::readNumber(c->text).value_or(fallback);
    const auto it = doc.rootAttributes.constFind(name);
    if (it == doc.rootAttributes.cend())
        return fallback;
    return VlmDecoderXml::readNumber(*it).value_or(fallback);
}

int readShow(const Document &doc, int i, int fallback)
{
    const QString name = QStringLiteral("show%1").arg(i);
    if (const Child *c = doc.child(name); c && !c->text.isEmpty())
        return VlmDecoderXml::readNumber(c->text).value_or(fallback);
    const QString attr = doc.rootAttributes.value(name);
    if (!attr.isEmpty())
        return VlmDecoderXml::readNumber(attr).value_or(fallback);
    return fallback;
}

std::optional<QString> attributeOf(const Child &c, const QString &name)
{
    const auto it = c.attributes.constFind(name);
    if (it == c.attributes.cend())
        return std::nullopt;
    return *it;
}

} // namespace

namespace VlmDecoderXml {

std::optional<int> readNumber(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.startsWith(u'+') || t.startsWith(u'-')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    bool ok = false;
    qlonglong value = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
        if (hex.match(digits).hasMatch())
            value = digits.toLongLong(&ok, 16);
    } else {
        static const QRegularExpression dec(QStringLiteral("^[0-9]+$"));
        if (dec.match(t).hasMatch())
            value = t.toLongLong(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

std::optional<VlmStatus> parseStatus(const QString &text, QString *error)
{
    const std::optional<Document> doc = readDocument(text, error);
    if (!doc)
        return std::nullopt;
    static const QRegularExpression numbered(QStringLiteral("^s\\d+$"));
    VlmStatus status;
    for (const Child &c : doc->children) {
        if (!numbered.match(c.name).hasMatch())
            status.raw.insert(c.name, c.text);
    }
    auto field = [&](const QString &key) -> std::optional<QString> {
        const auto it = status.raw.constFind(key);
        return it == status.raw.cend() ? std::nullopt : std::optional<QString>(*it);
    };
    status.version = field(QStringLiteral("version"));
    status.module = field(QStringLiteral("module"));
    status.vo = field(QStringLiteral("vo"));
    status.deviceName = field(QStringLiteral("devicename"));
    if (const auto w = field(QStringLiteral("wndnum")))
        status.wndnum = readNumber(*w);
    return status;
}

std::optional<VlmVopos> parseVopos(const QString &text, QString *error)
{
    const std::optional<Document> doc = readDocument(text, error);
    if (!doc)
        return std::nullopt;
    VlmVopos v;
    v.screenWidth = readInt(*doc, QStringLiteral("screewidth"), 1920);
    v.screenHeight = readInt(*doc, QStringLiteral("screeheight"), 1080);
    v.wndnum = readInt(*doc, QStringLiteral("wndnum"), readInt(*doc, QStringLiteral("wnd"), 4));
    v.enable = readInt(*doc, QStringLiteral("enable"), 0);
    QStringList known{QStringLiteral("screewidth"), QStringLiteral("screeheight"), QStringLiteral("wndnum"),
                      QStringLiteral("wnd"), QStringLiteral("enable")};
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i);
        VlmWindowGeom g;
        g.x = readInt(*doc, QStringLiteral("voposx") + n, 0);
        g.y = readInt(*doc, QStringLiteral("voposy") + n, 0);
        g.w = readInt(*doc, QStringLiteral("voposw") + n, 0);
        g.h = readInt(*doc, QStringLiteral("voposh") + n, 0);
        g.priority = readInt(*doc, QStringLiteral("priority") + n, i);
        g.show = readShow(*doc, i, i < v.wndnum ? 1 : 0);
        v.windows.append(g);
        for (const char *prefix : {"voposx", "voposy", "voposw", "voposh", "priority", "show"})
            known.append(QLatin1String(prefix) + n);
    }
    for (const Child &c : doc->children) {
        if (!known.contains(c.name))
            v.extra.insert(c.name, c.text);
    }
    return v;
}

std::optional<VlmPlaylist> parsePlaylist(const QString &text, QString *error)
{
    const std::optional<Document> doc = readDocument(text, error);
    if (!doc)
        return std::nullopt;
    VlmPlaylist p;
    p.wnd = readNumber(doc->rootAttributes.value(QStringLiteral("wnd"))).value_or(4);
    for (int i = 0; i < 4; ++i) {
        const Child *c = doc->child(QStringLiteral("uri%1").arg(i));
        VlmPlaylistUri slot;
        if (c) {
            slot.uri = c->text;
            slot.cache = attributeOf(*c, QStringLiteral("cache"));
            slot.audio = attributeOf(*c, QStringLiteral("audio"));
            slot.pindex = attributeOf(*c, QStringLiteral("pindex"));
            slot.extra = c->attributes;
            slot.extra.remove(QStringLiteral("cache"));
            slot.extra.remove(QStringLiteral("audio"));
            slot.extra.remove(QStringLiteral("pindex"));
        }
        p.uris.append(slot);
    }
    return p;
}

} // namespace VlmDecoderXml

namespace VlmDecoderRmw {

QueryEntries toSetVoposQuery(const VlmVopos &vopos, const VlmDecoderCapabilities &caps)
{
    QList<VlmWindowGeom> windows = vopos.windows.mid(0, 4);
    while (windows.size() < 4) {
        const int i = int(windows.size());
        windows.append(VlmWindowGeom{0, 0, vopos.screenWidth, vopos.screenHeight, i, 0});
    }
    QueryEntries q;
    auto add = [&q](const QString &key, int value) { q.append({key, QString::number(value)}); };
    add(QStringLiteral("enable"), vopos.enable);
    add(QStringLiteral("screewidth"), vopos.screenWidth);
    add(QStringLiteral("screeheight"), vopos.screenHeight);
    add(caps.windowCountKey, vopos.wndnum > 0 ? vopos.wndnum : 4);
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i);
        const VlmWindowGeom &g = windows.at(i);
        add(QStringLiteral("voposx") + n, g.x);
        add(QStringLiteral("voposy") + n, g.y);
        add(QStringLiteral("voposw") + n, g.w);
        add(QStringLiteral("voposh") + n, g.h);
        add(QStringLiteral("priority") + n, g.priority);
        if (caps.sendsShowParams)
            add(QStringLiteral("show") + n, g.show);
    }
    return q;
}

QueryEntries toSetPlaylistQuery(const VlmPlaylist &playlist)
{
    QueryEntries q;
    q.append({QStringLiteral("wnd"), QString::number(playlist.wnd > 0 ? playlist.wnd : 4)});
    auto orDefault = [](const std::optional<QString> &value, const QString &fallback) {
        return value && !value->isEmpty() ? *value : fallback;
    };
    for (int i = 0; i < 4; ++i) {
        const VlmPlaylistUri slot = i < playlist.uris.size() ? playlist.uris.at(i) : VlmPlaylistUri{};
        const QString key = QStringLiteral("uri") + QString::number(i);
        q.append({key, slot.uri});
        q.append({key + QStringLiteral("_cache"), orDefault(slot.cache, QStringLiteral("500"))});
        q.append({key + QStringLiteral("_audio"), orDefault(slot.audio, i == 0 ? QStringLiteral("1") : QStringLiteral("0"))});
        q.append({key + QStringLiteral("_pindex"), orDefault(slot.pindex, QStringLiteral("0"))});
    }
    return q;
}

VlmPlaylist replaceAllSlots(const VlmPlaylist &playlist, const QList<VlmPlaylistUri> &slotList)
{
    VlmPlaylist next{playlist.wnd, {}};
    for (int i = 0; i < 4; ++i)
        next.uris.append(i < slotList.size() ? slotList.at(i) : VlmPlaylistUri{});
    return next;
}

VlmPlaylist replaceAllUris(const VlmPlaylist &playlist, const QStringList &uris)
{
    VlmPlaylist next = replaceAllSlots(playlist, playlist.uris);
    for (int i = 0; i < 4 && i < uris.size(); ++i)
        next.uris[i].uri = uris.at(i);
    return next;
}

VlmPlaylist withPlaylistWnd(const VlmPlaylist &playlist, int n)
{
    VlmPlaylist next = playlist;
    next.wnd = std::clamp(n, 1, 4);
    return next;
}

namespace {
QString encodePart(const QString &text)
{
    QString out;
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~')
            out += QChar(c);
        else if (c == ' ')
            out += u'+';
        else
            out += QStringLiteral("%%1").arg(uint(c), 2, 16, QChar(u'0')).toUpper();
    }
    return out;
}
} // namespace

QString encodeQuery(const QueryEntries &query)
{
    QStringList parts;
    for (const auto &[key, value] : query)
        parts.append(encodePart(key) + u'=' + encodePart(value));
    return parts.join(u'&');
}

QString pathWithQuery(const QString &path, const QueryEntries &query)
{
    if (query.isEmpty())
        return path;
    return path + (path.contains(u'?') ? u'&' : u'?') + encodeQuery(query);
}

QStringList defaultRoster(QString base)
{
    if (base.endsWith(u'/'))
        base.chop(1);
    QStringList roster;
    for (int i = 0; i < 4; ++i)
        roster.append(base + u'/' + QString::number(i));
    return roster;
}

} // namespace VlmDecoderRmw

} // namespace kelzo::decoders
