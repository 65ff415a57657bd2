# cmake -DNM=<nm> -DLIBRARY=<libOrvikDll.so> -P CheckExports.cmake
# Fails unless the library defines exactly the four exports in its dynamic
# symbol table, each as a function.
set(expected OrvikAddLine OrvikClear OrvikFillSpisokMap OrvikSetProection)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE table RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${error}")
endif()

set(names "")
set(bad "")
string(REPLACE "\n" ";" lines "${table}")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.+)$")
    list(APPEND names "${CMAKE_MATCH_2}")
    if(NOT CMAKE_MATCH_1 STREQUAL "T")
      list(APPEND bad "${CMAKE_MATCH_2} (${CMAKE_MATCH_1})")
    endif()
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "Unexpected line from nm: '${line}'")
  endif()
endforeach()
list(SORT names)

if(NOT names STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} defines:\n  ${names}\nexpected exactly:\n  ${expected}")
endif()
if(bad)
  message(FATAL_ERROR "Exports that are not functions: ${bad}")
endif()
message(STATUS "Exactly the four exports: ${names}")
