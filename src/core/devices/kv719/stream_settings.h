#pragma once

// The preview address of each input, kept in the device's settings under
// "streams" ("input_<n>" -> address) and in the port record of that input.
#include <QList>
#include <QString>

namespace kelzo::kv719 {

class Device;

// How many inputs can carry a preview address: half the switch's ports, less
// the uplink (11 for a 24-port switch).
int streamInputCount(const Device &device);
QString streamKey(int input);
// Empty text, or text that reads as an address with a scheme.
bool isValidStreamUrl(const QString &text);
// Makes sure "streams" exists and returns the stored address of each input (empty when none).
QList<QString> loadStreamUrls(Device &device);
// Stores the addresses, one per input in order: trimmed text is set, empty text
// removes the key and the port record's "streamUrl". Bumps the refresh counter.
void saveStreamUrls(Device &device, const QList<QString> &texts);

} // namespace kelzo::kv719
