# Every look lives in the theme (src/ui/base/theme.*): no screen sets a style
# sheet of its own, or the screens drift apart again.
#   cmake -DSOURCE=<source folder> -P check_style_sheets.cmake
cmake_minimum_required(VERSION 3.20)
set(allowed "ui/base/theme.cpp")
file(GLOB_RECURSE sources RELATIVE ${SOURCE}/src ${SOURCE}/src/*.cpp ${SOURCE}/src/*.h)
set(found "")
foreach(rel IN LISTS sources)
  if(rel IN_LIST allowed)
    continue()
  endif()
  file(STRINGS ${SOURCE}/src/${rel} lines REGEX "setStyleSheet[ \t]*\\(")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" code)
    string(APPEND found "\n  ${rel}: ${code}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Style sheets set outside the theme:${found}\n"
                      "Give the widget a role, kind or property and style it in src/ui/base/theme.cpp.")
endif()
message(STATUS "No style sheet outside the theme")
