#pragma once

// The status record of the KV-676 and KV-684 in and out of the maps the
// device record stores: the settings (the record itself), the port view and
// the sixteen presets, eight of the matrix and eight kept by the program.
#include "core/common/json.h"
#include "core/devices/kv676/model.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <QStringList>
#include <optional>

namespace kelzo::kv676 {

inline constexpr int kPorts = 16;
inline constexpr int kDevicePresets = 8;
inline constexpr int kPresets = 16;
inline constexpr int kEdidSlots = 24;

// What a new matrix reports: every switch on (the ARC off), output n on
// input n, default names.
sxmatrix::SxStatusRecord defaultStatus(const Model &model);
// The record a poll read, without the name group the reply cuts like the others.
sxmatrix::SxStatusRecord takenStatus(sxmatrix::SxStatusRecord record);
// Nothing when the stored map lacks the routing; missing groups and names are the defaults.
std::optional<sxmatrix::SxStatusRecord> statusFromSettings(const Model &model, const Json &settings);

// The name list under `key`, `count` long, trimmed; missing names are the stem and the number.
QStringList statusNames(const sxmatrix::SxStatusRecord &status, const QString &key, const QString &stem, int count);

Json portsOf(const sxmatrix::SxStatusRecord &status);
// Entries "1" ... "16": the matrix's names for 1 to 8 from the status, the
// program's entries 9 to 16 as `previous` holds them.
Json presetsOf(const sxmatrix::SxStatusRecord &status, const Json &previous);
// The entries a record stores, completed to sixteen.
Json storedPresets(const QString &text);

} // namespace kelzo::kv676
