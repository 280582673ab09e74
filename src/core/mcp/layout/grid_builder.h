#pragma once

// A row or grid of like controls placed on one page and tied together as one
// button group, with the readers of its arguments, the fit of its cells to
// the page and the option and variable routines the dropdown tools share.
// Everything works on an edit session's draft; nothing is stored here.
#include "core/common/json.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

namespace kelzo {

namespace layout {
class LayoutEditSession;
}
class LayoutMcpBridge;
struct BlunderPack;

struct GridOutcome {
    // group_id, group, insertedCount, rows, columns, cellType, cellWidth,
    // cellHeight, cellSizeAuto, bounds, members and, when any cell dropped
    // keys, ignoredKeys.
    Json grid;
    // The draft with the grid, as JSON for the checks that read it.
    Json tree;
};
// The grid placed on the draft's page (which exists), tied into a new group,
// every change noted.
GridOutcome layoutCreateComponentGrid(const Json &args, layout::LayoutEditSession &session, const QString &pageId,
                                      LayoutMcpBridge &bridge);

// The body with the summary of a blunder scan already made (a scan reads
// every page of the layout, so a reply makes one and attaches it twice).
Json layoutAttachBlunderPack(const Json &body, const BlunderPack &pack, const QString &deviceId, const QString &pageId);

// The cell ids of a grid result, in cell order.
QStringList layoutGridMemberIds(const Json &grid);

struct GridShape {
    qint64 rows = 1;
    qint64 columns = 1;
    qint64 count = 1;
};
// rows × columns, or count with an optional row length or row count. More
// than 256 cells is refused before any factor is multiplied or cut to an
// integer, so no size of number can wrap past the check.
GridShape layoutGridShape(const Json &args);
// The same check for a shape read elsewhere (the composer's rows and columns).
GridShape layoutCheckedGridShape(long double rows, long double columns);
// A whole number above 0 as given (an integer or a whole real), not yet cut
// to 64 bits; anything else, a numeric text among them, is refused.
long double layoutRequirePositiveWhole(const Json &args, const char *key);
double layoutOptionalDouble(const Json &args, const char *key, double fallback);
// The first key with a value (cell_width before width).
std::optional<double> layoutOptionalDoubleKeys(const Json &args, std::initializer_list<const char *> keys);

struct GridCellSize {
    double width = 0;
    double height = 0;
    bool automatic = false;
};
// The cell size a grid of that shape gets at that origin on the page: given,
// or the default shrunk to fit; a grid that still overflows the page is
// refused with a suggested size.
GridCellSize layoutResolveGridCellSize(const Json &args, const QString &cellType, qint64 columns, bool dropdown, double canvasWidth,
                                       double canvasHeight, double hGap, double originX, double originY, double vGap, qint64 rows);
// value held between floor and the room the page leaves; where the room is
// smaller than the floor the room wins, and nothing goes below 1.
double layoutRoomClamp(double value, double floor, double room);

// Every {{name}} of the values replaced by its number ("index" one higher
// when counting from one); other placeholders stay.
QString layoutResolveSimpleLabelTemplate(const QString &labelTemplate, const Json &values, bool startAtOne);

// An option argument as text (2.0 as "2"); none for null.
std::optional<QString> layoutOptionalOptionArg(const Json &value, const QString &name, const QString &label);
qint64 layoutParseOptionIndexArg(const Json &value, const QString &name, const QString &label);
// The option the text (matched as a number when the options are numeric) or
// the index selects; the first option without either.
QString layoutResolveOptionWire(const QStringList &options, const std::optional<QString> &option,
                                const std::optional<qint64> &index, const QString &label);
// The draft's variable with type and value set (created when missing), as
// it now stands.
Json layoutUpsertDraftVariableSeed(layout::LayoutEditSession &session, const std::optional<QString> &pageId, const QString &type,
                                  const Json &value, const QString &variableId,
                                  const std::optional<QString> &componentId = std::nullopt);

} // namespace kelzo
