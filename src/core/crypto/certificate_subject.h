#pragma once

// The subject of an X.509 certificate as OpenSSL prints it on one line
// ("C = DE, O = Maker, CN = device.local").
#include <QByteArray>
#include <QString>

namespace kelzo::crypto {

// Empty for bytes that are not a DER certificate.
QString certificateSubjectLine(const QByteArray &der);

} // namespace kelzo::crypto
