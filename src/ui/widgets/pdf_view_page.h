#pragma once

// A full page that shows one PDF file from disk, one page at a time, turned
// by keys, the mouse wheel and a page slider, with sharing and help.
#include "platform/pdf_engine.h"
#include "ui/widgets/page_scaffold.h"

#include <QElapsedTimer>
#include <QPointer>

#include <memory>

class QAbstractScrollArea;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelzo {

class AppContext;

class MyPDFView : public PageScaffold
{
    Q_OBJECT
public:
    MyPDFView(AppContext &context, const QString &path, const QString &title, QWidget *parent = nullptr);
    ~MyPDFView() override;

    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    bool isReady() const { return m_ready; }
    QString errorText() const { return m_errorText; }
    QString pageIndicatorText() const;
    // The document's viewer; none when the PDF engine could not be loaded.
    QAbstractScrollArea *viewer() const { return m_viewer; }

    // delta +1 or -1; fromWheel turns at most once per 280 ms.
    void turnPage(int delta, bool fromWheel = false);
    // One-based.
    void jumpToPageNumber(int page);
    // Copies the file to the temporary folder and hands it to the share sheet.
    void share();

Q_SIGNALS:
    void stateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool handlePageKey(int key);
    void initializePdfController();
    void failLoading(const QString &message);
    void documentStatusChanged(PdfDocumentView::Status status);
    void pageChanged(int zeroBased);
    void showPageMenu();
    void refreshState();

    AppContext &m_context;
    QString m_path;
    int m_currentPage = 0;
    int m_pageCount = 0;
    bool m_ready = false;
    bool m_turning = false;
    QString m_errorText;
    QString m_engineError;
    QElapsedTimer m_lastWheelTurn;

    QStackedWidget *m_states;
    QLabel *m_loadingFile;
    QLabel *m_errorLabel;
    QLabel *m_documentError;
    std::unique_ptr<PdfDocumentView> m_document;
    QAbstractScrollArea *m_viewer = nullptr;
    QToolButton *m_indicator;
};

} // namespace kelzo
