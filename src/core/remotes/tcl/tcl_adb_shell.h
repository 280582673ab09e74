#pragma once

// What the TCL ADB client reads and writes on the set's shell: the commands,
// with every argument in single quotes so the set's shell expands nothing;
// the power report's parser; and the checks of the hardware-id texts.
#include <QString>
#include <optional>

namespace kelzo::tcl {

class TclAdbShell
{
public:
    // 'text' with each ' written '\'' : the shell passes it on unchanged.
    static QString quote(const QString &argument);
    // Letters, digits, "." and "_".
    static bool isPackageName(const QString &name);
    // A package, "/", then letters, digits, ".", "_" and "$".
    static bool isComponentName(const QString &name);

    static QString keyCommand(int code);
    // Spaces go as "%s" (the input tool's own space) and line feeds as spaces.
    static QString textCommand(const QString &text);
    static QString viewCommand(const QString &target);
    // The names below throw RemoteError (state) for a name that fails its check.
    static QString monkeyCommand(const QString &package);
    static QString resolveTvLauncherCommand(const QString &package);
    static QString resolveAnyCommand(const QString &package);
    static QString startComponentCommand(const QString &component);
    // The first line that is a whole component name.
    static std::optional<QString> componentInOutput(const QString &output);
};

class TclAdbPowerParser
{
public:
    static std::optional<bool> parse(const QString &report);
};

// The hardware-id texts, each taken from its first line, trimmed and
// lower-cased; nothing when the value is missing or not trustworthy.
std::optional<QString> normSerial(const std::optional<QString> &text);
std::optional<QString> normAndroidId(const std::optional<QString> &text);
std::optional<QString> normMac(const std::optional<QString> &text);

} // namespace kelzo::tcl
