#pragma once

// A layout page's editing canvas for tests, hosted as the layout page will
// host it: the layout stored in a device record and opened as its document,
// the page's edit controller and pan/zoom controller, the component factory
// as the builder, and the callbacks: a geometry commit stored in the document
// in one edit, a replaced component stored in place of the one with its id.
// Every call is recorded. Pointer helpers send real mouse events to the
// canvas at canvas points through the current transform.
#include "core/app/app_context.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/runtime/pan_zoom_controller.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace kelzo::test {

class LayoutCanvasHost : public QWidget
{
public:
    struct Options
    {
        bool editMode = true;
        QSize size = QSize(800, 600);
        QString pageId = QStringLiteral("p1");
        bool infiniteCanvasMode = false;
        // The screen pixels the editor's chrome covers.
        QMarginsF chromeInsets{};
        // In place of the factory (which it may call), for builders that fail.
        std::function<QWidget *(LayoutCanvasHost &host, const layout::ComponentPtr &, bool editMode, QWidget *parent)>
            builder{};
    };

    // `layoutText` is the stored layout JSON.
    LayoutCanvasHost(AppContext &context, const QString &layoutText, Options options);
    LayoutCanvasHost(AppContext &context, const QString &layoutText)
        : LayoutCanvasHost(context, layoutText, Options())
    {
    }
    ~LayoutCanvasHost() override;

    layout::LayoutDocument &document() { return *m_document; }
    layout::LayoutCanvas &canvas() { return *m_canvas; }
    layout::EditModeController &controller() { return *m_controller; }
    layout::PanZoomController &panZoom() { return *m_panZoom; }
    // The factory's control of the component, as the canvas would build it.
    QWidget *buildWithFactory(const layout::ComponentPtr &component, bool editMode, QWidget *parent);

    // The ids of each geometry commit, in the order given.
    QList<QStringList> commits;
    QList<layout::ComponentPtr> updates;
    int documentNotices = 0;

    // The document's component, and the canvas's copy of it.
    layout::ComponentPtr stored(const QString &id) const;
    layout::ComponentPtr live(const QString &id) const { return m_canvas->liveComponentById(id); }

    QPoint viewPoint(const QPointF &canvasPoint) const;
    void press(const QPointF &canvasPoint);
    void moveTo(const QPointF &canvasPoint);
    void release(const QPointF &canvasPoint);
    void pressView(const QPoint &point);
    void moveView(const QPoint &point);
    void releaseView(const QPoint &point);
    // Press, release without moving.
    void click(const QPointF &canvasPoint);
    // Press, one move, release.
    void drag(const QPointF &from, const QPointF &to);

    // Shown, laid out and with its first visible set.
    void showAndSettle();

private:
    AppContext &m_context;
    Options m_options;
    std::shared_ptr<layout::LayoutDocument> m_document;
    layout::EditModeController *m_controller;
    layout::PanZoomController *m_panZoom;
    layout::LayoutCanvas *m_canvas = nullptr;
};

} // namespace kelzo::test
