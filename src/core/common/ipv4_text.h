#pragma once

// The one reading of a dotted IPv4 address in the program.
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace kelzo {

// What a dotted IPv4 text may look like. Always four parts of one to three
// ASCII digits, each 0-255, separated by single dots. The default is the form
// devices and discovery report and switch entries store; a place that reads
// a stricter or looser form names it here.
struct Ipv4Form {
    // Spaces around the whole text are dropped first (a field typed by hand).
    bool trimmed = false;
    // A part may start with 0 ("010" reads as 10).
    bool leadingZeros = true;
    // The first part may be 0 ("0.1.2.3").
    bool zeroFirstPart = true;

    // The address a user gives for a device: no leading zeros, and an address
    // that starts with 0 is no device's.
    static constexpr Ipv4Form deviceAddress() { return {false, false, false}; }
    // A field typed by hand in the provisioning and command forms.
    static constexpr Ipv4Form typed() { return {true, true, true}; }
};

// The address as a number, its first part in the highest byte; nothing when
// TEXT is not in FORM.
std::optional<quint32> parseIpv4(QStringView text, Ipv4Form form = {});

inline bool isIpv4(QStringView text, Ipv4Form form = {})
{
    return parseIpv4(text, form).has_value();
}

// The address a user gives for a device (Ipv4Form::deviceAddress()).
inline bool isDeviceIpv4(QStringView text)
{
    return isIpv4(text, Ipv4Form::deviceAddress());
}

// Four dot-separated parts of one to three ASCII digits, whatever their values
// ("300.1.1.1" has the shape but is no address).
bool hasDottedQuadShape(QStringView text);

} // namespace kelzo
