#include "platform/pdf_engine.h"

#include "platform/kelzo_exception.h"

#include <QFileInfo>
#include <dlfcn.h>

namespace kelzo {

namespace {

constexpr const char *kPdfEngineFile = "libkelzo_pdf.so";

// The engine's library is built and shipped beside this one.
QString engineFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&pdfEngine), &info) == 0 || !info.dli_fname)
        return QString::fromUtf8(kPdfEngineFile);
    return QFileInfo(QString::fromUtf8(info.dli_fname)).absolutePath() + u'/' + QString::fromUtf8(kPdfEngineFile);
}

const PdfEngine *loadEngine(QString &why)
{
    const QString file = engineFile();
    void *handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        why = QString::fromUtf8(dlerror());
        return nullptr;
    }
    auto entry = reinterpret_cast<PdfEngineEntry>(dlsym(handle, kPdfEngineEntry));
    const PdfEngine *engine = entry ? entry() : nullptr;
    if (!engine || !engine->canOpen || !engine->createView) {
        why = QStringLiteral("%1 lacks %2").arg(file, QString::fromUtf8(kPdfEngineEntry));
        dlclose(handle);
        return nullptr;
    }
    return engine;
}

} // namespace

const PdfEngine &pdfEngine()
{
    struct Loaded {
        const PdfEngine *engine = nullptr;
        QString why;
    };
    // Loaded once for the process, as a linked library would be.
    static const Loaded loaded = [] {
        Loaded result;
        result.engine = loadEngine(result.why);
        return result;
    }();
    if (!loaded.engine)
        throw KelzoException(QStringLiteral("The PDF engine could not be loaded: ") + loaded.why);
    return *loaded.engine;
}

} // namespace kelzo
