#pragma once

// Reading what browsers send to the web configuration server: form bodies
// (application/x-www-form-urlencoded) and the edited device list of "/submit".
#include "core/common/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kelzo::webconfig {

// Fields of a form body in order, decoded as browsers encode them: "+" is a
// blank, %XX an octet, the value is everything after the first "=". A part
// without "=" is skipped. Throws KelzoException for text that is not UTF-8.
QList<QPair<QString, QString>> decodeForm(const QByteArray &body);

// Puts double quotes around every bare key (a run of word characters followed
// by ":") outside quoted text, in one pass.
QString quoteBareKeys(const QString &text);

// The list of device maps of a "/submit" body: an optional "data=" form field,
// form-decoded, then JSON; bare keys are quoted on a second try. Throws
// KelzoException when the body is not a list of objects, or when it comes
// from an older page (a leading "version=" field) that must be reloaded.
Json parseSubmitBody(const QByteArray &body);

} // namespace kelzo::webconfig
