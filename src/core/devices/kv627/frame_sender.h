#pragma once

// Sends one binary command to a KV-627 unit: a short TCP connection that
// carries the frame and closes. The unit answers on the reply server.
#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>
#include <chrono>

namespace kelzo::kv627 {

// Throws KelzoException for a demo or malformed address, an empty payload,
// and a connection or write that fails.
QCoro::Task<> sendTCP627(QString ip, quint16 port, QByteArray payload, QString caller, std::chrono::milliseconds connectTimeout);

} // namespace kelzo::kv627
