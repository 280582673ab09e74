/*
 * Logs a device record in along one of three paths. Demo and no-login addresses are settled first
 * without a login, kinds the family registry knows get an object from their factory and its login,
 * and the rest are tested by loginGeneric. The outcome pairs a ConnResult with the object, which
 * is null on the paths that build none, so success alone does not promise a device.
 */
#include "core/devices/framework/login_switch.h"

#include "core/devices/framework/device_families.h"
#include "core/common/error_text.h"
#include "core/data/device_store_hooks.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/services/http/http_service.h"
#include "core/services/service_provider.h"

namespace kelzo {

// The record is a copy that stays valid across the awaits. The QPointer turns null if the token is
// deleted meanwhile, but `services` must outlive the task.
QCoro::Task<LoginResult> loginSwitch(ServiceProvider &services, DeviceItem record, QPointer<HttpCancelToken> cancel)
{
    const QString kvId = record.kvId.get();
    const QString where = QStringLiteral("loginSwitch(") + kvId + QLatin1Char(')');
    qInfo().noquote() << where;

    // Can be null for a kvId without a family, hence the test before each use.
    const FamilyDescriptor *family = familyOf(kvId);
    // Placed ahead of the address checks, so a demo record gives up its pooled controller as well.
    if (kindOffers(kvId, FamilyOffer::hubMember))
        co_await services.storeHooks().releasePooledRemoteController(record.id.get());

    const QString ip = record.ipaddr.get();
    if (ip == kDemoAddress || ip == kNoLoginAddress) {
        // Only families with the demoObject rule get an object here. It carries its record but
        // login is not called; other kinds report success with a null device.
        if (family && family->login == LoginRule::demoObject) {
            const DeviceFactory factory = services.families().familyFactory(kvId);
            if (!factory)
                co_return LoginResult{ConnResult::notSupported, nullptr};
            DeviceObjectPtr device = factory(familyServices(services, kvId));
            device->item = record;
            co_return LoginResult{ConnResult::success, device};
        }
        co_return LoginResult{ConnResult::success, nullptr};
    }

    if (services.families().isLoginKind(kvId)) {
        qInfo().noquote() << where + QStringLiteral(" found");
        // No object is built and no request sent, so this success does not show that the device
        // answered.
        if (family && family->login == LoginRule::onPage)
            co_return LoginResult{ConnResult::success, nullptr};
        const DeviceFactory factory = services.families().familyFactory(kvId);
        if (!factory) {
            qInfo().noquote() << where + QStringLiteral(" this device type is not supported in this version");
            co_return LoginResult{ConnResult::notSupported, nullptr};
        }
        DeviceObjectPtr device = factory(familyServices(services, kvId));
        device->item = record;
        // The token is followed only while the login runs; detaching it afterwards keeps a later
        // cancel from ending the object's further requests. If login throws, the error goes to the
        // caller and no object is returned.
        device->transport().followCancel(cancel);
        const ConnResult result = co_await device->login(record);
        device->transport().followCancel(nullptr);
        // The object is handed back even when the login failed, so callers must go by `result` and
        // not by a non-null device.
        co_return LoginResult{result, device};
    }

    qInfo().noquote() << where + QStringLiteral(" loginGeneric");
    try {
        co_return LoginResult{co_await loginGeneric(services.http(), record, cancel), nullptr};
    } catch (const std::exception &e) {
        qInfo().noquote() << where + QStringLiteral(" error: ") + errorText(e);
        co_return LoginResult{ConnResult::failed, nullptr};
    }
}

QCoro::Task<ConnResult> loginGeneric(HttpService &http, DeviceItem record, QPointer<HttpCancelToken> cancel)
{
    const QString ip = record.ipaddr.get();
    if (ip == kDemoAddress)
        co_return ConnResult::success;
    try {
        HttpOptions options;
        options.cancelToken = cancel;
        const HttpResponse response = co_await http.get(QStringLiteral("http://") + ip + QLatin1Char('/'), options);
        // A 401 or 404 counts as failed although it proves that something answered at the address.
        if (response.statusCode == 200) {
            qInfo().noquote() << QStringLiteral("loginGeneric: success");
            co_return ConnResult::success;
        }
        co_return ConnResult::failed;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("loginGeneric: ") + errorText(e);
        co_return ConnResult::failed;
    }
}

} // namespace kelzo
