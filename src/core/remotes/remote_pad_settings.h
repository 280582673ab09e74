#pragma once

// The zoom and layout of the remote pads, shared by every remote page of one
// application: loaded at start-up, stored in the settings store, and
// announced through `revision` so that open pages redraw at once.
#include <QObject>
#include <QCoro/QCoroTask>

namespace kelzo {

class AppData;
class ServiceProvider;

enum class RemotePadZoom { fit, full, compact };
enum class RemotePadLayout { graphic, grid };

class RemotePadSettings : public QObject
{
    Q_OBJECT
public:
    explicit RemotePadSettings(AppData &store, QObject *parent = nullptr);

    // The one instance of the running instance, made on first use.
    static RemotePadSettings &of(ServiceProvider &services);

    RemotePadZoom zoom() const { return m_zoom; }
    RemotePadLayout layout() const { return m_layout; }
    int revision() const { return m_revision; }

    QCoro::Task<> load();
    QCoro::Task<> setZoom(RemotePadZoom zoom);
    QCoro::Task<> setLayout(RemotePadLayout layout);
    QCoro::Task<> save();
    void apply();

    static QString zoomName(RemotePadZoom zoom);
    static QString layoutName(RemotePadLayout layout);

Q_SIGNALS:
    void revisionChanged(int revision);

private:
    AppData &m_store;
    RemotePadZoom m_zoom = RemotePadZoom::fit;
    RemotePadLayout m_layout = RemotePadLayout::graphic;
    int m_revision = 0;
};

} // namespace kelzo
