# The project's version, SHEETPICK_PROJECT_VERSION, read from project() in the
# top CMakeLists.txt, for the folders configured as projects of their own
# (python/ by setup.py, web/wasm by emscripten), which name it in theirs.
set(sheetpick_top_lists ${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt)
file(STRINGS ${sheetpick_top_lists} sheetpick_project_line REGEX "^project\\(SheetPick ")
if(NOT sheetpick_project_line MATCHES "^project\\(SheetPick VERSION ([0-9]+\\.[0-9]+\\.[0-9]+) ")
  message(FATAL_ERROR "the top CMakeLists.txt does not give project(SheetPick VERSION x.y.z ...)")
endif()
set(SHEETPICK_PROJECT_VERSION ${CMAKE_MATCH_1})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sheetpick_top_lists})
