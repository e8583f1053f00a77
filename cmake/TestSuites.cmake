# Run after a test executable is built (cmake -P): lists its GoogleTest cases and writes one ctest test per
# suite, whose cases run in one process in the order they are declared. Cases whose full name matches
# LATER_REGEX get a second test of their suite, run with the tests' clock held at LATER_CLOCK.
# Arguments (-D): TEST_TARGET, TEST_EXECUTABLE, TEST_WORKING_DIR, CTEST_FILE, LATER_REGEX, LATER_CLOCK,
# SPLIT_REGEX, CASES_PER_ENTRY, DISCOVERY_TIMEOUT, TEST_ENVIRONMENT (a ;-list, given with | between items).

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

if(NOT CASES_PER_ENTRY GREATER 0)
    set(SPLIT_REGEX "")
endif()
string(REPLACE "|" ";" environment "${TEST_ENVIRONMENT}")
set(later_environment ${environment} "TF_TEST_CLOCK=${LATER_CLOCK}")
set(script "")

# Appends add_test lines for the cases of one suite (all of them when they are the whole suite): one test
# named NAME, or, for a suite SPLIT_REGEX names, one test of at most CASES_PER_ENTRY cases each, in the
# declared order, named NAME/1, NAME/2 ... PROPERTIES is the rest of the tests' properties, as written.
function(tf_add_entries name all_cases entry_cases properties)
    list(LENGTH entry_cases count)
    list(LENGTH all_cases all_count)
    set(size ${count})
    if(NOT SPLIT_REGEX STREQUAL "" AND suite MATCHES "${SPLIT_REGEX}")
        set(size ${CASES_PER_ENTRY})
    endif()
    set(part 1)
    set(first 0)
    while(first LESS count)
        list(SUBLIST entry_cases ${first} ${size} chunk)
        list(LENGTH chunk chunk_count)
        if(chunk_count EQUAL all_count)
            set(chunk_filter "${suite}.*")
        else()
            list(TRANSFORM chunk PREPEND "${suite}.")
            list(JOIN chunk ":" chunk_filter)
        endif()
        set(entry "${name}")
        if(size LESS count)
            set(entry "${name}/${part}")
        endif()
        tf_bracket("${entry}" bracketed)
        tf_bracket("--gtest_filter=${chunk_filter}" filter)
        string(APPEND script "add_test(${bracketed} \"${TEST_EXECUTABLE}\" ${filter})\n"
            "set_tests_properties(${bracketed} PROPERTIES WORKING_DIRECTORY \"${TEST_WORKING_DIR}\""
            " COST ${chunk_count} ${properties})\n")
        math(EXPR first "${first} + ${size}")
        math(EXPR part "${part} + 1")
    endwhile()
    set(script "${script}" PARENT_SCOPE)
endfunction()

# Appends the ctest lines of one suite: all its cases, and those the later-year pass takes.
function(tf_flush_suite)
    if(suite STREQUAL "" OR NOT cases)
        return()
    endif()
    # A suite and its later-year run write the same files beside the executable: never at the same time.
    tf_bracket("${TEST_TARGET}:${suite}" lock)
    tf_bracket("${environment}" env)
    tf_add_entries("${TEST_TARGET}:${suite}" "${cases}" "${cases}" "RESOURCE_LOCK ${lock} ENVIRONMENT ${env}")
    if(later)
        tf_bracket("${later_environment}" env)
        tf_add_entries("${TEST_TARGET}:${suite}:later-year" "${cases}" "${later}"
            "RESOURCE_LOCK ${lock} LABELS later-year ENVIRONMENT ${env}")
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
