#pragma once

// Device records and a layout for the command editor's tests: two hubs (one
// with a default member, one without), their remotes, and a layout whose
// button group shares a TCP command.
#include "core/data/device_item.h"
#include "core/layout/exec/transports/tcp_transport_profile.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/layout_variable.h"
#include "core/remotes/hub/remote_hub_store.h"

#include <QList>
#include <QMetaType>
#include <memory>

Q_DECLARE_METATYPE(kelzo::layout::Protocol)
Q_DECLARE_METATYPE(kelzo::layout::PayloadFormat)
Q_DECLARE_METATYPE(kelzo::layout::TcpPreset)
Q_DECLARE_METATYPE(kelzo::hub::RemoteSendScope)

namespace kelzo::test {

inline DeviceItem commandEditorRecord(qint64 id, const QString &kvId, const QString &tag, const QString &displayName,
                                      const QString &data = QString())
{
    DeviceItem d;
    d.id = id;
    d.tag = tag;
    d.ipaddr = QStringLiteral("10.0.0.%1").arg(id);
    d.username = QString();
    d.password = QString();
    d.modelid = 0;
    d.kvId = kvId;
    d.kvIdAlt = QString();
    d.displayName = displayName;
    d.modenamelist = QString();
    d.portnamelist = QString();
    d.savemodelist = QString();
    d.data = data;
    d.layoutData = QString();
    d.listorder = 0;
    return d;
}

inline constexpr qint64 kLivingRoomHub = 10;   // members 21, 22; default 21
inline constexpr qint64 kUntaggedHub = 11;     // member 23; no default
inline constexpr qint64 kLayoutDeviceId = 30;  // its layout's hub is the living room's

inline QList<DeviceItem> commandEditorDevices()
{
    const QString hub = hub::RemoteHubStore::kHubKind;
    return {commandEditorRecord(kLivingRoomHub, hub, QStringLiteral("Living room"), QStringLiteral("Living room"),
                                QStringLiteral(R"({"memberIds":[21,22],"defaultMemberId":21})")),
            commandEditorRecord(kUntaggedHub, hub, QString(), QStringLiteral("Hub"), QStringLiteral(R"({"memberIds":[23]})")),
            commandEditorRecord(21, QStringLiteral("remote"), QStringLiteral("Lounge TV"), QStringLiteral("TV")),
            commandEditorRecord(22, QStringLiteral("remote"), QString(), QStringLiteral("Streamer")),
            commandEditorRecord(23, QStringLiteral("remote"), QStringLiteral("Bedroom TV"), QStringLiteral("TV")),
            commandEditorRecord(kLayoutDeviceId, hub::RemoteHubStore::kLayoutKind, QStringLiteral("Stage"),
                                QStringLiteral("Stage"), QStringLiteral(R"({"layout":{"remoteHubId":10}})"))};
}

// A hub that no longer exists, as a deleted hub leaves it in commands.
inline constexpr qint64 kDeletedHub = 99;

inline LayoutCommand sharedTcpCommand()
{
    LayoutCommand command = LayoutCommand::custom(QStringLiteral("cmd-shared"), QStringLiteral("Input select"),
                                                  Protocol::tcp, QStringLiteral("IN 1\\r\\n"), PayloadFormat::string,
                                                  QStringLiteral("10.0.0.5"), 23);
    command.connectionStrategy = ConnectionStrategy::telnetPersistent;
    return command;
}

inline LayoutModel commandEditorLayout()
{
    LayoutModel model;
    LayoutCommand login = LayoutCommand::custom(QStringLiteral("cmd-login"), QStringLiteral("Login"), Protocol::tcp,
                                                QStringLiteral("admin"), PayloadFormat::string,
                                                QStringLiteral("10.0.0.5"), 23);
    login.connectionStrategy = ConnectionStrategy::telnetOneshot;
    model.commands = {sharedTcpCommand(), login,
                      LayoutCommand::custom(QStringLiteral("cmd-http"), QStringLiteral("Power"), Protocol::http,
                                            QString(), PayloadFormat::string, QStringLiteral("http://10.0.0.7/on"),
                                            std::nullopt)};
    ButtonGroup group;
    group.id = QStringLiteral("group-inputs");
    group.commandTemplate = QStringLiteral("IN {{selectedValue}}\r\n");
    group.sharedCommandId = QStringLiteral("cmd-shared");
    group.target = QStringLiteral("10.0.0.5");
    model.buttonGroups = {group};
    model.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("room"), QStringLiteral("Room"),
                                                            VariableType::string, Json("stage")));
    return model;
}

} // namespace kelzo::test
