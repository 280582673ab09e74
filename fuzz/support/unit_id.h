// Included into every unit of the fuzz build's library (fuzz/CMakeLists.txt),
// which names it KELZO_FUZZ_UNIT. clang 14 gives AddressSanitizer's record of
// a unit's globals a section per global, which the link drops with what it
// points to, only when the unit defines a symbol outside any comdat; the
// coverage instrumentation puts every function into one of its own.
#pragma once

extern const char KELZO_FUZZ_UNIT[];
const char KELZO_FUZZ_UNIT[] = "";
