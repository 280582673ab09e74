#pragma once

// What a KV-722 starts with before it answered: the default port map, user
// presets, factory preset names and settings, and the settings of the demo's
// unit. The settings are the unit's status record: its byte groups in order,
// then "name" with the lists of the names window.
#include "core/common/json.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <QStringList>

namespace kelzo::kv722 {

inline constexpr int kPorts = 4;
inline constexpr int kPresets = 8;
inline constexpr int kFactoryPresets = 26;
inline constexpr int kEdids = 12;

// The unit's own factory preset names, 0 to 25, used where it sent none.
QStringList factoryPresetNames();
// The category that owns factory preset `number`: "Matrix", "Video Wall" or "MultiView".
QString factoryCategoryOf(int number);

Json defaultPorts();
// Entries "1" to "8" ("Scene" n) and "factoryPresets" by category.
Json defaultModes();
Json defaultSettings();
Json demoSettings();

// The settings of a status record, groups in table order, "name" last.
Json settingsOf(const sxmatrix::SxStatusRecord &status);
// The status record a unit with `settings` sends; missing values are 0.
sxmatrix::SxStatusRecord statusOf(const Json &settings);

} // namespace kelzo::kv722
