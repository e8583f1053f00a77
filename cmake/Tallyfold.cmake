# Shared compile settings and helpers of the Tallyfold build.

set(TF_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

# Source paths in logs and error reports are relative to the project, never the build machine's folders.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
# Collectable records are zero-filled by their allocator and keep those zeros for members their
# constructors leave alone; the compiler must not treat the fill as dead.
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-fno-lifetime-dse>)

if(TF_SANITIZE)
    set(TF_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${TF_SANITIZE_FLAGS})
    add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build: all code carries libFuzzer's coverage hooks and both sanitizers, so a target that links
# tfcore sees into the readers it drives. The targets themselves add libFuzzer's main (fuzz/).
if(TF_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TF_BUILD_FUZZ needs clang (-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++).")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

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

# tf_add_test(name sources...): a GoogleTest executable over tfcore, with a QCoreApplication main.
function(tf_add_test name)
    add_executable(${name} ${ARGN})
    tf_target_defaults(${name})
    target_link_libraries(${name} PRIVATE tfcore tf_test_main_core GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tf_add_ui_test(name sources...): a GoogleTest executable over tfui, with a QApplication on the offscreen platform.
function(tf_add_ui_test name)
    add_executable(${name} ${ARGN})
    tf_target_defaults(${name})
    target_link_libraries(${name} PRIVATE tfui tf_test_main_ui GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
