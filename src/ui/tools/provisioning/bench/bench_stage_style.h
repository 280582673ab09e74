#pragma once

// How the bench map draws an address by what is known of it: the fill, the
// outline and the label of its square.
#include "core/tools/provisioning/bench/bench_subnet_map_model.h"
#include "ui/tools/provisioning/bench/bench_palette.h"

class QPainter;
class QRectF;

namespace kelzo::provisioning {

enum class BenchSegmentBorder { none, subtle, primary, success, error };

class BenchStageStyle
{
public:
    static QColor fill(BenchStage stage, const BenchPalette &palette);
    static BenchSegmentBorder border(BenchStage stage);
    static QString stageName(BenchStage stage);
    // The address, the stage, the role and the hint, joined by " · ".
    static QString label(const BenchMapCell &cell);
    // One square; its fill's opacity multiplied by the given one.
    static void paintSquare(QPainter &painter, const QRectF &square, BenchStage stage, const BenchPalette &palette,
                            qreal opacity);
};

} // namespace kelzo::provisioning
