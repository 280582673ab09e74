#pragma once

// How the macro editor and its step dialogs read what the user typed.
#include "core/common/json.h"

#include <QString>
#include <optional>

namespace kelzo::layout {

class MacroStepValues
{
public:
    // Blanks ignored; a sign, then decimal digits or 0x and hex digits, in 64 bits.
    static std::optional<qint64> wholeNumber(const QString &text);
    // A whole number as such, else the trimmed text.
    static Json numberOrText(const QString &text);
    // The value of a set-variable step: empty gives 0 for "set" and 1 for the
    // other operations; then a whole number, a finite real, else the trimmed
    // text (so "NaN" and "1e999" stay words, which JSON can hold).
    static Json parseLiteral(const QString &text, const QString &operation);
    // The "target" and "port" entries of a TCP step's answer: the trimmed
    // target when not empty; the port when its trimmed text is not empty, as a
    // whole number or null.
    static void putEndpoint(Json &answer, const QString &targetText, const QString &portText);
    // A delay or time-out field: the whole number typed, else the fallback.
    static qint64 millisecondsOr(const QString &text, qint64 fallback);
};

} // namespace kelzo::layout
