#pragma once

// The one screen of every TV remote page: a top bar with the device's name,
// address and connection chip and the "Pad options" menu; then the pairing
// coach, or the status banner over the pad. It owns the brand's controller:
// starts it after the first paint, sends the pad's keys through it and
// disposes of it when the screen goes.
#include "core/remotes/remote_controller.h"
#include "core/data/device_item.h"
#include "core/services/services_of.h"
#include "ui/remotes/remote_pad.h"
#include "ui/remotes/remote_pairing_coach.h"

#include <QPointer>
#include <QVariantMap>
#include <chrono>
#include <optional>

class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kelzo {

class RemoteConnectionChip;
class RemoteShortcutsSheet;
class RemoteStatusBanner;

// What a brand pad receives.
struct RemotePadBuildArgs {
    std::function<void(RemoteKey)> onSend;
    bool enabled = false;
    QColor accentColor;
    QString powerOnHint;
    QString powerOffHint;
};

// One entry of the options menu: a text and the value chosen with it; a
// checked entry carries a tick.
struct RemoteMenuEntry {
    QString label;
    QString value;
    bool checked = false;
};

// A further value of a brand page whose changes redraw the menu and the body.
class RemoteRefreshNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void notify() { Q_EMIT changed(); }
Q_SIGNALS:
    void changed();
};

struct RemoteScaffoldOptions {
    QString title;
    QColor accentColor{0xFF1565C0u};
    bool supportsPairing = false;
    std::optional<QVariantMap> routeArgs;
    QString powerOnHint;
    QString powerOffHint;
    std::chrono::seconds approvalTimeout{60};
    RemotePairingPrompt pairingPrompt = RemotePairingPrompt::allowOnTv;
    std::optional<QString> brandLabel;
    QList<RemotePadAction> extras;
    std::function<QWidget *(QWidget *parent, const RemotePadBuildArgs &args)> padBuilder;
    std::function<QList<RemoteMenuEntry>()> layoutMenuItems;
    std::function<void(const QString &value)> onLayoutMenu;
    QPointer<RemoteRefreshNotifier> extraListenable;
};

class RemoteMainScaffold : public QWidget
{
    Q_OBJECT
public:
    // Takes the controller over: it is disposed of and deleted after the screen.
    RemoteMainScaffold(ServiceProvider &services, RemoteController *controller, RemoteScaffoldOptions options,
                       QWidget *parent = nullptr);
    // For a page that holds the context.
    RemoteMainScaffold(AppContext &context, RemoteController *controller, RemoteScaffoldOptions options,
                       QWidget *parent = nullptr)
        : RemoteMainScaffold(servicesOf(context), controller, std::move(options), parent)
    {
    }
    ~RemoteMainScaffold() override;
    // A new screen over `controller` filling `page` edge to edge; it takes the page's focus.
    static RemoteMainScaffold *fill(QWidget *page, ServiceProvider &services, RemoteController *controller,
                                    RemoteScaffoldOptions options);

    RemoteController *controller() const { return m_controller; }
    const std::optional<DeviceItem> &record() const { return m_record; }
    bool embedded() const { return m_embedded; }
    QString title() const;

    // The options menu as it would open now, and the choice of one of its values.
    QList<RemoteMenuEntry> menuEntries() const;
    void choose(const QString &value);
    // Opens the options menu (also from the button) or the shortcuts menu.
    QMenu *openOptionsMenu();
    // The shortcuts sheet, shown; nullptr without shortcuts.
    RemoteShortcutsSheet *openShortcuts();

    RemotePad *pad() const;
    QWidget *padWidget() const { return m_pad; }
    RemotePairingCoach *coach() const { return m_coach; }
    RemoteStatusBanner *banner() const { return m_banner; }
    RemoteConnectionChip *chip() const { return m_chip; }
    QToolButton *optionsButton() const { return m_options_button; }
    // A key held on the keyboard is waiting to repeat or repeating.
    bool keyRepeating() const { return m_heldKey.has_value(); }

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void refresh();
    void rebuildPad(bool force);
    bool padEnabled() const;
    // The record is a sample of the demo list, at no real address.
    bool demo() const;
    void send(RemoteKey key);
    void runExtra(const RemotePadAction &action);
    void ensureReady();
    void rePair();
    void stopKeyRepeat();
    // What the page says when the set never answered.
    QString unreachedText() const;

    ServiceProvider &m_services;
    QPointer<RemoteController> m_controller;
    RemoteScaffoldOptions m_options;
    std::optional<DeviceItem> m_record;
    bool m_embedded = false;
    bool m_started = false;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_addressLabel = nullptr;
    RemoteConnectionChip *m_chip;
    QToolButton *m_options_button;
    QScrollArea *m_coachScroll;
    RemotePairingCoach *m_coach;
    RemoteStatusBanner *m_banner;
    QVBoxLayout *m_padSlot;
    QWidget *m_pad = nullptr;
    // What the pad was built with; a change builds it anew.
    std::tuple<bool, int, int> m_padBuiltWith{false, -1, -1};
    int m_extraRevision = 0;

    std::optional<RemoteKey> m_heldKey;
    QTimer *m_keyHold;
    QTimer *m_keyRepeat;
};

} // namespace kelzo
