#pragma once

// The text lines of the bench screens: a role of the theme, wrapped, and the
// monospace form for addresses, channel ids and error details.
#include "core/tools/provisioning/bench/bench_live_context.h"
#include "ui/base/theme.h"

class QLabel;

namespace kelzo::provisioning {

class BenchText
{
public:
    static QLabel *line(const QString &text, TextRole role, QWidget *parent, const QString &name = QString());
    static void setMonospace(QWidget *widget);
    // An icon of the icon font as a fixed-size label.
    static QLabel *icon(const QString &name, const QColor &color, int size, QWidget *parent);
    // The headline of a bench phase, as the card's status line and the map's banner show it.
    static QString phaseHeadline(BenchAutoPhase phase);
};

} // namespace kelzo::provisioning
