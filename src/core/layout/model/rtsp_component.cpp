/*
 * Reads, writes and copies the stream component, whose main data is an ordered list of pairs from
 * variable value to URL. Reading accepts three shapes of that list, while toJson produces just the
 * current one. Many fields are left out of the written object when unset or at their default, and
 * fromJson fills in the same defaults. copyWithLayout lays a set of changes over a full copy.
 */
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/layout_json.h"

namespace kelzo::layout {

namespace {

// A null URL becomes an empty text rather than being dropped, so the entry keeps its key and the
// ones after it do not shift.
QString textOrEmpty(const Json &value)
{
    return value.is_null() ? QString() : valueText(value);
}

// From the first of the current and the two earlier keys that holds a value.
StreamUrlMap readStreamList(const Json &object)
{
    StreamUrlMap urls;
    // A value under this key ends the search even when it is empty or no object, so a list the
    // user has emptied does not bring back URLs from an earlier key.
    if (const Json &map = jsonMember(object, "streamUrlByValue"); !map.is_null()) {
        if (map.is_object())
            for (auto it = map.begin(); it != map.end(); ++it)
                urls.append({QString::fromStdString(it.key()), textOrEmpty(*it)});
        return urls;
    }
    if (const Json &list = jsonMember(object, "streamUrls"); !list.is_null()) {
        // The position serves as the variable value: the size before each append gives "0", "1",
        // "2", so ["a", "b"] becomes "0" to a and "1" to b.
        if (list.is_array())
            for (const Json &url : list)
                urls.append({QString::number(urls.size()), textOrEmpty(url)});
        return urls;
    }
    if (const auto url = optionalText(object, "rtspUrl"))
        urls.append({QStringLiteral("0"), *url});
    return urls;
}

} // namespace

RTSPComponent::RTSPComponent(QString id_, StreamUrlMap urls, double x_, double y_, double width_, double height_)
    : UIComponent(QStringLiteral("rtsp"), std::move(id_), x_, y_, width_, height_), streamUrlByValue(std::move(urls))
{
}

RTSPComponent RTSPComponent::fromJson(const Json &object)
{
    RTSPComponent stream;
    stream.readCommonJson(object);
    stream.streamUrlByValue = readStreamList(object);
    stream.variableId = optionalText(object, "variableId");
    stream.tapActions = LayoutActionItem::listFromJson(jsonMember(object, "tapActions"));
    stream.tapTrigger = optionalText(object, "tapTrigger").value_or(QStringLiteral("fullArea"));
    stream.mpvOptions = optionalText(object, "mpvOptions").value_or(QString());
    stream.fit = parseImageFit(jsonMember(object, "fit"));
    stream.lockAspectRatio = optionalBool(object, "lockAspectRatio").value_or(false);
    stream.aspectRatio = optionalReal(object, "aspectRatio");
    stream.locked = optionalBool(object, "locked").value_or(false);
    stream.sourceWidth = optionalReal(object, "sourceWidth");
    stream.sourceHeight = optionalReal(object, "sourceHeight");
    return stream;
}

Json RTSPComponent::toJson() const
{
    Json object = commonJson();
    Json urls = Json::object();
    // Assignment by key means that a value listed twice is written once, with its last URL.
    for (const auto &[value, url] : streamUrlByValue)
        urls[value.toStdString()] = url;
    put(object, "streamUrlByValue", urls);
    if (variableId)
        put(object, "variableId", *variableId);
    if (!tapActions.isEmpty())
        put(object, "tapActions", LayoutActionItem::listToJson(tapActions));
    // Has to name the same default as fromJson, since a missing key is read as that default.
    if (tapTrigger != QLatin1String("fullArea"))
        put(object, "tapTrigger", tapTrigger);
    // Trimming only decides whether there is something to write; the options themselves go out
    // with their spaces.
    if (!mpvOptions.trimmed().isEmpty())
        put(object, "mpvOptions", mpvOptions);
    if (fit != ImageFit::cover)
        put(object, "fit", imageFitName(fit));
    if (lockAspectRatio)
        put(object, "lockAspectRatio", true);
    if (aspectRatio)
        put(object, "aspectRatio", *aspectRatio);
    if (locked)
        put(object, "locked", true);
    if (sourceWidth)
        put(object, "sourceWidth", *sourceWidth);
    if (sourceHeight)
        put(object, "sourceHeight", *sourceHeight);
    putGroupIndexValues(object);
    return object;
}

RTSPComponent RTSPComponent::copyWithLayout(const Changes &changes) const
{
    // Starting from a full copy carries along the members that Changes does not name, such as
    // origin.
    RTSPComponent copy = *this;
    copy.x = changes.x.value_or(x);
    copy.y = changes.y.value_or(y);
    copy.width = changes.width.value_or(width);
    copy.height = changes.height.value_or(height);
    copy.zIndex = changes.zIndex.value_or(zIndex);
    // The style has two levels of optional: an unset outer one keeps the current style, while a
    // set outer one holding none removes it.
    if (changes.style)
        copy.style = *changes.style;
    copy.streamUrlByValue = changes.streamUrlByValue.value_or(streamUrlByValue);
    if (changes.setVariableId)
        copy.variableId = changes.variableId;
    // The copy already holds these items, so it is emptied first; otherwise the appends below
    // would double them.
    copy.tapActions.clear();
    if (changes.tapActions)
        copy.tapActions = *changes.tapActions;
    else
        for (const LayoutActionItem &item : tapActions)
            copy.tapActions.append(item.copyWith());
    copy.tapTrigger = changes.tapTrigger.value_or(tapTrigger);
    copy.mpvOptions = changes.mpvOptions.value_or(mpvOptions);
    copy.fit = changes.fit.value_or(fit);
    copy.lockAspectRatio = changes.lockAspectRatio.value_or(lockAspectRatio);
    // An unset aspectRatio already means "unchanged", so removal needs its own flag, which wins
    // over a given ratio. With 1.5 stored, the flag gives none, a change to 2.0 gives 2.0, and
    // neither keeps 1.5.
    copy.aspectRatio =
        changes.clearAspectRatio ? std::nullopt : (changes.aspectRatio ? changes.aspectRatio : aspectRatio);
    copy.locked = changes.locked.value_or(locked);
    // Through Changes the source size can be replaced but not removed.
    if (changes.sourceWidth)
        copy.sourceWidth = changes.sourceWidth;
    if (changes.sourceHeight)
        copy.sourceHeight = changes.sourceHeight;
    return copy;
}

RTSPComponent RTSPComponent::copyWithLayout() const
{
    return copyWithLayout(Changes());
}

const QStringList &RTSPComponent::ownKeys()
{
    static const QStringList keys{
        QStringLiteral("streamUrlByValue"), QStringLiteral("tapActions"), QStringLiteral("tapTrigger"),
        QStringLiteral("mpvOptions"), QStringLiteral("fit"), QStringLiteral("aspectRatio"),
        QStringLiteral("lockAspectRatio"), QStringLiteral("locked"), QStringLiteral("sourceWidth"),
        QStringLiteral("sourceHeight")};
    return keys;
}

// The order of the pairs in streamUrlByValue counts, so the same URLs in another order make two
// components unequal.
bool RTSPComponent::operator==(const RTSPComponent &) const = default;

} // namespace kelzo::layout
