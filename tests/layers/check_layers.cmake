# Builds each layer probe alone and checks that an include running up a layer
# fails to compile while one running down compiles.
#   cmake -DBUILD=<build folder> -P check_layers.cmake
# The compiler's messages are read in English, whatever the user's language.
set(ENV{LC_ALL} C)
set(failures 0)
function(probe target expect needle)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${target}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(expect STREQUAL "compiles")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${target} should compile:\n${text}")
    endif()
  elseif(rc EQUAL 0)
    message(SEND_ERROR "${target} compiled, but ${needle} lies in a layer above it")
  elseif(NOT text MATCHES "${needle}: No such file or directory")
    message(SEND_ERROR "${target} failed for another reason than the layer:\n${text}")
  else()
    message(STATUS "${target}: ${needle} is out of reach, as it must be")
  endif()
endfunction()
probe(layer_probe_core_includes_platform compiles "")
probe(layer_probe_core_includes_ui fails "ui/base/theme.h")
probe(layer_probe_platform_includes_core fails "core/common/json.h")
