# The DOS link's check that no routine reads an argument from the stack
# (platform/dos/check_stack_arguments.cmake), run on objects of our own:
# the fixture assembled as the DOS build assembles, once with every routine
# reading its own stack bytes and once with every routine reaching one byte
# further, into its return address.
set(STACK_FIXTURE ${CMAKE_CURRENT_SOURCE_DIR}/stack_arguments/fixture.S)
set(STACK_GOOD ${CMAKE_CURRENT_BINARY_DIR}/stack_arguments_good.o)
set(STACK_BAD ${CMAKE_CURRENT_BINARY_DIR}/stack_arguments_bad.o)
add_custom_command(OUTPUT ${STACK_GOOD} ${STACK_BAD}
  COMMAND ${DOS_ASSEMBLE} -DREACH=0 ${STACK_FIXTURE} -o ${STACK_GOOD}
  COMMAND ${DOS_ASSEMBLE} -DREACH=1 ${STACK_FIXTURE} -o ${STACK_BAD}
  DEPENDS ${STACK_FIXTURE}
  COMMENT "Assembling the stack argument check's fixture")
add_custom_target(stack_argument_fixture ALL DEPENDS ${STACK_GOOD} ${STACK_BAD})
add_test(NAME StackArgumentCheck.ReportsEveryRoutineThatReachesItsReturnAddress
  COMMAND ${CMAKE_COMMAND} -DCHECKER=${CMAKE_SOURCE_DIR}/platform/dos/check_stack_arguments.cmake
          -DFIXTURE=${STACK_FIXTURE} -DGOOD=${STACK_GOOD} -DBAD=${STACK_BAD}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/stack_arguments/run.cmake)
