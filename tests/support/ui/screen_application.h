#pragma once

// What the application of every screen test has before its test starts, as
// the program's start-up gives it: the wheel guard of scrolling pages.
class QApplication;

namespace kelzo::test {

void prepareScreenApplication(QApplication &app);

} // namespace kelzo::test
