#pragma once

// The property panel's card for one image: where the picture comes from (a
// file of this computer or an entry of the media library, a URL, an asset
// path), its pixel size once probed, a small preview, the lock on the canvas, the aspect ratio, fit and alignment, the crop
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
