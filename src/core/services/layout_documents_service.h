#pragma once

// The layouts of one running instance: the open document of each layout
// device (which everything that edits a layout changes), their storage, and
// the images they show.
namespace kelzo {

namespace layout {
class LayoutDocuments;
class LayoutImageStore;
class LayoutStorage;
class MediaCatalogRepository;
}

class LayoutDocumentsService
{
public:
    virtual layout::LayoutDocuments &layoutDocuments() = 0;
    // The only writer of the layout devices' layouts.
    virtual layout::LayoutStorage &layouts() = 0;
    virtual layout::LayoutImageStore &layoutImages() = 0;
    virtual layout::MediaCatalogRepository &mediaCatalog() = 0;

protected:
    ~LayoutDocumentsService() = default;
};

} // namespace kelzo
