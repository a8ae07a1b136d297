# Helpers shared by every folder: warnings, sanitizers, one static library per source folder,
# one GoogleTest program per test folder.

# Every target of the project goes through here (libraries, tools, test programs): besides the
# warnings and sanitizers it sets the optimization of the default build and the shared precompiled
# header, which only works when all of them compile with the same flags.
function(talu_apply_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TALU_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # Debug sections compressed (-gz): the objects and programs take about a third less disk.
  target_compile_options(${target} PRIVATE -gz)
  target_link_options(${target} PRIVATE -gz)
  if(TALU_SANITIZE)
    # Every undefined-behaviour check but two: "alignment" (a misaligned read is no fault on the
    # x86-64 machines this runs on) and "null" (a null pointer read or written stops the program
    # under the address sanitizer anyway). Those two account for three quarters of the checks' code
    # and data, which doubled the build time and the size of the programs.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                           -fno-sanitize=alignment,null -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    # Position-dependent programs: a position-independent one carries a run-time relocation for
    # every address in the sanitizers' data, a third of its size on disk.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -no-pie)
    endif()
  endif()
  talu_apply_test_optimization(${target})
  talu_apply_unity(${target})
  if(TALU_PCH)
    if(NOT target STREQUAL "talu_pch")
      target_precompile_headers(${target} REUSE_FROM talu_pch)
    endif()
    # ccache's preprocessor mode needs gcc to name the precompiled header in its output.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
  endif()
endfunction()

# Unity build: the units of a target are compiled in batches, one compiler run per batch, so the
# headers every unit includes are parsed once per batch instead of once per unit. The batches are
# listed in cmake/unitygroups.txt (written by tools/unitygroups.py so that no two units of a batch
# declare the same file-scope name); a unit not listed there, such as a new file, is compiled on its
# own. A changed file recompiles its batch. TALU_UNITY=OFF compiles unit by unit.
option(TALU_UNITY "Compile the units of each target in batches" ON)
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/unitygroups.txt" talu_unity_lines REGEX "^[^#]")
foreach(line ${talu_unity_lines})
  string(REPLACE " " ";" pair "${line}")
  list(GET pair 0 unit)
  list(GET pair 1 batch)
  set("TALU_UNITY_BATCH_${unit}" "${batch}")
endforeach()
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_LIST_DIR}/unitygroups.txt")
function(talu_apply_unity target)
  if(NOT TALU_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # In a batch every unit but the batch file itself counts as a header to gcc, which then warns
  # about a class of the unit that uses a type of the unit's unnamed namespace (every TEST_F with a
  # fixture there): harmless in a unit, so not a warning here.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_filename_component(path "${source}" ABSOLUTE)
    file(RELATIVE_PATH unit "${PROJECT_SOURCE_DIR}" "${path}")
    if(DEFINED "TALU_UNITY_BATCH_${unit}")
      set_source_files_properties("${source}" PROPERTIES UNITY_GROUP "batch${TALU_UNITY_BATCH_${unit}}")
    endif()
  endforeach()
endfunction()

# The precompiled header: the standard-library and QtCore headers that nearly every unit parses
# (about 100,000 of a unit's 110,000-130,000 preprocessed lines). Built once, in talu_pch, and
# used by every target; gcc refuses (-Winvalid-pch, an error with -Werror) a header built with
# other flags, so all targets share the flags set in talu_apply_warnings. GUI, test and project
# headers stay out: a larger header costs every unit that does not need it more to load than it saves.
option(TALU_PCH "Precompile the common standard and QtCore headers once for all targets" ON)
function(talu_add_pch_target)
  if(NOT TALU_PCH)
    return()
  endif()
  add_library(talu_pch STATIC "${PROJECT_SOURCE_DIR}/cmake/pch.cpp")
  target_link_libraries(talu_pch PUBLIC Qt6::Core)
  set_target_properties(talu_pch PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_precompile_headers(talu_pch PRIVATE
      <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory> <optional>
      <set> <string> <vector>
      <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QString>
      <QStringList> <QVariant>)
  talu_apply_warnings(talu_pch)
endfunction()

# talu_glob_sources(<out-var> <suffix-regex>)
# Every source of the calling folder and its sub-folders, except those of a sub-folder with a
# CMakeLists.txt of its own (a target of its own, such as ui/).
function(talu_glob_sources out regex)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  list(FILTER sources INCLUDE REGEX "${regex}")
  file(GLOB_RECURSE own_lists "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(lists ${own_lists})
    get_filename_component(sub "${lists}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${sub}/")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The default build (RelWithDebInfo) is the test build: it needs neither full optimization nor full
# debug information. Compiled with -O1 -g1 a unit builds in about three quarters of the time of
# -O2 -g (the tests run as fast; a debugger still names functions and lines). Release keeps -O3
# for the benchmarks. Only for the default build type.
function(talu_apply_test_optimization target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g1>)
endfunction()

# talu_add_library(<name> [DEPS <targets>...])
# Builds every .cpp of the calling folder (and its sub-folders without a target of their own)
# into a static library; src/ is the include root, so headers are included as
# "base/stream/tvstream.h". DEPS are linked PUBLIC: list exactly the targets the folder uses.
function(talu_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  talu_glob_sources(sources "\\.(cpp|h|qrc)$")
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    # A folder that has no code yet: an interface library, so that its dependents link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  # Sources are globbed: when the list changes (a new header with Q_OBJECT, say), moc must run
  # again, or an existing build folder links without the new moc code. Removing the autogen
  # stamp makes the build re-run it.
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt")
  string(JOIN "\n" list_content ${sources})
  set(old_content "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old_content)
  endif()
  if(NOT old_content STREQUAL list_content)
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp")
    file(WRITE "${list_file}" "${list_content}")
  endif()
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  talu_apply_warnings(${name})
endfunction()

# talu_add_test(<folder> [SERIAL] [DEPS <targets>...] [SOURCES <shared test sources>...])
# One GoogleTest program per folder under tests/. CTest runs it in TALU_TEST_SHARDS processes
# (GoogleTest's sharding deals the tests out among them): starting a test program (and, in the
# sanitizer build, the leak scan at its end) costs far more than most tests, so one process per
# test would spend most of a run starting processes. TALU_TEST_EACH registers every test on its own
# instead (ctest -R then selects single tests).
# SERIAL runs its tests alone: tests that talk to a device over a pseudo-terminal keep protocol
# timeouts that a fully loaded machine can miss.
# FULL_STACKS: in the sanitizer build the program records allocation stacks with the slow unwinder
# (fast_unwind_on_malloc=0), so that frames of libraries built without frame pointers (FFmpeg) appear
# in a leak's stack and tools/lsan.supp can name a function of theirs; it costs time on every
# allocation, so only programs that need it set it.
# Each shard runs with the timeout TALU_TEST_TIMEOUT_<folder> (seconds, set in tests/CMakeLists.txt
# from the program's measured time), times TALU_TEST_TIMEOUT_SANITIZED in the sanitizer build. A
# program whose shards take far longer than the others' is split into TALU_TEST_SHARDS times
# TALU_TEST_SHARD_FACTOR_<folder> processes (set in tests/CMakeLists.txt).
option(TALU_TEST_EACH "Register every test with CTest on its own (one process per test)" OFF)
set(TALU_TEST_SHARDS 4 CACHE STRING "Processes each test program is split into")
function(talu_add_test folder)
  cmake_parse_arguments(ARG "SERIAL;FULL_STACKS" "" "DEPS;SOURCES" ${ARGN})
  talu_glob_sources(sources "\\.cpp$")
  list(APPEND sources ${ARG_SOURCES})
  if(NOT sources)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${sources})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${exe} PRIVATE talu_testmain ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_compile_definitions(${exe} PRIVATE
      TALU_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
      TALU_BIN_DIR="${TALU_BIN_DIR}"
      TALU_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  talu_apply_warnings(${exe})
  set(environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;QT_MEDIA_BACKEND=ffmpeg")
  set(extra "")
  if(ARG_FULL_STACKS AND TALU_SANITIZE)
    set(extra ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
  endif()
  if(TALU_TEST_EACH)
    gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 30
        PROPERTIES ENVIRONMENT "${environment}"
                   ${extra}
                   TIMEOUT 300
                   LABELS ${folder}
                   RUN_SERIAL ${ARG_SERIAL})
    return()
  endif()
  set(timeout ${TALU_TEST_TIMEOUT_DEFAULT})
  if(DEFINED TALU_TEST_TIMEOUT_${folder})
    set(timeout ${TALU_TEST_TIMEOUT_${folder}})
  endif()
  if(TALU_SANITIZE)
    math(EXPR timeout "${timeout} * ${TALU_TEST_TIMEOUT_SANITIZED}")
  endif()
  set(shards ${TALU_TEST_SHARDS})
  if(DEFINED TALU_TEST_SHARD_FACTOR_${folder})
    math(EXPR shards "${shards} * ${TALU_TEST_SHARD_FACTOR_${folder}}")
  endif()
  foreach(shard RANGE 1 ${shards})
    math(EXPR index "${shard} - 1")
    set(name "${folder}:${shard}/${shards}")
    # --gtest_brief: a failing shard's output shows its failures, not every passed test.
    add_test(NAME ${name} COMMAND ${exe} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
        ${extra}
        TIMEOUT ${timeout}
        LABELS ${folder}
        RUN_SERIAL "${ARG_SERIAL}")
  endforeach()
endfunction()
