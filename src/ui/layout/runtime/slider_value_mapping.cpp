/*
 * Converts between a slider's track position, its domain value and the text written for it, using
 * free functions that keep no state. The branches are tested in one order: usable discrete levels
 * first, then the curve, then the linear track. Outside discrete levels the results go through
 * snapDomain(), so a dragged position, a parsed variable and a formatted text land on the same
 * stops.
 */
#include "ui/layout/runtime/slider_value_mapping.h"

#include "core/layout/model/layout_json.h"

#include <algorithm>
#include <cmath>

namespace kelzo::layout::slider_mapping {

namespace {

// The ends may be given in either order: min 10 and max 0 still make the range 0..10. std::clamp
// needs its lower bound first, so the range is read through this pair of functions.
double sliderLo(const SliderComponent &c)
{
    return std::min(c.min, c.max);
}

double sliderHi(const SliderComponent &c)
{
    return std::max(c.min, c.max);
}

// Halves away from zero.
double nearestWhole(double y)
{
    return std::round(y);
}

// 10^(dB / 20): a level in dB as an amplitude.
double amplitude(double db)
{
    return std::pow(10.0, db / 20.0);
}

std::optional<double> finiteNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "-0", "-0.00": the sign of a value that rounded to zero says nothing.
QString withoutNegativeZero(QString text)
{
    if (text.startsWith(u'-')) {
        bool onlyZeros = true;
        // Stops at the first character that matters: "-0.5" keeps its sign, "-0.00" loses it.
        for (qsizetype i = 1; i < text.size() && onlyZeros; ++i)
            onlyZeros = text.at(i) == u'0' || text.at(i) == u'.';
        if (onlyZeros)
            text.remove(0, 1);
    }
    return text;
}

} // namespace

std::optional<double> levelNumber(const QString &text)
{
    return finiteNumber(text);
}

int discreteIndexForValue(const QStringList &levels, double x)
{
    int best = 0;
    std::optional<double> bestDistance;
    for (int i = 0; i < levels.size(); ++i) {
        const auto number = levelNumber(levels.at(i));
        if (!number)
            continue;
        const double distance = std::abs(*number - x);
        // The strict comparison keeps the earlier level: for 0 and 10 with x = 5 the index stays
        // 0. With x NaN no later level compares as nearer, so the first one with a number wins.
        if (!bestDistance || distance < *bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

double nearestDiscreteLevel(const QStringList &levels, double x)
{
    if (levels.isEmpty())
        return x;
    // When no level holds a number, x comes back unchanged.
    return levelNumber(levels.at(discreteIndexForValue(levels, x))).value_or(x);
}

int discreteIndexForRaw(const Json &raw, const QStringList &levels)
{
    if (levels.isEmpty())
        return 0;
    const QString text = valueText(raw).trimmed();
    // The text is compared before the number, so a level such as "Off" can be found at all. "1.0"
    // does not equal the level "1" as text and reaches it through the number; text that is neither
    // ends at the first level.
    const int exact = int(levels.indexOf(text));
    if (exact >= 0)
        return exact;
    if (const auto number = finiteNumber(text))
        return discreteIndexForValue(levels, *number);
    return 0;
}

bool hasDiscreteLevels(const SliderComponent &c)
{
    // With fewer than two levels a discrete slider is handled as a linear one over min, max and
    // step.
    return c.valueMode == SliderValueMode::discrete && c.levels.size() >= 2;
}

double snapDomain(const SliderComponent &c, double x)
{
    if (hasDiscreteLevels(c))
        return nearestDiscreteLevel(c.levels, x);
    const double lo = sliderLo(c);
    const double hi = sliderHi(c);
    // std::clamp would let NaN through.
    if (std::isnan(x))
        x = lo;
    const double clamped = std::clamp(x, lo, hi);
    if (!(c.step > 0))
        return clamped;
    // Steps are counted from the low end, not from zero: with 1..10 and step 4, x = 8 gives 1 +
    // round(1.75) * 4 = 9.
    const double snapped = lo + nearestWhole((clamped - lo) / c.step) * c.step;
    // Rounding up can pass the end: with 0..10 and step 4, x = 10 snaps to 12 and is brought back
    // to 10.
    return std::clamp(snapped, lo, hi);
}

double defaultDomain(const SliderComponent &c)
{
    if (hasDiscreteLevels(c))
        return levelNumber(c.levels.first()).value_or(0.0);
    return snapDomain(c, sliderLo(c));
}

double trackMin(const SliderComponent &c)
{
    // A discrete track counts level indices from 0, a curved one runs 0..1; trackMax() has the
    // matching upper ends.
    if (hasDiscreteLevels(c) || c.valueMode == SliderValueMode::curved)
        return 0;
    return sliderLo(c);
}

double trackMax(const SliderComponent &c)
{
    if (hasDiscreteLevels(c))
        return double(c.levels.size() - 1);
    if (c.valueMode == SliderValueMode::curved)
        return 1;
    return sliderHi(c);
}

std::optional<int> trackDivisions(const SliderComponent &c)
{
    if (hasDiscreteLevels(c))
        return int(c.levels.size() - 1);
    const double range = sliderHi(c) - sliderLo(c);
    if (c.valueMode == SliderValueMode::curved) {
        if (c.step > 0 && range > 0)
            return int(std::clamp(nearestWhole(range / c.step), 1.0, 240.0));
        return 120;
    }
    if (!(c.step > 0))
        return std::nullopt;
    const double divisions = nearestWhole(range / c.step);
    // A step more than twice the range rounds to no division, as does an empty range.
    if (!(divisions > 0))
        return std::nullopt;
    // A track of more stops than a screen has pixels is continuous in effect.
    return int(std::min(divisions, 1.0e9));
}

double trackToDomain(const SliderComponent &c, double t)
{
    if (hasDiscreteLevels(c)) {
        const double last = double(c.levels.size() - 1);
        // NaN is replaced before the cast, as converting it to int is undefined.
        const int i = int(std::clamp(nearestWhole(std::isnan(t) ? 0.0 : t), 0.0, last));
        return levelNumber(c.levels.at(i)).value_or(double(i));
    }
    if (c.valueMode == SliderValueMode::curved) {
        const double u = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0);
        const double lo = sliderLo(c);
        const double hi = sliderHi(c);
        double x = 0;
        if (c.curveType == SliderCurveType::squareRoot) {
            x = lo + (hi - lo) * std::sqrt(u);
        } else {
            // Halfway between -60 and 0 dB the amplitude is about 0.5005, which is about -6 dB.
            const double a = amplitude(lo) + (amplitude(hi) - amplitude(lo)) * u;
            x = a > 0 ? 20.0 * std::log(a) / std::log(10.0) : -120.0;
        }
        return snapDomain(c, x);
    }
    return snapDomain(c, t);
}

double domainToTrack(const SliderComponent &c, double x)
{
    const double s = snapDomain(c, x);
    if (hasDiscreteLevels(c))
        return discreteIndexForValue(c.levels, s);
    if (c.valueMode != SliderValueMode::curved)
        return s;
    const double lo = sliderLo(c);
    const double hi = sliderHi(c);
    if (c.curveType == SliderCurveType::squareRoot) {
        const double r = hi - lo;
        if (std::abs(r) < 1e-12)
            return 0;
        const double u = std::clamp((s - lo) / r, 0.0, 1.0);
        // Inverse of the square root in trackToDomain(): 50 in 0..100 sits at 0.25.
        return u * u;
    }
    const double d = amplitude(hi) - amplitude(lo);
    if (std::abs(d) < 1e-15)
        return 0;
    return std::clamp((amplitude(std::clamp(s, lo, hi)) - amplitude(lo)) / d, 0.0, 1.0);
}

std::optional<double> parseDomainValue(const Json &raw, const SliderComponent &c)
{
    if (raw.is_null())
        return std::nullopt;
    if (hasDiscreteLevels(c)) {
        const int i = discreteIndexForRaw(raw, c.levels);
        return levelNumber(c.levels.at(i)).value_or(double(i));
    }
    std::optional<double> number;
    if (raw.is_number())
        number = raw.get<double>();
    else
        number = finiteNumber(valueText(raw));
    // A JSON number skips finiteNumber(), so it is tested here.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return snapDomain(c, *number);
}

QString formatDomainForCommand(const SliderComponent &c, double x)
{
    // The level's own text is returned, so its spelling reaches the command unchanged.
    if (hasDiscreteLevels(c))
        return c.levels.at(discreteIndexForValue(c.levels, snapDomain(c, x)));
    const double s = snapDomain(c, x);
    if (c.valueDecimals) {
        // Clamped as a 64-bit number first, so the cast to int cannot overflow.
        const int decimals = int(std::clamp<qint64>(*c.valueDecimals, 0, kMaxValueDecimals));
        return withoutNegativeZero(QString::number(s, 'f', decimals));
    }
    if (c.step > 0 && c.step == std::floor(c.step))
        return withoutNegativeZero(QString::number(nearestWhole(s), 'f', 0));
    QString text = QString::number(s, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    // The sign goes last: -0.04 becomes "-0.0", then "-0", then "0".
    return withoutNegativeZero(text);
}

QString formatDomainForDisplay(const SliderComponent &c, double x)
{
    QString text = formatDomainForCommand(c, x);
    if (c.valueSuffix && !c.valueSuffix->isEmpty())
        text += *c.valueSuffix;
    return text;
}

} // namespace kelzo::layout::slider_mapping
