#pragma once

// The credentials that browsers must give the web configuration server: the
// user name and a salted digest of the password, kept in the settings store.
// The password itself is never stored.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {
class AppData;
}

namespace kelzo::webconfig {

inline const QString kUsernameKey = QStringLiteral("web_config_username");
inline const QString kPasswordKey = QStringLiteral("web_config_password");
// The login given to a device added from a browser; the maker's factory login
// until the user sets another.
inline const QString kDeviceUsernameKey = QStringLiteral("web_config_device_username");
inline const QString kDevicePasswordKey = QStringLiteral("web_config_device_password");
inline const QString kFactoryDeviceLogin = QStringLiteral("wexto");

// "pbkdf2-sha256$<iterations>$<salt>$<hash>", salt and hash in base64.
QString makePasswordDigest(const QString &password);
// Constant-time; false for a digest in another form.
bool verifyPasswordDigest(const QString &password, const QString &digest);

// Whether an Authorization header holds Basic credentials matching the stored
// user name and digest. Both parts are always compared, each in constant time.
bool checkBasicAuthorization(const QByteArray &header, const std::optional<QString> &storedUser,
                             const std::optional<QString> &storedDigest);

// The same check with the key derivation run off the event loop.
QCoro::Task<bool> checkBasicAuthorizationOffLoop(QByteArray header, std::optional<QString> storedUser,
                                                 std::optional<QString> storedDigest);

// Reads and writes the settings store; storing needs both texts non-empty.
bool storeCredentials(AppData &settings, const QString &user, const QString &password);
std::optional<QString> storedUsername(const AppData &settings);
bool hasStoredCredentials(const AppData &settings);

QString deviceDefaultUsername(const AppData &settings);
QString deviceDefaultPassword(const AppData &settings);

} // namespace kelzo::webconfig
