#pragma once

// The optional frame of UDP layout commands. The "zuze" frame is the one the
// maker's AV-over-IP endpoints read: a 10-byte little-endian header (magic,
// total length, a check byte) before a payload that ends in a line feed.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kelzo::layout {

// Trimmed and lower-cased; none for missing, empty or "none".
std::optional<QString> normalizeUdpFrame(const std::optional<QString> &frame);
// Unchanged for no frame, framed for "zuze"; throws KelzoException
// "Unknown UDP frame "<frame>"" for any other name.
QByteArray applyUdpFrame(const QByteArray &bytes, const std::optional<QString> &frame);
bool payloadStartsWithZuze(const QByteArray &bytes);
QByteArray frameZuze(const QByteArray &payload);

} // namespace kelzo::layout
