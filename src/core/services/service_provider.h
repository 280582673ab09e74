#pragma once

// Every service one running instance offers, each behind its own small
// interface. The application context implements them; code that needs a few
// includes only their headers, and a family or brand is handed only the
// services its descriptor names (FamilyServices).
#include "core/services/catalog_service.h"
#include "core/services/command_queue_service.h"
#include "core/services/device_lock_service.h"
#include "core/services/family_objects_service.h"
#include "core/services/http_client_service.h"
#include "core/services/layout_documents_service.h"
#include "core/services/page_lifecycle_service.h"
#include "core/services/platform_service.h"
#include "core/services/secrets_service.h"
#include "core/services/services_of.h"
#include "core/services/settings_service.h"
#include "core/services/store_service.h"
#include "core/services/stream_engines_service.h"

namespace kelzo {

class ServiceProvider : public StoreService,
                        public SettingsService,
                        public SecretsService,
                        public HttpClientService,
                        public PlatformService,
                        public CatalogService,
                        public CommandQueueService,
                        public LayoutDocumentsService,
                        public StreamEnginesService,
                        public DeviceLockService,
                        public PageLifecycleService,
                        public FamilyObjectsService
{
protected:
    ~ServiceProvider() = default;
};

} // namespace kelzo
