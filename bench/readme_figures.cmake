# Runs a bench and compares the table it prints with the copy in
# README.md between its figure markers ("<!-- MARKER: begin -->" and
# "<!-- MARKER: end -->"). With -DUPDATE=ON it writes the bench's table into
# README.md instead.
#   cmake -DBENCH="program;arguments" -DREADME=README.md -DMARKER="figures from the bench"
#         [-DVARYING_COLUMNS="3;5"] [-DUPDATE=ON] -P readme_figures.cmake
# VARYING_COLUMNS (counted from 1, the row names) hold figures that differ
# from run to run: their cells below the heading are left out of the
# comparison, the rows, the cells of each row and every other cell must be
# the bench's. An update copies them too.
cmake_minimum_required(VERSION 3.25)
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

# Sets `same` in the caller when `copy` and `table` agree everywhere but in
# the figures of VARYING_COLUMNS. The tables hold no ';', so a row splits
# into a list of its cells at each '|' (the first item, before the first
# '|', is empty: column n is item n).
function(same_but_varying copy table)
  set(same OFF PARENT_SCOPE)
  string(REPLACE "\n" ";" copy_rows "${copy}")
  string(REPLACE "\n" ";" table_rows "${table}")
  list(LENGTH copy_rows rows)
  list(LENGTH table_rows table_row_count)
  if(NOT rows EQUAL table_row_count)
    return()
  endif()
  math(EXPR last_row "${rows} - 1")
  foreach(r RANGE ${last_row})
    list(GET copy_rows ${r} copy_row)
    list(GET table_rows ${r} table_row)
    string(REPLACE "|" ";" copy_cells "${copy_row}")
    string(REPLACE "|" ";" table_cells "${table_row}")
    list(LENGTH copy_cells cells)
    list(LENGTH table_cells table_cell_count)
    if(NOT cells EQUAL table_cell_count)
      return()
    elseif(cells EQUAL 0)
      continue()
    endif()
    math(EXPR last_cell "${cells} - 1")
    foreach(c RANGE ${last_cell})
      list(GET copy_cells ${c} copy_cell)
      list(GET table_cells ${c} table_cell)
      # Rows 0 and 1 are the heading and its rule.
      if(r GREATER 1 AND c IN_LIST VARYING_COLUMNS)
        continue()
      endif()
      if(NOT copy_cell STREQUAL table_cell)
        return()
      endif()
    endforeach()
  endforeach()
  set(same ON PARENT_SCOPE)
endfunction()

if(copy STREQUAL table)
  message(STATUS "README.md's figures are the bench's")
elseif(UPDATE)
  string(SUBSTRING "${readme}" 0 ${first} before)
  string(SUBSTRING "${readme}" ${end} -1 after)
  file(WRITE ${README} "${before}${table}${after}")
  message(STATUS "README.md's figures updated from the bench")
else()
  same_but_varying("${copy}" "${table}")
  if(same)
    message(STATUS "README.md's figures are the bench's but in columns ${VARYING_COLUMNS}, which vary by run")
  else()
    message("README.md has:\n${copy}\nThe bench prints:\n${table}")
    set(left_out "")
    if(VARYING_COLUMNS)
      set(left_out " (columns ${VARYING_COLUMNS} vary by run and are not compared)")
    endif()
    message(FATAL_ERROR "README.md's ${MARKER} differ from the bench's${left_out}; the target "
      "update_readme_figures copies the bench's table into README.md.")
  endif()
endif()
