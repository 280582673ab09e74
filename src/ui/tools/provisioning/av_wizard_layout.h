#pragma once

// The wizard's rules on the window's size: where side panels go, how wide
// they are and when the chrome is compact. They hold no state and are asked
// on every rebuild.
#include <QSize>

class QWidget;

namespace kelzo::provisioning {

class AvWizardLayout
{
public:
    static bool usePhoneLayout(int width) { return width < 600; }
    static bool useTabletDrawer(int width) { return width >= 600 && width < 900; }
    static bool useWideSidePanel(int width) { return width >= 900; }
    static bool useNarrowContent(int width) { return width < 420; }
    // Short windows and every landscape one.
    static bool useCompactChrome(QSize window) { return window.height() < 700 || window.width() > window.height(); }
    static bool useDenseBenchMap(QSize window) { return useNarrowContent(window.width()) || useCompactChrome(window); }
    static bool useEqualRunSplit(QSize window)
    {
        return useWideSidePanel(window.width()) && window.width() >= window.height();
    }
    // The width of a side panel or of the end drawer.
    static int sidePanelExtent(int width);
    // Columns of the port grids.
    static int portGridColumns(int width);

    // The size of the window that holds the place.
    static QSize windowSize(const QWidget *place);
};

} // namespace kelzo::provisioning
