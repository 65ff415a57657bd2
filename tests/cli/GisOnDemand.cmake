# What sheetpick-cli loads, by the loader's own account (LD_DEBUG=files):
# plain runs (typed points, a text file, CSV out) neither GDAL nor PROJ, a
# run with --from or GeoJSON out (drawn in WGS 84) both, through its module; the program's own
# dependencies (ldd) hold neither; a copy without its module still runs
# plainly and says what is missing when asked for a CRS.
#   cmake -DCLI=path/to/sheetpick-cli -DWORK=folder -P GisOnDemand.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/points.txt "55.75 37.62\n-33.9 18.4\n")

function(run_loading program expect)  # ARGN: the arguments
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=files ${program} ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE log RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program} ${ARGN}: exit ${rc}")
  endif()
  foreach(library libgdal libproj)
    string(FIND "${log}" "file=${library}" at)
    if(expect AND at EQUAL -1)
      message(FATAL_ERROR "${ARGN}: ${library} was not loaded")
    elseif(NOT expect AND NOT at EQUAL -1)
      message(FATAL_ERROR "${ARGN}: ${library} was loaded by a plain run")
    endif()
  endforeach()
endfunction()

run_loading(${CLI} FALSE 55.75 37.62)
run_loading(${CLI} FALSE --format csv --input-file ${WORK}/points.txt)
run_loading(${CLI} TRUE --format geojson --output-file ${WORK}/out.json.txt 55.75 37.62)
run_loading(${CLI} TRUE --from EPSG:4326 55.75 37.62)

execute_process(COMMAND ldd ${CLI} OUTPUT_VARIABLE needed)
if(needed MATCHES "libgdal|libproj")
  message(FATAL_ERROR "sheetpick-cli itself needs GDAL or PROJ:\n${needed}")
endif()

file(COPY ${CLI} DESTINATION ${WORK}/alone)
get_filename_component(name ${CLI} NAME)
run_loading(${WORK}/alone/${name} FALSE 55.75 37.62)
execute_process(COMMAND ${WORK}/alone/${name} --from EPSG:4326 55.75 37.62
                OUTPUT_QUIET ERROR_VARIABLE said RESULT_VARIABLE rc)
if(NOT rc EQUAL 1 OR NOT said MATCHES "sheetpick-cli-gis.so.*reinstall")
  message(FATAL_ERROR "without its module: exit ${rc}, \"${said}\"")
endif()
