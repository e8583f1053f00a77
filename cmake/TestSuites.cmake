# Run after a test executable is built (cmake -P): lists its GoogleTest cases and writes one ctest test per
# suite, whose cases run in one process in the order they are declared. Cases whose full name matches
# LATER_REGEX get a second test of their suite, run with the tests' clock held at LATER_CLOCK.
# Arguments (-D): TEST_TARGET, TEST_EXECUTABLE, TEST_WORKING_DIR, CTEST_FILE, LATER_REGEX, LATER_CLOCK,
# DISCOVERY_TIMEOUT, TEST_ENVIRONMENT (a ;-list, given with | between items).

cmake_minimum_required(VERSION 3.25)

execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT ${DISCOVERY_TIMEOUT}
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}")
endif()

# Bracket arguments keep names and filters as written, whatever characters they hold.
function(tf_bracket text out)
    set(eq "")
    while(text MATCHES "]${eq}]")
        string(APPEND eq "=")
    endwhile()
    set(${out} "[${eq}[${text}]${eq}]" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" environment "${TEST_ENVIRONMENT}")
set(later_environment ${environment} "TF_TEST_CLOCK=${LATER_CLOCK}")
set(script "")

# Appends the ctest lines of one suite: all its cases, and those the later-year pass takes.
function(tf_flush_suite)
    if(suite STREQUAL "" OR NOT cases)
        return()
    endif()
    list(LENGTH cases count)
    tf_bracket("${TEST_TARGET}:${suite}" name)
    tf_bracket("--gtest_filter=${suite}.*" filter)
    tf_bracket("${environment}" env)
    # A suite and its later-year run write the same files beside the executable: never at the same time.
    set(lock "${name}")
    string(APPEND script "add_test(${name} \"${TEST_EXECUTABLE}\" ${filter})\n"
        "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY \"${TEST_WORKING_DIR}\" COST ${count}"
        " RESOURCE_LOCK ${lock} ENVIRONMENT ${env})\n")
    if(later)
        list(LENGTH later later_count)
        if(later_count EQUAL count)
            set(later_filter "${suite}.*")
        else()
            list(TRANSFORM later PREPEND "${suite}.")
            list(JOIN later ":" later_filter)
        endif()
        tf_bracket("${TEST_TARGET}:${suite}:later-year" name)
        tf_bracket("--gtest_filter=${later_filter}" filter)
        tf_bracket("${later_environment}" env)
        string(APPEND script "add_test(${name} \"${TEST_EXECUTABLE}\" ${filter})\n"
            "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY \"${TEST_WORKING_DIR}\""
            " COST ${later_count} RESOURCE_LOCK ${lock} LABELS later-year ENVIRONMENT ${env})\n")
    endif()
    set(script "${script}" PARENT_SCOPE)
endfunction()

# The listing: "Suite." lines (a typed suite adds "  # TypeParam = ..."), then "  Case" lines (a value
# parameter adds "  # GetParam() = ..."). Disabled suites and cases are left out, as GoogleTest does.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(cases "")
set(later "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
        tf_flush_suite()
        set(suite "${CMAKE_MATCH_1}")
        set(cases "")
        set(later "")
        if(suite MATCHES "(^|/)DISABLED_")
            set(suite "")
        endif()
    elseif(suite AND line MATCHES "^  ([^ ]+)")
        set(case "${CMAKE_MATCH_1}")
        if(NOT case MATCHES "^DISABLED_")
            list(APPEND cases "${case}")
            if(NOT LATER_REGEX STREQUAL "" AND "${suite}.${case}" MATCHES "${LATER_REGEX}")
                list(APPEND later "${case}")
            endif()
        endif()
    endif()
endforeach()
tf_flush_suite()
file(WRITE "${CTEST_FILE}" "${script}")
