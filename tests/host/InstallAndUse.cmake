# cmake -DBUILD_DIR=<build tree> -DOUTSIDE=<outside project> -DWORK=<scratch folder>
#       -DGENERATOR=<generator> -DCXX=<compiler> [-DCXX_FLAGS=<flags>] -P InstallAndUse.cmake
# Installs the build tree into a scratch prefix, then configures, builds and
# runs a project that finds the library there with find_package(OrvikDll),
# and the static core with find_package(Sheetpick).
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "Failed (${result}): ${command}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file include/OrvikDll/OrvikDll.h include/OrvikDll/TStrings.h
             lib/cmake/OrvikDll/OrvikDllConfig.cmake include/sheetpick/SheetId.h
             lib/cmake/Sheetpick/SheetpickConfig.cmake)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "Not installed: ${file}")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${OUTSIDE} -B ${WORK}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON)
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${WORK}/build/outside_host)
run(${WORK}/build/outside_core)
file(REMOVE_RECURSE ${WORK})
