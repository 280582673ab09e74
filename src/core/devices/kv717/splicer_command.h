#pragma once

// The commands a KV-717 takes: a "#" line posted as the form body to a path.
// The wall commands go without the session cookie, every other with it.
#include <QString>
#include <optional>

namespace kelzo::kv717 {

struct SplicerCommand
{
    QString path;
    QString body;
    bool withCookie = true;
    // Why the line cannot be sent (a value the splicer would read as more commands).
    std::optional<QString> problem;

    static SplicerCommand splice(int columns, int rows, int cascade);
    // `input` from 1.
    static SplicerCommand spliceInput(int input);
    static SplicerCommand map(int output, int position);
    static SplicerCommand outputFormat(int output, int format);
    static SplicerCommand edid(int input, int code);
    static SplicerCommand reboot();
    // Output 0 rotates every output.
    static SplicerCommand rotate(int output, bool rotated);
    // `axis` 'x' or 'y'; the digits as typed.
    static SplicerCommand edge(QChar axis, const QString &digits);
    static SplicerCommand mirror(int mode);
    static SplicerCommand audioSwitch(int output, bool on);
    static SplicerCommand audioDelay(int output, const QString &digits);
    // 0 for 2.0, 1 for 5.1.
    static SplicerCommand channel(int layout);
};

} // namespace kelzo::kv717
