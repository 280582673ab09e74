#pragma once

// Shared set-up for tests: a temporary application root, the shipped data
// folder, and a place to save screenshots.
#include "platform/app_paths.h"

#include <QDir>
#include <QTemporaryDir>

class QWidget;

namespace kelzo::test {

// Points every application folder at a fresh temporary root for one test.
class TestRoot
{
public:
    TestRoot()
    {
        AppPaths::setTestRoot(m_dir.path());
        AppPaths::setDataRoot(sourceDir() + QStringLiteral("/data"));
    }
    ~TestRoot() { AppPaths::setTestRoot(QString()); }
    QString path() const { return m_dir.path(); }

    static QString sourceDir() { return qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")); }

private:
    QTemporaryDir m_dir;
};

// Saves a picture of a widget (screen tests only) as <build>/test-output/<name>.png and returns its path.
QString saveScreenshot(QWidget *widget, const QString &name);

} // namespace kelzo::test
