#include "support/test_env.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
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

QString outputPath(const QString &name)
{
    const QString dir = qEnvironmentVariable("KELZO_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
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
    const QString path = outputPath(name);
    shown->grab().save(path);
    return path;
}

QString saveScreenshotWithPopup(QWidget *window, QWidget *popup, const QString &name)
{
    const QPointer<QWidget> shown(window);
    const QPointer<QWidget> open(popup);
    settle(window);
    if (!shown || !open) {
        qWarning().noquote() << QStringLiteral("No picture %1: the window or its list was deleted while it settled").arg(name);
        return QString();
    }
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), popup->grab());
    painter.end();
    const QString path = outputPath(name);
    picture.save(path);
    return path;
}

} // namespace kelzo::test
