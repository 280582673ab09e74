#pragma once

// The decoder's login password lives in the secret store, one secret per
// record; the record keeps none. A record that still holds one (written by an
// earlier version of the program, or through a way in that knows nothing of
// decoders) has it moved there the first time it is read.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {
class DeviceData;
class DeviceItem;
class SecretStore;
} // namespace kelzo

namespace kelzo::decoders::VlmLoginSecret {

QString secretName(qint64 recordId);

// The password to log in with; empty for the default login. A password still
// in the record is written to the store and the stored record saved without
// it (the record given loses it too); when the store refuses it, it stays in
// the record and is used.
QCoro::Task<QString> take(SecretStore &secrets, DeviceData &devices, DeviceItem &record);
// The stored password of a stored record: empty when none, nothing when the
// store cannot tell now.
QCoro::Task<std::optional<QString>> read(SecretStore &secrets, qint64 recordId);
// Keeps the password of a stored record; false when the store refused it.
QCoro::Task<bool> keep(SecretStore &secrets, qint64 recordId, QString password);

} // namespace kelzo::decoders::VlmLoginSecret
