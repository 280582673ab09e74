// Must not compile: the platform layer cannot see the core library.
#include "core/common/json.h"
