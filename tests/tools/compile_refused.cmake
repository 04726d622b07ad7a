# Compiles one case of a source the compiler must refuse (cmake -P): first with ID_MIX_WRONG=0, which must compile
# (the control: the snippet itself is sound), then with ID_MIX_WRONG=1, which must fail with a diagnostic matching
# EXPECT (so that it fails for the mix, not for something else).
#   cmake -DCOMPILER=c++ -DSOURCE=file.cpp -DINCLUDE=dir -DCASE=ID_MIX_X "-DEXPECT=regex" -P compile_refused.cmake
foreach(variable COMPILER SOURCE INCLUDE CASE EXPECT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "compile_refused.cmake: ${variable} not given")
    endif()
endforeach()
set(command ${COMPILER} -std=c++20 -fsyntax-only -I${INCLUDE} -D${CASE} ${SOURCE})
execute_process(COMMAND ${command} -DID_MIX_WRONG=0 RESULT_VARIABLE right_result OUTPUT_VARIABLE right_output
                ERROR_VARIABLE right_output)
if(NOT right_result EQUAL 0)
    message(FATAL_ERROR "${CASE}: the control with the right ids does not compile, so a refusal would prove "
                        "nothing:\n${right_output}")
endif()
execute_process(COMMAND ${command} -DID_MIX_WRONG=1 RESULT_VARIABLE wrong_result OUTPUT_VARIABLE wrong_output
                ERROR_VARIABLE wrong_output)
if(wrong_result EQUAL 0)
    message(FATAL_ERROR "${CASE}: the compiler accepted a mix of id families")
endif()
if(NOT wrong_output MATCHES "${EXPECT}")
    message(FATAL_ERROR "${CASE}: refused, but not for the mix (no match for '${EXPECT}'):\n${wrong_output}")
endif()
message(STATUS "${CASE}: the control compiles and the mix is refused:\n${wrong_output}")
