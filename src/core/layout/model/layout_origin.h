#pragma once

// What an object of a stored layout was read from. A write puts back what no
// reader of this version knows, in its place, with the key order and the
// number forms of the text it came from, so a layout read and written again
// without an edit is the same text; what an edit changed is written as the
// model writes it. Objects the program made have no origin and are written as
// the model writes them.
#include "core/common/json.h"

#include <QStringList>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace kelzo::layout {

// The written object of a kind, reading the object it is given and writing
// it again; it may throw for an object it does not read.
using JsonRewrite = Json (*)(const Json &object);

class JsonOrigin
{
public:
    JsonOrigin() = default;
    // The object inside the shared document it was read from; none for
    // anything but an object.
    JsonOrigin(const std::shared_ptr<const Json> &document, const Json &object)
    {
        if (object.is_object())
            m_object = std::shared_ptr<const Json>(document, &object);
    }

    JsonOrigin(const JsonOrigin &other) noexcept : m_object(other.m_object), m_written(other.written()) {}
    JsonOrigin &operator=(const JsonOrigin &other) noexcept
    {
        m_object = other.m_object;
        m_written.store(other.written());
        return *this;
    }

    explicit operator bool() const { return bool(m_object); }
    const Json &object() const { return *m_object; }

    // The place a value was read from is no part of the value.
    bool operator==(const JsonOrigin &) const { return true; }

    // The text last written for the object from this origin, with the state
    // of the object it was written from: a write of an object found in that
    // state again takes the text as it is. Kept by const writers, possibly on
    // several threads, hence atomic.
    struct Written
    {
        std::shared_ptr<const void> state;
        const std::type_info *kind = nullptr;
        std::string text;
        // The text holds null for a number that is not finite.
        bool nonFinite = false;
    };
    std::shared_ptr<const Written> written() const { return m_written.load(std::memory_order_acquire); }
    void keepWritten(std::shared_ptr<const Written> written) const
    {
        m_written.store(std::move(written), std::memory_order_release);
    }

private:
    std::shared_ptr<const Json> m_object;
    mutable std::atomic<std::shared_ptr<const Written>> m_written;
};

// The object as written, merged with the one it was read from. A read object
// that holds every key the kind writes keeps its key order and the keys no
// reader knows in their place, and each value the model still holds as read
// keeps its read form; a read key that the kind knows and no longer writes is
// left out. A read object that lacks keys is written as the model writes it,
// with the keys no reader knows after them. The keys in lists hold lists of
// objects written (and merged) each on their own and are taken as written. A
// merge of changed values is kept only when it reads back as the written
// object; otherwise the written object is returned.
Json withOrigin(Json written, const JsonOrigin &origin, JsonRewrite rewrite,
                std::initializer_list<std::string_view> lists = {}, const QStringList &known = {});

// The text of withOrigin's object without the tree of its lists: written
// holds an empty list under each of lists, and listTexts[i] is the text of the
// list under lists[i]. Appends what dumping the whole merged object gives.
void appendWithOrigin(std::string &out, bool &nonFinite, Json written, const JsonOrigin &origin, JsonRewrite rewrite,
                      std::initializer_list<std::string_view> lists, const QStringList &known,
                      const std::vector<std::string> &listTexts);

// Appends the compact text of a value, as Json::dump writes it. A number
// that is not finite has no JSON form: it is written as null, as dump does,
// and sets nonFinite, so that a writer that must not store it can refuse.
void appendJsonText(std::string &out, bool &nonFinite, const Json &value);

// Appends the text of an object's written object, write(), as withOrigin
// merges it with origin; or the text kept from the last write from origin
// when same(state) finds the object as it was then. Either way nonFinite
// tells a number with no JSON form, as appendJsonText does. makeState() gives the
// state a later write compares, a State that holds no origin.
template <typename State, typename Same, typename MakeState, typename Write>
void appendKeptText(std::string &out, bool &nonFinite, const JsonOrigin &origin, Same same, MakeState makeState,
                    Write write)
{
    if (!origin) {
        appendJsonText(out, nonFinite, write());
        return;
    }
    if (const std::shared_ptr<const JsonOrigin::Written> kept = origin.written();
        kept && kept->state && *kept->kind == typeid(State) && same(*static_cast<const State *>(kept->state.get()))) {
        out += kept->text;
        nonFinite = nonFinite || kept->nonFinite;
        return;
    }
    auto fresh = std::make_shared<JsonOrigin::Written>();
    appendJsonText(fresh->text, fresh->nonFinite, write());
    std::shared_ptr<const State> state = makeState();
    fresh->state = state;
    fresh->kind = &typeid(State);
    out += fresh->text;
    nonFinite = nonFinite || fresh->nonFinite;
    origin.keepWritten(std::move(fresh));
}

// Appends a list's text, each element written by write(element).
template <typename List, typename Write>
void appendJsonList(std::string &out, const List &list, Write write)
{
    out += '[';
    bool first = true;
    for (const auto &element : list) {
        if (!first)
            out += ',';
        first = false;
        write(element);
    }
    out += ']';
}

} // namespace kelzo::layout
