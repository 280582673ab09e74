/*
 * Turns window widths into panel widths and grid columns.
 */
#include "ui/tools/provisioning/av_wizard_layout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kelzo::provisioning {

int AvWizardLayout::sidePanelExtent(int width)
{
    const double w = width;
    double extent = 0;
    if (useWideSidePanel(width))
        extent = std::clamp(0.48 * w, 400.0, 0.55 * w);
    else
        extent = std::clamp(0.92 * w, std::min(300.0, w), w);
    return int(std::lround(extent));
}

int AvWizardLayout::portGridColumns(int width)
{
    if (width < 400)
        return 6;
    if (width < 600)
        return 8;
    if (width < 900)
        return 10;
    return 12;
}

QSize AvWizardLayout::windowSize(const QWidget *place)
{
    // A null place gives -1 x -1, which counts as compact.
    return place ? place->window()->size() : QSize();
}

} // namespace kelzo::provisioning
