#pragma once

// The login of a matrix of the binary status dialect: the session cookie of
// the record's credentials, then the login form, tried as often as the
// dialect says while the unit answers neither status.
#include "core/common/conn_result.h"
#include "core/data/device_item.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

namespace kelzo {
class DeviceObject;
class DeviceTransport;
}

namespace kelzo::sxmatrix {

struct SxMatrixLogin
{
    ConnResult result = ConnResult::failed;
    // The cookie later commands carry; set on success.
    QString cookie;
    // Why it failed, ready for the device's `loginFailure`; empty on success.
    QString failure;
    // The login form was sent: the record's address could be asked.
    bool asked = false;
};

// `owner` holds the transport: once it is gone no further attempt is made.
QCoro::Task<SxMatrixLogin> loginSxMatrix(QPointer<QObject> owner, DeviceTransport &transport, const SxDialect &dialect,
                                         DeviceItem record, QString address);

// The login of `device` at its record's address (the device object keeps
// `record` as its record already). Nothing is sent to an address the device
// cannot be asked at; the failure goes to the device's `loginFailure`. Once
// the device is gone the result is `failed` and nothing is touched.
QCoro::Task<SxMatrixLogin> loginSxDevice(DeviceObject &device, const SxDialect &dialect, DeviceItem record);

// A device outside the status dialect's table that logs in the same way with
// statuses of its own; the cookie's values are base64-coded.
struct SxLoginRule
{
    QString success = QStringLiteral("1");
    QString wrongCredentials = QStringLiteral("0");
    int attempts = 1;
};
QCoro::Task<SxMatrixLogin> loginSxMatrix(QPointer<QObject> owner, DeviceTransport &transport, SxLoginRule rule,
                                         DeviceItem record, QString address);

} // namespace kelzo::sxmatrix
