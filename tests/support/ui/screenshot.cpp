#include "support/test_env.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace kelzo::test {

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("KELZO_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

} // namespace kelzo::test
