#pragma once

// Numbers typed into fields. A field that holds one number reads it in the
// C form ("1.5") and in the form of the user's locale ("1,5" where the
// locale writes a decimal comma), never with group separators ("1.000,5"
// is refused rather than guessed at). A text that does not take leaves its
// field marked: an error outline, and words saying how to write the number,
// as the field's tooltip and, under a labelled field, as a line of text.
#include <QLocale>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

namespace kelzo {

// What a field's number may be beside finite.
enum class NumberRule { any, nonNegative, positive };

// White space around the number is ignored; none for text that is no finite number.
std::optional<double> typedNumber(const QString &text, const QLocale &locale = QLocale());
std::optional<qint64> typedWholeNumber(const QString &text, const QLocale &locale = QLocale());
bool followsRule(double value, NumberRule rule);

// How to write such a number: "Write a number such as 1.5", with the
// locale's form beside it where it has a decimal comma ("… 1.5 or 1,5").
QString numberAdvice(NumberRule rule = NumberRule::any, const QLocale &locale = QLocale());
QString wholeNumberAdvice(NumberRule rule = NumberRule::any);

// The mark of a field whose text did not take; an empty text clears it.
void markRefused(QWidget *field, const QString &words);
void clearRefused(QWidget *field);
QString refusalOf(const QWidget *field);

// The field's number by the rule, its mark cleared; or none, the field
// marked with the advice.
std::optional<double> readNumberField(QLineEdit *field, NumberRule rule = NumberRule::any);
std::optional<qint64> readWholeNumberField(QLineEdit *field, NumberRule rule = NumberRule::any);

// A line of error text that shows the field's mark while it has one.
QLabel *refusalNote(QWidget *field, QWidget *parent = nullptr);

} // namespace kelzo
