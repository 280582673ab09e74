/*
 * Replaces credentials in a layout's JSON with a fixed mask text and later puts the stored values
 * back where that mask returns. Hiding first gathers the ids of login commands, then walks the
 * tree; restoring indexes the stored commands by id, then walks the submitted and stored trees
 * side by side. Secrets inside a request text are located as spans by requestSpans in both
 * directions, so a change to its rules affects hiding and restoring alike. The functions for text
 * fields wrap the tree functions with a parse and a dump.
 */
#include "core/web_config/layout_credentials.h"

#include "core/web_config/web_config_redaction.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace kelzo::webconfig {

namespace {

// The mask as JSON strings hold it. Request texts compare against kHidden itself, so both must
// remain the same text.
const std::string kMaskText = kHidden.toStdString();

// An empty string stays visible as empty, and a value already masked is not counted as hidden
// again. Numbers, booleans and null are refused; objects and arrays can be masked whole.
bool isMaskable(const Json &value)
{
    if (value.is_string())
        return !value.get_ref<const std::string &>().empty() && value.get_ref<const std::string &>() != kMaskText;
    return value.is_object() || value.is_array();
}

QString keyOf(const std::string &key)
{
    return QString::fromStdString(key);
}

// A secret part of a request text: where it is and what kind it is, so a
// restore can pair it with the stored value of the same kind.
struct Span {
    // Position in the whole request text, not in the word it was found in.
    qsizetype start = 0;
    qsizetype length = 0;
    QString kind;
};

struct Word {
    // The quotes are left out but escapes stay unresolved, so an index into the text plus this
    // start is a position in the request.
    qsizetype start = 0;  // of its content (inside quotes when quoted whole)
    qsizetype length = 0;
    QString text;
};

// Shell-like words of a command line with where their content sits in it.
QList<Word> wordsOf(const QString &text)
{
    QList<Word> words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // A backslash before a newline counts as a gap, so a command continued over several lines
        // splits like one on a single line.
        while (i < n && (text[i].isSpace() || (text[i] == u'\\' && i + 1 < n && text[i + 1] == u'\n')))
            ++i;
        if (i >= n)
            break;
        const qsizetype begin = i;
        QChar quote;
        while (i < n) {
            const QChar c = text[i];
            if (!quote.isNull()) {
                // Within double quotes a backslash takes the next character with it, so an escaped
                // quote does not end the word. Within single quotes it is an ordinary character.
                if (c == u'\\' && quote == u'"' && i + 1 < n)
                    ++i;
                else if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c.isSpace()) {
                break;
            } else if (c == u'\\' && i + 1 < n) {
                ++i;
            }
            ++i;
        }
        Word word;
        word.start = begin;
        word.length = i - begin;
        const qsizetype len = word.length;
        // Strips the quotes when the word opens and closes with the same one: 'a b' at 0 has
        // length 5 and becomes start 1, length 3. The length test keeps a lone quote from giving a
        // negative length.
        if (len >= 2 && (text[begin] == u'"' || text[begin] == u'\'') && text[i - 1] == text[begin]) {
            word.start = begin + 1;
            word.length = len - 2;
        }
        word.text = text.mid(word.start, word.length);
        words.append(word);
    }
    return words;
}

void addUserInfoSpans(const QString &text, qsizetype offset, QList<Span> &spans)
{
    // Captures user and password together: in ://a:b@host found at offset 10, the span starts at
    // 13 with length 3. Excluding slash, ? and # keeps an @ later in the path from matching.
    static const QRegularExpression userInfo(QStringLiteral("://([^/\\s@'\"?#]+)@"));
    auto it = userInfo.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        spans.append({offset + m.capturedStart(1), m.capturedLength(1), QStringLiteral("userinfo")});
    }
}

QList<Span> curlSpans(const QString &text)
{
    QList<Span> spans;
    const QList<Word> words = wordsOf(text);
    auto option = [](const QString &word, std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (word == QLatin1String(name))
                return true;
        return false;
    };
    for (qsizetype i = 0; i < words.size(); ++i) {
        const Word &word = words[i];
        const bool hasNext = i + 1 < words.size();
        // An option with a separate value consumes the next word, so the value is not examined as
        // an option itself. Proxy and server users share one kind and are told apart by their
        // order.
        if (option(word.text, {"-u", "--user", "-U", "--proxy-user"}) && hasNext) {
            const Word &value = words[++i];
            spans.append({value.start, value.length, QStringLiteral("user")});
        } else if (option(word.text, {"-b", "--cookie"}) && hasNext) {
            const Word &value = words[++i];
            spans.append({value.start, value.length, QStringLiteral("cookie")});
        } else if (option(word.text, {"-H", "--header", "--proxy-header"}) && hasNext) {
            const Word &value = words[++i];
            const qsizetype colon = value.text.indexOf(u':');
            // The header name stays readable and the rest is hidden, scheme included: in
            // "Authorization: Basic abc" the colon is at 13, so the span starts at 15 and covers
            // "Basic abc".
            if (colon > 0 && isCredentialName(value.text.left(colon).trimmed())) {
                qsizetype from = colon + 1;
                while (from < value.text.size() && value.text[from] == u' ')
                    ++from;
                if (from < value.text.size())
                    spans.append({value.start + from, value.length - from,
                                  QStringLiteral("header:") + value.text.left(colon).trimmed().toLower()});
            }
        } else if (word.text.startsWith(QLatin1String("--user=")) || word.text.startsWith(QLatin1String("--cookie="))) {
            // For --user=a:b this is 7, which leaves the span a:b of length 3.
            const qsizetype eq = word.text.indexOf(u'=') + 1;
            spans.append({word.start + eq, word.length - eq,
                          word.text.startsWith(QLatin1String("--user=")) ? QStringLiteral("user")
                                                                          : QStringLiteral("cookie")});
        } else if (word.text.size() > 2 && (word.text.startsWith(QLatin1String("-u")) || word.text.startsWith(QLatin1String("-b")))
                   && !word.text.startsWith(QLatin1String("--"))) {
            // The value is joined to the short option, as in -ua:b. It gets the same kind as the
            // separate form, so a stored value still pairs after the request is rewritten from one
            // form to the other.
            spans.append({word.start + 2, word.length - 2,
                          word.text[1] == u'u' ? QStringLiteral("user") : QStringLiteral("cookie")});
        } else {
            // Any other word, such as the address of the request, may carry a user part.
            addUserInfoSpans(word.text, word.start, spans);
        }
    }
    return spans;
}

// A fetch call or any other text: quoted "name": "value" pairs with a
// credential name, and the user part of addresses.
QList<Span> quotedPairSpans(const QString &text)
{
    QList<Span> spans;
    // The backreferences make each closing quote match its opening one, and an escaped quote stays
    // part of the value. "Cookie": "a=1" yields the span a=1 with kind header:cookie.
    static const QRegularExpression pair(
        QStringLiteral("([\"'])([A-Za-z0-9_-]+)\\1\\s*:\\s*([\"'])((?:\\\\.|(?!\\3).)*)\\3"));
    auto it = pair.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (isCredentialName(m.captured(2)) && m.capturedLength(4) > 0)
            spans.append({m.capturedStart(4), m.capturedLength(4), QStringLiteral("header:") + m.captured(2).toLower()});
    }
    addUserInfoSpans(text, 0, spans);
    return spans;
}

QList<Span> requestSpans(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Trimming serves the test for curl; the spans are taken from the untrimmed text so that their
    // positions fit what the callers edit.
    QList<Span> spans = trimmed.startsWith(QLatin1String("curl"), Qt::CaseInsensitive) ? curlSpans(text)
                                                                                         : quotedPairSpans(text);
    // Pairs and user parts are gathered in separate passes. Both callers need ascending order:
    // hiding replaces from the end, and restoring carries a running shift.
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.start < b.start; });
    return spans;
}

// Ids of the commands that other commands run to log in again.
void collectLoginIds(const Json &node, QSet<QString> &ids)
{
    if (node.is_object()) {
        const auto reauth = node.find("reauthCommandId");
        // An empty id is left out, since textOf also gives an empty string for a missing id and
        // such commands would then count as logins.
        if (reauth != node.end() && reauth->is_string() && !reauth->get_ref<const std::string &>().empty())
            ids.insert(keyOf(reauth->get<std::string>()));
        for (const Json &child : node)
            collectLoginIds(child, ids);
    } else if (node.is_array()) {
        for (const Json &child : node)
            collectLoginIds(child, ids);
    }
}

bool isCommand(const Json &node)
{
    return node.is_object() && node.contains("protocol") && node.contains("payload") && node.contains("id");
}

// A missing key and a value that is not a string both give an empty string, so callers need no
// type check.
QString textOf(const Json &node, const char *key)
{
    const auto it = node.find(key);
    return it != node.end() && it->is_string() ? keyOf(it->get<std::string>()) : QString();
}

// A command sent over TCP or telnet whose payload is a login: one that others
// run to log in again, or one named for it.
bool isLoginCommand(const Json &command, const QSet<QString> &loginIds)
{
    // A command with another protocol value is still covered by the key and request-text rules of
    // hideNode.
    if (textOf(command, "protocol") != QLatin1String("tcp"))
        return false;
    if (loginIds.contains(textOf(command, "id")))
        return true;
    // The words match anywhere in the lowered name, so "Re-auth display" counts through "auth".
    const QString name = textOf(command, "name").toLower();
    for (const char *word : {"login", "log in", "logon", "auth", "credential", "password"})
        if (name.contains(QLatin1String(word)))
            return true;
    return false;
}

// Masks in place and reports whether anything was replaced; hideLayoutTextCredentials relies on
// that to hand back an untouched field as it was.
bool hideNode(Json &node, const QSet<QString> &loginIds)
{
    bool hidden = false;
    if (node.is_object()) {
        if (isCommand(node) && isLoginCommand(node, loginIds)) {
            // These keys do not look like credential names, so the key rule below would leave a
            // login's payload visible.
            for (const char *key : {"payload", "payloadString"}) {
                const auto it = node.find(key);
                if (it != node.end() && isMaskable(*it) && it->is_string()) {
                    *it = kMaskText;
                    hidden = true;
                }
            }
        }
        // Header lists of name/value pairs.
        for (const char *nameKey : {"name", "key", "header"}) {
            // In {"name": "Authorization", "value": "x"} the secret sits under the plain key
            // "value", so the neighbouring name has to decide.
            const auto name = node.find(nameKey);
            const auto value = node.find("value");
            if (name != node.end() && name->is_string() && value != node.end() && value->is_string()
                && isMaskable(*value) && isCredentialName(keyOf(name->get<std::string>()))) {
                *value = kMaskText;
                hidden = true;
            }
        }
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (it.key() == "httpAdvancedRequest" && it.value().is_string()) {
                // A request text is masked in part, which leaves its address and other options
                // readable.
                const QString text = keyOf(it.value().get<std::string>());
                const QString masked = hideRequestTextCredentials(text);
                if (masked != text) {
                    it.value() = masked.toStdString();
                    hidden = true;
                }
            } else if (isCredentialName(keyOf(it.key())) && isMaskable(it.value())) {
                // A list or object collapses into one mask: "tokens": ["a", "b"] becomes a single
                // string, and restoreNode later puts the whole list back.
                it.value() = kMaskText;
                hidden = true;
            } else {
                // The call stands before the || so that an earlier hit cannot short-circuit it and
                // leave this child unmasked.
                hidden = hideNode(it.value(), loginIds) || hidden;
            }
        }
    } else if (node.is_array()) {
        for (Json &child : node)
            hidden = hideNode(child, loginIds) || hidden;
    }
    return hidden;
}

// The map points into the stored tree, which must outlive it and stay unmodified while it is used.
void collectCommands(const Json &node, QHash<QString, const Json *> &byId)
{
    if (node.is_object()) {
        if (isCommand(node)) {
            const QString id = textOf(node, "id");
            // The first command with an id wins over later duplicates, and commands without a
            // usable id are not indexed.
            if (!id.isEmpty() && !byId.contains(id))
                byId.insert(id, &node);
        }
        for (const Json &child : node)
            collectCommands(child, byId);
    } else if (node.is_array()) {
        for (const Json &child : node)
            collectCommands(child, byId);
    }
}

// A null parent gives a null child, so a subtree with no stored counterpart can be walked like any
// other and its masks counted as missing.
const Json *childOf(const Json *stored, const std::string &key)
{
    if (!stored || !stored->is_object())
        return nullptr;
    const auto found = stored->find(key);
    return found == stored->end() ? nullptr : &*found;
}

void restoreNode(Json &node, const Json *stored, const QHash<QString, const Json *> &commands, CredentialRestore &out)
{
    if (node.is_object()) {
        // A command takes its values from the stored command of the same id,
        // wherever the list has moved it.
        if (isCommand(node)) {
            const Json *match = commands.value(textOf(node, "id"));
            if (match)
                stored = match;
        }
        for (auto it = node.begin(); it != node.end(); ++it) {
            const Json *storedChild = childOf(stored, it.key());
            Json &value = it.value();
            // A value equal to the mask means it came back unedited. Text typed over it does not
            // match and is kept as submitted.
            if (value.is_string() && value.get_ref<const std::string &>() == kMaskText) {
                // A stored value that is itself the mask holds nothing to restore, so it counts as
                // missing.
                if (storedChild && !(storedChild->is_string() && storedChild->get_ref<const std::string &>() == kMaskText)) {
                    value = *storedChild;
                    ++out.restored;
                } else {
                    ++out.missing;
                }
            } else if (it.key() == "httpAdvancedRequest" && value.is_string()
                       && value.get_ref<const std::string &>().find(kMaskText) != std::string::npos) {
                const QString storedText = storedChild && storedChild->is_string() ? keyOf(storedChild->get<std::string>())
                                                                                   : QString();
                // One text adds at most one to restored but one to missing for each mask left
                // over: with three masked parts and two stored values, both counters rise by one.
                int missing = 0;
                const QString submitted = keyOf(value.get<std::string>());
                const QString restored = restoreRequestTextCredentials(submitted, storedText, &missing);
                if (restored != submitted)
                    ++out.restored;
                out.missing += missing;
                value = restored.toStdString();
            } else {
                restoreNode(value, storedChild, commands, out);
            }
        }
    } else if (node.is_array()) {
        // Elements pair by index, and past the stored end they get null. If commands A, B return
        // as B, A, element 0 is handed stored A and then switches to stored B by its id.
        for (size_t i = 0; i < node.size(); ++i)
            restoreNode(node[i], stored && stored->is_array() && i < stored->size() ? &(*stored)[i] : nullptr,
                        commands, out);
    }
}

} // namespace

bool isCredentialName(const QString &name)
{
    // Lowering and dropping separators lets one fragment cover several spellings: X-Api-Key
    // becomes xapikey and api_key becomes apikey, and both contain "apikey".
    QString lower = name.toLower();
    lower.remove(u'-');
    lower.remove(u'_');
    lower.remove(u' ');
    // A fetch call's "credentials" option says whether cookies go, not what they are.
    if (lower == QLatin1String("credentials"))
        return false;
    // Fragments match anywhere in the name, so Set-Cookie is found through "cookie". A name like
    // tokenCount matches too, but isMaskable leaves a numeric value alone.
    static const char *const fragments[] = {"authorization", "password", "passwd", "secret", "token", "cookie",
                                            "credential", "apikey", "authkey", "sessionkey", "pairingkey",
                                            "privatekey", "clientkey", "streamkey"};
    for (const char *fragment : fragments)
        if (lower.contains(QLatin1String(fragment)))
            return true;
    return false;
}

QString hideRequestTextCredentials(const QString &text)
{
    QString out = text;
    const QList<Span> spans = requestSpans(text);
    // Going from the last span to the first keeps the earlier positions valid while the text
    // changes length. A span that is already the mask is skipped.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        if (it->length > 0 && text.mid(it->start, it->length) != kHidden)
            out.replace(it->start, it->length, kHidden);
    return out;
}

QString restoreRequestTextCredentials(const QString &submitted, const QString &stored, int *missing)
{
    // Stored secrets are listed by kind in text order; the nth span of a kind in the submitted
    // text takes the nth value of that list.
    QHash<QString, QStringList> storedByKind;
    for (const Span &span : requestSpans(stored))
        storedByKind[span.kind].append(stored.mid(span.start, span.length));
    QHash<QString, int> used;
    QString out = submitted;
    const QList<Span> spans = requestSpans(submitted);
    qsizetype shift = 0;
    int left = 0;
    for (const Span &span : spans) {
        // The index advances for edited spans too, so they do not shift the pairing. With stored
        // users a:b and c:d, submitting x:y and a mask keeps x:y and gives the mask c:d.
        const int index = used[span.kind]++;
        if (submitted.mid(span.start, span.length) != kHidden)
            continue;
        const QStringList &values = storedByKind[span.kind];
        if (index >= values.size() || values[index] == kHidden) {
            ++left;
            continue;
        }
        // Positions refer to the submitted text, so they are moved by the growth so far: replacing
        // 4 characters with 10 moves later spans by 6.
        out.replace(span.start + shift, span.length, values[index]);
        shift += values[index].size() - span.length;
    }
    // Assigned rather than added, and set even when it is zero; restoreNode does its own summing.
    if (missing)
        *missing = left;
    return out;
}

bool hideLayoutCredentials(Json &layout)
{
    QSet<QString> loginIds;
    // Needs its own pass over the whole layout, because a login command may come before the
    // command that refers to it.
    collectLoginIds(layout, loginIds);
    return hideNode(layout, loginIds);
}

// Changes the layout in place. Without a stored layout nothing can be restored, and masked values
// are counted as missing.
CredentialRestore restoreLayoutCredentials(Json &layout, const Json *stored)
{
    QHash<QString, const Json *> commands;
    if (stored)
        collectCommands(*stored, commands);
    CredentialRestore out;
    restoreNode(layout, stored, commands, out);
    return out;
}

Json hideLayoutTextCredentials(const Json &field)
{
    if (!field.is_string())
        return field;
    // Parsing without exceptions turns malformed text into a discarded value, and the field is
    // then returned as it came.
    Json parsed = Json::parse(field.get_ref<const std::string &>(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_structured() || !hideLayoutCredentials(parsed))
        return field;
    // The dump loses the original spacing, so it is used only when something was masked.
    return parsed.dump();
}

Json restoreLayoutTextCredentials(const Json &submitted, const Json &stored, CredentialRestore *outcome)
{
    // Text without a mask skips parsing, keeps its formatting and leaves the outcome untouched.
    if (!submitted.is_string() || submitted.get_ref<const std::string &>().find(kMaskText) == std::string::npos)
        return submitted;
    Json parsed = Json::parse(submitted.get_ref<const std::string &>(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_structured())
        return submitted;
    // A stored value that is not a string becomes JSON null, which is not structured and so counts
    // as no stored layout.
    Json storedParsed = stored.is_string() ? Json::parse(stored.get_ref<const std::string &>(), nullptr, false) : Json();
    const bool hasStored = !storedParsed.is_discarded() && storedParsed.is_structured();
    // The stored layout as it was shown comes back as it is stored, byte for byte.
    if (hasStored && hideLayoutTextCredentials(stored) == submitted) {
        // This copy is restored only to obtain the counts; the result returned is the stored text.
        Json probe = parsed;
        const CredentialRestore counted = restoreLayoutCredentials(probe, &storedParsed);
        if (outcome) {
            // Counts are added, so one outcome can sum several fields.
            outcome->restored += counted.restored;
            outcome->missing += counted.missing;
        }
        return stored;
    }
    const CredentialRestore result = restoreLayoutCredentials(parsed, hasStored ? &storedParsed : nullptr);
    if (outcome) {
        outcome->restored += result.restored;
        outcome->missing += result.missing;
    }
    // With nothing put back, the submitted text returns in its own formatting, masks included; the
    // missing count reports them.
    if (result.restored == 0)
        return submitted;
    return parsed.dump();
}

} // namespace kelzo::webconfig
