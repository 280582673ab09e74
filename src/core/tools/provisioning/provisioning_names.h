#pragma once

// Enumeration values of the provisioning records are stored by their names,
// exactly and case-sensitively; a name that is not one of them reads as absent.
#include <QString>
#include <array>
#include <optional>

namespace kelzo::provisioning {

// Each enumeration of the records gives its names in declaration order.
template <typename E>
struct EnumNames;

template <typename E>
QString enumName(E value)
{
    return QString::fromLatin1(EnumNames<E>::names[size_t(value)]);
}

template <typename E>
std::optional<E> enumFromName(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    const auto &names = EnumNames<E>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (*name == QLatin1String(names[i]))
            return E(i);
    return std::nullopt;
}

} // namespace kelzo::provisioning
