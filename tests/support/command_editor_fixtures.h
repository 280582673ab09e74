/*
 * Builds in memory the device list and the layout that a command editor works on, tied together by
 * ids alone. The hub records name their remotes in a JSON data text, and the layout device names
 * its hub the same way, so the numbers in those texts have to agree with the record ids. The
 * layout's button group finds its command by id as well. No state is kept between calls: each one
 * builds fresh values, so a test may change what it gets.
 */
#pragma once

// Device records and a layout for the command editor's tests: two hubs (one
// with a default member, one without), their remotes, and a layout whose
// button group shares a TCP command.
#include "core/data/device_item.h"
#include "core/layout/exec/transports/tcp_transport_profile.h"
#include "core/layout/family.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/layout_variable.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/hub/remote_send_service.h"

#include <QList>
#include <QMetaType>
#include <memory>

// Lets a QVariant carry these types, as QtTest data columns and signal spies need; the macro has
// to stand at global scope, so it comes before the namespace opens.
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

// The member and hub ids are literals inside the JSON, so a change to kLivingRoomHub or to a
// remote's id has to be made there too. Hub 11 and remote 22 have an empty tag and only a display
// name, while 21 and 23 share the display name "TV" and differ by tag.
inline QList<DeviceItem> commandEditorDevices()
{
    const QString hub = hub::RemoteHubStore::kHubKind;
    return {commandEditorRecord(kLivingRoomHub, hub, QStringLiteral("Living room"), QStringLiteral("Living room"),
                                QStringLiteral(R"({"memberIds":[21,22],"defaultMemberId":21})")),
            commandEditorRecord(kUntaggedHub, hub, QString(), QStringLiteral("Hub"), QStringLiteral(R"({"memberIds":[23]})")),
            commandEditorRecord(21, hub::RemoteHubStore::kIp694Kind, QStringLiteral("Lounge TV"), QStringLiteral("TV")),
            commandEditorRecord(22, hub::RemoteHubStore::kIp694Kind, QString(), QStringLiteral("Streamer")),
            commandEditorRecord(23, hub::RemoteHubStore::kIp694Kind, QStringLiteral("Bedroom TV"), QStringLiteral("TV")),
            commandEditorRecord(kLayoutDeviceId, QString(layout::kLayoutKind), QStringLiteral("Stage"),
                                QStringLiteral("Stage"), QStringLiteral(R"({"layout":{"remoteHubId":10}})"))};
}

// A hub that no longer exists, as a deleted hub leaves it in commands.
inline constexpr qint64 kDeletedHub = 99;

inline layout::LayoutCommand sharedTcpCommand()
{
    // The doubled backslashes keep the line ending as typed escapes, so this payload is eight
    // characters long; the group's commandTemplate below holds a real CR and LF instead.
    layout::LayoutCommand command = layout::LayoutCommand::custom(QStringLiteral("cmd-shared"), QStringLiteral("Input select"),
                                                  layout::Protocol::tcp, QStringLiteral("IN 1\\r\\n"), layout::PayloadFormat::string,
                                                  QStringLiteral("10.0.0.5"), 23);
    command.connectionStrategy = layout::ConnectionStrategy::telnetPersistent;
    return command;
}

inline layout::LayoutModel commandEditorLayout()
{
    layout::LayoutModel model;
    layout::LayoutCommand login = layout::LayoutCommand::custom(QStringLiteral("cmd-login"), QStringLiteral("Login"), layout::Protocol::tcp,
                                                QStringLiteral("admin"), layout::PayloadFormat::string,
                                                QStringLiteral("10.0.0.5"), 23);
    login.connectionStrategy = layout::ConnectionStrategy::telnetOneshot;
    model.commands = {sharedTcpCommand(), login,
                      layout::LayoutCommand::custom(QStringLiteral("cmd-http"), QStringLiteral("Power"), layout::Protocol::http,
                                            QString(), layout::PayloadFormat::string, QStringLiteral("http://10.0.0.7/on"),
                                            std::nullopt)};
    layout::ButtonGroup group;
    group.id = QStringLiteral("group-inputs");
    group.commandTemplate = QStringLiteral("IN {{selectedValue}}\r\n");
    // Has to equal the id that sharedTcpCommand() gives its command, or the group refers to
    // nothing in model.commands.
    group.sharedCommandId = QStringLiteral("cmd-shared");
    group.target = QStringLiteral("10.0.0.5");
    model.buttonGroups = {group};
    model.variables.append(std::make_shared<layout::LayoutVariable>(QStringLiteral("room"), QStringLiteral("Room"),
                                                            layout::VariableType::string, Json("stage")));
    return model;
}

} // namespace kelzo::test
