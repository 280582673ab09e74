#pragma once

// The "zuze" frames of the maker's AV-over-IP endpoints: a 10-byte header
// (magic, little-endian total length, a check byte) before a payload; the
// endpoints' commands carry one compact JSON object and a line feed.
#include "core/common/json.h"

#include <QByteArray>
#include <optional>

namespace kelzo::ip694 {

class ZuzeCodec
{
public:
    // The four bytes every frame starts with: 6D 76 54 70 ("mvTp").
    static QByteArray magic();
    static bool startsWithMagic(const QByteArray &bytes);
    // Header + payload. Only the low 16 bits of the total length are carried.
    static QByteArray frame(const QByteArray &payload);
    // The frame of one command object: its compact JSON (members in order,
    // non-ASCII as UTF-8) and a line feed.
    static QByteArray encode(const Json &command);
    // The object of a frame; none for a foreign datagram, bad JSON or a value
    // that is no object. The length and check bytes are not checked.
    static std::optional<Json> tryDecode(const QByteArray &datagram);
    // Whether a reply's "cmd" echoes the command `sent`: the same word, or
    // that word and a status after a space ("config ok").
    static bool echoes(const QString &replyCmd, const QString &sent);
};

} // namespace kelzo::ip694
