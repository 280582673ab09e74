#pragma once

// What the apps and inputs sheets of the TCL / Google TV remote offer.
#include <QList>
#include <QRgb>
#include <QString>

namespace kelzo::tcl {

// The sheets' icons and the keyboard's send key, on both looks of the page.
inline constexpr QRgb kTclSheetAccent = 0xFFE65300u;

struct TclAppEntry
{
    QString id;
    QString label;
    QString icon;
    // The Android package to launch.
    QString target;
};

struct TclInputEntry
{
    QString id;
    QString label;
    QString icon;
    // The Android key code, over ADB and the Android TV protocol.
    int adbCode;
    // The LAN channel's code: its inputs menu for every entry.
    int lanCode;
};

const QList<TclAppEntry> &tclApps();
const QList<TclInputEntry> &tclInputs();

} // namespace kelzo::tcl
