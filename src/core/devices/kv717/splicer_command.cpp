/*
 * Turns wall, picture, audio and reboot settings into "#" lines, each with the path it is posted
 * to. The builders give SxCommandLine a head and its values, and kv717Command takes the finished
 * text and any problem from it. Digits typed by the user go through kv717Digits, which checks them
 * as well. Nothing is sent here, so a sender has to look at `problem` first.
 */
#include "core/devices/kv717/splicer_command.h"

#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <algorithm>

namespace kelzo::kv717 {

using sxmatrix::SxCommandLine;

namespace {

const QString kSplicingSet = QStringLiteral("splicing_set");
const QString kFormatSet = QStringLiteral("format_set");

// The braces fill SplicerCommand by position, so they must follow the order of its fields. The
// cookie is on by default; the wall builders pass false.
SplicerCommand kv717Command(QString path, const SxCommandLine &line, bool withCookie = true)
{
    return {std::move(path), line.text(), withCookie, line.problem()};
}

// Typed numbers only: anything else would let a field's text add commands.
SplicerCommand kv717Digits(QString path, const QString &head, const QString &key, const QString &digits)
{
    SplicerCommand command = kv717Command(std::move(path), SxCommandLine(head).set(key, digits));
    // all_of is true for an empty text, so that is ruled out first. isDigit also takes the digits
    // of other scripts, and the 0x80 limit leaves 0 to 9: "22" passes, "-1" and "2 2" do not.
    const bool number = !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; });
    if (!number)
        command.problem = QStringLiteral("Enter digits only.");
    return command;
}

} // namespace

// The counts go out as given, while SplicerState stores one less: 3 columns are h 3 here and "2"
// there.
SplicerCommand SplicerCommand::splice(int columns, int rows, int cascade)
{
    return kv717Command(kSplicingSet,
                        SxCommandLine(QStringLiteral("#splice")).set(QStringLiteral("h"), columns).set(QStringLiteral("v"), rows).set(QStringLiteral("c"), cascade),
                        false);
}

// Counts from 1, unlike SplicerState::input(): the input stored as "2" is 3 here.
SplicerCommand SplicerCommand::spliceInput(int input)
{
    return kv717Command(kSplicingSet, SxCommandLine(QStringLiteral("#splice")).set(QStringLiteral("input"), input), false);
}

// The output goes into the head and the position into the data: map(3, 5) is "#map out3" with data
// 5. Both are plain ints, so swapped arguments still compile.
SplicerCommand SplicerCommand::map(int output, int position)
{
    return kv717Command(kSplicingSet, SxCommandLine(QStringLiteral("#map out%1").arg(output)).set(QStringLiteral("data"), position),
                        false);
}

SplicerCommand SplicerCommand::outputFormat(int output, int format)
{
    return kv717Command(kFormatSet, SxCommandLine(QStringLiteral("#video_d out%1").arg(output)).set(QStringLiteral("format"), format));
}

SplicerCommand SplicerCommand::edid(int input, int code)
{
    return kv717Command(kFormatSet, SxCommandLine(QStringLiteral("#edid_d in%1").arg(input)).set(QStringLiteral("data"), code));
}

SplicerCommand SplicerCommand::reboot()
{
    return kv717Command(QStringLiteral("video_set"), SxCommandLine(QStringLiteral("#power")).set(QStringLiteral("start"), 1));
}

SplicerCommand SplicerCommand::rotate(int output, bool rotated)
{
    return kv717Command(QStringLiteral("rotate.set"),
                        SxCommandLine(QStringLiteral("#rotate out%1").arg(output)).set(QStringLiteral("data"), rotated ? 1 : 0));
}

SplicerCommand SplicerCommand::edge(QChar axis, const QString &digits)
{
    return kv717Digits(QStringLiteral("edge_set"), QStringLiteral("#edge"), QString(axis), digits);
}

SplicerCommand SplicerCommand::mirror(int mode)
{
    return kv717Command(QStringLiteral("mirror_set"), SxCommandLine(QStringLiteral("#mirror")).set(QStringLiteral("mode"), mode));
}

SplicerCommand SplicerCommand::audioSwitch(int output, bool on)
{
    return kv717Command(QStringLiteral("audio_set"),
                        SxCommandLine(QStringLiteral("#audio_d out%1").arg(output)).set(QStringLiteral("onoff"), on ? 1 : 0));
}

SplicerCommand SplicerCommand::audioDelay(int output, const QString &digits)
{
    return kv717Digits(QStringLiteral("audio_set"), QStringLiteral("#audio_d out%1").arg(output), QStringLiteral("delay"), digits);
}

// The head names in4 for either layout; only the data changes.
SplicerCommand SplicerCommand::channel(int layout)
{
    return kv717Command(QStringLiteral("audio_set"), SxCommandLine(QStringLiteral("#channel_d in4")).set(QStringLiteral("data"), layout));
}

} // namespace kelzo::kv717
