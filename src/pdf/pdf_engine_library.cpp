// The PDF engine's library: the toolkit's PDF document and viewer behind the
// platform's PdfEngine, opened by the program on first use (platform/pdf_engine).
#include "platform/pdf_engine.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointer>
#include <QVariant>

#include <memory>

namespace kelzo {

namespace {

PdfDocumentView::Status statusOf(QPdfDocument::Status status)
{
    switch (status) {
    case QPdfDocument::Status::Loading:
        return PdfDocumentView::Status::Loading;
    case QPdfDocument::Status::Ready:
        return PdfDocumentView::Status::Ready;
    case QPdfDocument::Status::Error:
        return PdfDocumentView::Status::Error;
    case QPdfDocument::Status::Null:
    case QPdfDocument::Status::Unloading:
        break;
    }
    return PdfDocumentView::Status::Empty;
}

class QtPdfDocumentView final : public PdfDocumentView
{
public:
    explicit QtPdfDocumentView(QWidget *parent) : m_viewer(new QPdfView(parent))
    {
        m_viewer->setPageMode(QPdfView::PageMode::SinglePage);
        m_viewer->setZoomMode(QPdfView::ZoomMode::FitInView);
        QObject::connect(m_viewer->pageNavigator(), &QPdfPageNavigator::currentPageChanged, m_viewer, [this](int page) {
            if (pageChanged)
                pageChanged(page);
        });
    }

    ~QtPdfDocumentView() override
    {
        // What closing the document reports goes nowhere: its watcher is going.
        statusChanged = nullptr;
        pageChanged = nullptr;
        // The viewer may outlive this view inside its parent, the document not.
        if (m_viewer) {
            QObject::disconnect(m_viewer->pageNavigator(), nullptr, m_viewer, nullptr);
            m_viewer->setDocument(nullptr);
        }
        if (m_document)
            m_document->close();
    }

    QAbstractScrollArea *widget() const override { return m_viewer; }

    void load(const QString &path) override
    {
        if (!m_document) {
            m_document = std::make_unique<QPdfDocument>();
            QObject::connect(m_document.get(), &QPdfDocument::statusChanged, m_document.get(),
                             [this](QPdfDocument::Status status) {
                                 if (statusChanged)
                                     statusChanged(statusOf(status));
                             });
            if (m_viewer)
                m_viewer->setDocument(m_document.get());
        }
        m_document->load(path);
    }

    int pageCount() const override { return m_document ? m_document->pageCount() : 0; }

    QString errorName() const override
    {
        return m_document ? QVariant::fromValue(m_document->error()).toString() : QString();
    }

    void jumpTo(int page) override
    {
        if (m_viewer)
            m_viewer->pageNavigator()->jump(page, QPointF(), m_viewer->pageNavigator()->currentZoom());
    }

    void fitToView() override
    {
        if (m_viewer)
            m_viewer->setZoomMode(QPdfView::ZoomMode::FitInView);
    }

private:
    QPointer<QPdfView> m_viewer;
    std::unique_ptr<QPdfDocument> m_document;
};

bool canOpen(const QString &path)
{
    QPdfDocument document;
    return document.load(path) == QPdfDocument::Error::None && document.pageCount() > 0;
}

PdfDocumentView *createView(QWidget *parent)
{
    return new QtPdfDocumentView(parent);
}

} // namespace

} // namespace kelzo

extern "C" Q_DECL_EXPORT const kelzo::PdfEngine *kelzoPdfEngine()
{
    static const kelzo::PdfEngine engine{&kelzo::canOpen, &kelzo::createView};
    return &engine;
}
