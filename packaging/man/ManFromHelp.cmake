# cmake -DCLI=<sheetpick-cli> -DAWK_SCRIPT=<help2man.awk> -DVERSION=<x.y.z>
#       -DDATE=<"Month YYYY"> -DOUT=<page> -P ManFromHelp.cmake
# The manual page of sheetpick-cli, from the text of its --help.
execute_process(
  COMMAND ${CLI} --help
  COMMAND awk -v version=${VERSION} -v "date=${DATE}" -f ${AWK_SCRIPT}
  OUTPUT_FILE ${OUT}.part
  RESULTS_VARIABLE results)
if(NOT results STREQUAL "0;0")
  file(REMOVE ${OUT}.part)
  message(FATAL_ERROR "Making ${OUT} from ${CLI} --help failed (${results})")
endif()
file(RENAME ${OUT}.part ${OUT})
