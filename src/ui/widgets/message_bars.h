#pragma once

// Short messages, all in one opaque bar above the page's bottom navigation.
// A page message bar belongs to the page of a widget: one at a time, 3 s, or
// until dismissed when it carries advice. Overlay message bars and the loading overlay belong to the
// application shell, above every page; each new one closes the earlier ones.
#include <QString>
#include <functional>

class QWidget;

namespace kelzo {

inline constexpr int kMessageBarSeconds = 3;

// Shows the text in the page's message bar for 3 s (or the seconds given),
// replacing the page's earlier one; nothing when the page is no longer shown.
void showNSnackbar(QWidget *context, const QString &text, int seconds = kMessageBarSeconds);
void showSnackbar(const QString &text, QWidget *context);
// A failure that tells the user what to do: the page's message bar with a
// "Dismiss" button; it stays until dismissed or replaced.
void showAdvice(QWidget *context, const QString &text);
void clearNSnackBar(QWidget *context);
// The page's message bar while one shows, else nullptr.
QWidget *pageMessageBar(QWidget *context);

// Closes every overlay message bar and the loading overlay; true when one was showing.
bool closeAllSnackbars();
void showRSnackbar(const QString &text, int seconds = kMessageBarSeconds);
// An overlay message bar in green: a change the user asked for was made.
void showGreenSnackbar(const QString &text, int seconds = kMessageBarSeconds);
// Blocks the application under a dimmed layer with a spinner for the given seconds.
void showLoadingOverlay(int seconds = kMessageBarSeconds, const QString &message = QString());
// Blocks the application under a dimmed layer with a spinner and the message
// until closeAllSnackbars(), however long the work takes. Its "Cancel" button
// closes it and calls onCancel; a tap elsewhere on it says the work goes on.
QWidget *showProgressOverlay(const QString &message, std::function<void()> onCancel);
// A new message for an overlay made by showProgressOverlay (a later step).
void setProgressMessage(QWidget *overlay, const QString &message);
// Shows a bar built by the caller (a child of shellWindow()) as an overlay
// message bar along the bottom edge, closing the earlier ones first.
void showOverlayBar(QWidget *bar, int seconds);
// The overlay bars and overlays showing now.
QList<QWidget *> overlayMessageBars();

// The page (a route of the navigator) that holds the widget, else its window.
QWidget *pageOf(QWidget *widget);
// The window of the application shell.
QWidget *shellWindow();

} // namespace kelzo
