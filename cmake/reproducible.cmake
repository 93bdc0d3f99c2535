# The same sources give the same binaries in any folder: no build paths in the objects and no link
# time in the PE headers.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
endif()

# The version every program and the header report, from project(... VERSION ...).
configure_file(${PROJECT_SOURCE_DIR}/include/quentar_version.h.in ${PROJECT_BINARY_DIR}/include/quentar_version.h
    @ONLY)
include_directories(BEFORE ${PROJECT_BINARY_DIR}/include)
