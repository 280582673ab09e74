/*
 * Looks up, stores and migrates a decoder's login password. read and keep both build the key with
 * secretName, so what one writes under a record id the other finds. take serves a login: it
 * returns the record's own password if there is one, moving it to the store on the way, and
 * otherwise asks read.
 */
#include "core/remotes/decoders/login_secret.h"

#include "core/data/device_data.h"
#include "core/data/device_item.h"
#include "platform/secret_store.h"

#include <QDebug>

namespace kelzo::decoders::VlmLoginSecret {

QString secretName(qint64 recordId)
{
    return QStringLiteral("vlm_login_") + QString::number(recordId);
}

QCoro::Task<std::optional<QString>> read(SecretStore &secrets, qint64 recordId)
{
    // A record without an id has no secret; that counts as no password, not as a failed read.
    if (recordId < 0)
        co_return QString();
    const SecretStore::ReadResult stored = co_await secrets.readSecret(secretName(recordId));
    // Kept apart from "not found", which gives an empty string.
    if (stored.status == SecretStore::ReadStatus::unavailable) {
        qInfo().noquote() << QStringLiteral("VLM: the login password of device %1 could not be read from %2")
                                 .arg(recordId)
                                 .arg(secrets.holderOf(secretName(recordId)));
        co_return std::nullopt;
    }
    co_return stored.status == SecretStore::ReadStatus::found ? QString::fromUtf8(stored.secret) : QString();
}

QCoro::Task<bool> keep(SecretStore &secrets, qint64 recordId, QString password)
{
    if (recordId < 0)
        co_return false;
    const bool kept = co_await secrets.writeSecret(secretName(recordId), password.toUtf8());
    if (!kept)
        qInfo().noquote() << QStringLiteral("VLM: the login password of device %1 could not be kept in %2")
                                 .arg(recordId)
                                 .arg(secrets.holderOf(secretName(recordId)));
    co_return kept;
}

QCoro::Task<QString> take(SecretStore &secrets, DeviceData &devices, DeviceItem &record)
{
    const qint64 id = record.id.isSet() ? record.id.get() : -1;
    const QString inRecord = record.password.value_or(QString());
    if (id < 0 || record.isDemo())
        co_return inRecord;
    // Here an unavailable store also ends as an empty password.
    if (inRecord.isEmpty())
        co_return (co_await read(secrets, id)).value_or(QString());
    // The store must hold the password before the record loses it, or a refused write would leave
    // it nowhere.
    if (!co_await keep(secrets, id, inRecord))
        co_return inRecord;
    record.password = QString();
    // The stored record as it is at the write loses the password, if it still holds this one.
    const DeviceData::DeviceEdit forget = [inRecord](DeviceItem &stored) {
        // A password changed by someone else during the wait differs and stays.
        if (stored.password.value_or(QString()) == inRecord)
            stored.password = QString();
    };
    if (!co_await devices.editDevice(record, forget))
        qInfo().noquote() << QStringLiteral("VLM: device %1 still holds its login password; it is moved at "
                                            "the next login")
                                 .arg(id);
    co_return inRecord;
}

} // namespace kelzo::decoders::VlmLoginSecret
