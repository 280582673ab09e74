#include "core/remotes/tcl/tcl_adb_shell.h"

#include "core/remotes/remote_error.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo::tcl {

namespace {

QString checkedPackage(const QString &package)
{
    if (!TclAdbShell::isPackageName(package))
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Not a package name: ") + package.left(100));
    return TclAdbShell::quote(package);
}

QString hwFirstLine(const std::optional<QString> &text)
{
    return text.value_or(QString()).section(QLatin1Char('\n'), 0, 0).trimmed().toLower();
}

} // namespace

QString TclAdbShell::quote(const QString &argument)
{
    QString inner = argument;
    inner.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

bool TclAdbShell::isPackageName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._]+$"));
    return pattern.match(name).hasMatch();
}

bool TclAdbShell::isComponentName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._]+/[A-Za-z0-9._$]+$"));
    return pattern.match(name).hasMatch();
}

QString TclAdbShell::keyCommand(int code)
{
    return QStringLiteral("input keyevent %1").arg(code);
}

QString TclAdbShell::textCommand(const QString &text)
{
    QString typed = text;
    typed.replace(QLatin1Char('\n'), QLatin1Char(' '));
    typed.replace(QLatin1Char(' '), QStringLiteral("%s"));
    return QStringLiteral("input text ") + quote(typed);
}

QString TclAdbShell::viewCommand(const QString &target)
{
    return QStringLiteral("am start -a android.intent.action.VIEW -d ") + quote(target);
}

QString TclAdbShell::monkeyCommand(const QString &package)
{
    const QString p = checkedPackage(package);
    return QStringLiteral("monkey -p %1 -c android.intent.category.LAUNCHER 1 || monkey -p %1 -c "
                          "android.intent.category.LEANBACK_LAUNCHER 1")
        .arg(p);
}

QString TclAdbShell::resolveTvLauncherCommand(const QString &package)
{
    return QStringLiteral("cmd package resolve-activity --brief -a android.intent.action.MAIN -c "
                          "android.intent.category.LEANBACK_LAUNCHER ")
           + checkedPackage(package);
}

QString TclAdbShell::resolveAnyCommand(const QString &package)
{
    return QStringLiteral("cmd package resolve-activity --brief ") + checkedPackage(package);
}

QString TclAdbShell::startComponentCommand(const QString &component)
{
    if (!isComponentName(component))
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Not an activity name: ") + component.left(200));
    return QStringLiteral("am start -n ") + quote(component);
}

std::optional<QString> TclAdbShell::componentInOutput(const QString &output)
{
    static const QRegularExpression line(QStringLiteral("^([\\w.]+/[\\w.$]+)$"));
    for (const QString &candidate : output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(candidate.trimmed());
        if (m.hasMatch())
            return m.captured(1);
    }
    return std::nullopt;
}

std::optional<bool> TclAdbPowerParser::parse(const QString &report)
{
    static const QRegularExpression display(QStringLiteral("display power:\\s*state\\s*=\\s*(on|off)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression wakefulness(QStringLiteral("mWakefulness\\s*=\\s*(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch d = display.match(report);
    if (d.hasMatch())
        return d.captured(1).toLower() == QLatin1String("on");
    const QRegularExpressionMatch w = wakefulness.match(report);
    if (!w.hasMatch())
        return std::nullopt;
    const QString word = w.captured(1).toLower();
    if (word == QLatin1String("awake"))
        return true;
    if (word == QLatin1String("asleep") || word == QLatin1String("dozing") || word == QLatin1String("dreaming"))
        return false;
    return std::nullopt;
}

std::optional<QString> normSerial(const std::optional<QString> &text)
{
    static const QRegularExpression shape(QStringLiteral("^[a-z0-9_.-]+$"));
    const QString v = hwFirstLine(text);
    static const QStringList refused{QStringLiteral("unknown"), QStringLiteral("null"), QStringLiteral("none"),
                                     QStringLiteral("default"), QStringLiteral("00000000"),
                                     QStringLiteral("0123456789abcdef")};
    if (v.isEmpty() || refused.contains(v) || v.size() < 8 || !shape.match(v).hasMatch()
        || v.count(v.front()) == v.size())
        return std::nullopt;
    return v;
}

std::optional<QString> normAndroidId(const std::optional<QString> &text)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{16}$"));
    const QString v = hwFirstLine(text);
    if (v.isEmpty() || v == QLatin1String("null") || !shape.match(v).hasMatch() || v == QLatin1String("0000000000000000"))
        return std::nullopt;
    return v;
}

std::optional<QString> normMac(const std::optional<QString> &text)
{
    static const QRegularExpression shape(QStringLiteral("^([0-9a-f]{2}:){5}[0-9a-f]{2}$"));
    const QString v = hwFirstLine(text);
    if (!shape.match(v).hasMatch() || v == QLatin1String("00:00:00:00:00:00") || v == QLatin1String("02:00:00:00:00:00"))
        return std::nullopt;
    return v;
}

} // namespace kelzo::tcl
