# Runs one fuzz target for a fixed time on a corpus seeded by the fixture kit. Fails when the fuzzer finds a crash.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
if(SEED_ARGS)
    separate_arguments(seed_list UNIX_COMMAND "${SEED_ARGS}")
    execute_process(COMMAND ${SEED} ${seed_list} ${CORPUS} RESULT_VARIABLE seed_result)
    if(NOT seed_result EQUAL 0)
        message(FATAL_ERROR "seeding the corpus failed: ${SEED} ${SEED_ARGS} ${CORPUS}")
    endif()
endif()
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -print_final_stats=1 -artifact_prefix=${CORPUS}/../
                        ${CORPUS}
                RESULT_VARIABLE fuzz_result)
if(NOT fuzz_result EQUAL 0)
    message(FATAL_ERROR "fuzzer ${FUZZER} failed with ${fuzz_result}; the crashing input is beside the corpus")
endif()
