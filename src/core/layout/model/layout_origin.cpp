#include "core/layout/model/layout_origin.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelzo::layout {

namespace {

// An object's members as the list they are kept in.
using Members = std::vector<std::pair<const std::string, Json>>;

const Members &membersOf(const Json &object)
{
    return object.get_ref<const Json::object_t &>();
}

Members &membersOf(Json &object)
{
    return object.get_ref<Json::object_t &>();
}
constexpr size_t none = size_t(-1);
// The place of a read key that the kind knows and no longer writes.
constexpr size_t dropped = size_t(-2);

// The place of key among the members; the same place is looked at first, as
// the keys of a text the model wrote come in the model's order.
size_t placeOf(const Members &members, const std::string &key, size_t guess)
{
    if (guess < members.size() && members[guess].first == key)
        return guess;
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].first == key)
            return i;
    return none;
}

// Whether two equal values have one text: the same kinds of number all
// through.
bool sameForm(const Json &a, const Json &b)
{
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        auto left = a.begin();
        for (auto right = b.begin(); left != a.end() && right != b.end(); ++left, ++right)
            if (!sameForm(*left, *right))
                return false;
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (!sameForm(a[i], b[i]))
                return false;
    }
    return true;
}

bool isListKey(const std::string &key, std::initializer_list<std::string_view> lists)
{
    return std::find(lists.begin(), lists.end(), std::string_view(key)) != lists.end();
}

Json withoutLists(const Json &object, std::initializer_list<std::string_view> lists)
{
    if (lists.size() == 0 || !object.is_object())
        return object;
    Json copy = Json::object();
    for (const auto &[key, value] : membersOf(object))
        if (!isListKey(key, lists))
            membersOf(copy).emplace_back(key, value);
    return copy;
}

// Which value each read key takes, the read one or the written one.
struct MergePlan
{
    std::vector<size_t> writtenPlace; // per read key: its place among the written keys
    std::vector<bool> keepRead;       // per read key
    std::vector<bool> wasRead;        // per written key
};

MergePlan planMerge(const Members &read, const Members &written)
{
    MergePlan plan;
    plan.writtenPlace.resize(read.size());
    plan.keepRead.assign(read.size(), false);
    plan.wasRead.assign(written.size(), false);
    for (size_t i = 0; i < read.size(); ++i) {
        plan.writtenPlace[i] = placeOf(written, read[i].first, i);
        if (plan.writtenPlace[i] != none)
            plan.wasRead[plan.writtenPlace[i]] = true;
    }
    return plan;
}

// The merged object of a read object that holds every written key; lists are
// left out unless withLists, when their written values are moved in.
Json assemble(const Members &read, Members &written, const MergePlan &plan,
              std::initializer_list<std::string_view> lists, bool withLists)
{
    Json result = Json::object();
    Members &out = membersOf(result);
    out.reserve(read.size() + written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        const auto &[key, value] = read[i];
        const size_t place = plan.writtenPlace[i];
        if (place == dropped)
            continue;
        if (place == none)
            out.emplace_back(key, value);
        else if (isListKey(key, lists))
            withLists ? void(out.emplace_back(key, std::move(written[place].second))) : void();
        else if (plan.keepRead[i])
            out.emplace_back(key, value);
        else
            out.emplace_back(key, withLists ? std::move(written[place].second) : written[place].second);
    }
    return result;
}

} // namespace

Json withOrigin(Json written, const JsonOrigin &origin, JsonRewrite rewrite,
                std::initializer_list<std::string_view> lists, const QStringList &known)
{
    if (!origin || !written.is_object())
        return written;
    const Members &read = membersOf(origin.object());
    Members &own = membersOf(written);

    // A text the model wrote, read and not changed since: the same keys in
    // the same order with equal values. Only the number forms may differ
    // (inside lists and objects too), and the written object takes the read
    // ones.
    bool asWritten = read.size() == own.size();
    for (size_t i = 0; i < read.size() && asWritten; ++i)
        asWritten = read[i].first == own[i].first
                    && (isListKey(read[i].first, lists) || read[i].second == own[i].second);
    if (asWritten) {
        for (size_t i = 0; i < read.size(); ++i)
            if (!isListKey(read[i].first, lists) && !sameForm(read[i].second, own[i].second))
                own[i].second = read[i].second;
        return written;
    }

    MergePlan plan = planMerge(read, own);
    for (size_t i = 0; i < read.size(); ++i)
        if (plan.writtenPlace[i] == none && known.contains(QString::fromStdString(read[i].first)))
            plan.writtenPlace[i] = dropped;

    // Nothing changed since the read: every written value is the one read.
    bool unchanged = true;
    for (size_t j = 0; j < own.size() && unchanged; ++j)
        unchanged = plan.wasRead[j];
    for (size_t i = 0; i < read.size() && unchanged; ++i) {
        const size_t place = plan.writtenPlace[i];
        plan.keepRead[i] = place < own.size() && !isListKey(read[i].first, lists);
        unchanged = place >= own.size() || isListKey(read[i].first, lists) || read[i].second == own[place].second;
    }
    if (unchanged)
        return assemble(read, own, plan, lists, true);

    // A read object that lacks keys the model writes is written as the model
    // writes it, with the keys it does not know after them.
    bool complete = true;
    for (size_t j = 0; j < own.size() && complete; ++j)
        complete = plan.wasRead[j];
    if (!complete) {
        Json merged = withoutLists(written, lists);
        for (size_t i = 0; i < read.size(); ++i)
            if (plan.writtenPlace[i] == none)
                membersOf(merged).emplace_back(read[i].first, read[i].second);
        if (membersOf(merged).size() == membersOf(withoutLists(written, lists)).size())
            return written;
        try {
            if (withoutLists(rewrite(merged), lists) != withoutLists(written, lists))
                return written;
        } catch (const std::exception &) {
            return written;
        }
        for (size_t i = 0; i < read.size(); ++i)
            if (plan.writtenPlace[i] == none)
                membersOf(written).emplace_back(read[i].first, read[i].second);
        return written;
    }

    // A value the model still holds as read keeps its read form; one that
    // an edit or the model's reading changed is written as the model writes it.
    for (size_t i = 0; i < read.size(); ++i) {
        const size_t place = plan.writtenPlace[i];
        plan.keepRead[i] = place < own.size() && !isListKey(read[i].first, lists) && read[i].second == own[place].second;
    }

    // A merge is kept only when it reads back as what the model holds;
    // failing that, the read order and unknown keys with every value as
    // written; failing that too, the object as written.
    const Json expected = withoutLists(written, lists);
    const auto readsBack = [&](const MergePlan &candidate) {
        try {
            return withoutLists(rewrite(assemble(read, own, candidate, lists, false)), lists) == expected;
        } catch (const std::exception &) {
            return false;
        }
    };
    if (readsBack(plan))
        return assemble(read, own, plan, lists, true);
    std::fill(plan.keepRead.begin(), plan.keepRead.end(), false);
    if (readsBack(plan))
        return assemble(read, own, plan, lists, true);
    return written;
}

namespace {

bool holdsNonFinite(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_float: return !std::isfinite(value.get<double>());
    case Json::value_t::object:
        for (const auto &member : membersOf(value))
            if (holdsNonFinite(member.second))
                return true;
        return false;
    case Json::value_t::array:
        for (const Json &element : value.get_ref<const Json::array_t &>())
            if (holdsNonFinite(element))
                return true;
        return false;
    default: return false;
    }
}

} // namespace

void appendJsonText(std::string &out, bool &nonFinite, const Json &value)
{
    nonFinite = nonFinite || holdsNonFinite(value);
    nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char>(out), ' ',
                                              Json::error_handler_t::replace);
    writer.dump(value, false, false, 0);
}

void appendWithOrigin(std::string &out, bool &nonFinite, Json written, const JsonOrigin &origin, JsonRewrite rewrite,
                      std::initializer_list<std::string_view> lists, const QStringList &known,
                      const std::vector<std::string> &listTexts)
{
    const Json merged = withOrigin(std::move(written), origin, rewrite, lists, known);
    if (!merged.is_object()) {
        appendJsonText(out, nonFinite, merged);
        return;
    }
    out += '{';
    bool first = true;
    for (const auto &[key, value] : membersOf(merged)) {
        if (!first)
            out += ',';
        first = false;
        appendJsonText(out, nonFinite, Json(key));
        out += ':';
        const auto list = std::find(lists.begin(), lists.end(), std::string_view(key));
        if (list != lists.end() && size_t(list - lists.begin()) < listTexts.size())
            out += listTexts[size_t(list - lists.begin())];
        else
            appendJsonText(out, nonFinite, value);
    }
    out += '}';
}

} // namespace kelzo::layout
