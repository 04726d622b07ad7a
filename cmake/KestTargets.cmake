# One place for the flags every library, program and test of the project gets.

include(KestWindowsRuntime)

function(kest_apply_flags target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wshadow -Wformat=2 -Wmissing-declarations -Wno-unused-parameter)
        if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            target_compile_options(${target} PRIVATE -Wmissing-variable-declarations)
        else()
            # GCC 12 reports false overlaps inside std::string at -O3 (-Wrestrict); the warning is not reliable.
            target_compile_options(${target} PRIVATE -Wno-restrict)
        endif()
        if(KEST_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
    if(WIN32)
        # C99 printf formats (%zu, %llx) from the mingw-w64 runtime.
        target_compile_definitions(${target} PUBLIC __USE_MINGW_ANSI_STDIO=1 UNICODE _UNICODE)
    endif()
    if(KEST_SANITIZE)
        target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                                -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
    if(KEST_FUZZ)
        # Every program links the sanitizers' runtimes; only the fuzz targets and the libraries they reach are
        # compiled with the sanitizers and the fuzzers' coverage (kest_fuzz_instrument in fuzz/CMakeLists.txt).
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
endfunction()

# add_game_library(name SOURCES...) builds one static library of game or port code.
function(add_game_library name)
    add_library(${name} STATIC ${ARGN})
    kest_apply_flags(${name})
    if(KEST_UNITY_LIBS)
        # A library's sources are compiled a few at a time as one unit, so the standard headers are parsed once a
        # batch. File-local names (unnamed namespaces, statics) must therefore be distinct across a library.
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KEST_UNITY_BATCH})
    endif()
    if(KEST_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        # The sanitized build optimises the libraries lightly: it costs no compile time, and the tests that play
        # whole battles through them run about twice as fast. The test programs' own sources stay at -O0. GCC's
        # object-size warnings misfire on sanitized code at -O1 (a resize to size() - 1 read as a bound of 2^64 - 2);
        # here AddressSanitizer checks those accesses at run time, and the Windows and clang builds keep the warnings.
        target_compile_options(${name} PRIVATE -O1)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${name} PRIVATE -Wno-stringop-overflow -Wno-array-bounds)
        endif()
    endif()
endfunction()

# add_kest_program(name SOURCES...) builds a program from a thin main.
function(add_kest_program name)
    add_executable(${name} ${ARGN})
    kest_apply_flags(${name})
    kest_copy_windows_runtime(${name})
endfunction()

# The test programs that run longest, with their seconds on two cores (sanitized natively, and under Wine for the
# launcher's window): ctest starts the tests of highest COST first when it has no timings of its own yet, as in a fresh
# clone, so that the long ones do not begin last and leave the other core idle at the end. Only the order changes.
set(KEST_TEST_COSTS
    launcher_window_tests=85 shell_main_tests_shard1=85 shell_main_tests_shard0=75 game_cutscene_tests=46
    game_self_check_boot-smoke-dual=46 game_self_check_boot-smoke-single=46 game_self_check_intro-preview-smoke=43
    shell_main_tests_shard2=40 game_front_tests=32 game_intro_tests=29 game_self_check_battle-smoke=28
    game_self_check_battle-smoke-other-data=28 game_ai_tests_shard2=28 game_ai_tests_shard3=27
    game_battle_view_tests_shard1=27 game_ai_tests_shard0=26 game_ai_tests_shard1=26 game_effects_tests_shard1=25
    game_battle_view_tests_shard0=21 setup_worker_tests=18 game_rules_tests_shard2=17)

# Gives the tests of this folder that KEST_TEST_COSTS names their COST.
function(kest_apply_test_costs)
    foreach(entry IN LISTS KEST_TEST_COSTS)
        string(REPLACE "=" ";" pair "${entry}")
        list(GET pair 0 test)
        list(GET pair 1 cost)
        if(TEST ${test})
            set_tests_properties(${test} PROPERTIES COST ${cost})
        endif()
    endforeach()
endfunction()

# add_kest_test(name LIBS... SOURCES... [SHARDS n] [NATIVE_ONLY]): one test executable per library, cases found by
# gtest. Every test links the base fixture kit; a test that builds battles lists the rules kit (fixture_kit_rules) in
# LIBS. Where the whole program is one ctest test, SHARDS n makes it n tests instead, each running every n-th case
# (GoogleTest's own sharding), so that ctest runs them in parallel.
# NATIVE_ONLY marks a program of pure logic on records in memory (no file, window, process, clock or sound device of
# the operating system): the Windows build leaves it out. The code it tests still runs under Wine, in the self-check
# battles and the test programs of the layers that reach the system; compiling these large suites a second time
# would only show the compiler agreeing with itself.
function(add_kest_test name)
    cmake_parse_arguments(T "NATIVE_ONLY" "SHARDS" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    if(T_NATIVE_ONLY AND CMAKE_CROSSCOMPILING)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    kest_apply_flags(${name})
    target_link_libraries(${name} PRIVATE ${T_LIBS} fixture_kit GTest::gtest GTest::gmock GTest::gtest_main)
    if(KEST_UNITY_TESTS)
        # A test program's sources are compiled a few at a time as one unit: the test framework's headers and
        # templates are then compiled once a batch rather than once a file (about half the compile time).
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KEST_UNITY_BATCH})
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # GCC's warning about a type of an unnamed namespace used in a class of an included file fires on every
            # test fixture of a batch; it says nothing about these programs.
            target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        # The test programs' own sources are not optimised in any build (the code under test, in the libraries, is):
        # in the Windows build that takes 40 % off their compile time.
        target_compile_options(${name} PRIVATE -O0)
        if(NOT KEST_TEST_DEBUG_INFO)
            # CI's builds: the tests' own sources carry no debug information (a tenth of their compile time). A
            # failed expectation names its file and line without it; the code under test keeps its line tables.
            target_compile_options(${name} PRIVATE -g0)
        endif()
    endif()
    if(KEST_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        # The tests' own code carries no sanitizer checks: the code under test, in the libraries, has both
        # AddressSanitizer's and UndefinedBehaviorSanitizer's (the program links the sanitizer runtime, which also
        # watches every allocation the tests make), and the test framework's expanded macros would otherwise cost a
        # third of the test programs' compile time.
        target_compile_options(${name} PRIVATE -fno-sanitize=address,undefined)
    endif()
    kest_copy_windows_runtime(${name})
    if(WIN32 AND KEST_SDL2_DLL)
        # SDL2.dll is beside the test program: a test that needs it fails without it instead of skipping.
        target_compile_definitions(${name} PRIVATE KEST_SDL2_BESIDE=1)
    endif()
    set(env "KEST_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
    if(KEST_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
        # AddressSanitizer records the call stack of every allocation and free (30 frames by default), and the
        # fixtures allocate a great deal: 10 frames take 2 to 25 % off a test program's processor time. Detection is
        # the same; only the allocation and free stacks a report prints are cut to their 10 innermost frames (the
        # faulting access's own stack is whole), which still name the test and the code that made the block.
        list(APPEND env "ASAN_OPTIONS=malloc_context_size=10")
    endif()
    list(APPEND env ${T_ENVIRONMENT})
    if(CMAKE_CROSSCOMPILING OR NOT KEST_TEST_EACH_CASE)
        # One ctest case per test program: under Wine (each process start is slow) and in CI, where a process
        # per case would spend most of the run starting sanitized processes.
        if(NOT T_SHARDS OR T_SHARDS LESS 2)
            add_test(NAME ${name} COMMAND ${name})
            set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 900)
        else()
            math(EXPR last "${T_SHARDS} - 1")
            foreach(shard RANGE ${last})
                add_test(NAME ${name}_shard${shard} COMMAND ${name})
                set_tests_properties(${name}_shard${shard} PROPERTIES
                    ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}" TIMEOUT 900)
            endforeach()
        endif()
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                             PROPERTIES ENVIRONMENT "${env}")
    endif()
    kest_apply_test_costs()
endfunction()

# The compile options of code the fuzzers run: AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage.
set(KEST_FUZZ_COMPILE_OPTIONS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                              -fno-omit-frame-pointer)
