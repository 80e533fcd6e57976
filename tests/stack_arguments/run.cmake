# Runs CHECKER (check_stack_arguments.cmake) on two objects assembled from
# FIXTURE: GOOD must pass; BAD must fail, naming each routine of the fixture
# once and nothing else.
file(STRINGS ${FIXTURE} labels REGEX "^[a-z_]+:$")
execute_process(COMMAND ${CMAKE_COMMAND} -DOBJECTS=${GOOD} -P ${CHECKER}
                RESULT_VARIABLE status ERROR_VARIABLE report)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The object whose routines stay within their own stack bytes was refused:\n${report}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DOBJECTS=${BAD} -P ${CHECKER}
                RESULT_VARIABLE status ERROR_VARIABLE report)
if(status EQUAL 0)
  message(FATAL_ERROR "The object whose routines read their return address passed")
endif()
string(REGEX MATCHALL "\n +[a-z_]+: " reported "${report}")
list(LENGTH reported count)
list(LENGTH labels expected)
foreach(label IN LISTS labels)
  string(REPLACE ":" "" routine "${label}")
  if(NOT report MATCHES "\n +${routine}: ")
    message(SEND_ERROR "${routine} reads its return address and was not reported")
  endif()
endforeach()
if(NOT count EQUAL expected)
  message(FATAL_ERROR "${count} faults reported for ${expected} routines:\n${report}")
endif()
