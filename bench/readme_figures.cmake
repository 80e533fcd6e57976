# Runs a bench and compares the table it prints with the copy in
# README.md between its figure markers ("<!-- MARKER: begin -->" and
# "<!-- MARKER: end -->"). With -DUPDATE=ON it writes the bench's table into
# README.md instead.
#   cmake -DBENCH="program;arguments" -DREADME=README.md -DMARKER="figures from the bench"
#         [-DUPDATE=ON] -P readme_figures.cmake
set(BEGIN_MARKER "<!-- ${MARKER}: begin -->\n")
set(END_MARKER "<!-- ${MARKER}: end -->\n")

execute_process(COMMAND ${BENCH} OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the bench failed (${status})")
endif()

file(READ ${README} readme)
string(FIND "${readme}" "${BEGIN_MARKER}" begin)
string(FIND "${readme}" "${END_MARKER}" end)
if(begin EQUAL -1 OR end EQUAL -1 OR end LESS begin)
  message(FATAL_ERROR "${README} has no figures between the lines\n${BEGIN_MARKER}${END_MARKER}")
endif()
string(LENGTH "${BEGIN_MARKER}" marker_length)
math(EXPR first "${begin} + ${marker_length}")
math(EXPR length "${end} - ${first}")
string(SUBSTRING "${readme}" ${first} ${length} copy)

if(copy STREQUAL table)
  message(STATUS "README.md's figures are the bench's")
elseif(UPDATE)
  string(SUBSTRING "${readme}" 0 ${first} before)
  string(SUBSTRING "${readme}" ${end} -1 after)
  file(WRITE ${README} "${before}${table}${after}")
  message(STATUS "README.md's figures updated from the bench")
else()
  message("README.md has:\n${copy}\nThe bench prints:\n${table}")
  message(FATAL_ERROR "README.md's ${MARKER} differ from the bench's; the target update_readme_figures "
    "copies the bench's table into README.md.")
endif()
