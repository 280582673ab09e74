// Must not compile: the core library cannot see the screens.
#include "ui/base/theme.h"
