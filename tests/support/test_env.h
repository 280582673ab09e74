#pragma once

// Shared set-up for tests: a temporary folder, the shipped data folder, and a
// place to save screenshots.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

class QWidget;

namespace kelzo::test {

// A fresh temporary folder for one test; a Sandbox makes its application
// instance over it.
class TestRoot
{
public:
    QString path() const { return m_dir.path(); }

    static QString sourceDir() { return qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")); }

private:
    QTemporaryDir m_dir;
};

// Delivers what is pending on the loop now: posted events (which post further
// ones: a few rounds deliver them all), due timers and the deletions asked for.
// What a step started without a wait of its own has happened by then.
inline void deliverPending()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// deliverPending() once the animations of the widget's window have run, so
// its resize, show and layout events are in (screen tests only).
void settle(QWidget *widget = nullptr);

// Saves a picture of a widget, settled first (screen tests only), as
// <build>/test-output/<name>.png and returns its path.
QString saveScreenshot(QWidget *widget, const QString &name);
// The same of a window with an open list or menu drawn over it where it
// stands on the screen.
QString saveScreenshotWithPopup(QWidget *window, QWidget *popup, const QString &name);

} // namespace kelzo::test
