# One helper per kind of target, so a folder's CMakeLists stays a few lines.

# Warnings are errors in CI; a developer's build keeps them as warnings.
set(KELZO_WARNINGS -Wall -Wextra)
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
  list(APPEND KELZO_WARNINGS -Werror)
endif()

function(kelzo_warnings target)
  target_compile_options(${target} PRIVATE ${KELZO_WARNINGS})
endfunction()

# The include root of one layer: a folder holding only a link named after the
# layer's source folder, so "core/..." resolves for targets that link the core
# library and fails to compile anywhere below it.
function(kelzo_include_root out folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(RELATIVE_PATH target ${root} ${CMAKE_SOURCE_DIR}/src/${folder})
    file(CREATE_LINK ${target} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# kelzo_layer(NAME FOLDER folder [LIBS lib...] [PRIVATE_LIBS lib...] [PCH header...])
# A static library of every .cpp/.h below src/<folder>, exporting that
# folder's include root only; what it may include from lower layers comes
# from the libraries it links.
function(kelzo_layer name)
  cmake_parse_arguments(K "" "FOLDER" "LIBS;PRIVATE_LIBS;PCH" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${K_FOLDER}/*.cpp ${CMAKE_SOURCE_DIR}/src/${K_FOLDER}/*.h)
  add_library(${name} STATIC ${sources})
  kelzo_include_root(root ${K_FOLDER})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${K_LIBS} PRIVATE ${K_PRIVATE_LIBS})
  if(K_PCH)
    target_precompile_headers(${name} PRIVATE ${K_PCH})
  endif()
  kelzo_warnings(${name})
endfunction()

# kelzo_test_group(NAME DIRS dir... LIBS lib... PCH header...)
# Every tst_*.cpp below the given folders is one Qt Test executable linking
# LIBS; they share one precompiled header. The label is "ui" below tests/ui,
# "peer" when the file name ends in _peer.cpp, otherwise "unit".
function(kelzo_test_group group)
  cmake_parse_arguments(K "" "" "DIRS;LIBS;PCH" ${ARGN})
  add_library(${group}_pch STATIC ${CMAKE_SOURCE_DIR}/tests/support/pch_anchor.cpp)
  target_link_libraries(${group}_pch PUBLIC ${K_LIBS})
  target_precompile_headers(${group}_pch PRIVATE ${K_PCH})
  kelzo_warnings(${group}_pch)
  set(tests)
  foreach(dir IN LISTS K_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
    list(APPEND tests ${found})
  endforeach()
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${src})
    if(rel MATCHES "^ui/")
      set(label ui)
    elseif(name MATCHES "_peer$")
      set(label peer)
    else()
      set(label unit)
    endif()
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${K_LIBS})
    target_precompile_headers(${name} REUSE_FROM ${group}_pch)
    kelzo_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${label}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELZO_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;KELZO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endforeach()
endfunction()
