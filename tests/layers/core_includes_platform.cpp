// Must compile: the core library sees the platform layer below it.
#include "platform/app_paths.h"
#include "core/common/json.h"
