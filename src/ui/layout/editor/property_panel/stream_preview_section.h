#pragma once

// The property panel's card for one stream preview: its bound variable and
// current value, the value → URL map, the playback mode and option lines,
// the framing, the source menu a tap opens, and the boundary. Every change goes through the panel's stream edit. Under
// the map and the options it names what the player will refuse or ignore,
// so that text from a shared layout cannot pass unnoticed.
class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class StreamPreviewSection
{
public:
    // nullptr while the panel's component is no stream preview.
    static QWidget *build(PropertyPanel &panel);
};

} // namespace kelzo::layout
