#pragma once

// TLV8 items of the HomeKit pairing messages: a value longer than 255 bytes
// goes as several items of the same type, which reading joins again.
#include "platform/kelzo_exception.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <utility>

namespace kelzo::appletv {

class HapTlvError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

namespace hap_tlv_type {
constexpr quint8 method = 0;
constexpr quint8 identifier = 1;
constexpr quint8 salt = 2;
constexpr quint8 publicKey = 3;
constexpr quint8 proof = 4;
constexpr quint8 encryptedData = 5;
constexpr quint8 state = 6;
constexpr quint8 error = 7;
constexpr quint8 signature = 10;
constexpr quint8 name = 17;
} // namespace hap_tlv_type

// Items in the order they are written.
using HapTlvItems = QList<std::pair<quint8, QByteArray>>;
using HapTlvMap = QMap<quint8, QByteArray>;

class HapTlv
{
public:
    static QByteArray write(const HapTlvItems &items);
    // Throws HapTlvError when a value runs past the end; one trailing byte is ignored.
    static HapTlvMap read(const QByteArray &bytes);
};

} // namespace kelzo::appletv
