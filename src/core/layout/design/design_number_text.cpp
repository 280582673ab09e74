/*
 * Turns doubles into text digit by digit and rounds numbers by way of that text. Fixed-point
 * output expands the binary value exactly and rounds once on the digits; shortest output takes the
 * round-trip digits and places the point or exponent itself. Both work on the absolute value and
 * add the sign last, after non-finite values have been split off.
 */
#include "core/layout/design/design_number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kelzo::layout {

namespace design_review {
namespace {

QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

// The fixed-point text of the exact binary value, halves rounded away from
// zero, and without a sign when every digit is zero.
QString fixedText(double value, int decimals)
{
    // Below 2^52 the fraction is exact, so whole numbers need no long text.
    if (decimals == 0 && std::fabs(value) < 4503599627370496.0) {
        // The fraction is compared with 0.5 instead of adding 0.5 and flooring, because that sum
        // can itself round: 0.49999999999999994 + 0.5 gives 1.0, while here it correctly gives 0.
        const double whole = std::floor(std::fabs(value));
        const qint64 rounded = qint64(whole) + (std::fabs(value) - whole >= 0.5 ? 1 : 0);
        return QString::number(value < 0 && rounded != 0 ? -rounded : rounded);
    }
    // 1074 decimals write any double exactly; 309 digits before the point.
    std::string exact(1500, '\0');
    const auto [end, error] =
        std::to_chars(exact.data(), exact.data() + exact.size(), std::fabs(value), std::chars_format::fixed, 1074);
    if (error != std::errc())
        return QString::number(value, 'f', decimals);
    exact.resize(std::size_t(end - exact.data()));
    const std::size_t point = exact.find('.');
    std::string digits = exact.substr(0, decimals > 0 ? point + 1 + std::size_t(decimals) : point);
    // The digits are exact, so the first dropped one decides alone: 2.675 is stored as 2.67499...,
    // so two decimals give "2.67".
    if (exact[point + 1 + std::size_t(decimals)] >= '5') {
        int i = int(digits.size()) - 1;
        // Carries leftwards over the point. For 9.96 with one decimal, "9.9" becomes "0.0", i runs
        // below 0 and the inserted 1 makes "10.0".
        for (; i >= 0; --i) {
            char &digit = digits[std::size_t(i)];
            if (digit == '.')
                continue;
            if (digit != '9') {
                ++digit;
                break;
            }
            digit = '0';
        }
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    // Tested after rounding, so -0.04 with one decimal gives "0.0".
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !zero)
        digits.insert(digits.begin(), '-');
    return QString::fromStdString(digits);
}

} // namespace
} // namespace design_review

QString designWholeText(double value)
{
    if (!std::isfinite(value))
        return design_review::nonFiniteText(value);
    return design_review::fixedText(value, 0);
}

QString designDecimalText(double value)
{
    if (!std::isfinite(value))
        return design_review::nonFiniteText(value);
    if (value == 0)
        return QStringLiteral("0.0");
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    if (error != std::errc())
        return QString::number(value, 'g', 17);
    // d.ddde±XX: the significant digits and the place of the first one.
    const std::string text(buffer, end);
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::atoi(text.c_str() + e + 1);
    const int k = int(digits.size());
    // n is the count of digits before the point, zero or negative for small values. 1920 has
    // digits "192" and n = 4, so one zero is padded; 0.64 has n = 0; 1e-7 has n = -6 and keeps its
    // exponent.
    const int n = exponent + 1;
    std::string out;
    if (k <= n && n <= 21) {
        out = digits + std::string(std::size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        out = digits.substr(0, std::size_t(n)) + "." + digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(std::size_t(-n), '0') + digits;
    } else {
        out = digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += (n - 1 >= 0 ? "e+" : "e-") + std::to_string(std::abs(n - 1));
    }
    if (value < 0)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

double designRounded(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    return design_review::fixedText(value, decimals).toDouble();
}

} // namespace kelzo::layout
