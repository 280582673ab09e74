# One helper per kind of target, so a folder's CMakeLists stays a few lines.

# Warnings are errors in CI; a developer's build keeps them as warnings.
set(KELZO_WARNINGS -Wall -Wextra)
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
  list(APPEND KELZO_WARNINGS -Werror)
endif()

# Headers nearly every file of a layer or test includes, precompiled once.
set(KELZO_BASE_PCH <QString> <QByteArray> <QList> <QObject> <QPointer> <QDebug>
    <QCoro/QCoroTask> <functional> <memory> <optional>)
set(KELZO_JSON_PCH ${KELZO_BASE_PCH} <nlohmann/json.hpp>)

function(kelzo_warnings target)
  target_compile_options(${target} PRIVATE ${KELZO_WARNINGS})
endfunction()

# Test code is compiled without optimisation: it spends its time waiting on
# peers and timers, while optimising it costs a third of its compile time (a
# batch of eight agent-tool tests: 25 s at -O0 against 37 s at -O1, both with
# the precompiled header). The product's libraries, which the tests exercise,
# keep the build type's.
set(KELZO_TEST_OPTIMIZATION $<$<CONFIG:Release,RelWithDebInfo>:-O0>)
function(kelzo_test_code target)
  target_compile_options(${target} PRIVATE ${KELZO_TEST_OPTIMIZATION})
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

# Sources are compiled in batches: each batch is one translation unit that
# includes up to KELZO_UNITY_FILES files of one feature folder, so the headers
# and templates they share are compiled once per batch instead of once per
# file. The batch files include their sources by the layer's include root
# ("core/data/x.cpp"), never by absolute path, so two clones of the tree share
# the compiler cache. A file that cannot share a translation unit is listed in
# KELZO_UNITY_SOLO and compiled alone.
option(KELZO_UNITY "Compile each feature folder in batches" ON)
# The sources of a feature instantiate the same JSON and coroutine templates,
# and a batch compiles them once: two batches of the layout model (16 files
# each) take a fifth less CPU time as one. A machine of two cores spends the
# whole build's CPU time over two jobs, so fewer, larger units are what
# shortens it.
set(KELZO_UNITY_FILES 24 CACHE STRING "Files in one batch")
# Each of these defines a file-local name that a neighbour in its batch
# defines too.
set(KELZO_UNITY_SOLO
  core/crypto/digest.cpp
  core/data/legacy_db_manager.cpp
  core/remotes/decoders/layouts.cpp
  core/remotes/discovery/remote_kind_sweeps.cpp
  core/services/web_config/web_config_server.cpp
  ui/remotes/tcl/tcl_choice_sheet.cpp
  ui/remotes/tcl/tcl_keyboard_sheet.cpp)

# ROOT is the folder the batch files include from (the layer's include root
# or a test library's include folder); it defaults to src/. With ONE_FEATURE
# the whole target is one feature: the test fakes are small files, one or two
# a folder, which would otherwise each make a batch of their own. With MOC the
# meta-object code of each header is compiled in the batch of the source of
# its name (a header without one: in the first batch of its folder) instead
# of in the single unit that AUTOMOC makes of a whole target: for the screens
# that unit read some 440 headers and was one of the build's longest steps,
# while beside its own source a header's meta-object code costs little more
# than the code itself.
function(kelzo_unity target folder)
  cmake_parse_arguments(U "ONE_FEATURE;MOC" "ROOT" "" ${ARGN})
  if(NOT U_ROOT)
    set(U_ROOT ${CMAKE_SOURCE_DIR}/src)
  endif()
  set(groups)
  set(moc_headers)
  foreach(src IN LISTS U_UNPARSED_ARGUMENTS)
    if(U_MOC AND src MATCHES "\\.h$")
      # The macros AUTOMOC looks for.
      file(STRINGS ${src} meta LIMIT_COUNT 1
        REGEX "^[ \t]*Q_(OBJECT|GADGET|GADGET_EXPORT|NAMESPACE|NAMESPACE_EXPORT)([^A-Za-z0-9_]|$)")
      if(meta)
        file(RELATIVE_PATH rel ${U_ROOT} ${src})
        list(APPEND moc_headers ${rel})
        kelzo_moc(${target} ${src} ${rel} moc_include_${rel})
      endif()
      continue()
    endif()
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    file(RELATIVE_PATH rel ${U_ROOT} ${src})
    if(rel IN_LIST KELZO_UNITY_SOLO)
      continue()
    endif()
    # Batches never cross a feature folder (core/<feature>), so adding a file
    # changes the batches of its own feature only.
    # A family's folder (core/devices/<family>, core/remotes/<brand>) is a
    # feature of its own, so a family's batches never take another's files.
    if(rel MATCHES "^[^/]+/(devices|remotes)/[^/]+/")
      string(REGEX MATCH "^[^/]+/[^/]+/[^/]+" feature ${rel})
    else()
      string(REGEX MATCH "^[^/]+/[^/]+" feature ${rel})
    endif()
    if(U_ONE_FEATURE OR feature STREQUAL rel OR feature MATCHES "\\.cpp$")
      set(feature ${folder})
    endif()
    string(MAKE_C_IDENTIFIER ${feature} key)
    if(NOT key IN_LIST groups)
      list(APPEND groups ${key})
      set(files_${key})
    endif()
    list(APPEND files_${key} ${rel})
    list(APPEND abs_${key} ${src})
  endforeach()
  set(batches)
  set(placed)
  foreach(key IN LISTS groups)
    list(SORT files_${key})
    set(n 0)
    set(part 0)
    foreach(rel IN LISTS files_${key})
      set(batch ${key}_${part})
      if(n EQUAL 0)
        list(APPEND batches ${batch})
        set(content_${batch} "")
      endif()
      string(APPEND content_${batch} "#include \"${rel}\"\n")
      get_filename_component(dir ${rel} DIRECTORY)
      if(NOT DEFINED batch_of_${dir})
        set(batch_of_${dir} ${batch})
      endif()
      string(REGEX REPLACE "\\.cpp$" ".h" header ${rel})
      if(header IN_LIST moc_headers)
        string(APPEND content_${batch} "${moc_include_${header}}")
        list(APPEND placed ${header})
      endif()
      math(EXPR n "${n} + 1")
      if(n EQUAL KELZO_UNITY_FILES)
        set(n 0)
        math(EXPR part "${part} + 1")
      endif()
    endforeach()
    set_source_files_properties(${abs_${key}} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  # A header whose class is defined in sources of other names, or in a source
  # compiled alone: the first batch of its folder, or of the nearest folder
  # above it.
  foreach(header IN LISTS moc_headers)
    if(header IN_LIST placed)
      continue()
    endif()
    get_filename_component(dir ${header} DIRECTORY)
    while(dir AND NOT DEFINED batch_of_${dir})
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
    if(dir)
      set(batch ${batch_of_${dir}})
    else()
      set(batch ${folder}_moc)
      if(NOT batch IN_LIST batches)
        list(APPEND batches ${batch})
        set(content_${batch} "")
      endif()
    endif()
    string(APPEND content_${batch} "${moc_include_${header}}")
  endforeach()
  foreach(batch IN LISTS batches)
    kelzo_unity_write(${target} ${batch} "${content_${batch}}")
  endforeach()
endfunction()

# Runs moc on the header ABS (REL below the include root) into the target's
# folder of meta-object code, taking AUTOMOC's place for it; sets OUT to the
# batch's line that includes the result. The result is named *.moc.cpp, a
# name AUTOMOC leaves alone in the batch files it scans.
# Writes, once per target, the files of moc parameters below the target's
# folder of meta-object code ROOT, and sets OUT to their stem: OUT_defines holds
# the target's definitions, OUT_all those and its include folders, as AUTOMOC
# hands them to moc. ROOT becomes an include folder of the target.
function(kelzo_moc_parameters target root out)
  set(parameters ${root}/parameters$<$<BOOL:$<CONFIG>>:_$<CONFIG>>)
  get_property(written TARGET ${target} PROPERTY KELZO_MOC_PARAMETERS)
  if(NOT written)
    set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
    set(defines "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
    set(define_lines "$<$<BOOL:${defines}>:-D$<JOIN:$<REMOVE_DUPLICATES:${defines}>,\n-D>\n>")
    file(GENERATE OUTPUT ${parameters}_defines CONTENT "${define_lines}")
    file(GENERATE OUTPUT ${parameters}_all CONTENT
      "${define_lines}$<$<BOOL:${includes}>:-I$<JOIN:$<REMOVE_DUPLICATES:${includes}>,\n-I>\n>")
    set_property(TARGET ${target} PROPERTY KELZO_MOC_PARAMETERS ON)
    target_include_directories(${target} PRIVATE ${root})
  endif()
  set(${out} ${parameters} PARENT_SCOPE)
endfunction()

function(kelzo_moc target abs rel out)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  kelzo_moc_parameters(${target} ${root} parameters)
  string(REGEX REPLACE "\\.h$" ".moc.cpp" name ${rel})
  add_custom_command(OUTPUT ${root}/${name}
    COMMAND Qt6::moc @${parameters}_all -f ${rel} -o ${root}/${name} ${abs}
    DEPENDS ${abs} Qt6::moc
    COMMENT "Meta-object code of ${rel}"
    VERBATIM)
  set_source_files_properties(${abs} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOMOC ON)
  target_sources(${target} PRIVATE ${root}/${name})
  set_source_files_properties(${root}/${name} TARGET_DIRECTORY ${target} PROPERTIES
    HEADER_FILE_ONLY ON SKIP_AUTOGEN ON)
  set(${out} "#include \"${name}\"\n" PARENT_SCOPE)
endfunction()

function(kelzo_unity_write target name content)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/${name}.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT "// Generated: one translation unit of ${target}.\n${content}")
  target_sources(${target} PRIVATE ${file})
endfunction()

# The layers and the test support are shared libraries: each of the several
# hundred test programs then links a few small objects against them instead of
# copying some 300 MB of static archives into an executable of its own, which
# made the build folder tens of gigabytes and linking most of the build's time.
# The program itself loads the same libraries from the build folder (its
# run path), so what is tested is what runs.
option(KELZO_SHARED "Build the layers and the test support as shared libraries" ON)
if(KELZO_SHARED)
  set(KELZO_LIBRARY_TYPE SHARED)
else()
  set(KELZO_LIBRARY_TYPE STATIC)
endif()

# A library's own undefined symbols fail its own link, not that of the first
# program that loads it.
function(kelzo_library_link_checks target)
  if(KELZO_SHARED AND NOT KELZO_FUZZ)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
endfunction()

# kelzo_layer(NAME FOLDER folder [MOC_IN_BATCHES] [LIBS lib...] [PRIVATE_LIBS lib...] [PCH header...])
# A library of every .cpp/.h below src/<folder>, exporting that folder's
# include root only; what it may include from lower layers comes from the
# libraries it links. MOC_IN_BATCHES compiles the headers' meta-object code in
# the batches (kelzo_unity's MOC).
function(kelzo_layer name)
  cmake_parse_arguments(K "MOC_IN_BATCHES" "FOLDER" "LIBS;PRIVATE_LIBS;PCH" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${K_FOLDER}/*.cpp ${CMAKE_SOURCE_DIR}/src/${K_FOLDER}/*.h)
  # The files the fuzz targets call are compiled apart (kelzo_fuzzed_part).
  # AUTOMOC takes a source's header of the same name with it (as it does in
  # the fuzz build), so such a header goes along.
  set(fuzzed)
  foreach(src IN LISTS sources)
    string(REGEX REPLACE "(_p)?\\.h$" ".cpp" sibling ${src})
    if(src IN_LIST KELZO_FUZZED_SOURCES OR sibling IN_LIST KELZO_FUZZED_SOURCES)
      list(APPEND fuzzed ${src})
    endif()
  endforeach()
  if(fuzzed AND KELZO_UNITY)
    # The headers stay listed in the layer too, where AUTOMOC then knows to
    # skip them.
    set(compiled ${fuzzed})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    list(REMOVE_ITEM sources ${compiled})
  else()
    set(fuzzed)
  endif()
  add_library(${name} ${KELZO_LIBRARY_TYPE} ${sources})
  kelzo_library_link_checks(${name})
  # A layer's references to its own functions and data are bound when it is
  # linked: the dynamic linker then looks up some 16,000 fewer symbols at
  # every start of the program (and of every test program). Nothing defines a
  # layer's function or variable anew outside it, and every program is built
  # position-independent (the toolkit asks for it), so none holds a copy of a
  # layer's variable. What a layer shares with others by inline definition
  # (type information, constants, the toolkit's meta-type records) it then
  # keeps a copy of its own of, which C++ and the toolkit compare by name.
  if(KELZO_SHARED AND NOT KELZO_FUZZ)
    target_link_options(${name} PRIVATE LINKER:-Bsymbolic)
  endif()
  kelzo_include_root(root ${K_FOLDER})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${K_LIBS} PRIVATE ${K_PRIVATE_LIBS})
  if(K_PCH)
    target_precompile_headers(${name} PRIVATE ${K_PCH})
  endif()
  if(KELZO_UNITY)
    if(K_MOC_IN_BATCHES)
      kelzo_unity(${name} ${K_FOLDER} ${sources} MOC)
      # The batches hold the headers' meta-object code; what AUTOMOC is left
      # with (a source's own, which the source includes) leaves its unit empty.
      set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    else()
      kelzo_unity(${name} ${K_FOLDER} ${sources})
    endif()
    # GCC takes a .cpp included by a batch for a header and warns that a
    # coroutine frame holding a lambda of that file has no linkage.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  kelzo_warnings(${name})
  if(fuzzed)
    kelzo_fuzzed_part(${name} ${K_FOLDER} "${K_LIBS}" "${K_PRIVATE_LIBS}" "${K_PCH}" ${fuzzed})
  endif()
endfunction()

# The files of layer NAME that fuzz/parser_sources.cmake lists (in batches
# only), as the object library NAME_fuzzed whose objects the layer's library
# takes in: compiled once, with the layer's flags, and one section per
# function and datum, so that the check of the fuzz targets' links
# (scripts/check_fuzz_links.sh) can link each target against exactly these
# files and keep only what it reaches, as the fuzz build's library does.
function(kelzo_fuzzed_part name folder libs private_libs pch)
  set(part ${name}_fuzzed)
  add_library(${part} OBJECT ${ARGN})
  set_target_properties(${part} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${part} PUBLIC ${libs} PRIVATE ${private_libs})
  # What the layer's own folder adds after the layer is made (definitions,
  # include folders) holds for these files too.
  target_include_directories(${part} PRIVATE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${part} PRIVATE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
  target_compile_options(${part} PRIVATE -ffunction-sections -fdata-sections)
  if(pch)
    target_precompile_headers(${part} PRIVATE ${pch})
  endif()
  # Its headers' meta-object code goes into its batches: AUTOMOC would make it
  # for the layer too, beside a source of the header's name.
  kelzo_unity(${part} ${folder} ${ARGN} MOC)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${part} PRIVATE -Wno-subobject-linkage)
  endif()
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${part}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${part} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  kelzo_warnings(${part})
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:${part}>)
endfunction()

# kelzo_test_library(NAME ROOT folder [TREES folder...] [FOLDERS folder...]
#                    [EXCLUDE file...] LIBS lib... PCH header...)
# The fakes and helpers shared by the tests: every .cpp/.h below the TREES and
# directly in the FOLDERS, relative to ROOT (the include folder of the
# tests), compiled in batches with a precompiled header like the layers.
function(kelzo_test_library name)
  cmake_parse_arguments(K "" "ROOT" "TREES;FOLDERS;EXCLUDE;LIBS;PCH" ${ARGN})
  set(sources)
  foreach(folder IN LISTS K_TREES)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${K_ROOT}/${folder}/*.cpp ${K_ROOT}/${folder}/*.h)
    list(APPEND sources ${found})
  endforeach()
  foreach(folder IN LISTS K_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS ${K_ROOT}/${folder}/*.cpp ${K_ROOT}/${folder}/*.h)
    list(APPEND sources ${found})
  endforeach()
  foreach(excluded IN LISTS K_EXCLUDE)
    list(REMOVE_ITEM sources ${K_ROOT}/${excluded})
  endforeach()
  add_library(${name} ${KELZO_LIBRARY_TYPE} ${sources})
  kelzo_library_link_checks(${name})
  target_link_libraries(${name} PUBLIC ${K_LIBS})
  target_include_directories(${name} PUBLIC ${K_ROOT})
  target_precompile_headers(${name} PRIVATE ${K_PCH})
  kelzo_test_code(${name})
  if(KELZO_UNITY)
    kelzo_unity(${name} ${name} ${sources} ROOT ${K_ROOT} ONE_FEATURE)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  kelzo_warnings(${name})
endfunction()

# The tests of one folder form one program: tests/core/<feature>, and for a
# family or brand tests/<layer>/devices/<family> or tests/<layer>/remotes/<brand>,
# so a family's tests are never compiled with another's. A program's tests
# are compiled in batches of KELZO_TEST_UNITY_FILES sources. Each test still
# registers with ctest under its source's name and runs in a process of its
# own: the program runs the test that KELZO_TEST names
# (support/test_programs.h). Compiling seven agent-tool tests as one
# translation unit took a third of the CPU time of compiling them one by one,
# and a program per test spent a third of its time again on moc and linking.
# Tests are compiled without optimisation, so the templates they share (the
# test macros, JSON, coroutines) are most of their cost: 32 agent-tool tests
# as one unit took 46 s of CPU time against 88 s as four units of eight.
set(KELZO_TEST_UNITY_FILES 32 CACHE STRING "Test sources in one batch")

# Name of the program that holds the test source REL (relative to tests/).
function(kelzo_test_program out rel)
  get_filename_component(dir ${rel} DIRECTORY)
  if(dir MATCHES "^[^/]+/(devices|remotes)/[^/]+")
    string(REGEX MATCH "^[^/]+/[^/]+/[^/]+" key ${dir})
  elseif(dir MATCHES "^[^/]+/[^/]+")
    string(REGEX MATCH "^[^/]+/[^/]+" key ${dir})
  else()
    set(key ${dir})
  endif()
  string(MAKE_C_IDENTIFIER "tests_${key}" name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# kelzo_test_group(NAME DIRS dir... LIBS lib... PCH header... [NAMESPACE test...]
#                  [XVFB test...] [LOCALE test...])
# Every tst_*.cpp below the given folders is one Qt Test test, built into its
# folder's program (above) linking LIBS; a source that writes its own main()
# is a program of its own. They share one precompiled header. The label is
# "ui" below tests/ui, "peer" when the file name ends in _peer.cpp, otherwise
# "unit". The tests named in NAMESPACE run as root of their own user and
# network namespace (scripts/in_namespace.sh) and are labelled "netns" too.
# The tests named in XVFB run on an X server of their own with the toolkit's
# xcb platform instead of the offscreen one (scripts/under_xvfb.sh), where
# focus and activation go as on a desktop, and are labelled "xvfb" too.
# The tests named in LOCALE run a second time as NAME.<locale>, in the locale
# KELZO_TEST_LOCALE (scripts/in_locale.sh, which finds it installed or made by
# scripts/setup.sh in the build folder), and are labelled "locale".
# The target NAME builds every program of the group.
function(kelzo_test_group group)
  cmake_parse_arguments(K "" "" "DIRS;LIBS;PCH;NAMESPACE;XVFB;LOCALE" ${ARGN})
  add_library(${group}_pch STATIC ${CMAKE_SOURCE_DIR}/tests/support/pch_anchor.cpp)
  target_link_libraries(${group}_pch PUBLIC ${K_LIBS})
  target_precompile_headers(${group}_pch PRIVATE ${K_PCH})
  kelzo_test_code(${group}_pch)
  kelzo_warnings(${group}_pch)
  if(NOT TARGET kelzo_test_main)
    add_library(kelzo_test_main OBJECT ${CMAKE_SOURCE_DIR}/tests/support/test_program_main.cpp)
    target_link_libraries(kelzo_test_main PRIVATE Qt6::Test)
    target_include_directories(kelzo_test_main PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    kelzo_test_code(kelzo_test_main)
    kelzo_warnings(kelzo_test_main)
  endif()
  add_custom_target(${group})
  set(tests)
  foreach(dir IN LISTS K_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
    list(APPEND tests ${found})
  endforeach()
  list(SORT tests)
  set(programs)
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
    file(STRINGS ${src} registers REGEX "^QTEST_(GUILESS_)?MAIN\\(")
    if(registers)
      kelzo_test_program(program ${rel})
      if(NOT program IN_LIST programs)
        list(APPEND programs ${program})
        set(sources_${program})
      endif()
      list(APPEND sources_${program} ${rel})
      set(command ${program})
      set(environment "KELZO_TEST=${name}")
    else()
      # Its own main() (a test that starts itself again as a child process
      # with arguments of its own): a program of its own.
      add_executable(${name} ${src})
      kelzo_test_program_setup(${name} ${group})
      kelzo_test_moc(${name} ${src})
      set(command ${name})
      set(environment "")
    endif()
    set_property(GLOBAL PROPERTY KELZO_TEST_TARGET_${name} ${command})
    set(platform offscreen)
    set(lock)
    if(name IN_LIST K_NAMESPACE)
      list(REMOVE_ITEM K_NAMESPACE ${name})
      set(run ${CMAKE_SOURCE_DIR}/scripts/in_namespace.sh $<TARGET_FILE:${command}>)
      list(APPEND label netns)
    elseif(name IN_LIST K_XVFB)
      list(REMOVE_ITEM K_XVFB ${name})
      set(run ${CMAKE_SOURCE_DIR}/scripts/under_xvfb.sh $<TARGET_FILE:${command}>)
      # xvfb-run -a picks a display number that is free when it looks; two
      # started at once can pick the same one, so they run one at a time.
      set(lock xvfb_display)
      list(APPEND label xvfb)
      set(platform xcb)
    else()
      set(run $<TARGET_FILE:${command}>)
    endif()
    set(shared_environment "QT_QPA_PLATFORM=${platform};KELZO_SOURCE_DIR=${CMAKE_SOURCE_DIR};KELZO_MCP_SDK_DIR=${CMAKE_BINARY_DIR}/test-peers/mcp-sdk-client")
    add_test(NAME ${name} COMMAND ${run})
    set_tests_properties(${name} PROPERTIES LABELS "${label}"
      ENVIRONMENT "${environment};${shared_environment};KELZO_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
    if(name IN_LIST K_LOCALE)
      list(REMOVE_ITEM K_LOCALE ${name})
      add_test(NAME ${name}.${KELZO_TEST_LOCALE}
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/in_locale.sh ${KELZO_TEST_LOCALE} ${CMAKE_BINARY_DIR}/locale ${run})
      # Its pictures go beside those of the first run, not over them.
      set_tests_properties(${name}.${KELZO_TEST_LOCALE} PROPERTIES LABELS "${label};locale"
        ENVIRONMENT "${environment};${shared_environment};KELZO_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output/${KELZO_TEST_LOCALE}")
      if(lock)
        set_tests_properties(${name}.${KELZO_TEST_LOCALE} PROPERTIES RESOURCE_LOCK ${lock})
      endif()
    endif()
    if(lock)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${lock})
    endif()
  endforeach()
  if(K_NAMESPACE)
    message(FATAL_ERROR "No test of ${group} is named ${K_NAMESPACE}")
  endif()
  if(K_XVFB)
    message(FATAL_ERROR "No test of ${group} is named ${K_XVFB}")
  endif()
  if(K_LOCALE)
    message(FATAL_ERROR "No test of ${group} is named ${K_LOCALE}")
  endif()
  foreach(program IN LISTS programs)
    add_executable(${program} $<TARGET_OBJECTS:kelzo_test_main>)
    kelzo_test_program_setup(${program} ${group})
    set(content "")
    set(n 0)
    set(part 0)
    set(header "#include \"support/test_programs.h\"\n")
    foreach(rel IN LISTS sources_${program})
      set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/${rel} TARGET_DIRECTORY ${program}
        PROPERTIES HEADER_FILE_ONLY ON)
      target_sources(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tests/${rel})
      kelzo_test_moc(${program} ${CMAKE_SOURCE_DIR}/tests/${rel})
      if(rel IN_LIST KELZO_TEST_SOLO OR NOT KELZO_UNITY)
        get_filename_component(name ${rel} NAME_WE)
        kelzo_unity_write(${program} ${name} "${header}#include \"${rel}\"\n")
        continue()
      endif()
      string(APPEND content "#include \"${rel}\"\n")
      math(EXPR n "${n} + 1")
      if(n EQUAL KELZO_TEST_UNITY_FILES)
        kelzo_unity_write(${program} batch_${part} "${header}${content}")
        set(content "")
        set(n 0)
        math(EXPR part "${part} + 1")
      endif()
    endforeach()
    if(n GREATER 0)
      kelzo_unity_write(${program} batch_${part} "${header}${content}")
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${program} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()

# The program target that runs the test NAME (for add_dependencies).
function(kelzo_test_target out name)
  get_property(target GLOBAL PROPERTY KELZO_TEST_TARGET_${name})
  if(NOT target)
    message(FATAL_ERROR "No test is named ${name}")
  endif()
  set(${out} ${target} PARENT_SCOPE)
endfunction()

# What every test program of GROUP shares: its libraries, the group's
# precompiled header, test-code flags and warnings; the group's target builds it.
function(kelzo_test_program_setup program group)
  get_target_property(libs ${group}_pch INTERFACE_LINK_LIBRARIES)
  target_link_libraries(${program} PRIVATE ${libs})
  target_precompile_headers(${program} REUSE_FROM ${group}_pch)
  kelzo_test_code(${program})
  # A test's meta-object code comes from kelzo_test_moc.
  set_target_properties(${program} PROPERTIES AUTOMOC OFF)
  kelzo_warnings(${program})
  add_dependencies(${group} ${program})
endfunction()

# Runs moc on the test source SRC of PROGRAM into the NAME.moc the source
# includes at its end. moc is given the program's definitions but not its
# include folders: a test class declares its slots itself, and following the
# includes made moc read the Qt headers again for every one of several hundred
# tests, which took minutes of a two-core build for output that is the same
# byte for byte. A source moc finds no class in that way is run again with the
# include folders (scripts/moc_alone.sh).
function(kelzo_test_moc program src)
  get_filename_component(name ${src} NAME_WE)
  file(STRINGS ${src} includes_moc REGEX "^#include \"${name}\\.moc\"")
  if(NOT includes_moc)
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${program}_moc)
  kelzo_moc_parameters(${program} ${dir} parameters)
  add_custom_command(OUTPUT ${dir}/${name}.moc
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/moc_alone.sh $<TARGET_FILE:Qt6::moc>
      ${parameters}_defines ${parameters}_all ${dir}/${name}.moc ${src}
    DEPENDS ${src} Qt6::moc ${CMAKE_SOURCE_DIR}/scripts/moc_alone.sh
    COMMENT "Meta-object code of ${name}"
    VERBATIM)
  target_sources(${program} PRIVATE ${dir}/${name}.moc)
  set_source_files_properties(${dir}/${name}.moc TARGET_DIRECTORY ${program} PROPERTIES
    HEADER_FILE_ONLY ON SKIP_AUTOGEN ON)
endfunction()
