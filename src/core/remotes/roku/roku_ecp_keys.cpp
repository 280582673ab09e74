/*
 * Holds the tables that describe the Roku keys: the groups with their titles, and for each key its
 * ECP name, label, icon, group and, where there is one, its logical key. Both lists are built on
 * the first call and handed out by reference, so callers share one copy. The keyboard chip is made
 * separately and is not part of the key list.
 */
#include "core/remotes/roku/roku_ecp_keys.h"

namespace kelzo::roku {

QString rokuEcpGroupTitle(RokuEcpGroup group)
{
    // There is no default label, so a compiler that checks enum switches can report a group
    // missing here. The empty title below is for values no case covers.
    switch (group) {
    case RokuEcpGroup::power: return QStringLiteral("Power");
    case RokuEcpGroup::navigation: return QStringLiteral("Navigation");
    case RokuEcpGroup::playback: return QStringLiteral("Playback");
    case RokuEcpGroup::volume: return QStringLiteral("Volume");
    case RokuEcpGroup::info: return QStringLiteral("Info");
    case RokuEcpGroup::searchFind: return QStringLiteral("Search & find");
    case RokuEcpGroup::inputs: return QStringLiteral("Inputs & channels");
    case RokuEcpGroup::keyboard: return QStringLiteral("Keyboard");
    case RokuEcpGroup::game: return QStringLiteral("Game");
    }
    return QString();
}

const QList<RokuEcpGroup> &rokuEcpGroups()
{
    // A new group has to be added here and in the title switch; nothing ties the two together.
    static const QList<RokuEcpGroup> groups{RokuEcpGroup::power,  RokuEcpGroup::navigation, RokuEcpGroup::playback,
                                            RokuEcpGroup::volume, RokuEcpGroup::info,       RokuEcpGroup::searchFind,
                                            RokuEcpGroup::inputs, RokuEcpGroup::keyboard,   RokuEcpGroup::game};
    return groups;
}

namespace {

// The two flags are positional, so a primary key that does not repeat has to spell out both, as
// Select and Play do.
RokuEcpKeySpec key(const char *ecp, const QString &label, const char *icon, RokuEcpGroup group,
                   std::optional<RemoteKey> remoteKey, bool repeat = false, bool primary = false)
{
    // The ECP name and icon have to be Latin-1 text. The label comes as a QString because two
    // labels use the minus sign U+2212, which Latin-1 lacks.
    return RokuEcpKeySpec{QString::fromLatin1(ecp), label, QString::fromLatin1(icon), group, remoteKey, repeat, primary};
}

} // namespace

const QList<RokuEcpKeySpec> &rokuEcpKeys()
{
    using G = RokuEcpGroup;
    using K = RemoteKey;
    // An entry with `none` offers no RemoteKey to pass to RokuEcpClient::keypress, so it is sent
    // by its ECP name through keypressName, as with "Search".
    const std::optional<RemoteKey> none;
    const char *hdmi = "settings_input_hdmi";
    // The entries stand together by group, in the order of rokuEcpGroups. An ECP name goes into
    // the request path as written, so its spelling and case matter, while labels can change
    // freely. Only the volume and channel steps are marked as repeating.
    static const QList<RokuEcpKeySpec> keys{
        key("PowerOn", "On", "power_settings_new", G::power, K::powerOn),
        key("PowerOff", "Off", "power_off", G::power, K::powerOff),
        key("Power", "Toggle", "power", G::power, none),
        key("Up", "Up", "keyboard_arrow_up", G::navigation, K::up),
        key("Down", "Down", "keyboard_arrow_down", G::navigation, K::down),
        key("Left", "Left", "keyboard_arrow_left", G::navigation, K::left),
        key("Right", "Right", "keyboard_arrow_right", G::navigation, K::right),
        key("Select", "OK", "radio_button_checked", G::navigation, K::select, false, true),
        key("Back", "Back", "arrow_back", G::navigation, K::back),
        key("Home", "Home", "home", G::navigation, K::home),
        key("Play", "Play", "play_arrow", G::playback, K::playPause, false, true),
        key("Rev", "Rev", "fast_rewind", G::playback, K::rev),
        key("Fwd", "Fwd", "fast_forward", G::playback, K::fwd),
        key("VolumeUp", "Vol +", "volume_up", G::volume, K::volUp, true),
        key("VolumeDown", QStringLiteral("Vol \u2212"), "volume_down", G::volume, K::volDown, true),
        key("VolumeMute", "Mute", "volume_off", G::volume, K::mute),
        key("Info", "Info", "info", G::info, K::info),
        key("InstantReplay", "Replay", "replay_10", G::info, K::instantReplay),
        key("Search", "Search", "search", G::searchFind, none),
        key("FindRemote", "Find", "sensors", G::searchFind, none),
        key("ChannelUp", "Ch +", "keyboard_arrow_up", G::inputs, none, true),
        key("ChannelDown", QStringLiteral("Ch \u2212"), "keyboard_arrow_down", G::inputs, none, true),
        key("InputTuner", "Tuner", "live_tv", G::inputs, none),
        key("InputHDMI1", "HDMI 1", hdmi, G::inputs, none),
        key("InputHDMI2", "HDMI 2", hdmi, G::inputs, none),
        key("InputHDMI3", "HDMI 3", hdmi, G::inputs, none),
        key("InputHDMI4", "HDMI 4", hdmi, G::inputs, none),
        key("InputAV1", "AV", "settings_input_component", G::inputs, none),
        key("Backspace", "Bksp", "backspace", G::keyboard, none),
        key("Enter", "Enter", "keyboard_return", G::keyboard, none),
        key("A", "A", "gamepad", G::game, none),
        key("B", "B", "videogame_asset", G::game, none),
    };
    return keys;
}

RokuEcpKeySpec rokuKeyboardChip()
{
    // The empty ECP name marks an entry that is no key press: keypressName would throw for it, so
    // a caller has to handle the chip itself.
    return {QString(), QStringLiteral("Keyboard"), QStringLiteral("keyboard"), RokuEcpGroup::keyboard, std::nullopt,
            false, false};
}

} // namespace kelzo::roku
