/*
 * Turns typed text into numbers and back, and keeps on a field a mark, held in dynamic properties,
 * that says why its text was refused or how it was taken. A read cleans the text, tries the
 * locale's writing, then the C form, and notes a second meaning where the text has one. The field
 * readers store that doubt and set the mark, and a note redraws itself when a property of its
 * field changes. holdsForASecondLook() works from the stored doubts, so a form reads its fields
 * before calling it.
 */
#include "ui/widgets/number_field.h"

#include "ui/base/theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <cmath>
#include <functional>

namespace kelzo {

namespace {

// The words of the mark, which refusalOf() reads back. kRefused beside it is the plain true or
// false a style sheet can select on; it is also true for a number taken with a doubt.
constexpr const char *kRefusal = "refusal";
constexpr const char *kRefused = "refused";
// The text a field's doubt was marked for, what it took and its other
// meaning, and the text a press of its form has shown the doubt for.
constexpr const char *kDoubtFor = "numberDoubtFor";
constexpr const char *kDoubtValue = "numberDoubtValue";
constexpr const char *kDoubtOther = "numberDoubtOther";
// A new read leaves this one alone, so a second press can tell that the same text was already
// asked about.
constexpr const char *kDoubtShownFor = "numberDoubtShownFor";

// 2^53: beyond it a double holds no longer every whole number.
constexpr double kWholeLimit = 9007199254740992.0;

// Invisible characters that can come along with text copied from right-to-left or mixed writing.
bool isDirectionMark(char16_t u)
{
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// Besides the typed blank: the no-break, narrow no-break and thin space, which locales use between
// groups.
bool isSpaceLike(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

// Null where the locale's separator is not exactly one UTF-16 unit; callers then treat the locale
// as one without groups.
QChar groupSign(const QLocale &locale)
{
    const QString group = locale.groupSeparator();
    return group.size() == 1 ? group.front() : QChar();
}

// The text as the locale's reader takes it: no direction marks; a blank
// between digits where the locale groups with a blank, and an apostrophe
// where it groups with a typographic one, in the locale's own sign.
QString cleaned(const QString &text, const QLocale &locale)
{
    const QChar group = groupSign(locale);
    const QString trimmed = text.trimmed();
    QString out;
    out.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (isDirectionMark(c.unicode()))
            continue;
        if (!group.isNull() && isSpaceLike(group) && isSpaceLike(c))
            out += group;
        else if (group == QChar(0x2019) && c == u'\'')
            out += group;
        else
            out += c;
    }
    // Trimmed again, since a direction mark at either end may have kept a blank from the first
    // trim.
    return out.trimmed();
}

// The index must lie inside the text. The locale's own signs are strings, so they are compared
// from that position on.
bool isSignAt(const QString &text, qsizetype i, const QLocale &locale)
{
    const QChar c = text.at(i);
    const QStringView rest = QStringView(text).sliced(i);
    const QString negative = locale.negativeSign();
    const QString positive = locale.positiveSign();
    return c == u'-' || c == u'+' || c == QChar(0x2212) || (!negative.isEmpty() && rest.startsWith(negative))
           || (!positive.isEmpty() && rest.startsWith(positive));
}

// Whether the locale's group signs in the text group thousands as a writer
// does: the whole part only, 1 to 3 digits first (no leading 0), then groups
// of exactly three ("0.125" and "1.2.3" are no German numbers).
bool wellGrouped(const QString &text, const QLocale &locale)
{
    const QChar group = groupSign(locale);
    if (group.isNull() || !text.contains(group))
        return true;
    qsizetype i = 0;
    while (i < text.size() && isSignAt(text, i, locale))
        ++i;
    qsizetype chunk = 0;
    bool first = true;
    bool leadingZero = false;
    // Counts the digits since the last group sign. In German "12.345,6" the point comes after 2
    // digits, 3 more follow and the comma ends the loop: well grouped. In "1.2.3" the second point
    // comes after only one digit, so the text is refused.
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == group) {
            if ((first && (chunk < 1 || chunk > 3 || leadingZero)) || (!first && chunk != 3))
                return false;
            first = false;
            chunk = 0;
            continue;
        }
        if (!c.isDigit())
            break;
        if (first && chunk == 0)
            leadingZero = c.digitValue() == 0;
        ++chunk;
    }
    // Still on the first chunk means that the group sign stands only after the whole part, as in a
    // German "1,234.5". Otherwise the last group needs its three digits as well.
    if (first || chunk != 3)
        return false;
    // No group sign after the whole part.
    return !text.sliced(i).contains(group);
}

// The reading of a text such as "1.280" or "1,500" that a writer of the
// other way of writing numbers means otherwise, beside `taken`.
std::optional<double> otherMeaning(const QString &text, double taken)
{
    // One to three digits without a leading 0, one sign, exactly three digits. Anything else, such
    // as "0.125", "1.28" or "1.280,5", gets no second meaning.
    static const QRegularExpression pattern(QStringLiteral("^([+\\-\\x{2212}]?)([1-9][0-9]{0,2})([.,])([0-9]{3})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = !match.captured(1).isEmpty() && match.captured(1) != QLatin1String("+");
    const QString whole = match.captured(2);
    const QString part = match.captured(4);
    double point = QLocale::c().toDouble(whole + u'.' + part);
    double comma = QLocale::c().toDouble(whole + part);
    if (negative) {
        point = -point;
        comma = -comma;
    }
    // Comparing doubles exactly works here, as both readings come from the same digits. For
    // "1.280" taken as 1280 the result is 1.28; for "1,500" taken as 1.5 it is 1500.
    if (taken == point)
        return comma;
    if (taken == comma)
        return point;
    return std::nullopt;
}

// The limit also keeps the later cast to qint64 in range, and the finite test comes first to turn
// away infinity and NaN.
bool isWhole(double value)
{
    return std::isfinite(value) && value == std::trunc(value) && std::abs(value) <= kWholeLimit;
}

// One option acts on reading and the other on writing, so the same copy serves the C reading and
// the shown numbers.
QLocale withoutGroups(QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return locale;
}

// The doubt is tied to the text it was found in, so it lapses by itself once the user edits the
// field. Clearing drops only that text; the two numbers may stay behind, because they are read
// only after the text matches.
void rememberDoubt(QWidget *field, const std::optional<TypedNumber> &number)
{
    if (number && number->otherMeaning) {
        field->setProperty(kDoubtFor, field->property("text"));
        field->setProperty(kDoubtValue, number->value);
        field->setProperty(kDoubtOther, *number->otherMeaning);
    } else {
        field->setProperty(kDoubtFor, QVariant());
    }
}

// Keeps a note's text and visibility in step with its field's mark.
class RefusalNote : public QObject
{
public:
    // A child of the note, so the filter goes away with the label. The first show() picks up a
    // mark set before the note was made.
    RefusalNote(QWidget *field, QLabel *note) : QObject(note), m_field(field), m_note(note)
    {
        field->installEventFilter(this);
        show();
    }

protected:
    // Reacts to a change of any dynamic property and simply reads the mark afresh. Returning false
    // lets the field handle the event too.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_field && event->type() == QEvent::DynamicPropertyChange)
            show();
        return false;
    }

private:
    void show()
    {
        const QString words = refusalOf(m_field);
        m_note->setText(words);
        m_note->setVisible(!words.isEmpty());
    }

    QWidget *m_field;
    QLabel *m_note;
};

} // namespace

// None for empty text and for text that neither writing reads as a finite number. The locale goes
// first, so a German "1.280" is 1280, while "0.125" fails the grouping test there and is read in
// the C form as 0.125.
std::optional<TypedNumber> readTypedNumber(const QString &text, const QLocale &locale)
{
    const QString typed = cleaned(text, locale);
    if (typed.isEmpty())
        return std::nullopt;
    std::optional<double> value;
    bool ok = false;
    // The user's own writing first, its group signs only where they group;
    // the C form has none.
    if (locale.language() != QLocale::C && wellGrouped(typed, locale)) {
        const double read = locale.toDouble(typed, &ok);
        if (ok && std::isfinite(read))
            value = read;
    }
    // The C form knows only the hyphen as minus, so a typographic minus is replaced in a copy;
    // `typed` stays as it was for otherMeaning().
    if (!value) {
        QString c = typed;
        c.replace(QChar(0x2212), u'-');
        const double read = withoutGroups(QLocale::c()).toDouble(c, &ok);
        if (ok && std::isfinite(read))
            value = read;
    }
    if (!value)
        return std::nullopt;
    TypedNumber number;
    number.value = *value;
    // With a decimal point in the locale both ways agree on the point, so no doubt is raised: an
    // English "1,500" is just 1500.
    if (locale.decimalPoint() != QLatin1String("."))
        number.otherMeaning = otherMeaning(typed, *value);
    return number;
}

std::optional<double> typedNumber(const QString &text, const QLocale &locale)
{
    const std::optional<TypedNumber> number = readTypedNumber(text, locale);
    return number ? std::optional<double>(number->value) : std::nullopt;
}

// A German "1.280" gives 1280 without a doubt, because 1.28 is not whole; "1.000" gives 1000 and
// keeps 1 as its other meaning.
std::optional<TypedNumber> readTypedWholeNumber(const QString &text, const QLocale &locale)
{
    std::optional<TypedNumber> number = readTypedNumber(text, locale);
    if (!number || !isWhole(number->value))
        return std::nullopt;
    if (number->otherMeaning && !isWhole(*number->otherMeaning))
        number->otherMeaning.reset();
    return number;
}

std::optional<qint64> typedWholeNumber(const QString &text, const QLocale &locale)
{
    const std::optional<TypedNumber> number = readTypedWholeNumber(text, locale);
    return number ? std::optional<qint64>(qint64(number->value)) : std::nullopt;
}

QString shownNumber(double value, const QLocale &locale)
{
    // Plain digits as a user writes them ("100000", "0,0001"); an exponent
    // only where those would run past what any field holds.
    const char form = std::isfinite(value) && std::abs(value) < 1e15 && (value == 0 || std::abs(value) >= 1e-9) ? 'f' : 'g';
    return withoutGroups(locale).toString(value, form, QLocale::FloatingPointShortest);
}

// An int as second argument picks this overload: shownNumber(2.5, 2) gives "2.50" where the
// decimal sign is a point.
QString shownNumber(double value, int decimals, const QLocale &locale)
{
    return withoutGroups(locale).toString(value, 'f', decimals);
}

QString shownWholeNumber(qint64 value, const QLocale &locale)
{
    return withoutGroups(locale).toString(value);
}

// NaN fails both comparisons but passes `any`, so callers test for a finite value first.
bool followsRule(double value, NumberRule rule)
{
    switch (rule) {
    case NumberRule::nonNegative:
        return value >= 0;
    case NumberRule::positive:
        return value > 0;
    case NumberRule::any:
        break;
    }
    return true;
}

QString numberAdvice(NumberRule rule, const QLocale &locale)
{
    QString example = QStringLiteral("1.5");
    if (locale.decimalPoint() != QLatin1String("."))
        example += QStringLiteral(" or ") + locale.toString(1.5);
    switch (rule) {
    case NumberRule::nonNegative:
        return QStringLiteral("Write a number of 0 or more, such as %1").arg(example);
    case NumberRule::positive:
        return QStringLiteral("Write a number above 0, such as %1").arg(example);
    case NumberRule::any:
        break;
    }
    return QStringLiteral("Write a number such as %1").arg(example);
}

QString wholeNumberAdvice(NumberRule rule)
{
    switch (rule) {
    case NumberRule::nonNegative:
        return QStringLiteral("Write a whole number of 0 or more, such as 250");
    case NumberRule::positive:
        return QStringLiteral("Write a whole number above 0, such as 250");
    case NumberRule::any:
        break;
    }
    return QStringLiteral("Write a whole number such as 250");
}

QString wholeNumberAdvice(qint64 least, qint64 most, const QLocale &locale)
{
    return QStringLiteral("Write a whole number from %1 to %2")
        .arg(shownWholeNumber(least, locale), shownWholeNumber(most, locale));
}

// Both numbers are put in by a single arg() call, which fills each %2. A German "1.280" gives
// "Taken as 1280. If you meant 1,28, write 1,28."
QString numberDoubt(const TypedNumber &number, const QLocale &locale)
{
    if (!number.otherMeaning)
        return QString();
    return QStringLiteral("Taken as %1. If you meant %2, write %2.")
        .arg(shownNumber(number.value, locale), shownNumber(*number.otherMeaning, locale));
}

// Follows the same order as readNumberField(), but touches no field: the advice wins over the
// doubt.
QString numberMarkOf(const QString &text, NumberRule rule, const QLocale &locale)
{
    const std::optional<TypedNumber> number = readTypedNumber(text, locale);
    if (!number || !followsRule(number->value, rule))
        return numberAdvice(rule, locale);
    return numberDoubt(*number, locale);
}

// An unchanged mark returns early, which spares the polishing and keeps notes from being stirred
// on each read. Clearing a field that was never marked therefore does nothing.
void markRefused(QWidget *field, const QString &words)
{
    if (!field || refusalOf(field) == words)
        return;
    const bool refused = !words.isEmpty();
    field->setToolTip(words);
    field->setAccessibleDescription(words);
    field->setProperty(kRefused, refused);
    // The style sheet reads the property as the field is polished.
    field->style()->unpolish(field);
    field->style()->polish(field);
    // Last: a note follows this change.
    field->setProperty(kRefusal, words);
}

void clearRefused(QWidget *field)
{
    markRefused(field, QString());
}

QString refusalOf(const QWidget *field)
{
    return field ? field->property(kRefusal).toString() : QString();
}

// A refused text also forgets its doubt, so holdsForASecondLook() passes over the field and leaves
// the advice standing. With a doubt the number is still returned, and the mark only informs.
std::optional<double> readNumberField(QLineEdit *field, NumberRule rule)
{
    if (!field)
        return std::nullopt;
    const std::optional<TypedNumber> number = readTypedNumber(field->text());
    if (!number || !followsRule(number->value, rule)) {
        rememberDoubt(field, std::nullopt);
        markRefused(field, numberAdvice(rule));
        return std::nullopt;
    }
    rememberDoubt(field, number);
    markRefused(field, numberDoubt(*number));
    return number->value;
}

namespace {

// A whole number that `fits`; otherwise the field marked with `advice`,
// and with the other meaning of its text where that one would fit.
std::optional<qint64> readWholeField(QLineEdit *field, const std::function<bool(double)> &fits, const QString &advice)
{
    if (!field)
        return std::nullopt;
    const std::optional<TypedNumber> number = readTypedNumber(field->text());
    if (!number || !isWhole(number->value) || !fits(number->value)) {
        QString words = advice;
        // For a range of 1 to 65535 a German "1,500" reads as 1.5 and is refused, but 1500 would
        // fit, so the advice goes on with "If you meant 1500, write 1500."
        if (number && number->otherMeaning && isWhole(*number->otherMeaning) && fits(*number->otherMeaning))
            words += QStringLiteral(". If you meant %1, write %1.").arg(shownNumber(*number->otherMeaning));
        rememberDoubt(field, std::nullopt);
        markRefused(field, words);
        return std::nullopt;
    }
    TypedNumber taken = *number;
    // Only a meaning the field could accept is worth asking about. A German "1.000" is taken as
    // 1000; the other meaning, 1, stays for a range from 1 and is dropped for a range from 100.
    if (taken.otherMeaning && !(isWhole(*taken.otherMeaning) && fits(*taken.otherMeaning)))
        taken.otherMeaning.reset();
    rememberDoubt(field, taken);
    markRefused(field, numberDoubt(taken));
    return qint64(taken.value);
}

} // namespace

std::optional<qint64> readWholeNumberField(QLineEdit *field, NumberRule rule)
{
    return readWholeField(field, [rule](double value) { return followsRule(value, rule); }, wholeNumberAdvice(rule));
}

// Both ends are included. They are compared as doubles, which is exact for bounds up to 2^53.
std::optional<qint64> readWholeNumberField(QLineEdit *field, qint64 least, qint64 most)
{
    return readWholeField(field, [least, most](double value) { return value >= double(least) && value <= double(most); },
                          wholeNumberAdvice(least, most));
}

// Goes through the whole list instead of stopping at the first doubt, so one press shows them all.
bool holdsForASecondLook(const QList<QLineEdit *> &fields, const QString &button)
{
    bool holds = false;
    for (QLineEdit *field : fields) {
        // A doubt counts only while the field still holds the text it was stored for; null and
        // empty fields are passed over.
        if (!field || field->property(kDoubtFor).toString() != field->text() || field->text().isEmpty())
            continue;
        if (field->property(kDoubtShownFor).toString() == field->text())
            continue;
        // Noted before the form stays open, so the next press with this text gets past the test
        // above. Other text that is in doubt is asked about anew.
        field->setProperty(kDoubtShownFor, field->text());
        const QString taken = shownNumber(field->property(kDoubtValue).toDouble());
        const QString other = shownNumber(field->property(kDoubtOther).toDouble());
        markRefused(field, QStringLiteral("%1 again takes this as %2. If you meant %3, write %3.").arg(button, taken, other));
        holds = true;
    }
    return holds;
}

// The field must not be null. The label starts hidden while the field has no mark and takes its
// later changes from the RefusalNote it owns.
QLabel *refusalNote(QWidget *field, QWidget *parent)
{
    auto *note = new QLabel(parent);
    note->setObjectName(QStringLiteral("refusalNote"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    setTextRole(note, TextRole::fieldError);
    new RefusalNote(field, note);
    return note;
}

} // namespace kelzo
