#pragma once

// How a tcp layout command is sent: strategy, end of line, text encoding,
// telnet answers, prompt wait, re-authentication trigger and reply capture.
// Built from the command when it is queued and kept with the queued item.
#include "core/common/json.h"
#include "core/layout/model/layout_command.h"

#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace kelzo::layout {

class TcpProfileTexts;

enum class TcpPreset { telnetCli, rawTcpText, rawTcpLine, binaryHex, custom };
enum class TcpPayloadEncoding { utf8, latin1, ascii };
enum class TelnetHandshakePolicy { refuseAll, optionMap };

QString tcpPresetName(TcpPreset preset);
QString tcpPresetLabel(TcpPreset preset);
// Empty gives none, a name that is not a preset gives custom.
std::optional<TcpPreset> tcpPresetFromText(const QString &text);
QString tcpPayloadEncodingName(TcpPayloadEncoding encoding);

struct ConnectionOptions
{
    std::optional<ConnectionStrategy> strategy;
    std::optional<qint64> connectTimeoutMs; // stored only; the pools use fixed values
    std::optional<qint64> idleCloseMs;      // stored only
    bool operator==(const ConnectionOptions &) const = default;
};

struct TelnetOptions
{
    TelnetHandshakePolicy handshakePolicy = TelnetHandshakePolicy::refuseAll;
    std::optional<qint64> negotiationQuietMs;
    QMap<int, int> optionReplies; // option code -> command byte sent back
    bool operator==(const TelnetOptions &) const = default;
};

struct SendOptions
{
    std::optional<bool> appendCrlfAuto; // none: CR LF on telnet strategies only
    TcpPayloadEncoding encoding = TcpPayloadEncoding::utf8;
    std::optional<qint64> interCommandDelayMs;
    bool operator==(const SendOptions &) const = default;
};

struct ReadyOptions
{
    std::optional<QString> pattern;
    bool require = false;
    std::optional<qint64> timeoutMs;
    bool stripAnsi = false;
    bool operator==(const ReadyOptions &) const = default;
    // The text as prompts and captures see it.
    QString matchText(const QString &text) const;
};

struct ReauthOptions
{
    std::optional<QString> triggerPattern;
    std::optional<QString> commandId;
    bool operator==(const ReauthOptions &) const = default;
};

struct ResponseOptions
{
    qint64 waitAfterSendMs = 0;
    std::optional<QString> capturePattern;
    std::optional<QString> captureVariableId;
    std::optional<QString> successPattern; // stored only
    std::optional<QString> failurePattern; // stored only
    bool failOnConnectError = false;
    bool operator==(const ResponseOptions &) const = default;
};

struct TcpTransportProfile
{
    qint64 version = 1;
    ConnectionOptions connection;
    TelnetOptions telnet;
    SendOptions send;
    ReadyOptions ready;
    ReauthOptions reauth;
    ResponseOptions response;
    std::optional<TcpPreset> preset;

    bool operator==(const TcpTransportProfile &) const = default;

    // Throws KelzoException for a value of the wrong kind.
    static TcpTransportProfile fromJson(const Json &object);
    Json toJson() const;
    // `overlay` laid over this profile.
    TcpTransportProfile merge(const TcpTransportProfile &overlay) const;

    static TcpTransportProfile base(TcpPreset preset);
    // The effective profile of a command; devicePort applies when the command
    // has none. `texts` keeps what profile texts read as, for a caller that
    // works out many commands.
    static TcpTransportProfile fromCommand(const LayoutCommand &command, std::optional<qint64> devicePort,
                                           TcpProfileTexts *texts = nullptr);

    ConnectionStrategy effectiveStrategy(std::optional<qint64> devicePort) const;
    // The prompt wait and the wait after a send: the ready time-out, else the
    // command's request time-out, within 500..10,000 ms.
    int waitMs(const LayoutCommand &command) const;
};

// What a command's "tcpTransportProfile" text reads as: the profile of a JSON
// object, none for other JSON, or why it cannot be read.
struct TcpProfileReading
{
    std::optional<TcpTransportProfile> profile;
    std::optional<QString> error;
};
TcpProfileReading readTcpProfileText(const QString &text);

// A command's profile for the port its caller gave and the strategy in
// effect, worked out once when the command is queued; the pause after it,
// its send and its reply capture all read this one.
struct ResolvedTcpProfile
{
    TcpTransportProfile profile;
    ConnectionStrategy strategy = ConnectionStrategy::tcpPersistent;

    static std::shared_ptr<const ResolvedTcpProfile> resolve(const LayoutCommand &command,
                                                             std::optional<qint64> devicePort,
                                                             TcpProfileTexts *texts = nullptr);
};

bool isTelnetStrategy(ConnectionStrategy strategy);
ConnectionStrategy effectiveStrategyOf(const LayoutCommand &command, std::optional<qint64> devicePort);

std::optional<TcpPreset> layoutCommandTcpPreset(const LayoutCommand &command);
std::optional<TcpPayloadEncoding> layoutCommandTcpEncoding(const LayoutCommand &command);
std::optional<QString> layoutCommandTcpTransportProfileJson(const LayoutCommand &command);

TcpPreset inferTcpPreset(const LayoutCommand &command, std::optional<qint64> devicePort);
LayoutCommand applyPresetToCommand(const LayoutCommand &command, TcpPreset preset);
LayoutCommand applyTcpPresetToCommand(const LayoutCommand &command, TcpPreset preset);
QString summaryChipText(const TcpTransportProfile &profile);

} // namespace kelzo::layout
