#include "ui/widgets/number_field.h"

#include "ui/base/theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <cmath>

namespace kelzo {

namespace {

constexpr const char *kRefusal = "refusal";
constexpr const char *kRefused = "refused";

QLocale withoutGroups(QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return locale;
}

// Keeps a note's text and visibility in step with its field's mark.
class RefusalNote : public QObject
{
public:
    RefusalNote(QWidget *field, QLabel *note) : QObject(note), m_field(field), m_note(note)
    {
        field->installEventFilter(this);
        show();
    }

protected:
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

std::optional<double> typedNumber(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        value = withoutGroups(locale).toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> typedWholeNumber(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    qint64 value = QLocale::c().toLongLong(trimmed, &ok);
    if (!ok)
        value = withoutGroups(locale).toLongLong(trimmed, &ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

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

std::optional<double> readNumberField(QLineEdit *field, NumberRule rule)
{
    if (!field)
        return std::nullopt;
    const std::optional<double> value = typedNumber(field->text());
    if (!value || !followsRule(*value, rule)) {
        markRefused(field, numberAdvice(rule));
        return std::nullopt;
    }
    clearRefused(field);
    return value;
}

std::optional<qint64> readWholeNumberField(QLineEdit *field, NumberRule rule)
{
    if (!field)
        return std::nullopt;
    const std::optional<qint64> value = typedWholeNumber(field->text());
    if (!value || !followsRule(double(*value), rule)) {
        markRefused(field, wholeNumberAdvice(rule));
        return std::nullopt;
    }
    clearRefused(field);
    return value;
}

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
