#pragma once

// Small pieces the kinds' sections share: their card, and a field handler
// connected once for the life of a field (fields outlive the panel's builds).
#include <QString>
#include <functional>

#include <optional>

class QFrame;
class QLineEdit;
class QObject;
class QToolButton;
class QVBoxLayout;

namespace kelzo::layout {

// A card titled `title` (none when empty); `column` receives its layout.
QFrame *sectionCard(const QString &title, QVBoxLayout *&column, const QString &name);

// `handler` gets each text the user types into the field; `marker` names the
// connection so that later builds do not add it again.
void onEachEdit(QLineEdit *field, const char *marker, QObject *context, std::function<void(const QString &)> handler);
// The same for Enter.
void onEnter(QLineEdit *field, const char *marker, QObject *context, std::function<void()> handler);

// A checkable style button (bold, italic, ...) showing `on`.
QToolButton *styleToggle(const QString &icon, const QString &name, bool on);

// Handlers that send one named value, or raise one flag, of an edit's changes.
template <typename Changes, typename T>
std::function<void(const T &)> sendsAs(std::function<void(const Changes &)> send, std::optional<T> Changes::*field)
{
    return [send, field](const T &value) {
        Changes changes;
        changes.*field = value;
        send(changes);
    };
}
template <typename Changes>
std::function<void()> raises(std::function<void(const Changes &)> send, bool Changes::*flag)
{
    return [send, flag] {
        Changes changes;
        changes.*flag = true;
        send(changes);
    };
}

} // namespace kelzo::layout
