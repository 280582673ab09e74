#pragma once

// Numbers typed into fields, and numbers shown in them. A field reads its
// number as the user's locale writes it ("1,5", "1.280" or "1 280" where the
// locale writes those), group signs included where they group thousands,
// and in the C form ("1.5", "1e3"), whose group signs are refused ("1,500"
// is no C number). Where the two ways of writing numbers read a text
// differently (a point or comma followed by exactly three digits, where the
// locale's decimal sign is no point: "1.280" is 1280 in German, 1.28 in the
// C form), the field takes the locale's reading and is marked with words
// saying what it took and how to write the other; a one-shot form asks once
// before it takes such a number. A text that does not take leaves its field
// marked: an error outline, and words saying how to write the number, as the
// field's tooltip and, under a labelled field, as a line of text. A number
// the program writes into a field is written as the user's locale writes it,
// without group signs ("-0,5", "1280"); stored files and what goes to a
// device keep the C form.
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

namespace kelzo {

// What a field's number may be beside finite.
enum class NumberRule { any, nonNegative, positive };

// A typed number as a field takes it.
struct TypedNumber {
    double value = 0;
    // Set where the text reads otherwise in the other way of writing
    // numbers: 1.28 for a German "1.280" taken as 1280, 1500 for "1,500"
    // taken as 1.5.
    std::optional<double> otherMeaning;
};

// White space and direction marks around and in the number are ignored;
// none for text that is no finite number.
std::optional<TypedNumber> readTypedNumber(const QString &text, const QLocale &locale = QLocale());
std::optional<double> typedNumber(const QString &text, const QLocale &locale = QLocale());
// A whole number: an integral reading (the other meaning kept only where it
// is whole too); none for anything else.
std::optional<TypedNumber> readTypedWholeNumber(const QString &text, const QLocale &locale = QLocale());
std::optional<qint64> typedWholeNumber(const QString &text, const QLocale &locale = QLocale());
bool followsRule(double value, NumberRule rule);

// A number as the user's locale writes it, without group signs: the
// shortest form that reads back as the value, or with `decimals` places.
QString shownNumber(double value, const QLocale &locale = QLocale());
QString shownNumber(double value, int decimals, const QLocale &locale = QLocale());
QString shownWholeNumber(qint64 value, const QLocale &locale = QLocale());

// How to write such a number: "Write a number such as 1.5", with the
// locale's form beside it where it has a decimal comma ("… 1.5 or 1,5").
QString numberAdvice(NumberRule rule = NumberRule::any, const QLocale &locale = QLocale());
QString wholeNumberAdvice(NumberRule rule = NumberRule::any);
// "Write a whole number from 1 to 65535".
QString wholeNumberAdvice(qint64 least, qint64 most, const QLocale &locale = QLocale());
// "Taken as 1280. For 1,28 write 1,28." for a number with another
// meaning, else empty.
QString numberDoubt(const TypedNumber &number, const QLocale &locale = QLocale());
// The words of a typed text's mark as a field that takes any number by the
// rule would show them: the advice, the doubt, or empty.
QString numberMarkOf(const QString &text, NumberRule rule = NumberRule::any, const QLocale &locale = QLocale());

// The mark of a field; an empty text clears it.
void markRefused(QWidget *field, const QString &words);
void clearRefused(QWidget *field);
QString refusalOf(const QWidget *field);

// The field's number by the rule, its mark cleared or saying what it took
// where the text has another meaning; or none, the field marked with the
// advice.
std::optional<double> readNumberField(QLineEdit *field, NumberRule rule = NumberRule::any);
std::optional<qint64> readWholeNumberField(QLineEdit *field, NumberRule rule = NumberRule::any);
// A whole number from `least` to `most`.
std::optional<qint64> readWholeNumberField(QLineEdit *field, qint64 least, qint64 most);

// For a form that takes its fields once, on a press of `button`: true while
// one of the fields holds a number with another meaning that no press has
// shown yet. The field then says what the next press takes; the form stays
// open. A second press with the same text takes it.
bool holdsForASecondLook(const QList<QLineEdit *> &fields, const QString &button);

// A line of error text that shows the field's mark while it has one.
QLabel *refusalNote(QWidget *field, QWidget *parent = nullptr);

} // namespace kelzo
