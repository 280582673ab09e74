#pragma once

// An outside tool that a test makes files with or reads answers from runs in
// the C locale: under a user's own it answers in other words, and ImageMagick
// does not know its "gradient:" under tr_TR.UTF-8.
#include <QProcess>
#include <QProcessEnvironment>

namespace kelzo::test {

inline void runInCLocale(QProcess &process)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
}

} // namespace kelzo::test
