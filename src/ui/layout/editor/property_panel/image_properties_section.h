#pragma once

// The property panel's card for one image: where the picture comes from (a
// URL, an asset path or a stored local picture), its pixel size once probed,
// the lock on the canvas, the aspect ratio, fit and alignment, the crop
// window, zoom and style. Every change goes through the panel's image edit.
class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class ImagePropertiesSection
{
public:
    // nullptr while the panel's component is no image.
    static QWidget *build(PropertyPanel &panel);
};

} // namespace kelzo::layout
