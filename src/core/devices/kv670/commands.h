#pragma once

// Every line the KV-670 family sends to its controller and every address it
// asks of the units, built in one place. Poll commands end with CR LF, all
// others with LF. Unit names come from the controller: a name that would
// break a line, or that a unit's shell would misread, builds no command.
#include <QString>
#include <QStringList>

namespace kelzo::kv670 {

// A command line, or why none could be built.
struct CommandLine
{
    QString text;
    QString refusal;

    bool isBuilt() const { return refusal.isEmpty(); }
};

enum class RouteMode { matrix, video, audio };
enum class PreviewType { jpg, jpgFresh, mjpeg };
enum class CecAction { standby, onetouchplay };

class Commands
{
public:
    // The poll's requests, in the order of one cycle.
    static const QStringList &routePolls();
    static const QStringList &dumpPolls();
    static QString pollLine(const QString &command);

    static RouteMode routeModeOf(const QString &mode);
    // "matrix set TX RX" and its video and audio forms.
    static CommandLine route(RouteMode mode, const QString &tx, const QString &rx);
    static CommandLine wallSource(const QString &wall, const QString &tx);
    static CommandLine scene(const QString &name);
    // Makes a decoder reconnect to the encoder whose own name is `txTrueName`.
    static CommandLine reconnect(RouteMode mode, const QString &rxAlias, const QString &txTrueName);
    static CommandLine cec(CecAction action, const QString &rxTrueName);
    // The group form: every name followed by a space.
    static CommandLine cecAll(CecAction action, const QStringList &rxTrueNames);
    static CommandLine reboot(const QString &rxTrueName);
    static CommandLine outputVolume(const QString &rxAlias, int level);
    static CommandLine inputVolume(const QString &txAlias, int level);
    static CommandLine lineOutStep(const QString &rxAlias, bool up);

    static QString previewUrl(const QString &ip, PreviewType type);
    static QString wallResetUrl(const QString &decoderIp);
};

} // namespace kelzo::kv670
