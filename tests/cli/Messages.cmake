# The tool's messages: every message marked in cli/ has its Russian
# translation in cli/po/ru.po (none missing, none fuzzy), and the program
# speaks Russian in a Russian locale (made here with localedef) and English
# in any other.
#   cmake -DCLI=<sheetpick-cli> -DSOURCES=<cli/> -DWORK=<folder> -P Messages.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB sources ${SOURCES}/*.cpp ${SOURCES}/*.h)
execute_process(COMMAND xgettext --from-code=UTF-8 -C -k -kTr -kMarked --no-location
                        -o ${WORK}/sheetpick-cli.pot ${sources}
                RESULT_VARIABLE rc ERROR_VARIABLE said)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "xgettext: ${said}")
endif()
execute_process(COMMAND msgcmp ${SOURCES}/po/ru.po ${WORK}/sheetpick-cli.pot
                RESULT_VARIABLE rc ERROR_VARIABLE said)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "messages without their Russian translation:\n${said}")
endif()
execute_process(COMMAND msgfmt --check --statistics -o /dev/null ${SOURCES}/po/ru.po
                RESULT_VARIABLE rc ERROR_VARIABLE said)
if(NOT rc EQUAL 0 OR said MATCHES "untranslated|fuzzy")
  message(FATAL_ERROR "ru.po: ${said}")
endif()

execute_process(COMMAND localedef -i ru_RU -f UTF-8 ${WORK}/ru_RU.UTF-8
                RESULT_VARIABLE rc ERROR_VARIABLE said)
if(NOT EXISTS ${WORK}/ru_RU.UTF-8)
  message(FATAL_ERROR "localedef: ${said}")
endif()
function(run_in locale expect)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE --unset=LC_ALL
                          --unset=LC_MESSAGES LOCPATH=${WORK} LANG=${locale} ${CLI} ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT "${out}${err}" MATCHES "${expect}")
    message(FATAL_ERROR "LANG=${locale} ${ARGN}: no \"${expect}\" in\n${out}${err}")
  endif()
endfunction()
run_in(ru_RU.UTF-8 "Называет листы топографических карт" -h)
run_in(ru_RU.UTF-8 "не обработано входных данных: 1 из 1" bad)
run_in(C "Names the topographic map sheets" -h)
run_in(C "1 of 1 inputs failed" bad)
