# State that outlives an application instance belongs to its context, not to
# the process: no source keeps a mutable static variable or a g_/s_ global,
# except the process-wide log and the video engine's log sink, which the
# libraries below them call without a context.
#   cmake -DSOURCE=<source folder> -P check_statics.cmake
cmake_minimum_required(VERSION 3.20)
set(allowed
  "core/common/log.cpp: static LogState s"
  "platform/mpv_video_engine.cpp: static streams::EngineLogHandler handler"
  "platform/mpv_engine_player.cpp: static streams::EngineLogHandler handler")
file(GLOB_RECURSE sources RELATIVE ${SOURCE}/src ${SOURCE}/src/*.cpp ${SOURCE}/src/*.h)
set(found "")
foreach(rel IN LISTS sources)
  file(STRINGS ${SOURCE}/src/${rel} lines)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" code)
    set(hit "")
    # "static T name;", "static T name = ...", "static T name{...}"; not a
    # constant, not a function.
    if(code MATCHES "^static[ \t]+(inline[ \t]+)?(const|constexpr)[ \t]")
      # a constant
    elseif(code MATCHES "^(static|thread_local)[ \t]+(inline[ \t]+)?([A-Za-z_][A-Za-z_0-9:<>, *&]*)[ \t]+([A-Za-z_][A-Za-z_0-9]*)[ \t]*(;|=|{)")
      set(hit "${CMAKE_MATCH_1} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4}")
    elseif(code MATCHES "^([A-Za-z_][A-Za-z_0-9:<>, *&]*)[ \t]+([gs]_[A-Za-z_0-9]+)[ \t]*(;|=|{)")
      set(hit "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    endif()
    if(hit AND NOT "${rel}: ${hit}" IN_LIST allowed)
      string(APPEND found "\n  ${rel}: ${code}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Mutable state outside an application context:${found}\n"
                      "Keep it in the AppContext (or an object it owns) instead.")
endif()
message(STATUS "No mutable static state outside the application context")
