#include "core/data/device_identity.h"

#include "core/data/device_data.h"

namespace kelzo {

namespace {

const Json *firstValue(const Json &map, std::initializer_list<const char *> keys)
{
    if (!map.is_object())
        return nullptr;
    for (const char *key : keys) {
        auto it = map.find(key);
        if (it != map.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

QString textOf(const Json *v)
{
    if (!v)
        return QString();
    if (v->is_string())
        return QString::fromStdString(v->get<std::string>());
    return QString::fromStdString(v->dump());
}

QString normalised(const Json &map, std::initializer_list<const char *> keys)
{
    return textOf(firstValue(map, keys)).trimmed().toLower();
}

void index(QHash<QString, QList<int>> &into, const std::optional<QString> &key, int position)
{
    if (key)
        into[*key].append(position);
}

bool hwConflict(const Json &a, const Json &b)
{
    const auto ha = DeviceIdentity::identityHw(a);
    const auto hb = DeviceIdentity::identityHw(b);
    return ha && hb && *ha != *hb;
}

} // namespace

int DeviceIdentity::hwIdRank(const QString &hwId)
{
    if (hwId.startsWith(QLatin1String("ser:")))
        return 2;
    if (hwId.startsWith(QLatin1String("aid:")))
        return 1;
    if (hwId.startsWith(QLatin1String("mac:")))
        return 0;
    return -1;
}

std::optional<QString> DeviceIdentity::identityHw(const Json &map)
{
    const Json *data = firstValue(map, {"data"});
    if (!data || !data->is_string())
        return std::nullopt;
    const std::string &text = data->get_ref<const std::string &>();
    if (QString::fromStdString(text).trimmed().isEmpty())
        return std::nullopt;
    const Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    auto it = parsed.find("tvHwId");
    if (it == parsed.end() || !it->is_string() || it->get_ref<const std::string &>().empty())
        return std::nullopt;
    const QString hw = QString::fromStdString(it->get<std::string>());
    if (hwIdRank(hw) <= 0)
        return std::nullopt;
    return QStringLiteral("hw:") + hw;
}

QString DeviceIdentity::syncIdentityKey(const Json &map)
{
    return normalised(map, {"ipaddr"}) + u'|' + normalised(map, {"tag"}) + u'|' + normalised(map, {"modelid", "modelId"});
}

std::optional<QString> DeviceIdentity::identityTag(const Json &map)
{
    const QString tag = normalised(map, {"tag"});
    if (tag.isEmpty())
        return std::nullopt;
    return QStringLiteral("tk|") + tag + u'|' + normalised(map, {"modelid", "modelId"});
}

std::optional<QString> DeviceIdentity::identityKv(const Json &map)
{
    const QString kv = normalised(map, {"kvid", "kvId"});
    if (kv.isEmpty())
        return std::nullopt;
    return QStringLiteral("qk|") + kv + u'|' + normalised(map, {"modelid", "modelId"});
}

std::optional<std::pair<Json, QString>> DeviceData::matchLocalIdentityMapDetailed(const Json &incoming,
                                                                                const QList<Json> &locals)
{
    QHash<QString, QList<int>> byFull, byTag, byHw;
    for (int i = 0; i < locals.size(); ++i) {
        byFull[DeviceIdentity::syncIdentityKey(locals[i])].append(i);
        index(byTag, DeviceIdentity::identityTag(locals[i]), i);
        index(byHw, DeviceIdentity::identityHw(locals[i]), i);
    }
    if (const auto hw = DeviceIdentity::identityHw(incoming)) {
        const auto candidates = byHw.value(*hw);
        if (candidates.size() == 1)
            return std::pair(locals[candidates.first()], DeviceIdentity::kMatchHw);
    }
    const auto full = byFull.value(DeviceIdentity::syncIdentityKey(incoming));
    if (full.size() == 1)
        return std::pair(locals[full.first()], DeviceIdentity::kMatchFull);
    if (const auto tag = DeviceIdentity::identityTag(incoming)) {
        const auto candidates = byTag.value(*tag);
        if (candidates.size() == 1) {
            const Json &candidate = locals[candidates.first()];
            if (hwConflict(incoming, candidate))
                return std::nullopt;
            return std::pair(candidate, DeviceIdentity::kMatchTag);
        }
    }
    return std::nullopt;
}

std::optional<std::pair<DeviceItem, QString>> DeviceData::findLocalMatchingIdentityDetailed(const Json &incoming) const
{
    QList<Json> locals;
    for (const DeviceItem &d : allDevices) {
        try {
            locals.append(d.toMap());
        } catch (const KelzoException &) {
        }
    }
    const auto match = matchLocalIdentityMapDetailed(incoming, locals);
    if (!match)
        return std::nullopt;
    const Json &idValue = match->first.contains("id") ? match->first["id"] : Json();
    std::optional<qint64> id;
    if (idValue.is_number_integer()) {
        id = idValue.get<qint64>();
    } else if (idValue.is_string()) {
        bool ok = false;
        const qint64 parsed = QString::fromStdString(idValue.get<std::string>()).toLongLong(&ok);
        if (ok)
            id = parsed;
    }
    if (!id)
        return std::nullopt;
    for (const DeviceItem &d : allDevices)
        if (d.id.get() == *id)
            return std::pair(d, match->second);
    return std::nullopt;
}

LocalIdentityMatcher::LocalIdentityMatcher(const QList<Json> &incomingBatch, const QList<Json> &locals)
    : m_locals(locals)
{
    for (int i = 0; i < locals.size(); ++i) {
        m_byFull[DeviceIdentity::syncIdentityKey(locals[i])].append(i);
        index(m_byTag, DeviceIdentity::identityTag(locals[i]), i);
        index(m_byKv, DeviceIdentity::identityKv(locals[i]), i);
        index(m_byHw, DeviceIdentity::identityHw(locals[i]), i);
    }
    for (const Json &in : incomingBatch) {
        if (auto k = DeviceIdentity::identityTag(in))
            ++m_inTag[*k];
        if (auto k = DeviceIdentity::identityKv(in))
            ++m_inKv[*k];
        if (auto k = DeviceIdentity::identityHw(in))
            ++m_inHw[*k];
    }
}

std::optional<Json> LocalIdentityMatcher::matchLocal(const Json &incoming) const
{
    auto unique = [](const QHash<QString, int> &inCount, const QHash<QString, QList<int>> &local,
                     const std::optional<QString> &key) -> std::optional<int> {
        if (!key || inCount.value(*key) != 1)
            return std::nullopt;
        const auto candidates = local.value(*key);
        if (candidates.size() != 1)
            return std::nullopt;
        return candidates.first();
    };
    if (auto i = unique(m_inHw, m_byHw, DeviceIdentity::identityHw(incoming)))
        return m_locals[*i];
    const auto full = m_byFull.value(DeviceIdentity::syncIdentityKey(incoming));
    if (full.size() == 1)
        return m_locals[full.first()];
    if (auto i = unique(m_inTag, m_byTag, DeviceIdentity::identityTag(incoming)))
        if (!hwConflict(incoming, m_locals[*i]))
            return m_locals[*i];
    if (auto i = unique(m_inKv, m_byKv, DeviceIdentity::identityKv(incoming))) {
        if (hwConflict(incoming, m_locals[*i]))
            return std::nullopt;
        return m_locals[*i];
    }
    return std::nullopt;
}

} // namespace kelzo
