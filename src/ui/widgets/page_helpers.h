#pragma once

// Small helpers of pages: opening a model's manual and the orientation test.
#include <QString>

class QWidget;

namespace kelzo {

// What a manual button says when no manual ships for the model.
inline const QString kNoManualText = QStringLiteral("No manual is available for this model");

// Opens the shipped manual of a maker's model ("source/pdf/<kvId>.pdf") in
// the PDF viewer. Nothing for a negative identifier (a device kind outside the
// catalog); an identifier that is not all digits is refused, so it can never
// lead the copy outside the manuals folder. It opens on the navigator of
// `context`. False when nothing was opened; a missing manual is said on the page.
bool getPdf(QWidget *context, const QString &kvId);

// True when the window is at least 500 wide.
bool landscapeCheck(QWidget *context);

} // namespace kelzo
