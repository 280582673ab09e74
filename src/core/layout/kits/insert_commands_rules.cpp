/*
 * Turns the raw texts of an insert form into checked values and display strings: grid shape,
 * preview and summary lines, field errors, dropdown settings and ids. Bad input is reported
 * through return values. Sizes and spacings pass through one parser, finiteNumber(), both when
 * checked and when read, so a text that checkInsertFields() accepts also converts in
 * insertNumberOr(). Only InsertIdSource keeps state between calls.
 */
#include "core/layout/kits/insert_commands_rules.h"

#include "core/data/app_data.h"
#include "core/layout/model/dropdown_components.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

QString insertCommandCellTypeLabel(InsertCommandCellType type)
{
    // Without a default branch, compilers that warn about unhandled enumerators can point out a
    // new type here; a value outside the enum ends at the empty string.
    switch (type) {
    case InsertCommandCellType::button:
        return QStringLiteral("Button");
    case InsertCommandCellType::toggle:
        return QStringLiteral("Toggle");
    case InsertCommandCellType::dropdown:
        return QStringLiteral("Dropdown");
    case InsertCommandCellType::dropdownWithLabel:
        return QStringLiteral("Dropdown + label");
    }
    return QString();
}

QList<InsertCommandCellType> insertCommandCellTypes()
{
    return {InsertCommandCellType::button, InsertCommandCellType::toggle, InsertCommandCellType::dropdown,
            InsertCommandCellType::dropdownWithLabel};
}

CommandGridShape computeCommandGrid(qsizetype commandCount, const QString &countText, GridAxisMode mode)
{
    // Text that is not a whole number becomes 0 and joins zero and negative counts in the early
    // return, which also keeps a zero divisor out of the division.
    const qint64 k = AppData::parseIntLiteral(countText.trimmed()).value_or(0);
    if (commandCount <= 0 || k <= 0)
        return {};
    // Rounds up: 10 commands with k = 4 give (10 + 4 - 1) / 4 = 3, so fixed columns yield 4
    // columns by 3 rows, and fixed rows yield 3 columns by 4 rows.
    const qint64 other = (qint64(commandCount) + k - 1) / k;
    return mode == GridAxisMode::fixedColumns ? CommandGridShape{k, other} : CommandGridShape{other, k};
}

QString commandCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" command") : QStringLiteral(" commands"));
}

QString commandGridPreviewLine(const CommandGridShape &shape, qsizetype commandCount)
{
    QString line = QStringLiteral("Grid: ") + QString::number(shape.rows) + QStringLiteral(" × ")
                   + QString::number(shape.columns) + QStringLiteral(" (") + QString::number(commandCount)
                   + QStringLiteral(" commands)");
    // A full grid and the 0 by 0 shape get no note about empty slots.
    if (shape.rows >= 1 && shape.columns >= 1 && shape.rows * shape.columns > commandCount) {
        const qint64 empty = shape.rows * shape.columns - commandCount;
        line += QStringLiteral(" (") + QString::number(empty)
                + (empty == 1 ? QStringLiteral(" empty slot") : QStringLiteral(" empty slots")) + QStringLiteral(" at end)");
    }
    return line;
}

QString summarizeCellTypes(const QList<InsertCommandCellType> &types)
{
    QStringList parts;
    // Walks the offered order, not the list's, so the summary does not depend on how the cells are
    // arranged. Types that do not occur are left out.
    for (InsertCommandCellType type : insertCommandCellTypes())
        if (const qsizetype count = types.count(type); count > 0)
            parts << QString::number(count) + QStringLiteral("× ") + insertCommandCellTypeLabel(type);
    return parts.join(QStringLiteral(", "));
}

namespace {

std::optional<double> finiteNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> aboveZero(const QString &text)
{
    const std::optional<double> value = finiteNumber(text);
    // The result is the error text: no value means the field passes, while empty or unparsable
    // text gets the same message as a number out of range.
    return value && *value > 0 ? std::nullopt : std::optional<QString>(QStringLiteral("> 0"));
}

std::optional<QString> notNegative(const QString &text)
{
    const std::optional<double> value = finiteNumber(text);
    return value && *value >= 0 ? std::nullopt : std::optional<QString>(QStringLiteral("≥ 0"));
}

} // namespace

InsertFieldErrors checkInsertFields(const InsertFieldTexts &texts)
{
    InsertFieldErrors errors;
    const std::optional<qint64> count = AppData::parseIntLiteral(texts.count.trimmed());
    if (!count || *count < 1)
        errors.count = QStringLiteral("Enter an integer ≥ 1");
    errors.width = aboveZero(texts.width);
    errors.height = aboveZero(texts.height);
    errors.horizontalSpacing = notNegative(texts.horizontalSpacing);
    errors.verticalSpacing = notNegative(texts.verticalSpacing);
    return errors;
}

double insertNumberOr(const QString &text, double fallback)
{
    // Applies no range, so "-5" comes back as -5; the limits belong to checkInsertFields().
    return finiteNumber(text).value_or(fallback);
}

// Fills one half of the reading: settings with an empty error, or a message without settings.
DropdownInsertReading readDropdownInsertSettings(const QString &optionsText, const QString &labelsText,
                                                 const QString &initialText)
{
    DropdownInsertSettings settings;
    settings.options = parsePipeSeparatedValues(optionsText);
    if (settings.options.isEmpty())
        return {std::nullopt, QStringLiteral("Enter at least one dropdown option (pipe-separated).")};
    const QString initial = initialText.trimmed();
    // The match is exact, including case; a blank initial value skips it and selects the first
    // option below.
    if (!initial.isEmpty() && !settings.options.contains(initial))
        return {std::nullopt,
                QStringLiteral("Initial value \"") + initial + QStringLiteral("\" is not one of the options.")};
    settings.initialValue = initial.isEmpty() ? settings.options.first() : initial;
    if (!labelsText.trimmed().isEmpty())
        settings.menuLabels = splitPipeTrimmed(labelsText);
    return {settings, QString()};
}

bool hasDropdownCell(const QList<InsertCommandCellType> &types)
{
    return types.contains(InsertCommandCellType::dropdown) || types.contains(InsertCommandCellType::dropdownWithLabel);
}

bool hasLabelledDropdownCell(const QList<InsertCommandCellType> &types)
{
    return types.contains(InsertCommandCellType::dropdownWithLabel);
}

bool allButtonCells(const QList<InsertCommandCellType> &types)
{
    // True for an empty list as well, since all_of finds no counterexample.
    return std::all_of(types.cbegin(), types.cend(),
                       [](InsertCommandCellType type) { return type == InsertCommandCellType::button; });
}

QString InsertIdSource::next()
{
    // The counter separates ids drawn within one millisecond. After reset() it starts at 0 again,
    // so only a later time then keeps new ids apart from earlier ones.
    return QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral("_") + QString::number(m_counter++);
}

} // namespace kelzo::layout
