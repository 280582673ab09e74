#pragma once

// The PDF engine: the toolkit's PDF module and its viewer, in a library of
// the program's own (libkelzo_pdf.so, beside the platform library) that is
// opened the first time a document is checked or shown instead of with the
// program: with the renderer it brings it is a good share of what the
// program would otherwise load before its window shows.
#include <QString>

#include <functional>

class QAbstractScrollArea;
class QWidget;

namespace kelzo {

// One document in a viewer that shows one page at a time, fitted to the view.
class PdfDocumentView
{
public:
    enum class Status { Empty, Loading, Ready, Error };

    virtual ~PdfDocumentView() = default;

    // The viewer widget, a child of the parent the view was made with.
    virtual QAbstractScrollArea *widget() const = 0;
    // Opens the file; the outcome comes through statusChanged.
    virtual void load(const QString &path) = 0;
    virtual int pageCount() const = 0;
    // The engine's name for why the document did not open.
    virtual QString errorName() const = 0;
    // Shows the page (from 0), keeping the zoom.
    virtual void jumpTo(int page) = 0;
    virtual void fitToView() = 0;

    std::function<void(Status)> statusChanged;
    // The page now shown, from 0.
    std::function<void(int)> pageChanged;
};

struct PdfEngine {
    // True when the file opens as a PDF with at least one page.
    bool (*canOpen)(const QString &path) = nullptr;
    PdfDocumentView *(*createView)(QWidget *parent) = nullptr;
};

// The entry point the engine's library exports.
using PdfEngineEntry = const PdfEngine *(*)();
inline constexpr const char *kPdfEngineEntry = "kelzoPdfEngine";

// Loads the engine on the first call; throws KelzoException, saying why,
// when it cannot be loaded.
const PdfEngine &pdfEngine();

} // namespace kelzo
