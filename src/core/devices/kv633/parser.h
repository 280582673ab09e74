#pragma once

// The KV-633's status record in and out of the maps the record stores: the
// status under settings "binary", the settings keys, the port map and the presets.
#include "core/common/json.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <QList>
#include <optional>

namespace kelzo::kv633 {

struct EdidSlot;

// The status record the device reports before it answered: every flag off,
// every output on input 1, default names.
sxmatrix::SxStatusRecord demoStatus();
QList<EdidSlot> defaultEdidSlots();

Json statusToJson(const sxmatrix::SxStatusRecord &status);
// Nothing when the stored map lacks the routing or the names.
std::optional<sxmatrix::SxStatusRecord> statusFromJson(const Json &json);

// The settings keys "o1" ... "i4Name" and "binary".
Json settingsOf(const sxmatrix::SxStatusRecord &status);
Json portsOf(const sxmatrix::SxStatusRecord &status, const QList<EdidSlot> &edidList);
Json presetsOf(const sxmatrix::SxStatusRecord &status, const Json &previous);

QStringList statusNames(const sxmatrix::SxStatusRecord &status, const QString &key, const QString &fallbackStem);

} // namespace kelzo::kv633
