#include "core/devices/kv719/switch_cgi.h"

#include <QUrl>

namespace kelzo::kv719 {

QString presetPath(int preset)
{
    return QStringLiteral("/cgi/get.cgi?cmd=hdmi_hdmiPresets&selPreset=%1").arg(preset);
}

QString vlanModePath(int mode)
{
    return kVlanPath + QStringLiteral("&mode=%1").arg(mode);
}

const QStringList &pollPaths()
{
    static const QStringList paths = [] {
        QStringList list{kVlanPath, kPortPath, kPanelPath};
        for (int n = 1; n <= 9; ++n)
            list << presetPath(n);
        list << kAccountPath;
        return list;
    }();
    return paths;
}

QString formValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString routingBody(int mode, const QList<RoutePair> &pairs)
{
    // Each pair carries its own leading "&", so the switch sees "&&" after the
    // mode, and a lone "&" when nothing is routed.
    QString fields;
    for (const RoutePair &pair : pairs)
        fields += QStringLiteral("&outport%1_%2=on").arg(pair.first).arg(pair.second);
    return QStringLiteral("_ds=1&mode=%1&%2&presets=%1&_de=1").arg(mode).arg(fields);
}

QString portEditBody(int localPort, const QString &name, const QString &roleWord)
{
    return QStringLiteral("_ds=1&portList=GE%1&descp=").arg(localPort + 1) + formValue(name)
           + QStringLiteral("&modetype=") + formValue(roleWord) + QStringLiteral("&_de=1");
}

QString presetRenameBody(int preset, const QString &name)
{
    return QStringLiteral("_ds=1&selPreset=%1&presetRename=").arg(preset) + formValue(name)
           + QStringLiteral("&_de=1");
}

QString accountBody(const QString &user, const QString &encryptedPassword, const QString &priv)
{
    return QStringLiteral("_ds=1&userName=") + formValue(user) + QStringLiteral("&password=") + encryptedPassword
           + QStringLiteral("&confirmPassword=&priv=") + formValue(priv) + QStringLiteral("&_de=1");
}

QString accountDeleteBody(const QString &user)
{
    return QStringLiteral("_ds=1&user=") + formValue(user) + QStringLiteral("&_de=1");
}

QString rebootBody()
{
    return QStringLiteral("{\"_ds=1&empty=1&_de=1\":{}}");
}

} // namespace kelzo::kv719
