#pragma once

// One short sentence for the user for any remote-control error, and the test
// that tells a refused or revoked pairing from other failures.
#include <QString>
#include <exception>
#include <optional>

namespace kelzo {

// `brand` is the short name the caller shows ("LG TV", "Apple TV", ...).
QString friendlyRemoteError(const std::exception &error, const QString &brand = QStringLiteral("TV"));
// The same for an error known by its text form.
QString friendlyRemoteErrorText(const QString &textForm, bool unsupported, const QString &brand = QStringLiteral("TV"));

bool looksLikePairingAuthFailure(const std::exception &error);
bool looksLikePairingAuthFailureText(const QString &textForm);

// What a failed connection attempt tells the user, and whether the set
// refused or revoked the pairing (the caller then forgets it).
struct RemoteConnectFailure
{
    QString friendly;
    bool pairingRefused = false;
    // A refused pairing in the set's own words, where the error carries any.
    std::optional<QString> setsWords = std::nullopt;
};
RemoteConnectFailure describeConnectFailure(const std::exception_ptr &failure, const QString &brand);

} // namespace kelzo
