# Shared compile settings and helpers of the Tallyfold build.

set(TF_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

set(TF_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

# lld links the sanitizer build's core library in about a third of GNU ld's time; it is used when
# installed (scripts/setup installs it), and TF_LLD=OFF keeps the system's linker. Its packed relative
# relocations stay off: this C library refuses lld 14's form of them.
option(TF_LLD "Link with lld when it is installed" ON)
if(TF_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld TF_HAVE_LLD)
    if(TF_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# Source paths in logs and error reports are relative to the project, never the build machine's folders.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
# Collectable records are zero-filled by their allocator and keep those zeros for members their
# constructors leave alone; the compiler must not treat the fill as dead.
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-fno-lifetime-dse>)

if(TF_SANITIZE)
    set(TF_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${TF_SANITIZE_FLAGS})
    add_link_options(-fsanitize=address,undefined)
    # Sanitizer reports need file and line only: line tables keep the test build a third of its size on disk.
    # -O1 is the usual level for a sanitizer build: the checks stay fast and compiles take about half as long.
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1> $<$<CONFIG:RelWithDebInfo>:-O1>)
endif()

# The fuzz build: all code carries libFuzzer's coverage hooks and both sanitizers, so a target that links
# tfcore sees into the readers it drives. The targets themselves add libFuzzer's main (fuzz/).
if(TF_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TF_BUILD_FUZZ needs clang (-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++).")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer $<$<CONFIG:RelWithDebInfo>:-gline-tables-only> $<$<CONFIG:RelWithDebInfo>:-O1>)
    add_link_options(-fsanitize=address,undefined)
endif()

# Precompiled headers: the standard and Qt headers most of our sources include, compiled once for tfcore,
# once for tfui and once each for all core and all window tests (the test executables reuse their main's).
# No source leans on them: TF_PCH=OFF builds the same code without. Off with clang (the fuzz build): clang
# is handed the header's path after -Xclang, which ccache keeps absolute, so a fresh clone in another folder
# would compile all of that build again instead of reusing the cache.
set(TF_PCH_DEFAULT ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(TF_PCH_DEFAULT OFF)
endif()
option(TF_PCH "Precompile the standard and Qt headers most sources include" ${TF_PCH_DEFAULT})
set(TF_PCH_CORE_HEADERS <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory>
    <optional> <string> <utility> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDebug> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
    <QPointer> <QSet> <QString> <QStringList> <QTimer> <QVariant>)
set(TF_PCH_UI_HEADERS ${TF_PCH_CORE_HEADERS} <QApplication> <QLabel> <QPainter> <QPushButton> <QVBoxLayout>
    <QWidget>)
set(TF_PCH_TEST_HEADERS <gtest/gtest.h> <QTemporaryDir>)
if(TF_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # ccache needs a header's precompiled form without a time stamp to reuse, in the same folder, what uses it.
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
endif()

# tf_precompile(target CORE|UI|CORE_TEST|UI_TEST): gives a target the precompiled headers of its kind.
function(tf_precompile target kind)
    if(NOT TF_PCH)
        return()
    endif()
    set(headers ${TF_PCH_${kind}_HEADERS})
    if(kind MATCHES "_TEST$")
        string(REGEX REPLACE "_TEST$" "" base ${kind})
        set(headers ${TF_PCH_${base}_HEADERS} ${TF_PCH_TEST_HEADERS})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# tf_source_definitions(source definitions...): definitions that hold a folder or a program's path go to the
# sources that read them, not to their whole target. The compiler cache keys on them, so a fresh clone in
# another folder compiles only those sources again instead of every source of the target.
function(tf_source_definitions source)
    set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS ${ARGN})
endfunction()

# Applies the project's warning set to a target of our own code.
function(tf_target_defaults target)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${TF_WARNINGS}>)
endfunction()

# Adds area discovery: every direct subfolder of DIR that has a CMakeLists.txt is added.
function(tf_add_subdirectories dir)
    file(GLOB children RELATIVE ${dir} ${dir}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# The window tests that read today's date, by full test name: they run a second time with the tests' clock
# held in a later year (the test mains and the program fixtures hold it from TF_TEST_CLOCK).
set(TF_LATER_YEAR_TESTS "Program|StartUp|StartWindow|NewCompany|Interview|Sales|Invoice|Reg|Report|Budget|PayBill|Window")
set(TF_LATER_YEAR_CLOCK "2030-06-14" CACHE STRING "The later year's date those tests run on")
# The suites whose cases each take seconds (a damaged company opened, salvaged, rebuilt and checked): they
# run as several ctest tests of a few cases each, so that each ends well inside ctest's limit on a busy
# machine.
set(TF_SPLIT_SUITES "^DamagedCompany|^SalvageTest$|^SampleCompanies$")
set(TF_CASES_PER_ENTRY 5)

# tf_discover_suites(target [VAR=value...]): once the target is built, each of its GoogleTest suites becomes
# one ctest test named target:Suite whose cases run in one process, in the order they are declared: a
# sanitizer build's process spends longer starting than most cases take. The cases the later-year pattern
# names run again as target:Suite:later-year (label later-year). The variables are the tests' environment.
function(tf_discover_suites target)
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    string(JOIN "|" environment ${ARGN})
    add_custom_command(TARGET ${target} POST_BUILD
        BYPRODUCTS "${base}_suites.cmake"
        COMMAND "${CMAKE_COMMAND}" -D "TEST_TARGET=${target}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" -D "CTEST_FILE=${base}_suites.cmake"
            -D "LATER_REGEX=${TF_LATER_YEAR_TESTS}" -D "LATER_CLOCK=${TF_LATER_YEAR_CLOCK}"
            -D "SPLIT_REGEX=${TF_SPLIT_SUITES}" -D "CASES_PER_ENTRY=${TF_CASES_PER_ENTRY}"
            -D "DISCOVERY_TIMEOUT=60" -D "TEST_ENVIRONMENT=${environment}"
            -P "${TF_CMAKE_DIR}/TestSuites.cmake"
        VERBATIM)
    # The list is written again when the script that writes it changes.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${TF_CMAKE_DIR}/TestSuites.cmake")
    file(WRITE "${base}_include.cmake"
        "if(EXISTS \"${base}_suites.cmake\")\n"
        "    include(\"${base}_suites.cmake\")\n"
        "else()\n"
        "    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# tf_add_test(name sources...): a GoogleTest executable over tfcore, with a QCoreApplication main.
function(tf_add_test name)
    add_executable(${name} ${ARGN})
    tf_target_defaults(${name})
    target_link_libraries(${name} PRIVATE tfcore tf_test_main_core GTest::gtest GTest::gmock)
    if(TF_PCH)
        target_precompile_headers(${name} REUSE_FROM tf_test_main_core)
    endif()
    tf_discover_suites(${name} QT_QPA_PLATFORM=offscreen)
endfunction()

# tf_add_ui_test(name sources...): a GoogleTest executable over tfui, with a QApplication on the offscreen platform.
function(tf_add_ui_test name)
    add_executable(${name} ${ARGN})
    tf_target_defaults(${name})
    target_link_libraries(${name} PRIVATE tfui tf_test_main_ui GTest::gtest GTest::gmock)
    if(TF_PCH)
        target_precompile_headers(${name} REUSE_FROM tf_test_main_ui)
    endif()
    tf_discover_suites(${name} QT_QPA_PLATFORM=offscreen)
endfunction()
