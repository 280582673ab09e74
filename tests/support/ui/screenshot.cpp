#include "support/test_env.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <algorithm>

namespace kelzo::test {

namespace {

bool animating(const QWidget *window)
{
    const QList<QAbstractAnimation *> animations = window->findChildren<QAbstractAnimation *>();
    return std::any_of(animations.begin(), animations.end(),
                       [](const QAbstractAnimation *a) {
                           // A looping one (a spinner) never ends: it is not waited for.
                           return a->state() == QAbstractAnimation::Running && a->totalDuration() >= 0;
                       });
}

} // namespace

void settle(QWidget *widget)
{
    // A fade or a slide ends on its own.
    if (QWidget *window = widget ? widget->window() : nullptr)
        (void)QTest::qWaitFor([window] { return !animating(window); }, 5000);
    deliverPending();
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    // Settling runs the event loop, in which a dialog that closes itself or a
    // page that rebuilds may delete the widget.
    const QPointer<QWidget> shown(widget);
    settle(widget);
    if (!shown) {
        qWarning().noquote() << QStringLiteral("No picture %1: the widget was deleted while it settled").arg(name);
        return QString();
    }
    const QString dir = qEnvironmentVariable("KELZO_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    shown->grab().save(path);
    return path;
}

} // namespace kelzo::test
