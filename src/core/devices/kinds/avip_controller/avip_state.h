#pragma once

// What the screens of an AV-over-IP controller read: its encoders, decoders,
// video walls and matrix presets as the controller last reported them (with
// the routes a user just made shown at once), what the user chose to show,
// and the page's options. The family's codec builds it from what the
// controller sent; screens never see the controller's own records.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::avip {

// A name a route or a wall gives: nothing when it is empty or the text "null".
bool namesSomething(const QString &name);
bool namesSomething(const std::optional<QString> &name);

// An encoder or a decoder.
struct Unit
{
    // The user's name for it on the controller; empty when it has none.
    QString alias;
    // The name the unit calls itself.
    QString trueName;
    QString ip;
    // The controller's number for it; nothing when neither its record nor its names give one.
    std::optional<QString> number;
    // The filter shows it.
    bool shown = true;

    // What the screens call it.
    QString name() const { return alias.isEmpty() ? trueName : alias; }
};

struct Encoder : Unit
{
    // The names a wall gives for its source besides the alias and own name.
    QStringList sourceNames;
    // Where a wall's picture of this source is read: its own still address when it has one, else `ip`.
    QString stillIp;
    // "HDMI" or "ANALOG" as the encoder last said or was told; nothing before.
    std::optional<QString> audioSource;

    // A route or a wall naming it by any of its names.
    bool answersTo(const QString &name) const;
};

struct Decoder : Unit
{
    // The encoders its routes name (all of it, its video, its audio), as
    // given; nothing where no route was reported.
    std::optional<QString> matrix;
    std::optional<QString> video;
    std::optional<QString> audio;
    // The output volume, 0 to 100; nothing before the decoder reported one.
    std::optional<int> volume;
    // The video wall it is part of; empty for a decoder on its own.
    QString wallName;

    bool answersTo(const QString &name) const { return !name.isEmpty() && (alias == name || trueName == name); }
};

struct Wall
{
    // The wall's name on the controller ("site_floor_Main"); may be empty.
    QString name;
    // A second name the controller may give it.
    QString label;
    // The wall's number and the window its source fills, as the controller
    // gave them, and its current preset in two digits; empty when unknown.
    QString handle;
    QString preset;
    QString window;
    // The source as the wall names it, and a second name the controller may give.
    std::optional<QString> source;
    std::optional<QString> sourceName;
    // The decoders of each row of screens, as the wall names them; a row
    // the controller gave in another form is empty.
    QList<QStringList> rows;
    bool shown = true;

    // The part of the name after its last "_"; empty for a name that names nothing.
    QString displayName() const;
    // The source to look up: `source` when the wall gives one, else `sourceName`.
    QString sourceKey() const { return source ? *source : sourceName.value_or(QString()); }
};

// A matrix preset of the controller.
struct Scene
{
    QString label;
    // The preset's slot on the controller ("01").
    QString slot;
    bool shown = true;
};

// A group of units the controller keeps: its decoders by their own names.
struct Group
{
    QString name;
    // The controller's order of its groups; 1 is the units in no group.
    int sequence = 0;
    QStringList decoders;
    bool shown = true;
};

struct ControllerState
{
    QList<Encoder> encoders;
    QList<Decoder> decoders;
    QList<Wall> walls;
    QList<Scene> scenes;
    // Empty for a controller that keeps no groups.
    QList<Group> groups;
    // The page's options: live previews on the tiles, audio routed apart from video.
    bool previews = false;
    bool audioRouting = false;
    // A demo controller: no stream is opened, the tiles show a still.
    bool demo = false;

    // The first encoder answering to `name`; nullptr when none does.
    const Encoder *encoderNamed(const QString &name) const;
    // The first decoder whose alias or own name is `name`.
    const Decoder *decoderNamed(const QString &name) const;
    // The first wall whose name, second name or number is `name`.
    const Wall *wallNamed(const QString &name) const;
    // The place of an encoder in `encoders`, -1 when it is not there.
    int encoderIndex(const Encoder *encoder) const;
};

} // namespace kelzo::avip
