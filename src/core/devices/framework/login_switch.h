#pragma once

// The login dispatch: turns a device record into its family's device object,
// chosen by the record's kvId, and logs it in.
#include "core/common/conn_result.h"
#include "core/devices/framework/device_object.h"

#include <QPointer>
#include <functional>

namespace kelzo {

class HttpCancelToken;
class HttpService;
class ServiceProvider;

struct LoginResult
{
    ConnResult result = ConnResult::failed;
    // The logged-in object, or none; whoever receives it owns it.
    DeviceObjectPtr device;
};

// Builds the instance's family object for the record's kvId, sets its item and awaits
// its login. Demo ("999.999.999.999") and no-login ("000.000.000.000")
// addresses skip the login. A kvId outside the table is a generic device,
// tested with one HTTP GET. A family's own login error reaches the caller.
// For a remote, the store hooks first close the controller pooled
// for the record, so one left from an earlier opening is gone before a new
// object is made.
// A cancelled `cancel` ends the login's requests and connections on the wire.
QCoro::Task<LoginResult> loginSwitch(ServiceProvider &services, DeviceItem record,
                                     QPointer<HttpCancelToken> cancel = nullptr);
// One GET of "http://<ipaddr>/": success on status 200, failed otherwise.
QCoro::Task<ConnResult> loginGeneric(HttpService &http, DeviceItem record, QPointer<HttpCancelToken> cancel = nullptr);


} // namespace kelzo
