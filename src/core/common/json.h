#pragma once

// The JSON type of the whole program: keys keep their insertion order and
// integers stay apart from reals. QString converts both ways, so code reads
// j.value("name", QString()).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// The type's members are compiled once, in the core library (json.cpp),
// instead of again in every unit that uses them.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template class nlohmann::detail::serializer<nlohmann::ordered_json>;

namespace nlohmann {
template <>
struct adl_serializer<QString> {
    static void to_json(ordered_json &j, const QString &s) { j = s.toStdString(); }
    static void to_json(json &j, const QString &s) { j = s.toStdString(); }
    template <typename BasicJson>
    static void from_json(const BasicJson &j, QString &s)
    {
        s = QString::fromStdString(j.template get<std::string>());
    }
};

template <>
struct adl_serializer<QStringList> {
    template <typename BasicJson>
    static void to_json(BasicJson &j, const QStringList &list)
    {
        j = BasicJson::array();
        for (const QString &s : list)
            j.push_back(s.toStdString());
    }
    template <typename BasicJson>
    static void from_json(const BasicJson &j, QStringList &list)
    {
        list.clear();
        for (const auto &e : j)
            list.append(QString::fromStdString(e.template get<std::string>()));
    }
};
} // namespace nlohmann

namespace kelzo {

// Parses strict JSON text; throws KelzoException with the parser's message.
Json parseJson(const QByteArray &text);
inline QByteArray toJsonBytes(const Json &j, int indent = -1)
{
    return QByteArray::fromStdString(j.dump(indent, ' ', false, Json::error_handler_t::replace));
}
inline QString toJsonText(const Json &j, int indent = -1) { return QString::fromUtf8(toJsonBytes(j, indent)); }

// Reads a text member, empty when absent, null or not text.
QString jsonText(const Json &object, const char *key);

} // namespace kelzo
