#pragma once

// The device object of the single-switch video matrices, whose ports each
// carry a description and a role kept by the switch itself, as the switch
// port editor sees it; the family implements the switch requests.
#include "core/common/device_object.h"

#include <QStringList>

namespace kelzo {

class HttpService;

// The settings entry that holds the switch's port list.
inline constexpr const char *kSwitchPortListKey = "/cgi/get.cgi?cmd=port_hdmiport";
inline constexpr const char *kSwitchPortEditPath = "/cgi/set.cgi?cmd=port_hdmiportEdit";
// The roles as the switch names them.
inline const QString kSwitchInputMode = QStringLiteral("lang('hdmi','txtHdmiInput')");
inline const QString kSwitchOutputMode = QStringLiteral("lang('hdmi','txtHdmiOutput')");
inline const QString kSwitchMgmtMode = QStringLiteral("lang('hdmi','txtHdmiMgmt')");

class SwitchPortDevice : public DeviceObject
{
    Q_OBJECT
public:
    using DeviceObject::DeviceObject;

    // 24 or 48.
    virtual int portCount() const = 0;
    // Reloads `settings` from the record (or the family's defaults), rebuilds
    // `ports` and sets the refresh counter to 0.
    virtual void init() = 0;
    // Sets the port's description and role ("Input", "Output" or "Mgmt") in
    // `settings` and `ports` and sends them to the switch. True when the
    // switch took the change (always on a demo device); a failure is logged.
    virtual QCoro::Task<bool> setPortMode(QString description, int index, QString role) = 0;

    // "Input", "Output", or "Mgmt" for anything else.
    static QString parsePortMode(const Json &port);
    // The switch's own name of a role.
    static QString switchModeName(const QString &role);

    // The port list of `settings` (element j is port j + 1); an empty list when there is none.
    Json portList() const;
};

// The three requests that give a switch of `portCount` ports its factory
// split of roles with empty descriptions.
QStringList portModeResetBodies(int portCount);

// Posts one form body to the switch's port edit page, waiting at most 4 s.
// True for status 200; a failure or time-out is logged.
QCoro::Task<bool> postPortEdit(HttpService &http, QString ip, QString body);

// Sends those requests to the switch at `ip`, one after the other, each
// waited for at most 4 s; a failed one is logged and the next still sent.
// True when the switch took all three.
QCoro::Task<bool> resetPortModes(HttpService &http, QString ip, int portCount);

} // namespace kelzo
