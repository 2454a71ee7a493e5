# Runs the library generator and fails unless its output equals the shipped file byte for byte.
execute_process(COMMAND ${GENERATOR} ${OUTPUT} RESULT_VARIABLE Result)
if(NOT Result EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${Result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${SHIPPED} RESULT_VARIABLE Different)
if(NOT Different EQUAL 0)
    message(FATAL_ERROR "${SHIPPED} is not what the generator makes (${OUTPUT})")
endif()
