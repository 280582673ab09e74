#include "core/remotes/decoders/uri_secrets.h"

#include "platform/secret_store.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QUrl>
#include <functional>

namespace kelzo::decoders::VlmUriSecrets {

namespace {

// Every address of the state, to read or replace.
void forEachUri(VlmDecoderCurrentState &state, const std::function<void(QString &)> &visit)
{
    for (VlmPlaylistUri &slot : state.playlist)
        visit(slot.uri);
    if (state.desiredPlaylist)
        for (VlmPlaylistUri &slot : *state.desiredPlaylist)
            visit(slot.uri);
    for (VlmSourceDraft &source : state.sources)
        visit(source.uri);
}

} // namespace

QPair<QString, QString> split(const QString &uri)
{
    const QString trimmed = uri.trimmed();
    QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.password().isEmpty())
        return {uri, QString()};
    const QString password = url.password(QUrl::FullyEncoded);
    url.setPassword(QString());
    return {url.toString(), password};
}

QString secretName(qint64 recordId, const QString &strippedUri)
{
    const QByteArray hash = QCryptographicHash::hash(strippedUri.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("vlm_stream_") + QString::number(recordId) + u'_' + QString::fromLatin1(hash);
}

void strip(VlmDecoderCurrentState &state)
{
    forEachUri(state, [](QString &uri) {
        const auto [stripped, password] = split(uri);
        if (!password.isEmpty())
            uri = stripped;
    });
}

QCoro::Task<> stash(SecretStore &secrets, qint64 recordId, VlmDecoderCurrentState &state)
{
    QList<QPair<QString, QString>> found;
    forEachUri(state, [&found](QString &uri) {
        const auto [stripped, password] = split(uri);
        if (password.isEmpty())
            return;
        found.append({stripped, password});
        uri = stripped;
    });
    for (const auto &[stripped, password] : found) {
        const bool kept = co_await secrets.writeSecret(secretName(recordId, stripped), password.toUtf8());
        if (!kept)
            qInfo().noquote() << QStringLiteral("VLM: a stream password could not be kept in ")
                                     + secrets.holderOf(secretName(recordId, stripped))
                                     + QStringLiteral("; it must be entered again");
    }
}

QCoro::Task<> restore(SecretStore &secrets, qint64 recordId, VlmDecoderCurrentState &state)
{
    QStringList wanted;
    forEachUri(state, [&wanted](QString &uri) {
        const QUrl url(uri.trimmed(), QUrl::StrictMode);
        if (url.isValid() && !url.userName().isEmpty() && url.password().isEmpty() && !wanted.contains(uri))
            wanted.append(uri);
    });
    QHash<QString, QString> passwords;
    for (const QString &uri : std::as_const(wanted)) {
        const SecretStore::ReadResult read = co_await secrets.readSecret(secretName(recordId, uri));
        if (read.status == SecretStore::ReadStatus::found)
            passwords.insert(uri, QString::fromUtf8(read.secret));
    }
    forEachUri(state, [&passwords](QString &uri) {
        const auto it = passwords.constFind(uri);
        if (it == passwords.constEnd())
            return;
        QUrl url(uri.trimmed(), QUrl::StrictMode);
        url.setPassword(*it, QUrl::TolerantMode);
        uri = url.toString();
    });
}

} // namespace kelzo::decoders::VlmUriSecrets
