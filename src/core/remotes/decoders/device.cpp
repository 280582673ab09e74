/*
 * Builds a decoder's CGI client at login, hands it out afterwards, and passes the regular device
 * poll on to the page controller that is registered. The kind id selects both the client and the
 * model label, while the lock map is the same for both models. login has to finish before client()
 * can be used. A later login replaces the client, but holders of the earlier shared pointer keep
 * theirs.
 */
#include "core/remotes/decoders/device.h"

#include "core/remotes/decoders/login_secret.h"
#include "core/remotes/decoders/page_controller.h"
#include "platform/kelzo_exception.h"

namespace kelzo::decoders {

Json vlmDecoderUserLockableMap()
{
    Json setup = Json::object();
    const std::pair<const char *, const char *> functions[] = {
        {"editSources", "Add / Edit Sources"},     {"managePresets", "Presets"},
        {"layoutFavorites", "Edit Layout Favorites"}, {"statusPolling", "Status Polling Settings"},
        {"loadSamples", "Load Sample URIs"},
    };
    for (const auto &[key, name] : functions)
        setup[key] = Json{{"name", name}, {"enabled", false}, {"parent", "setup"}};
    Json map = Json::object();
    map["setup"] = std::move(setup);
    return map;
}

namespace VlmDecoderCatalog {

bool isDecoderKvId(const QString &kvId)
{
    return kvId == QLatin1String(kVlm4417) || kvId == QLatin1String(kVlm581);
}

QString modelLabel(const QString &kvId)
{
    if (kvId == QLatin1String(kVlm4417))
        return VlmDecoderCapabilities::vlm4417().modelLabel;
    if (kvId == QLatin1String(kVlm581))
        return VlmDecoderCapabilities::vlm581().modelLabel;
    return {};
}

} // namespace VlmDecoderCatalog

VlmDecoderDevice::VlmDecoderDevice(const FamilyServices &context, QString kind) : DeviceObject(context), m_kind(std::move(kind)) {}

VlmDecoderDevice::~VlmDecoderDevice() = default;

void VlmDecoderDevice::setPageController(VlmDecoderPageController *controller)
{
    m_controller = controller;
}

QCoro::Task<ConnResult> VlmDecoderDevice::login(DeviceItem record)
{
    // The object can be destroyed while the secret store is awaited, so the guard is taken before
    // the suspension and tested before any member is touched again.
    const QPointer<VlmDecoderDevice> self(this);
    // The password comes from the secret store; one still in the record is moved there.
    const QString password = co_await VlmLoginSecret::take(services().secrets, services().store, record);
    if (!self)
        co_return ConnResult::failed;
    item = std::move(record);
    const QString address = item.ipaddr.isSet() ? item.ipaddr.get().trimmed() : QString();
    m_client = makeDecoderClient(m_kind, address, item.username.value_or(QString()), password);
    co_return ConnResult::success;
}

std::shared_ptr<VlmDecoderCgi> VlmDecoderDevice::client() const
{
    // Only the first word of the label goes into the message: "VLM-4417 K7LITE" gives "VLM-4417
    // client not logged in".
    if (!m_client)
        throw KelzoException(VlmDecoderCatalog::modelLabel(m_kind).section(QLatin1Char(' '), 0, 0)
                             + QStringLiteral(" client not logged in"));
    return m_client;
}

QCoro::Task<> VlmDecoderDevice::getAllSettings()
{
    // The pointer is null when no page is registered or its controller has been destroyed; the
    // poll then completes without a read.
    QPointer<VlmDecoderPageController> controller = m_controller;
    if (controller)
        co_await controller->pollTick();
}

} // namespace kelzo::decoders
