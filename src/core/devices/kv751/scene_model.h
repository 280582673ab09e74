#pragma once

// What a KV-751 decoder shows, as values: the output profile (canvas), the
// layout of panes as fractions of the canvas, the source in each pane, and
// what the last apply sent. Changes make new values. Stored JSON is read
// tolerantly: anything of the wrong shape gives the default.
#include "core/common/json.h"
#include "core/devices/kv751/source.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace kelzo::kv751 {

enum class Ip694Canvas {
    p1080, p720, p4k, p720p50, p1080p24, p1080p25, p1080p30, p1080p50,
    p4k24, p4k25, p4k30, p4k50, p1360x768, p1680x1050, p1920x1200
};

struct Ip694CanvasInfo {
    QString wire;
    QString label;
    int width = 0;
    int height = 0;
    // The video timing record of the resolution command.
    QString timing;
    int nominalFps = 60;
};

class Ip694CanvasX
{
public:
    static const Ip694CanvasInfo &info(Ip694Canvas canvas);
    static QList<Ip694Canvas> all();
    static std::optional<Ip694Canvas> tryParse(const QString &text);
    // "0|0|<width>|<height>": a window over the whole output.
    static QString fullPos(Ip694Canvas canvas);
    static QList<Ip694Canvas> profilePickerOrder();
};

enum class Ip694OsdCorner { lt, rt, lb, rb };
enum class Ip694OsdColor { black, white };

struct Ip694OsdCornerInfo {
    int code;
    QString shortLabel;
    QString label;
};

class Ip694OsdX
{
public:
    static Ip694OsdCornerInfo corner(Ip694OsdCorner corner);
    static int colorCode(Ip694OsdColor color) { return color == Ip694OsdColor::white ? 1 : 0; }
    static QString colorLabel(Ip694OsdColor color)
    {
        return color == Ip694OsdColor::white ? QStringLiteral("White") : QStringLiteral("Black");
    }
};

struct FracRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    static std::optional<FracRect> tryParse(const Json &value);
    Json toJson() const;
    // "X|Y|W|H" in the canvas's pixels, each rounded half away from zero.
    QString toPos(Ip694Canvas canvas) const;
    bool nearlyEquals(const FracRect &other) const;
    FracRect copyWith(std::optional<double> x = {}, std::optional<double> y = {}, std::optional<double> w = {},
                      std::optional<double> h = {}) const;
    bool operator==(const FracRect &other) const = default;
};

struct LayoutCell {
    int index = 1;
    FracRect frac;

    static std::optional<LayoutCell> tryParse(const Json &value);
    Json toJson() const;
    // The 64 window handles this program owns on a decoder, one per slot 1…64.
    static QList<qint64> managedBandHandles();
    bool operator==(const LayoutCell &other) const = default;
};

using LayoutCells = QList<LayoutCell>;

struct LayoutTemplate {
    QString id;
    QString label;
    LayoutCells cells;

    static LayoutTemplate custom(const LayoutCells &cells);
};

// Slot index -> source id (none: an empty pane), in insertion order.
class SlotMap
{
public:
    using Entry = std::pair<int, std::optional<QString>>;

    bool contains(int slot) const;
    // None for an empty pane and for a slot that is not in the map.
    std::optional<QString> value(int slot) const;
    // Replaces the entry in place, or appends it.
    void set(int slot, std::optional<QString> sourceId);
    QList<int> keys() const;
    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }

    // {"1": "id", "2": null, …}
    Json toJson() const;
    // Entries whose key is no decimal integer are skipped; null and blank
    // values are empty panes; ids are trimmed.
    static SlotMap fromJson(const Json &value);
    // A missing entry and an empty pane are the same.
    static bool sameEntry(const std::optional<QString> &a, const std::optional<QString> &b)
    {
        return a.value_or(QString()) == b.value_or(QString());
    }
    bool operator==(const SlotMap &other) const = default;

private:
    QList<Entry> m_entries;
};

struct AppliedWindow {
    int slotIndex = 0;
    qint64 handle = 0;
    qint64 streamKey = 0;
    QString sourceId;
    QString encoderChannel;
    QString encoderIp;
    QString rtspUrl;
    Ip694SourceKind kind = Ip694SourceKind::tx;

    static std::optional<AppliedWindow> tryParse(const Json &value);
    Json toJson() const;
    QString wireSourceChannel() const;
    // True when the window shows exactly this source, so it can stay open.
    bool matchesSource(const Ip694Source &source) const;
    bool operator==(const AppliedWindow &other) const = default;
};

struct LastAppliedScene {
    QString templateId;
    SlotMap slotMap;
    Ip694Canvas canvas = Ip694Canvas::p1080;
    QList<AppliedWindow> windows;
    qint64 appliedAtMs = 0;
    QString decoderChannel;
    std::optional<LayoutCells> cells;

    static std::optional<LastAppliedScene> tryParse(const Json &value);
    Json toJson() const;
};

struct DesiredScene {
    QString templateId;
    SlotMap slotMap;
    Ip694Canvas canvas = Ip694Canvas::p1080;
    std::optional<LayoutCells> cells;

    static DesiredScene empty(Ip694Canvas canvas);
    static DesiredScene clear(Ip694Canvas canvas);
    static std::optional<DesiredScene> tryParse(const Json &value);
    // An array's cells that read; none when none does (or not an array).
    static std::optional<LayoutCells> parseCells(const Json &value);
    static DesiredScene fromApplied(const LastAppliedScene &applied);
    Json toJson() const;

    LayoutTemplate layout() const;
    bool isFreeform() const { return cells && !cells->isEmpty(); }
    bool isClearTemplate() const;
    DesiredScene copyWith(std::optional<Ip694Canvas> canvas = {}, std::optional<SlotMap> slotMap = {}) const;
    DesiredScene withSlot(int slot, std::optional<QString> sourceId) const;
    // The number of staged changes against the last apply (the canvas is not
    // counted).
    int pendingChangeCount(const std::optional<LastAppliedScene> &applied) const;
};

struct SceneRecipe {
    QString templateId;
    SlotMap slotMap;
    QList<Ip694Source> sources;

    Json toJson() const;
};

class Ip694LayoutCatalog
{
public:
    static const QList<LayoutTemplate> &all();
    static const LayoutTemplate &clear();
    static const LayoutTemplate &full();
    static const LayoutTemplate &grid2x2();
    static const LayoutTemplate &grid3x3();
    static const LayoutTemplate &pipLtr();
    static const LayoutTemplate &pipRtl();
    static const LayoutTemplate &pipTtb();
    static const LayoutTemplate &pipBtt();
    static std::optional<LayoutTemplate> byId(const QString &id);
    static LayoutTemplate resolve(const std::optional<LayoutCells> &cells, const QString &id);
    static bool isClearTemplateId(const QString &id) { return id == QLatin1String("clear"); }
    // Same count, same indexes in order, rectangles within 1e-6; two absent
    // lists are the same, one absent is not.
    static bool sameCells(const std::optional<LayoutCells> &a, const std::optional<LayoutCells> &b);
};

// Recipes for sending one scene to many decoders.
class Ip694IndexRecipes
{
public:
    static SceneRecipe layoutShapeOnly(const QString &templateId);
    static std::optional<SceneRecipe> fullscreenFirstSource(const QList<Ip694Source> &sources);
    static SceneRecipe indexedLayout(const QList<Ip694Source> &sources, const QString &templateId);
    static SlotMap slotsBySourceIndex(const QList<Ip694Source> &sources, const QString &templateId);
};

} // namespace kelzo::kv751
