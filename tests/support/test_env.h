#pragma once

// Shared set-up for tests: a temporary folder, the shipped data folder, and a
// place to save screenshots.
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

// Saves a picture of a widget (screen tests only) as <build>/test-output/<name>.png and returns its path.
QString saveScreenshot(QWidget *widget, const QString &name);

} // namespace kelzo::test
