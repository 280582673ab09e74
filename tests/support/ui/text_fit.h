#pragma once

// Finds texts drawn smaller than they need: a label shorter or narrower than
// its text, a field lower than its font and padding, a button narrower than
// its caption, measured in the font each is drawn in and in the part of it
// that its ancestors leave visible; and a text shortened with "…" where its
// tooltip holds the whole of it. Screen tests run it over every page and
// dialog they open.
#include <QStringList>

class QWidget;

namespace kelzo::test {

// One line per clipped label, field or button under (and including) root that
// is shown now: its class, object name, text, size and the size it needs.
// A widget with the property "kelzoElides" set draws a shortened text on
// purpose and is left out.
QStringList clippedTexts(QWidget *root);

} // namespace kelzo::test

// Fails the test, naming every clipped text, when one is found.
#define KELZO_VERIFY_TEXT_FITS(root)                                                                                   \
    do {                                                                                                               \
        const QStringList clipped_ = kelzo::test::clippedTexts(root);                                                  \
        QVERIFY2(clipped_.isEmpty(), qPrintable(clipped_.join(QLatin1Char('\n'))));                                    \
    } while (false)
