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
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sheetpick_crs_header})
endif()
