#pragma once

// A presentation system on loopback for the family's tests: the command line
// and the web interface of one unit, and a record that reaches both.
#include "core/data/device_item.h"
#include "peers/presentation/fake_presentation_unit.h"
#include "peers/presentation/fake_presentation_web.h"

#include <QHostAddress>

namespace kelzo::test {

// The address as the unit's web interface sends it: a signed 32-bit integer.
inline qint32 presentationIp(const QString &dotted)
{
    return static_cast<qint32>(QHostAddress(dotted).toIPv4Address());
}

// A connected button as "/system/buttons" lists it.
inline Json presentationButton(const QString &name, const QString &dotted, int type = 2)
{
    return Json{{"canShare", true},        {"connected", true},        {"connectedTime", 1701386485},
                {"disconnectedTime", 1701380180}, {"ip", presentationIp(dotted)}, {"mac", "30:7b:c9:b2:51:94"},
                {"name", name},            {"sharing", false},         {"sn", "S00231100" + name.right(1)},
                {"startShareTime", 1701386508}, {"type", type},         {"version", "V0.7.5E.A1144"}};
}

// A "#button" line that says the button at `hex` shares.
inline QString sharingLine(const QString &hex, const QString &name, const QString &reserved = QStringLiteral("1"))
{
    return QStringLiteral("#button 1513849033 %1,ec3dfd3a9c2c,V2.0.5C.A1009,%2,1,1,1,%3").arg(hex, reserved, name);
}

inline DeviceItem presentationRecord(const QString &address, const QString &password, const QString &kvId = QStringLiteral("709"))
{
    Json map = {{"id", 41},           {"tag", "Presentation " + kvId}, {"ipaddr", address},   {"username", "admin"},
                {"password", password}, {"modelid", kvId.toInt()},     {"kvId", kvId},        {"kvIdAlt", ""},
                {"displayName", "KV-" + kvId}, {"modenamelist", ""},   {"portnamelist", ""}, {"savemodelist", ""},
                {"data", "{\"note\":\"kept\"}"}, {"layoutData", ""},     {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

class PresentationRig
{
public:
    PresentationRig()
    {
        m_unitUp = unit.listen();
        m_webUp = web.listen();
        web.password = unit.loginCode;
    }
    bool up() const { return m_unitUp && m_webUp; }
    DeviceItem record(const QString &kvId = QStringLiteral("709")) const
    {
        return presentationRecord(web.address(), unit.loginCode, kvId);
    }

    FakePresentationUnit unit;
    FakePresentationWeb web;

private:
    bool m_unitUp = false;
    bool m_webUp = false;
};

} // namespace kelzo::test
