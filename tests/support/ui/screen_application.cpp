/*
 * Installs the wheel guard; the application object is taken but not used.
 */
#include "support/ui/screen_application.h"

#include "ui/base/wheel_guard.h"

#include <QApplication>

namespace kelzo::test {

void prepareScreenApplication(QApplication &)
{
    WheelGuard::install();
}

} // namespace kelzo::test
