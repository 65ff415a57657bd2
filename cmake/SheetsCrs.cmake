# The sheets' own CRS as geo/Crs.h names it (DefaultSheetCrs), for the files
# CMake writes and the scripts it runs: SHEETPICK_SHEETS_CRS ("EPSG:4284")
# and SHEETPICK_SHEETS_SRID (4284, the SRID PostGIS knows it by).
set(sheetpick_crs_header ${CMAKE_CURRENT_LIST_DIR}/../geo/Crs.h)
file(STRINGS ${sheetpick_crs_header} sheetpick_crs_line
  REGEX "constexpr const char\\* DefaultSheetCrs = \"")
if(NOT sheetpick_crs_line MATCHES "DefaultSheetCrs = \"(EPSG:([0-9]+))\"")
  message(FATAL_ERROR "geo/Crs.h does not name DefaultSheetCrs as \"EPSG:<code>\"")
endif()
set(SHEETPICK_SHEETS_CRS ${CMAKE_MATCH_1})
set(SHEETPICK_SHEETS_SRID ${CMAKE_MATCH_2})
# The Gauss-Kruger zone rule of the same header: SHEETPICK_GK_ZONE_DEGREES (6),
# SHEETPICK_GK_FIRST_ZONE and SHEETPICK_GK_LAST_ZONE (2, 32, those with an EPSG
# code) and SHEETPICK_GK_EPSG_BASE (28400: zone n is EPSG:28400 + n).
foreach(pair "GaussKrugerZoneDegrees;SHEETPICK_GK_ZONE_DEGREES"
             "FirstGaussKrugerZone;SHEETPICK_GK_FIRST_ZONE"
             "LastGaussKrugerZone;SHEETPICK_GK_LAST_ZONE"
             "GaussKrugerEpsgBase;SHEETPICK_GK_EPSG_BASE")
  list(GET pair 0 constant)
  list(GET pair 1 variable)
  file(STRINGS ${sheetpick_crs_header} constant_line REGEX "[ ,]${constant} = [0-9]+")
  if(NOT constant_line MATCHES "[ ,]${constant} = ([0-9]+)")
    message(FATAL_ERROR "geo/Crs.h does not give ${constant} as a number")
  endif()
  set(${variable} ${CMAKE_MATCH_1})
endforeach()
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sheetpick_crs_header})
endif()
