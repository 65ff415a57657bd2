# orvik_host(<target>): link a program to the shared library so that the
# loader binds all four exports at start-up. With -z now a missing library or
# a missing export stops the program before main; the $ORIGIN run path finds
# the library from the program's own folder wherever the tree is moved:
# bin/ -> ../lib in the build tree, bin/ -> ../lib/<multiarch>/sheetpick when
# installed (SHEETPICK_PRIVATE_LIBDIR).
function(orvik_host target)
  target_link_libraries(${target} PRIVATE OrvikDll)
  target_link_options(${target} PRIVATE -Wl,-z,now)
  set_target_properties(${target} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN/../${SHEETPICK_PRIVATE_LIBDIR};$ORIGIN/../${CMAKE_INSTALL_LIBDIR};$ORIGIN/../lib;$ORIGIN")
endfunction()
