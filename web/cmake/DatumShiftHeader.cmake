# Writes the table of datum shifts the page uses (OUT): every operation PROJ
# may choose from WGS 84 (EPSG:4326) to the sheets' datum (SK-42, geo/Crs.h),
# those geo/ chooses among, read from projinfo (PROJINFO) when building. Each
# must be one Helmert step between two ellipsoids, as they are here (EPSG:5044
# over Russia, EPSG:15865 over the former Soviet Union, and national ones);
# anything else stops the build.
#   cmake -DPROJINFO=projinfo -DPROJ_ELLIPSOIDS=proj -DOUT=DatumShift.inc -P DatumShiftHeader.cmake
foreach(var PROJINFO PROJ_ELLIPSOIDS OUT)
  if(NOT ${var})
    message(FATAL_ERROR "DatumShiftHeader.cmake needs -D${var}=")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/SheetsCrs.cmake)
set(source_crs EPSG:4326)
set(target_crs ${SHEETPICK_SHEETS_CRS})
# As geo/ asks PROJ: every operation whose area meets the two CRSs' areas,
# those that need a missing grid left out.
set(query -s ${source_crs} -t ${target_crs} --spatial-test intersects --grid-check discard_missing --single-line)
execute_process(COMMAND ${PROJINFO} ${query} -o PROJ
  OUTPUT_VARIABLE proj_text RESULT_VARIABLE failed ERROR_QUIET)
execute_process(COMMAND ${PROJINFO} ${query} -o WKT2_2019
  OUTPUT_VARIABLE wkt_text RESULT_VARIABLE failed_wkt ERROR_QUIET)
execute_process(COMMAND ${PROJ_ELLIPSOIDS} -le OUTPUT_VARIABLE ellipsoids RESULT_VARIABLE failed_le)
if(failed OR failed_wkt OR failed_le)
  message(FATAL_ERROR "projinfo cannot give the operations from ${source_crs} to ${target_crs}")
endif()

# One block a operation, in projinfo's order.
string(REPLACE ";" "," proj_text "${proj_text}")
string(REPLACE ";" "," wkt_text "${wkt_text}")
string(REGEX REPLACE "Operation No\\. [0-9]+:" ";" proj_blocks "${proj_text}")
string(REGEX REPLACE "Operation No\\. [0-9]+:" ";" wkt_blocks "${wkt_text}")
list(POP_FRONT proj_blocks)
list(POP_FRONT wkt_blocks)
list(LENGTH proj_blocks count)
list(LENGTH wkt_blocks count_wkt)
if(count EQUAL 0 OR NOT count EQUAL count_wkt)
  message(FATAL_ERROR "projinfo lists no operation from ${source_crs} to ${target_crs}")
endif()

function(ellipsoid_size name out)
  if(NOT ellipsoids MATCHES "(^|\n) *${name} +a=([0-9.]+) +rf=([0-9.]+)")
    message(FATAL_ERROR "PROJ does not list the ellipsoid ${name} with a and rf")
  endif()
  set(${out} "{${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}}" PARENT_SCOPE)
endfunction()

set(entries "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET proj_blocks ${i} block)
  list(GET wkt_blocks ${i} wkt)
  # "INVERSE(EPSG):15865, Inverse of Pulkovo 1942 to WGS 84 (16), 4.5 m, <area>"
  if(NOT block MATCHES "[\r\n]+[A-Z]*\\(?EPSG\\)?:([0-9]+), ([^,]+ \\([0-9]+\\)), ([0-9.]+) m,")
    message(FATAL_ERROR "projinfo's operation is not read:\n${block}")
  endif()
  set(code ${CMAKE_MATCH_1})
  set(name "${CMAKE_MATCH_2}")
  set(accuracy ${CMAKE_MATCH_3})
  string(REGEX MATCH "\\+proj=pipeline[^\r\n]*" pipeline "${block}")
  if(NOT pipeline MATCHES "\\+step \\+proj=cart \\+ellps=([A-Za-z0-9_]+) \\+step (\\+inv )?\\+proj=helmert ((\\+[a-z_]+=[^ ]+ *)+)\\+step \\+inv \\+proj=cart \\+ellps=([A-Za-z0-9_]+)")
    message(FATAL_ERROR "PROJ's operation EPSG:${code} is not one Helmert step: ${pipeline}")
  endif()
  set(from ${CMAKE_MATCH_1})
  set(inverse false)
  if(CMAKE_MATCH_2)
    set(inverse true)
  endif()
  set(helmert "${CMAKE_MATCH_3}")
  set(to ${CMAKE_MATCH_5})
  if(helmert MATCHES "\\+exact|\\+t_epoch|\\+d[xyz]=|\\+dr[xyz]=|\\+ds=|\\+theta=")
    message(FATAL_ERROR "EPSG:${code}: a Helmert step with terms the page does not apply: ${helmert}")
  endif()
  set(values "")
  foreach(p x y z rx ry rz s)
    set(v 0)
    if(helmert MATCHES "\\+${p}=([-0-9.eE]+)")
      set(v ${CMAKE_MATCH_1})
    endif()
    string(APPEND values "${v}, ")
  endforeach()
  set(position_vector false)
  if(helmert MATCHES "\\+convention=position_vector")
    set(position_vector true)
  elseif(NOT helmert MATCHES "\\+convention=coordinate_frame" AND helmert MATCHES "\\+r[xyz]=")
    message(FATAL_ERROR "EPSG:${code}: a rotation without its convention: ${helmert}")
  endif()
  ellipsoid_size(${from} from_size)
  ellipsoid_size(${to} to_size)
  # Its own area of use is the last BBOX[south,west,north,east] of its WKT
  # (the CRSs inside it carry theirs first).
  string(REGEX MATCHALL "BBOX\\[[-0-9.]+,[-0-9.]+,[-0-9.]+,[-0-9.]+\\]" boxes "${wkt}")
  if(NOT boxes)
    message(FATAL_ERROR "EPSG:${code} has no area of use")
  endif()
  list(GET boxes -1 box)
  string(REGEX REPLACE "BBOX\\[(.*)\\]" "\\1" box "${box}")
  string(REPLACE "," ", " box "${box}")
  string(APPEND entries
    "    {\"EPSG:${code}\", \"${name}\", ${accuracy}, ${from_size}, ${to_size},\n"
    "     ${values}${position_vector}, ${inverse}, ${box}},\n")
endforeach()

string(REPLACE ";" " " query_text "${query}")
file(WRITE ${OUT}.new
"// Generated from projinfo ${query_text} when building: do not edit.
inline constexpr DatumShiftParameters WgsToSheetDatum[] = {
${entries}};
// The Gauss-Kruger zone rule of geo/Crs.h: zones of ${SHEETPICK_GK_ZONE_DEGREES} degrees, zone n is
// EPSG:${SHEETPICK_GK_EPSG_BASE} + n for zones ${SHEETPICK_GK_FIRST_ZONE} to ${SHEETPICK_GK_LAST_ZONE}.
inline constexpr int GaussKrugerZoneDegrees = ${SHEETPICK_GK_ZONE_DEGREES};
inline constexpr int FirstGaussKrugerZone = ${SHEETPICK_GK_FIRST_ZONE}, LastGaussKrugerZone = ${SHEETPICK_GK_LAST_ZONE};
inline constexpr int GaussKrugerEpsgBase = ${SHEETPICK_GK_EPSG_BASE};
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
