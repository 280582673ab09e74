#pragma once

// Small helpers of pages: opening a model's manual and the orientation test.
class QWidget;
class QString;

namespace kelzo {

// Opens the shipped manual of a maker's model ("source/pdf/<kvId>.pdf") in
// the PDF viewer. Nothing for a negative identifier (a device kind outside the
// catalog); an identifier that is not all digits is refused, so it can never
// lead the copy outside the manuals folder. It opens on the navigator of
// `context`. False when nothing was opened.
bool getPdf(QWidget *context, const QString &kvId);

// True when the window is at least 500 wide.
bool landscapeCheck(QWidget *context);

} // namespace kelzo
