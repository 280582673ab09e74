#pragma once

// What an object of a stored layout was read from. A write puts back what no
// reader of this version knows, in its place, with the key order and the
// number forms of the text it came from, so a layout read and written again
// without an edit is the same text; what an edit changed is written as the
// model writes it. Objects the program made have no origin and are written as
// the model writes them.
#include "core/common/json.h"

#include <QStringList>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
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

    explicit operator bool() const { return bool(m_object); }
    const Json &object() const { return *m_object; }

    // The place a value was read from is no part of the value.
    bool operator==(const JsonOrigin &) const { return true; }

private:
    std::shared_ptr<const Json> m_object;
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
void appendWithOrigin(std::string &out, Json written, const JsonOrigin &origin, JsonRewrite rewrite,
                      std::initializer_list<std::string_view> lists, const QStringList &known,
                      const std::vector<std::string> &listTexts);

// Appends the compact text of a value, as Json::dump writes it.
void appendJsonText(std::string &out, const Json &value);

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
