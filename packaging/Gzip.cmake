# cmake -DIN=<file> -DOUT=<file.gz> -P Gzip.cmake
# gzip -9n: best compression, and no name or time stamp in the header, as
# Debian wants for manual pages and changelogs.
execute_process(COMMAND gzip -9n -c ${IN} OUTPUT_FILE ${OUT}.part RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT}.part)
  message(FATAL_ERROR "gzip ${IN} failed (${result})")
endif()
file(RENAME ${OUT}.part ${OUT})
