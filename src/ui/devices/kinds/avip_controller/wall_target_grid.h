#pragma once

// "Output Selection" of a video wall's output dialog: a card for the whole
// wall (a sketch of its screens and its name) above a grid of the wall's
// decoders. Tapping chooses what an encoder picked next is routed to: the
// whole wall, or one or more of its decoders; the choice is never empty.
#include "core/devices/kinds/avip_controller/avip_state.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace kelzo::avip {

struct WallTarget
{
    QString name;
    // The whole wall, else one of its decoders.
    bool wholeWall = false;
    bool operator==(const WallTarget &) const = default;
};
using WallTargets = QList<WallTarget>;

struct WallPicture
{
    QString wallName;
    QString displayName;
    // The sketch: lines of the layout, screens per line.
    int sketchRows = 0;
    int sketchColumns = 1;
    // The wall's decoders by row; an empty name is a cell without a decoder.
    QList<QStringList> decoders;
};

// The picture of `wall` under its names: the layout's decoders by row, each
// named by `nameOf`; a cell that names no decoder of `state` is left out.
WallPicture wallPictureOf(const ControllerState &state, const Wall &wall, const QString &wallName, const QString &displayName,
                          const std::function<QString(const Decoder &)> &nameOf);

class WallTargetGrid : public QWidget
{
    Q_OBJECT
public:
    WallTargetGrid(WallPicture picture, std::shared_ptr<WallTargets> targets, QWidget *parent = nullptr);

    // The whole-wall card, and the decoder cells by name.
    QWidget *wallCard() const { return m_wallCard; }
    QWidget *decoderCell(const QString &name) const;
    bool isSelected(const QString &name) const;

    void tapWholeWall();
    void tapDecoder(const QString &name);

Q_SIGNALS:
    void targetsChanged();

private:
    class Cell;

    WallPicture m_picture;
    std::shared_ptr<WallTargets> m_targets;
    QWidget *m_wallCard;
    QList<Cell *> m_cells;
};

} // namespace kelzo::avip
