/*
 * Thin inline forwards that let layout code check a MAC, build the packet, pick destinations and
 * send through free functions of its own namespace, without naming the sender's classes.
 */
#pragma once

// The layout commands' names for the one Wake-on-LAN sender of core/net.
#include "core/net/wake_on_lan.h"

namespace kelzo::layout {

using kelzo::WakeOnLanResult;

inline std::optional<QByteArray> parseWakeOnLanMac(const QString &text)
{
    return WakeOnLanMac::parseMac(text);
}

inline QByteArray wakeOnLanPacket(const QByteArray &mac)
{
    return WakeOnLanMac::buildMagicPacket(mac);
}

// The arguments swap places on the way: the sender takes the prefix length before the target.
inline QStringList wakeOnLanDestinations(const QString &target, std::optional<qint64> prefixLength)
{
    return WakeOnLanMac::destinationHosts(prefixLength, target);
}

inline QCoro::Task<WakeOnLanResult> wakeOnLan(QString macAddress, QString targetIp, int port = 9,
                                              QString bindAddress = QString(),
                                              std::optional<qint64> subnetPrefixLength = std::nullopt)
{
    return WakeOnLan::wakeDetailed(std::move(macAddress), std::move(targetIp), port, std::move(bindAddress),
                                   subnetPrefixLength);
}

} // namespace kelzo::layout
