# SPDX-License-Identifier: GPL-3.0-or-later
# Fails unless the library's dynamic symbol table defines exactly the eight
# operations of orvane.h, so that the maker's library can stand in for it.
execute_process(COMMAND ${OBJDUMP} -T ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump -T ${LIBRARY} failed")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(defined)
foreach(line IN LISTS lines)
  # Defined symbols name a section; undefined ones say *UND*.
  if(line MATCHES "^[0-9a-f]+ .* ([.][a-z.]+)[ \t]+[0-9a-f]+[ \t]+(Base[ \t]+)?([A-Za-z_][A-Za-z0-9_@.]*)$")
    list(APPEND defined ${CMAKE_MATCH_3})
  endif()
endforeach()
list(SORT defined)
set(expected orvane_close orvane_library_version orvane_logging orvane_open
    orvane_register_callback orvane_remote_non_stop orvane_remote_on orvane_request)
if(NOT defined STREQUAL expected)
  message(FATAL_ERROR "exported: ${defined}\nexpected: ${expected}")
endif()
message(STATUS "exports: ${defined}")
