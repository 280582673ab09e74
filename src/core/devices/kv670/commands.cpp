/*
 * Turns route, scene, CEC, volume and reboot orders into lines of text, and builds the web
 * addresses for a unit's pictures and wall reset. A command builder first checks the names it was
 * given, returns the refusal if one fails, and otherwise joins the text and hands it to built(),
 * which adds the line end. Lines the controller itself acts on pass the looser refusedLine()
 * check, while those passed on to a unit's shell need refusedWord(). Nothing is sent from here, so
 * the caller must test isBuilt() before it uses the text.
 */
#include "core/devices/kv670/commands.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace kelzo::kv670 {

namespace {

const QLatin1String kLineFeed("\n");

// The category covers CR, LF, NUL and the other control characters, so a tab is refused as well.
// An ordinary space is no control character and passes.
bool breaksLine(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Names that go into a unit's shell ("command <unit> ...") stay plain words.
bool isPlainWord(const QString &text)
{
    // The empty test is needed because all_of is true for an empty range. Letters are compared
    // with ASCII ranges, so "Küche" is refused although QChar would call "ü" a letter.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_'
               || c == u'.';
    });
}

// The empty refusal is what makes isBuilt() true. The text must come complete and without a line
// end of its own.
CommandLine built(const QString &text)
{
    return {text + kLineFeed, QString()};
}

// Refuses a line when one of `names` would end it early.
std::optional<CommandLine> refusedLine(std::initializer_list<QString> names)
{
    // The first offending name ends the loop and is the one quoted, with its line breaks turned
    // into spaces so that the message stays on one line.
    for (const QString &name : names)
        if (breaksLine(name))
            return CommandLine{QString(), QStringLiteral("\"%1\" holds a line break, which the controller would take for "
                                                         "the end of the command: nothing was sent.")
                                              .arg(QString(name).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified())};
    return std::nullopt;
}

// Stricter than refusedLine(): "TV 1" and "a;b" hold no control character, yet a shell would split
// the first and end the command inside the second.
std::optional<CommandLine> refusedWord(const QString &name)
{
    if (isPlainWord(name))
        return std::nullopt;
    return CommandLine{QString(), QStringLiteral("The unit \"%1\" has a name this command cannot carry: only letters, digits, "
                                                 "\"-\", \"_\" and \".\" can be sent to the unit. Rename it on the "
                                                 "controller to control it here.")
                                      .arg(name.simplified())};
}

} // namespace

// The number of entries sets the pause in Device::getAllSettings: with these four alone it is 3000
// / 4 = 750 ms. The three matrix texts are also the kinds under which Device files the replies, so
// a change here must be made in routeReplyKinds() too.
const QStringList &Commands::routePolls()
{
    static const QStringList polls = {QStringLiteral("matrix get"), QStringLiteral("matrix audio get"),
                                      QStringLiteral("matrix video get"), QStringLiteral("vw get")};
    return polls;
}

// Device asks for these only while its settings have no entry under the same text, so a filed
// reply ends the request until the settings are emptied.
const QStringList &Commands::dumpPolls()
{
    static const QStringList polls = {QStringLiteral("config get devicejsonstring"), QStringLiteral("config get scenejsonstring"),
                                      QStringLiteral("config get device status")};
    return polls;
}

// Expects the bare command. Device logs and files requests under the bare text and adds the ending
// only when it writes.
QString Commands::pollLine(const QString &command)
{
    return command + QStringLiteral("\r\n");
}

// The comparison is case-sensitive, and whatever is neither "video" nor "audio" falls back to
// matrix, the empty text and "Video" included.
RouteMode Commands::routeModeOf(const QString &mode)
{
    if (mode == QLatin1String("video"))
        return RouteMode::video;
    if (mode == QLatin1String("audio"))
        return RouteMode::audio;
    return RouteMode::matrix;
}

// The source goes before the output: video with "TX1" and "RX1" gives "matrix video set TX1 RX1".
// Swapped names would still build a line, so the caller must keep the order.
CommandLine Commands::route(RouteMode mode, const QString &tx, const QString &rx)
{
    if (auto refused = refusedLine({tx, rx}))
        return *refused;
    const QLatin1String verb = mode == RouteMode::video   ? QLatin1String("matrix video set ")
                               : mode == RouteMode::audio ? QLatin1String("matrix audio set ")
                                                          : QLatin1String("matrix set ");
    return built(verb + tx + QLatin1Char(' ') + rx);
}

CommandLine Commands::wallSource(const QString &wall, const QString &tx)
{
    if (auto refused = refusedLine({wall, tx}))
        return *refused;
    return built(QStringLiteral("vw change ") + wall + QLatin1Char(' ') + tx);
}

// A scene name may hold spaces and goes out unchanged, as only control characters are refused.
CommandLine Commands::scene(const QString &name)
{
    if (auto refused = refusedLine({name}))
        return *refused;
    return built(QStringLiteral("scene active ") + name);
}

CommandLine Commands::reconnect(RouteMode mode, const QString &rxAlias, const QString &txTrueName)
{
    // Keeps what follows the last hyphen: "AB-12-0F3C" gives "0F3C", and a name without a hyphen
    // stays whole. A name ending in a hyphen gives an empty id, which refusedWord() then refuses.
    const QString txId = txTrueName.section(QLatin1Char('-'), -1);
    for (const QString &word : {rxAlias, txId})
        if (auto refused = refusedWord(word))
            return *refused;
    const QLatin1String what = mode == RouteMode::video ? QLatin1String("::v")
                               : mode == RouteMode::audio ? QLatin1String("::a")
                                                          : QLatin1String("::va");
    // With "RX1", "0F3C" and the matrix mode this reads "command RX1 e e_reconnect::0F3C::va".
    return built(QStringLiteral("command ") + rxAlias + QStringLiteral(" e e_reconnect::") + txId + what);
}

CommandLine Commands::cec(CecAction action, const QString &rxTrueName)
{
    if (auto refused = refusedLine({rxTrueName}))
        return *refused;
    const QLatin1String verb = action == CecAction::standby ? QLatin1String("standby ") : QLatin1String("onetouchplay ");
    return built(QStringLiteral("config set device cec ") + verb + rxTrueName);
}

CommandLine Commands::cecAll(CecAction action, const QStringList &rxTrueNames)
{
    QString text = QStringLiteral("config set device cec ")
                   + (action == CecAction::standby ? QLatin1String("standby ") : QLatin1String("onetouchplay "));
    for (const QString &name : rxTrueNames) {
        // One bad name refuses the whole group, so no line goes out for just a part of it.
        if (auto refused = refusedLine({name}))
            return *refused;
        text += name + QLatin1Char(' ');
    }
    return built(text);
}

CommandLine Commands::reboot(const QString &rxTrueName)
{
    if (auto refused = refusedLine({rxTrueName}))
        return *refused;
    return built(QStringLiteral("config set device reboot  ") + rxTrueName);
}

// The level is written as given, so its range is the caller's to keep. The plain-word check also
// rules out "%" in the alias, so the second arg() cannot replace anything inside it.
CommandLine Commands::outputVolume(const QString &rxAlias, int level)
{
    if (auto refused = refusedWord(rxAlias))
        return *refused;
    return built(QStringLiteral("command %1 echo %2 > /sys/devices/platform/1500_i2s/analog_out_vol").arg(rxAlias).arg(level));
}

CommandLine Commands::inputVolume(const QString &txAlias, int level)
{
    if (auto refused = refusedWord(txAlias))
        return *refused;
    return built(QStringLiteral("command %1 echo %2 > /sys/devices/platform/1500_i2s/analog_in_vol").arg(txAlias).arg(level));
}

// A relative step: the line carries no level, so sending it twice moves the output two steps.
CommandLine Commands::lineOutStep(const QString &rxAlias, bool up)
{
    if (auto refused = refusedWord(rxAlias))
        return *refused;
    return built(QStringLiteral("command ") + rxAlias + QStringLiteral(" gbconfig --line-out=all --level-")
                 + (up ? QLatin1String("up") : QLatin1String("down")));
}

QString Commands::previewUrl(const QString &ip, PreviewType type)
{
    switch (type) {
    case PreviewType::jpg: return QStringLiteral("http://") + ip + QStringLiteral("/capture.jpg");
    case PreviewType::jpgFresh:
        // The time in milliseconds makes the address differ from one call to the next, so a cache
        // does not hand back an earlier picture.
        return QStringLiteral("http://") + ip + QStringLiteral("/capture.jpg?") + QString::number(QDateTime::currentMSecsSinceEpoch());
    case PreviewType::mjpeg: break;
    }
    return QStringLiteral("http://") + ip + QStringLiteral("/stream");
}

QString Commands::wallResetUrl(const QString &decoderIp)
{
    // The query is already percent-encoded, with "+" for a space and "%3B" for the ";" between the
    // commands. Encoding it again would turn each "%" into "%25" and spoil the commands.
    return QStringLiteral("http://") + decoderIp
           + QStringLiteral("/cgi-bin/query.cgi?cmd=e+e_vw_refresh_pos_idx_x_x%3Be+e_vw_moninfo_0_0_0_0%3Be+e_vw_stretch_type_2%3Be+"
                            "e_vw_rotate_0%3Be+e_vw_enable_0_0_0_x%3Be+e_vw_pos_layout_0_0%3Blmparam+jdump+%3E+%2Fusr%2Flocal%2F"
                            "bin%2Flm_params_json");
}

} // namespace kelzo::kv670
