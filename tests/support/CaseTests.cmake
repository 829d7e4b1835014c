# Included by CTest (the test directory's TEST_INCLUDE_FILES) through a stub that vendra_test
# writes per test program; registers the program's cases from its --gtest_list_tests.
# The cases run in parts of `part_size` cases, one process a part (tests/support/run-cases),
# each part a CTest fixture; every case is still a CTest test of its own, named as before,
# which passes, fails or is skipped as its log says and shows that log when it fails.
# Set by the stub: program target prefix logs runner cat part_size stub list_file environment
# part_fixtures (the fixtures a part needs, such as the shared server), suites (when not empty,
# only the cases of these test suites are registered).

cmake_policy(VERSION 3.25)

if(NOT EXISTS "${program}")
    add_test("${prefix}${target}_NOT_BUILT" "${program}")
    return()
endif()

if(NOT EXISTS "${list_file}" OR "${program}" IS_NEWER_THAN "${list_file}"
        OR "${stub}" IS_NEWER_THAN "${list_file}"
        OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${list_file}")
    execute_process(COMMAND "${program}" --gtest_list_tests
        OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
    if(NOT status EQUAL 0)
        add_test("${prefix}${target}_NOT_LISTED" "${program}" --gtest_list_tests)
        return()
    endif()
    set(cases)
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
            set(suite "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)( .*)?$")
            set(case "${CMAKE_MATCH_1}")
            string(REGEX REPLACE "^.*/" "" suite_name "${suite}")
            # Workers that other cases start, and cases put aside, are not run on their own.
            if(suite MATCHES "(^|/)DISABLED_" OR case MATCHES "^DISABLED_")
            elseif(NOT suites OR suite_name IN_LIST suites)
                list(APPEND cases "${suite}.${case}")
            endif()
        endif()
    endforeach()

    set(cat_command "")
    foreach(word IN LISTS cat)
        string(APPEND cat_command "[==[${word}]==] ")
    endforeach()
    set(script "")
    list(LENGTH cases count)
    set(part 0)
    set(index 0)
    while(index LESS count)
        math(EXPR part "${part} + 1")
        math(EXPR end "${index} + ${part_size}")
        if(end GREATER count)
            set(end ${count})
        endif()
        set(members)
        while(index LESS end)
            list(GET cases ${index} name)
            list(APPEND members "${name}")
            math(EXPR index "${index} + 1")
        endwhile()
        set(part_name "${prefix}${target}.part${part}")
        list(JOIN members "]==] [==[" arguments)
        list(LENGTH members size)
        math(EXPR limit "${size} * 300 + 60")
        string(APPEND script
            "add_test([==[${part_name}]==] [==[${runner}]==] [==[${logs}]==] "
            "[==[${program}]==] [==[${arguments}]==])\n"
            "set_tests_properties([==[${part_name}]==] PROPERTIES FIXTURES_SETUP "
            "[==[${part_name}]==] ENVIRONMENT [==[${environment}]==] TIMEOUT ${limit}")
        if(part_fixtures)
            string(APPEND script " FIXTURES_REQUIRED [==[${part_fixtures}]==]")
        endif()
        string(APPEND script ")\n")
        foreach(name IN LISTS members)
            string(REPLACE "/" "_" file "${name}")
            string(APPEND script
                "add_test([==[${prefix}${name}]==] ${cat_command} "
                "[==[${logs}/${file}.log]==])\n"
                "set_tests_properties([==[${prefix}${name}]==] PROPERTIES FIXTURES_REQUIRED "
                "[==[${part_name}]==] PASS_REGULAR_EXPRESSION [==[vendra-case-result: passed]==] "
                "SKIP_REGULAR_EXPRESSION [==[vendra-case-result: skipped]==])\n")
        endforeach()
    endwhile()
    file(WRITE "${list_file}" "${script}")
endif()
include("${list_file}")
