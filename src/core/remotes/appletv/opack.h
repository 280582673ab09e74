#pragma once

// OPACK, the binary object encoding inside Companion frames: `pack` writes a
// map of text keys in insertion order, `unpack` reads any value, following the
// back-references to earlier values that senders may use.
#include "platform/kelzo_exception.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace kelzo::appletv {

// A decode that runs into malformed or truncated data.
class OpackError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

class OpackMap;

class OpackValue
{
public:
    using List = std::vector<OpackValue>;
    // Keys and values as they came, in order.
    using Pairs = std::vector<std::pair<OpackValue, OpackValue>>;
    enum class Kind { null, boolean, integer, real, text, bytes, list, map };

    OpackValue() = default;
    OpackValue(std::nullptr_t) {}
    OpackValue(bool value) : m_value(value) {}
    OpackValue(int value) : m_value(qint64(value)) {}
    OpackValue(qint64 value) : m_value(value) {}
    OpackValue(double value) : m_value(value) {}
    OpackValue(const QString &value) : m_value(value) {}
    OpackValue(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    OpackValue(const QByteArray &value) : m_value(value) {}
    OpackValue(List value) : m_value(std::move(value)) {}
    OpackValue(Pairs value) : m_value(std::move(value)) {}
    OpackValue(const OpackMap &map);

    Kind kind() const { return Kind(m_value.index()); }
    bool isNull() const { return kind() == Kind::null; }
    bool toBool() const { return kind() == Kind::boolean && std::get<bool>(m_value); }
    qint64 toInteger() const { return kind() == Kind::integer ? std::get<qint64>(m_value) : 0; }
    double toReal() const { return kind() == Kind::real ? std::get<double>(m_value) : 0.0; }
    QString toText() const { return kind() == Kind::text ? std::get<QString>(m_value) : QString(); }
    QByteArray toBytes() const { return kind() == Kind::bytes ? std::get<QByteArray>(m_value) : QByteArray(); }
    const List &list() const;
    const Pairs &pairs() const;
    // The value under a text key of a map; nullptr when absent or not a map.
    const OpackValue *find(const QString &key) const;
    // The name of the value's type, for error texts.
    QString typeName() const;

    bool operator==(const OpackValue &other) const = default;

private:
    std::variant<std::monostate, bool, qint64, double, QString, QByteArray, List, Pairs> m_value;
};

// A map with text keys that keeps the order in which keys were first set.
class OpackMap
{
public:
    OpackMap() = default;
    OpackMap(std::initializer_list<std::pair<QString, OpackValue>> entries);

    // Replaces the value of a key that is present, keeping its place.
    void insert(const QString &key, const OpackValue &value);
    const OpackValue *find(const QString &key) const;
    bool contains(const QString &key) const { return find(key) != nullptr; }
    const std::vector<std::pair<QString, OpackValue>> &entries() const { return m_entries; }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool operator==(const OpackMap &other) const = default;

private:
    std::vector<std::pair<QString, OpackValue>> m_entries;
    QHash<QString, qsizetype> m_index;
};

class Opack
{
public:
    // Nesting of lists and maps beyond this fails the decode, so that a hostile
    // frame cannot exhaust the stack.
    static constexpr int kMaxDepth = 64;

    static QByteArray pack(const OpackMap &map);
    static QByteArray packValue(const OpackValue &value);
    // One value from the start of `bytes`; what follows it is ignored.
    // Throws OpackError.
    static OpackValue unpack(const QByteArray &bytes);
    // A map whose keys become text (numbers their decimal form). Throws
    // OpackError, also when the value is not a map.
    static OpackMap unpackMap(const QByteArray &bytes);
};

} // namespace kelzo::appletv
