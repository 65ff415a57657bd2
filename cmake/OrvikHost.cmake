# orvik_host(<target>): link a program to the shared library so that the
# loader binds all four exports at start-up. With -z now a missing library or
# a missing export stops the program before main; the $ORIGIN run path finds
# the library beside the program's own folder (bin/ -> ../lib) wherever the
# build or install tree is moved.
function(orvik_host target)
  target_link_libraries(${target} PRIVATE OrvikDll)
  target_link_options(${target} PRIVATE -Wl,-z,now)
  set_target_properties(${target} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR};$ORIGIN/../lib;$ORIGIN")
endfunction()
