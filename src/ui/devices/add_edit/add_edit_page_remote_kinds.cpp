#include "ui/devices/add_edit/add_edit_page_remote_kinds.h"

#include "core/remotes/remote_brand.h"
#include "ui/base/theme.h"

namespace kelzo {

QColor RemoteKindLook::accent(const QString &kvId)
{
    const RemoteKindDescriptor *kind = remoteKindOf(kvId);
    return kind && kind->addPage.accent ? QColor::fromRgba(kind->addPage.accent) : colorScheme().primary;
}

QStringList RemoteKindLook::setupSteps(const QString &kvId)
{
    if (const RemoteKindDescriptor *kind = remoteKindOf(kvId))
        return kind->addPage.setupSteps;
    return {QStringLiteral("Enter the device IP on your local network.")};
}

QString RemoteKindLook::title(const QString &kvId, const QString &modelName)
{
    const RemoteKindDescriptor *kind = remoteKindOf(kvId);
    return kind && !kind->addPage.title.isEmpty() ? kind->addPage.title : modelName;
}

bool RemoteKindLook::isDecoderModel(const QString &kvId)
{
    const RemoteKindDescriptor *kind = remoteKindOf(kvId);
    return kind && kind->addPage.decoderModel;
}

QStringList RemoteKindLook::decoderModels()
{
    QStringList models;
    for (const RemoteKindDescriptor *kind : remoteKinds())
        if (kind->addPage.decoderModel)
            models << kind->kvId;
    return models;
}

bool RemoteKindLook::hasDecoderChannel(const QString &kvId)
{
    const RemoteKindDescriptor *kind = remoteKindOf(kvId);
    return kind && kind->addPage.channel.read;
}

namespace {

const RemoteChannelRules *channelRules(const QString &kvId)
{
    const RemoteKindDescriptor *kind = remoteKindOf(kvId);
    return kind && kind->addPage.channel.read ? &kind->addPage.channel : nullptr;
}

const RemoteLoginSecret *loginSecretOf(const QString &kvId)
{
    const RemoteKindDescriptor *kind = remoteKindOf(kvId);
    return kind && kind->addPage.loginSecret.read ? &kind->addPage.loginSecret : nullptr;
}

} // namespace

QString RemoteKindLook::formatChannel(const QString &kvId, const QString &text)
{
    const RemoteChannelRules *rules = channelRules(kvId);
    return rules ? rules->format(text) : text;
}

std::pair<QString, int> RemoteKindLook::channelEditUpdate(const QString &kvId, const QString &oldText,
                                                          const QString &newText)
{
    const RemoteChannelRules *rules = channelRules(kvId);
    return rules ? rules->editUpdate(oldText, newText) : std::pair<QString, int>(newText, int(newText.size()));
}

QString RemoteKindLook::commitChannel(const QString &kvId, const QString &text)
{
    const RemoteChannelRules *rules = channelRules(kvId);
    return rules ? rules->commit(text) : text.trimmed();
}

std::optional<QString> RemoteKindLook::channelWakeMac(const QString &kvId, const QString &channel)
{
    const RemoteChannelRules *rules = channelRules(kvId);
    return rules ? rules->wakeMac(channel) : std::nullopt;
}

QString RemoteKindLook::channelOf(const QString &kvId, const DeviceItem &record)
{
    const RemoteChannelRules *rules = channelRules(kvId);
    return rules ? rules->read(record) : QString();
}

void RemoteKindLook::setChannel(const QString &kvId, DeviceItem &record, const QString &channel)
{
    if (const RemoteChannelRules *rules = channelRules(kvId))
        rules->write(record, channel);
}

bool RemoteKindLook::sameChannel(const QString &kvId, const QString &a, const QString &b)
{
    const RemoteChannelRules *rules = channelRules(kvId);
    return rules ? rules->same(a, b) : a == b;
}

bool RemoteKindLook::keepsLoginSecret(const QString &kvId)
{
    return loginSecretOf(kvId) != nullptr;
}

QCoro::Task<std::optional<QString>> RemoteKindLook::readLoginSecret(QString kvId, SecretStore &secrets, qint64 recordId)
{
    const RemoteLoginSecret *secret = loginSecretOf(kvId);
    if (!secret)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> reading = secret->read(secrets, recordId);
    std::optional<QString> password = co_await std::move(reading);
    co_return password;
}

QCoro::Task<bool> RemoteKindLook::keepLoginSecret(QString kvId, SecretStore &secrets, qint64 recordId, QString password)
{
    const RemoteLoginSecret *secret = loginSecretOf(kvId);
    if (!secret)
        co_return false;
    QCoro::Task<bool> keeping = secret->keep(secrets, recordId, std::move(password));
    const bool kept = co_await std::move(keeping);
    co_return kept;
}

bool RemoteKindLook::pairsByAddress(const QString &kvId)
{
    const RemoteKindDescriptor *kind = remoteKindOf(kvId);
    return kind && kind->pairing.boundToAddress;
}

bool RemoteKindLook::pinsCertificate(const QString &kvId)
{
    const RemoteKindDescriptor *kind = remoteKindOf(kvId);
    return kind && kind->pairing.pinsCertificate;
}

void RemoteKindLook::keepStoredPort(const QString &kvId, DeviceItem &record, std::optional<int> port)
{
    const RemoteKindDescriptor *kind = remoteKindOf(kvId);
    if (kind && kind->keepStoredPort)
        kind->keepStoredPort(record, port);
}

} // namespace kelzo
