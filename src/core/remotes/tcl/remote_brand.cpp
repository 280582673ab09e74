#include "core/remotes/remote_brand.h"

#include "core/data/device_item.h"
#include "core/remotes/tcl/lan_sweep.h"
#include "core/remotes/tcl/family.h"
#include "core/remotes/tcl/tcl_remote_controller.h"

namespace kelzo::tcl {

namespace {

std::unique_ptr<RemoteController> makeController(const DeviceItem &record, DeviceData *devices)
{
    TclRemoteServices services;
    services.devices = devices;
    return std::make_unique<TclRemoteController>(std::make_shared<DeviceItem>(record), std::move(services));
}

} // namespace

const RemoteBrandDescriptor &remoteBrand()
{
    static const RemoteBrandDescriptor descriptor = [&] {
        RemoteBrandDescriptor brand;
        brand.name = QStringLiteral("TCL and Google TV");
        {
            RemoteKindDescriptor kind;
            kind.kvId = QString(kTclKind);
            kind.listOrder = 5;
            kind.pageTitle = QStringLiteral("TCL Google TV Remote");
            kind.controller = makeController;
            kind.pairing.boundToAddress = true;
            kind.pairing.onOwnPage = true;
            kind.discovery.find = true;
            kind.discovery.label = QStringLiteral("TCL TVs");
            kind.discovery.defaultPort = 6553;
            kind.discovery.controlPort = RemoteControlPort::kindDefault;
            kind.discovery.sweep = sweepTclLan;
            kind.discovery.probe = probeTclHost;
            kind.discovery.wakeOnLan = true;
            kind.addPage.accent = 0xFFE65300u;
            kind.addPage.setupSteps = {QStringLiteral("TV must be on and reachable at this IP (same LAN)"),
                                       QStringLiteral("Use Find TCL TVs when available, or enter the IP manually"),
                                       QStringLiteral("Preferred: Google TV Remote (PIN on first pair, no developer "
                                                      "mode)"),
                                       QStringLiteral("Also: Developer options → Network debugging (ADB :5555) — select "
                                                      "Allow once"),
                                       QStringLiteral("Fallback: TCL LAN remote (TCP 6553) when ATV/ADB unavailable"),
                                       QStringLiteral("Power On/Off use discrete wake/sleep over ADB/ATV when "
                                                      "possible"),
                                       QStringLiteral("For wake from standby, enable Networked standby / Quick Start "
                                                      "on the TV")};
            kind.hub.brandLabel = QStringLiteral("TCL");
            kind.hub.route = QStringLiteral("MainPageRemoteTcl");
            kind.hub.pickerLabel = QStringLiteral("TCL Google TV");
            kind.hub.accent = 0xFFE65300u;
            kind.hub.probePorts = {6466, 6553, 5555};
            kind.hub.keys = everyRemoteKey();
            brand.kinds << kind;
        }
        {
            RemoteKindDescriptor kind;
            kind.kvId = QString(kGoogleTvKind);
            kind.listOrder = 6;
            kind.pageTitle = QStringLiteral("Google TV / Android TV Remote");
            kind.controller = makeController;
            kind.pairing.boundToAddress = true;
            kind.discovery.find = true;
            kind.discovery.label = QStringLiteral("Google TVs");
            kind.discovery.defaultPort = 6466;
            kind.discovery.controlPort = RemoteControlPort::kindDefault;
            kind.discovery.probe = probeGoogleTvHost;
            kind.discovery.wakeOnLan = true;
            kind.addPage.accent = 0xFF1A73E8u;
            kind.addPage.setupSteps = {QStringLiteral("TV or streaming box must be on and on the same Wi-Fi/LAN"),
                                       QStringLiteral("Compatible with Sony, Hisense, Chromecast with Google TV, "
                                                      "Nvidia Shield, Philips, Fire TV (ADB), etc."),
                                       QStringLiteral("Pairs via standard 6-character code shown on screen (no "
                                                      "developer mode required)"),
                                       QStringLiteral("Optional: Enable Network debugging in Developer options for "
                                                      "ADB volume/mute/guide/apps"),
                                       QStringLiteral("Enable Networked Standby / Remote Start in TV settings for "
                                                      "network power-on")};
            kind.hub.brandLabel = QStringLiteral("Google TV");
            kind.hub.route = QStringLiteral("MainPageRemoteGoogleTv");
            kind.hub.pickerLabel = QStringLiteral("Google TV / Android TV");
            kind.hub.accent = 0xFF1A73E8u;
            kind.hub.probePorts = {6466, 5555};
            kind.hub.keys = everyRemoteKey();
            brand.kinds << kind;
        }
        return brand;
    }();
    return descriptor;
}

} // namespace kelzo::tcl
