/*
 * Holds the window scenes of a decoder, wanted and last applied, with their JSON forms, and the
 * canvas profiles and layout templates they refer to. Cells are fractions of the canvas, so one
 * template fits every canvas and turns into pixels only in FracRect::toPos. Parsing drops a record
 * that lacks its required members, while an unknown canvas becomes 1080p and an unknown template
 * is laid out as fullscreen. Ip694LayoutCatalog::resolve lets non-empty custom cells win over the
 * template id, and scene parsing and change counting rely on it. The recipes at the end fill the
 * slots of a template from a source list.
 */
#include "core/devices/kv751/scene_model.h"

#include "core/common/json_read.h"
#include "core/devices/ip694/ip694_allocate.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kelzo::kv751 {

using ip694::Ip694Allocate;

namespace {

// An integer as is, another number truncated toward zero, decimal text parsed.
std::optional<qint64> asInt(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The limit stays below 2^63, about 9.22e18, because casting a double outside the range of
        // qint64 is undefined. Within it -2.7 becomes -2. Text is stricter than a number: 12.5
        // gives 12, but "12.5" gives none.
        if (!std::isfinite(d) || std::abs(d) > 9.0e18)
            return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

std::optional<qint64> memberInt(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : asInt(*it);
}

// A finite number, or text that reads as one.
std::optional<double> asDouble(const Json &value)
{
    std::optional<double> d;
    if (value.is_number()) {
        d = value.get<double>();
    } else if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            d = parsed;
    }
    if (d && !std::isfinite(*d))
        return std::nullopt;
    return d;
}

Ip694Canvas canvasOrDefault(const Json &object)
{
    return Ip694CanvasX::tryParse(json::memberText(object, "canvas")).value_or(Ip694Canvas::p1080);
}

SlotMap slotsOf(const Json &object)
{
    return object.is_object() && object.contains("slots") ? SlotMap::fromJson(object.at("slots")) : SlotMap();
}

// None means the scene has no cells of its own and its template id decides the layout; parseCells
// also answers none for an array without one readable cell.
std::optional<LayoutCells> cellsOf(const Json &object)
{
    if (!object.is_object() || !object.contains("cells"))
        return std::nullopt;
    return DesiredScene::parseCells(object.at("cells"));
}

Json cellsJson(const LayoutCells &cells)
{
    Json out = Json::array();
    for (const LayoutCell &cell : cells)
        out.push_back(cell.toJson());
    return out;
}

// Takes pixels on a 1920×1080 reference and stores fractions: cellOf(2, 960, 0, 960, 540) becomes
// x 0.5, y 0, w 0.5, h 0.5. The template is thereby free of the canvas it is later shown on.
LayoutCell cellOf(int index, double x, double y, double w, double h)
{
    return LayoutCell{index, FracRect{x / 1920.0, y / 1080.0, w / 1920.0, h / 1080.0}};
}

} // namespace

// ---- profiles ------------------------------------------------------------------

const Ip694CanvasInfo &Ip694CanvasX::info(Ip694Canvas canvas)
{
    // info() uses the enum value as the row number, so the rows must stand in the order of the
    // Ip694Canvas enumerators. A new canvas needs its row at the matching position.
    static const QList<Ip694CanvasInfo> table{
        {QStringLiteral("1080p"), QStringLiteral("1080p60"), 1920, 1080, QStringLiteral("1920*1080|88|148|44|4|36|5|148500|1920|1080"), 60},
        {QStringLiteral("720p"), QStringLiteral("720p60"), 1280, 720, QStringLiteral("1280*720|110|220|40|5|20|5|74250|1280|720"), 60},
        {QStringLiteral("4k"), QStringLiteral("4K60"), 3840, 2160, QStringLiteral("3840*2160|176|296|88|8|72|10|594000|3840|2160"), 60},
        {QStringLiteral("720p50"), QStringLiteral("720p50"), 1280, 720, QStringLiteral("1280*720|440|220|40|5|20|5|74250|1280|720"), 50},
        {QStringLiteral("1080p24"), QStringLiteral("1080p24"), 1920, 1080, QStringLiteral("1920*1080|638|148|44|4|36|5|74250|1920|1080"), 24},
        {QStringLiteral("1080p25"), QStringLiteral("1080p25"), 1920, 1080, QStringLiteral("1920*1080|528|148|44|4|36|5|74250|1920|1080"), 25},
        {QStringLiteral("1080p30"), QStringLiteral("1080p30"), 1920, 1080, QStringLiteral("1920*1080|88|148|44|4|36|5|74250|1920|1080"), 30},
        {QStringLiteral("1080p50"), QStringLiteral("1080p50"), 1920, 1080, QStringLiteral("1920*1080|528|148|44|4|36|5|148500|1920|1080"), 50},
        {QStringLiteral("4k24"), QStringLiteral("4K24"), 3840, 2160, QStringLiteral("3840*2160|1276|296|88|8|72|10|297000|3840|2160"), 24},
        {QStringLiteral("4k25"), QStringLiteral("4K25"), 3840, 2160, QStringLiteral("3840*2160|1056|296|88|8|72|10|297000|3840|2160"), 25},
        {QStringLiteral("4k30"), QStringLiteral("4K30"), 3840, 2160, QStringLiteral("3840*2160|176|296|88|8|72|10|297000|3840|2160"), 30},
        {QStringLiteral("4k50"), QStringLiteral("4K50"), 3840, 2160, QStringLiteral("3840*2160|1056|296|88|8|72|10|594000|3840|2160"), 50},
        {QStringLiteral("1360x768"), QStringLiteral("1360x768p60"), 1360, 768, QStringLiteral("1360*768|64|256|112|3|18|6|85500|1360|768"), 60},
        {QStringLiteral("1680x1050"), QStringLiteral("1680x1050p60"), 1680, 1050, QStringLiteral("1680*1050|104|280|176|3|30|6|146250|1680|1050"), 60},
        {QStringLiteral("1920x1200"), QStringLiteral("1920x1200p60"), 1920, 1200, QStringLiteral("1920*1200|136|336|200|3|36|6|193250|1920|1200"), 60},
    };
    return table.at(int(canvas));
}

QList<Ip694Canvas> Ip694CanvasX::all()
{
    QList<Ip694Canvas> out;
    // The loop ends at the last enumerator by name; a canvas added after it stays out of parsing
    // and the picker until this bound moves.
    for (int i = 0; i <= int(Ip694Canvas::p1920x1200); ++i)
        out.append(Ip694Canvas(i));
    return out;
}

std::optional<Ip694Canvas> Ip694CanvasX::tryParse(const QString &text)
{
    // The input is lowered before the comparison, so wire names and aliases must be lower case to
    // be found at all. Wire names are tried first: "4K50" matches a wire name directly, while
    // "4096p50" reaches the same canvas through the alias list.
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return std::nullopt;
    for (const Ip694Canvas canvas : all())
        if (info(canvas).wire == t)
            return canvas;
    static const QList<std::pair<QString, Ip694Canvas>> aliases{
        {QStringLiteral("1080"), Ip694Canvas::p1080},    {QStringLiteral("p1080"), Ip694Canvas::p1080},
        {QStringLiteral("720"), Ip694Canvas::p720},      {QStringLiteral("p720"), Ip694Canvas::p720},
        {QStringLiteral("2160p"), Ip694Canvas::p4k},     {QStringLiteral("p4k"), Ip694Canvas::p4k},
        {QStringLiteral("4k60"), Ip694Canvas::p4k},      {QStringLiteral("4096"), Ip694Canvas::p4k},
        {QStringLiteral("4096p60"), Ip694Canvas::p4k},   {QStringLiteral("4096p50"), Ip694Canvas::p4k50},
        {QStringLiteral("4096p30"), Ip694Canvas::p4k30}, {QStringLiteral("4096p25"), Ip694Canvas::p4k25},
        {QStringLiteral("4096p24"), Ip694Canvas::p4k24},
    };
    for (const auto &[alias, canvas] : aliases)
        if (alias == t)
            return canvas;
    return std::nullopt;
}

QString Ip694CanvasX::fullPos(Ip694Canvas canvas)
{
    return QStringLiteral("0|0|%1|%2").arg(info(canvas).width).arg(info(canvas).height);
}

// Largest area first, then the higher frame rate. 1920×1200 with 2304000 pixels therefore comes
// before every 1920×1080 profile with 2073600, whatever their rates.
QList<Ip694Canvas> Ip694CanvasX::profilePickerOrder()
{
    QList<Ip694Canvas> order = all();
    std::stable_sort(order.begin(), order.end(), [](Ip694Canvas a, Ip694Canvas b) {
        const qint64 areaA = qint64(info(a).width) * info(a).height;
        const qint64 areaB = qint64(info(b).width) * info(b).height;
        if (areaA != areaB)
            return areaA > areaB;
        return info(a).nominalFps > info(b).nominalFps;
    });
    return order;
}

Ip694OsdCornerInfo Ip694OsdX::corner(Ip694OsdCorner corner)
{
    switch (corner) {
    case Ip694OsdCorner::lt:
        return {1, QStringLiteral("LT"), QStringLiteral("Top left")};
    case Ip694OsdCorner::rt:
        return {2, QStringLiteral("RT"), QStringLiteral("Top right")};
    case Ip694OsdCorner::lb:
        return {3, QStringLiteral("LB"), QStringLiteral("Bottom left")};
    // Leaves the switch for the return below, which also catches a value outside the enumerators,
    // so the function returns on every path.
    case Ip694OsdCorner::rb:
        break;
    }
    return {4, QStringLiteral("RB"), QStringLiteral("Bottom right")};
}

// ---- geometry ------------------------------------------------------------------

std::optional<FracRect> FracRect::tryParse(const Json &value)
{
    // All four members are required, and one unreadable member rejects the whole rectangle. Only
    // finiteness is checked: values below 0 or above 1 are taken as they are.
    if (!value.is_object())
        return std::nullopt;
    double parts[4];
    const char *keys[4] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i) {
        const auto it = value.find(keys[i]);
        const std::optional<double> d = it == value.end() ? std::nullopt : asDouble(*it);
        if (!d)
            return std::nullopt;
        parts[i] = *d;
    }
    return FracRect{parts[0], parts[1], parts[2], parts[3]};
}

Json FracRect::toJson() const
{
    return Json{{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

// Position and size are each rounded on their own. Cell 5 of the 3×3 grid on 720p has x 1/3 of
// 1280, which is 426.67 and gives 427, and y 1/3 of 720, which is 240; the result is
// "427|240|427|240".
QString FracRect::toPos(Ip694Canvas canvas) const
{
    const Ip694CanvasInfo &c = Ip694CanvasX::info(canvas);
    auto px = [](double fraction, int size) { return QString::number(qint64(std::round(fraction * size))); };
    return px(x, c.width) + u'|' + px(y, c.height) + u'|' + px(w, c.width) + u'|' + px(h, c.height);
}

// The tolerance is in fractions of the canvas: 1e-6 of 3840 pixels is about 0.004 pixel, so only
// differences too small to see are ignored.
bool FracRect::nearlyEquals(const FracRect &o) const
{
    auto near = [](double a, double b) { return std::abs(a - b) <= 1e-6; };
    return near(x, o.x) && near(y, o.y) && near(w, o.w) && near(h, o.h);
}

FracRect FracRect::copyWith(std::optional<double> nx, std::optional<double> ny, std::optional<double> nw,
                            std::optional<double> nh) const
{
    return FracRect{nx.value_or(x), ny.value_or(y), nw.value_or(w), nh.value_or(h)};
}

std::optional<LayoutCell> LayoutCell::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const std::optional<qint64> index = memberInt(value, "index");
    // Cell indexes start at 1, and slotsBySourceIndex relies on that when it takes index - 1 as a
    // list position. The upper bound keeps the cast to int below from changing the value.
    if (!index || *index <= 0 || *index > std::numeric_limits<int>::max() || !value.contains("frac"))
        return std::nullopt;
    const std::optional<FracRect> frac = FracRect::tryParse(value.at("frac"));
    if (!frac)
        return std::nullopt;
    return LayoutCell{int(*index), *frac};
}

Json LayoutCell::toJson() const
{
    return Json{{"index", index}, {"frac", frac.toJson()}};
}

// A fixed band of 64 consecutive handles, 1888888800 to 1888888863.
QList<qint64> LayoutCell::managedBandHandles()
{
    QList<qint64> handles;
    for (int i = 0; i < 64; ++i)
        handles.append(1888888800LL + i);
    return handles;
}

// The id "custom" is not in the catalog. A scene that carries it without cells therefore resolves
// to fullscreen.
LayoutTemplate LayoutTemplate::custom(const LayoutCells &cells)
{
    return LayoutTemplate{QStringLiteral("custom"), QStringLiteral("Custom"), cells};
}

// ---- slotMap ---------------------------------------------------------------------

bool SlotMap::contains(int slot) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [slot](const Entry &e) { return e.first == slot; });
}

// A slot that is missing and a slot that is present without a source both read as none; contains()
// tells them apart.
std::optional<QString> SlotMap::value(int slot) const
{
    for (const Entry &e : m_entries)
        if (e.first == slot)
            return e.second;
    return std::nullopt;
}

// Replaces in place, so a slot occurs at most once among entries added here and keeps the position
// of its first insertion. None as the source empties the slot but keeps it in the map.
void SlotMap::set(int slot, std::optional<QString> sourceId)
{
    for (Entry &e : m_entries) {
        if (e.first == slot) {
            e.second = std::move(sourceId);
            return;
        }
    }
    m_entries.append({slot, std::move(sourceId)});
}

QList<int> SlotMap::keys() const
{
    QList<int> out;
    for (const Entry &e : m_entries)
        out.append(e.first);
    return out;
}

Json SlotMap::toJson() const
{
    Json out = Json::object();
    // An empty slot is written as null instead of being left out, so fromJson brings it back as
    // present and empty.
    for (const Entry &e : m_entries)
        out[std::to_string(e.first)] = e.second ? Json(*e.second) : Json(nullptr);
    return out;
}

SlotMap SlotMap::fromJson(const Json &value)
{
    SlotMap slotMap;
    if (!value.is_object())
        return slotMap;
    for (auto it = value.begin(); it != value.end(); ++it) {
        // Keys that are not whole numbers are skipped. Text ids are trimmed, other values are
        // taken by their JSON text, and null or blank means an empty slot: {"1": " a ", "2": 7,
        // "x": "b"} gives slot 1 "a" and slot 2 "7".
        bool ok = false;
        const int slot = QString::fromStdString(it.key()).toInt(&ok);
        if (!ok)
            continue;
        QString id;
        if (it->is_string())
            id = QString::fromStdString(it->get<std::string>()).trimmed();
        else if (!it->is_null())
            id = QString::fromStdString(it->dump()).trimmed();
        slotMap.set(slot, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    }
    return slotMap;
}

// ---- applied windows and scenes -------------------------------------------------

std::optional<AppliedWindow> AppliedWindow::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const std::optional<qint64> slot = memberInt(value, "slotIndex");
    const std::optional<qint64> handle = memberInt(value, "handle");
    const std::optional<qint64> key = memberInt(value, "streamKey");
    AppliedWindow w;
    w.sourceId = json::memberText(value, "sourceId").trimmed();
    // Slot, handle, stream key and source id are all required. The slot must also fit an int
    // before the cast; zero and negative slots pass.
    if (!slot || !handle || !key || w.sourceId.isEmpty() || *slot < std::numeric_limits<int>::min()
        || *slot > std::numeric_limits<int>::max())
        return std::nullopt;
    w.slotIndex = int(*slot);
    w.handle = *handle;
    w.streamKey = *key;
    const QString channel = json::memberText(value, "encoderChannel").trimmed();
    w.encoderIp = json::memberText(value, "encoderIp").trimmed();
    w.rtspUrl = json::memberText(value, "rtspUrl").trimmed();
    // A named kind wins. Without one, a window that has no stream address counts as tx; with an
    // address, the channel decides: an ending of "-00-00" or "-00-01" means tx, anything else
    // stream.
    if (const auto kind = Ip694SourceKindX::tryParse(json::memberText(value, "kind")))
        w.kind = *kind;
    else if (w.rtspUrl.isEmpty())
        w.kind = Ip694SourceKind::tx;
    else
        w.kind = channel.endsWith(QLatin1String("-00-00")) || channel.endsWith(QLatin1String("-00-01"))
                     ? Ip694SourceKind::tx
                     : Ip694SourceKind::stream;
    // The channel is brought into the form of its kind, so the kind must be settled first. An
    // empty stream channel stays empty and is not passed to normalizeChannelId.
    if (w.kind == Ip694SourceKind::tx)
        w.encoderChannel = Ip694ChannelInput::commitEncoderChannel(channel);
    else
        w.encoderChannel = channel.isEmpty() ? channel : Ip694Allocate::normalizeChannelId(channel);
    return w;
}

Json AppliedWindow::toJson() const
{
    Json out{{"slotIndex", slotIndex},          {"handle", handle},       {"streamKey", streamKey},
             {"sourceId", sourceId},            {"encoderChannel", encoderChannel},
             {"encoderIp", encoderIp},          {"kind", Ip694SourceKindX::wire(kind)}};
    // Left out when empty; the kind is always written, so reading the window back need not infer
    // it from the missing address.
    if (!rtspUrl.isEmpty())
        out["rtspUrl"] = rtspUrl;
    return out;
}

// Converts again although tryParse already did, because a window whose fields were set directly
// has not passed through it.
QString AppliedWindow::wireSourceChannel() const
{
    return kind == Ip694SourceKind::stream ? Ip694Allocate::normalizeChannelId(encoderChannel)
                                           : Ip694ChannelInput::commitEncoderChannel(encoderChannel);
}

// The id alone is not enough: a source edited under the same id stops matching once its kind,
// channel, destination address or stream address differs. Both channels are converted by the same
// rules first, so a mere difference in spelling does not count.
bool AppliedWindow::matchesSource(const Ip694Source &source) const
{
    const QString sourceChannel = source.kind == Ip694SourceKind::stream
                                      ? Ip694Allocate::normalizeChannelId(source.encoderChannel)
                                      : Ip694ChannelInput::commitEncoderChannel(source.encoderChannel);
    return sourceId == source.id && kind == source.kind && wireSourceChannel() == sourceChannel
           && encoderIp == source.streamDestIp() && rtspUrl == source.effectiveStreamAddr();
}

// Only the template id is required. Unreadable windows are dropped one by one while the rest are
// kept, and a missing time reads as 0.
std::optional<LastAppliedScene> LastAppliedScene::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    LastAppliedScene s;
    s.templateId = json::memberText(value, "templateId").trimmed();
    if (s.templateId.isEmpty())
        return std::nullopt;
    s.canvas = canvasOrDefault(value);
    s.slotMap = slotsOf(value);
    if (value.contains("windows") && value.at("windows").is_array()) {
        for (const Json &w : value.at("windows"))
            if (const auto window = AppliedWindow::tryParse(w))
                s.windows.append(*window);
    }
    s.appliedAtMs = memberInt(value, "appliedAtMs").value_or(0);
    s.decoderChannel = json::memberText(value, "decoderChannel").trimmed();
    s.cells = cellsOf(value);
    return s;
}

Json LastAppliedScene::toJson() const
{
    Json windowsJson = Json::array();
    for (const AppliedWindow &w : windows)
        windowsJson.push_back(w.toJson());
    Json out{{"templateId", templateId},
             {"canvas", Ip694CanvasX::info(canvas).wire},
             {"slots", slotMap.toJson()},
             {"windows", windowsJson},
             {"appliedAtMs", appliedAtMs}};
    // The decoder channel and the cells are written only when present, so their absence survives a
    // round trip.
    if (!decoderChannel.isEmpty())
        out["decoderChannel"] = decoderChannel;
    if (cells)
        out["cells"] = cellsJson(*cells);
    return out;
}

// One fullscreen slot without a source, ready to be filled; clear() differs in having no slots at
// all.
DesiredScene DesiredScene::empty(Ip694Canvas canvas)
{
    DesiredScene s;
    s.templateId = Ip694LayoutCatalog::full().id;
    s.slotMap.set(1, std::nullopt);
    s.canvas = canvas;
    return s;
}

DesiredScene DesiredScene::clear(Ip694Canvas canvas)
{
    DesiredScene s;
    s.templateId = QStringLiteral("clear");
    s.canvas = canvas;
    return s;
}

std::optional<LayoutCells> DesiredScene::parseCells(const Json &value)
{
    if (!value.is_array())
        return std::nullopt;
    LayoutCells cells;
    for (const Json &element : value)
        if (const auto cell = LayoutCell::tryParse(element))
            cells.append(*cell);
    // None instead of an empty list matters to tryParse, which tests only whether cells exist and
    // would otherwise name the scene "custom" with nothing in it.
    if (cells.isEmpty())
        return std::nullopt;
    return cells;
}

std::optional<DesiredScene> DesiredScene::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    DesiredScene s;
    s.templateId = json::memberText(value, "templateId").trimmed();
    if (s.templateId.isEmpty())
        return std::nullopt;
    s.canvas = canvasOrDefault(value);
    s.slotMap = slotsOf(value);
    s.cells = cellsOf(value);
    // Gives every cell of the layout a slot: "grid_2x2" with only slot 1 stored gains slots 2, 3
    // and 4 without a source. Slots beyond the layout are kept, and a stored "clear" gains none
    // because that template has no cells.
    for (const LayoutCell &cell : Ip694LayoutCatalog::resolve(s.cells, s.templateId).cells)
        if (!s.slotMap.contains(cell.index))
            s.slotMap.set(cell.index, std::nullopt);
    if (s.cells)
        s.templateId = QStringLiteral("custom");
    return s;
}

DesiredScene DesiredScene::fromApplied(const LastAppliedScene &applied)
{
    const LayoutTemplate layout = Ip694LayoutCatalog::resolve(applied.cells, applied.templateId);
    DesiredScene s;
    // Walks the cells of the layout, not the applied slots, so slots without a cell are dropped
    // here, unlike in tryParse.
    for (const LayoutCell &cell : layout.cells)
        s.slotMap.set(cell.index, applied.slotMap.value(cell.index));
    const bool hasCells = applied.cells && !applied.cells->isEmpty();
    // Takes the id of the resolved layout, so an applied scene with an unknown template id comes
    // back as "full".
    s.templateId = hasCells ? QStringLiteral("custom") : layout.id;
    s.canvas = applied.canvas;
    s.cells = applied.cells;
    return s;
}

Json DesiredScene::toJson() const
{
    Json out{{"templateId", templateId}, {"canvas", Ip694CanvasX::info(canvas).wire}, {"slots", slotMap.toJson()}};
    if (cells)
        out["cells"] = cellsJson(*cells);
    return out;
}

LayoutTemplate DesiredScene::layout() const
{
    return Ip694LayoutCatalog::resolve(cells, templateId);
}

bool DesiredScene::isClearTemplate() const
{
    // Custom cells override the id, so a freeform scene is not a clear one even if its id says so.
    return Ip694LayoutCatalog::isClearTemplateId(templateId) && !isFreeform();
}

// Changes a copy; none for an argument keeps the current value.
DesiredScene DesiredScene::copyWith(std::optional<Ip694Canvas> newCanvas, std::optional<SlotMap> newSlotMap) const
{
    DesiredScene s = *this;
    if (newSlotMap)
        s.slotMap = std::move(*newSlotMap);
    if (newCanvas)
        s.canvas = *newCanvas;
    return s;
}

DesiredScene DesiredScene::withSlot(int slot, std::optional<QString> sourceId) const
{
    DesiredScene s = *this;
    s.slotMap.set(slot, std::move(sourceId));
    return s;
}

int DesiredScene::pendingChangeCount(const std::optional<LastAppliedScene> &applied) const
{
    int count = 0;
    // With nothing applied yet, the baseline is an empty fullscreen scene: one change for any
    // other layout and one for each filled slot. "grid_2x2" with sources in slots 1 and 3 counts
    // 3.
    if (!applied) {
        if (templateId != QLatin1String("full") || isFreeform())
            ++count;
        for (const SlotMap::Entry &e : slotMap.entries())
            if (e.second && !e.second->isEmpty())
                ++count;
        return count;
    }
    const LayoutCells mine = layout().cells;
    const LayoutCells theirs = Ip694LayoutCatalog::resolve(applied->cells, applied->templateId).cells;
    // The resolved cells are compared, not the ids, so custom cells equal to those of a template
    // do not count as a change. However many cells differ, the layout adds just one.
    if (!Ip694LayoutCatalog::sameCells(mine, theirs))
        ++count;
    // Goes over the slots of both scenes, each once, so a source that was applied in a slot the
    // wanted scene no longer has is also seen. The canvas takes no part in the count.
    QList<int> indexes = slotMap.keys();
    for (const int key : applied->slotMap.keys())
        if (!indexes.contains(key))
            indexes.append(key);
    for (const int index : indexes)
        if (!SlotMap::sameEntry(slotMap.value(index), applied->slotMap.value(index)))
            ++count;
    return count;
}

Json SceneRecipe::toJson() const
{
    Json out{{"templateId", templateId}, {"slots", slotMap.toJson()}};
    // Recipes without sources, such as those of layoutShapeOnly, leave the member out instead of
    // writing an empty list.
    if (!sources.isEmpty()) {
        Json list = Json::array();
        for (const Ip694Source &s : sources)
            list.push_back(s.toJson());
        out["sources"] = list;
    }
    return out;
}

// ---- catalog -------------------------------------------------------------------

const LayoutTemplate &Ip694LayoutCatalog::clear()
{
    // No cells, hence no slots and no windows; every other template in the catalog has at least
    // cell 1.
    static const LayoutTemplate t{QStringLiteral("clear"), QStringLiteral("Clear"), {}};
    return t;
}

const LayoutTemplate &Ip694LayoutCatalog::full()
{
    static const LayoutTemplate t{QStringLiteral("full"), QStringLiteral("Fullscreen"), {LayoutCell{1, FracRect{0, 0, 1, 1}}}};
    return t;
}

const LayoutTemplate &Ip694LayoutCatalog::grid2x2()
{
    // Cells are numbered row by row from the top left, so slot 2 is top right and slot 3 bottom
    // left.
    static const LayoutTemplate t{QStringLiteral("grid_2x2"), QStringLiteral("2×2 Grid"),
                                  {cellOf(1, 0, 0, 960, 540), cellOf(2, 960, 0, 960, 540), cellOf(3, 0, 540, 960, 540),
                                   cellOf(4, 960, 540, 960, 540)}};
    return t;
}

const LayoutTemplate &Ip694LayoutCatalog::grid3x3()
{
    static const LayoutTemplate t = [] {
        LayoutTemplate g{QStringLiteral("grid_3x3"), QStringLiteral("3×3 Grid"), {}};
        // Integer division gives the row and the remainder the column: i = 5 yields cell 6 at x 2
        // × 640 = 1280 and y 1 × 360 = 360.
        for (int i = 0; i < 9; ++i)
            g.cells.append(cellOf(i + 1, (i % 3) * 640, (i / 3) * 360, 640, 360));
        return g;
    }();
    return t;
}

const LayoutTemplate &Ip694LayoutCatalog::pipLtr()
{
    // Cell 1 takes the left three quarters at full height; cells 2 to 4 stack on the right, and
    // their 3 × 360 pixels fill the 1080 exactly.
    static const LayoutTemplate t{QStringLiteral("pip_ltr"), QStringLiteral("PiP LTR"),
                                  {cellOf(1, 0, 0, 1440, 1080), cellOf(2, 1440, 0, 480, 360),
                                   cellOf(3, 1440, 360, 480, 360), cellOf(4, 1440, 720, 480, 360)}};
    return t;
}

const LayoutTemplate &Ip694LayoutCatalog::pipRtl()
{
    // The mirror image of pipLtr: the large cell keeps number 1 but starts at x 480, so switching
    // between the two leaves the sources in their roles.
    static const LayoutTemplate t{QStringLiteral("pip_rtl"), QStringLiteral("PiP RTL"),
                                  {cellOf(1, 480, 0, 1440, 1080), cellOf(2, 0, 0, 480, 360), cellOf(3, 0, 360, 480, 360),
                                   cellOf(4, 0, 720, 480, 360)}};
    return t;
}

const LayoutTemplate &Ip694LayoutCatalog::pipTtb()
{
    // The large cell takes the upper 810 of 1080 lines; the three small ones share the remaining
    // 270, each 640 wide.
    static const LayoutTemplate t{QStringLiteral("pip_ttb"), QStringLiteral("PiP TTB"),
                                  {cellOf(1, 0, 0, 1920, 810), cellOf(2, 0, 810, 640, 270), cellOf(3, 640, 810, 640, 270),
                                   cellOf(4, 1280, 810, 640, 270)}};
    return t;
}

const LayoutTemplate &Ip694LayoutCatalog::pipBtt()
{
    // The small cells take the top 270 lines, so the large one starts at y 270 and ends at 1080.
    static const LayoutTemplate t{QStringLiteral("pip_btt"), QStringLiteral("PiP BTT"),
                                  {cellOf(1, 0, 270, 1920, 810), cellOf(2, 0, 0, 640, 270), cellOf(3, 640, 0, 640, 270),
                                   cellOf(4, 1280, 0, 640, 270)}};
    return t;
}

const QList<LayoutTemplate> &Ip694LayoutCatalog::all()
{
    // byId searches this list, so a template missing here is resolved as fullscreen even if it has
    // its own function.
    static const QList<LayoutTemplate> list{clear(), full(), grid2x2(), grid3x3(), pipLtr(), pipRtl(), pipTtb(), pipBtt()};
    return list;
}

std::optional<LayoutTemplate> Ip694LayoutCatalog::byId(const QString &id)
{
    for (const LayoutTemplate &t : all())
        if (t.id == id)
            return t;
    return std::nullopt;
}

// Always yields a layout: non-empty cells first, then the catalog entry, then fullscreen for an
// unknown id. An empty cell list counts as no cells.
LayoutTemplate Ip694LayoutCatalog::resolve(const std::optional<LayoutCells> &cells, const QString &id)
{
    if (cells && !cells->isEmpty())
        return LayoutTemplate::custom(*cells);
    return byId(id).value_or(full());
}

// Compares pairwise in list order, so the same cells in another order are different. Two missing
// lists are equal; a missing list and an empty one are not.
bool Ip694LayoutCatalog::sameCells(const std::optional<LayoutCells> &a, const std::optional<LayoutCells> &b)
{
    if (!a && !b)
        return true;
    if (!a || !b || a->size() != b->size())
        return false;
    for (qsizetype i = 0; i < a->size(); ++i)
        if (a->at(i).index != b->at(i).index || !a->at(i).frac.nearlyEquals(b->at(i).frac))
            return false;
    return true;
}

// ---- recipes -------------------------------------------------------------------

SceneRecipe Ip694IndexRecipes::layoutShapeOnly(const QString &templateId)
{
    // The recipe takes the id of the template found, so an unknown id comes back as "full" with
    // the single slot 1.
    const LayoutTemplate t = Ip694LayoutCatalog::byId(templateId).value_or(Ip694LayoutCatalog::full());
    SceneRecipe recipe{t.id, {}, {}};
    for (const LayoutCell &cell : t.cells)
        recipe.slotMap.set(cell.index, std::nullopt);
    return recipe;
}

// Carries only the source it uses; with no sources there is nothing to show, and the answer is
// none.
std::optional<SceneRecipe> Ip694IndexRecipes::fullscreenFirstSource(const QList<Ip694Source> &sources)
{
    if (sources.isEmpty())
        return std::nullopt;
    SceneRecipe recipe{QStringLiteral("full"), {}, {sources.first()}};
    recipe.slotMap.set(1, sources.first().id);
    return recipe;
}

SceneRecipe Ip694IndexRecipes::indexedLayout(const QList<Ip694Source> &sources, const QString &templateId)
{
    // The whole source list goes along, including sources beyond the number of cells that no slot
    // refers to.
    return SceneRecipe{templateId, slotsBySourceIndex(sources, templateId), sources};
}

SlotMap Ip694IndexRecipes::slotsBySourceIndex(const QList<Ip694Source> &sources, const QString &templateId)
{
    const LayoutTemplate t = Ip694LayoutCatalog::byId(templateId).value_or(Ip694LayoutCatalog::full());
    SlotMap slotMap;
    for (const LayoutCell &cell : t.cells) {
        // Cell indexes start at 1 and list positions at 0. Two sources on "grid_2x2" fill slots 1
        // and 2, while slots 3 and 4 are set without a source, so every cell has its entry.
        const int position = cell.index - 1;
        slotMap.set(cell.index, position >= 0 && position < sources.size() ? std::optional<QString>(sources.at(position).id)
                                                                          : std::nullopt);
    }
    return slotMap;
}

} // namespace kelzo::kv751
