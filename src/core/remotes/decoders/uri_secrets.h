#pragma once

// Stream addresses may carry a password ("rtsp://user:pass@host/..."). The
// stored page state keeps them without it; the password goes to the secret
// store, one secret per record and address, and is put back when the state
// is loaded.
#include "core/remotes/decoders/current_state.h"

#include <QCoro/QCoroTask>
#include <QPair>

namespace kelzo {
class SecretStore;
}

namespace kelzo::decoders::VlmUriSecrets {

// The address without its password, and the password ("" when none).
QPair<QString, QString> split(const QString &uri);
QString secretName(qint64 recordId, const QString &strippedUri);

// The passwords taken out of `state`, with nothing stored.
void strip(VlmDecoderCurrentState &state);
// Takes the passwords out of `state`; each is written to the store first.
// A password the store refused is dropped all the same (never kept in clear).
QCoro::Task<> stash(SecretStore &secrets, qint64 recordId, VlmDecoderCurrentState &state);
// Puts back the stored password of every address that names a user and has none.
QCoro::Task<> restore(SecretStore &secrets, qint64 recordId, VlmDecoderCurrentState &state);

} // namespace kelzo::decoders::VlmUriSecrets
