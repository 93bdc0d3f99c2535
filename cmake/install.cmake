# What a release ships, for `cmake --install`, by component:
#   runtime      the library (natively with its simulated machine) and the station program
#   development  the header, the import libraries, the module-definition file and the CMake package
#   bindings     the Python package and the C# declarations
#   docs         the integration guide and, natively, the example scenarios
include(CMakePackageConfigHelpers)

set(QUENTAR_PACKAGE_DIR lib/cmake/QUENTAR)
# What scripts/release.sh builds before it installs.
add_custom_target(quentar_release)

install(FILES ${PROJECT_SOURCE_DIR}/include/quentar.h ${PROJECT_BINARY_DIR}/include/quentar_version.h
    DESTINATION include COMPONENT development)

if(WIN32)
    enable_language(RC)
    include(cmake/version_resource.cmake)
    quentar_version_resource(QUENTAR "QUENTAR antenna signal and wireless connection library")

    # Microsoft's linker gets the exports' own names and ordinals from the module-definition file.
    find_program(QUENTAR_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
    add_custom_command(TARGET QUENTAR POST_BUILD
        COMMAND ${QUENTAR_LLVM_DLLTOOL} -m i386 -d ${QUENTAR_DEF} -l ${PROJECT_BINARY_DIR}/QUENTAR.lib
        BYPRODUCTS ${PROJECT_BINARY_DIR}/QUENTAR.lib
        COMMENT "Import library for Microsoft's linker")

    add_dependencies(quentar_release QUENTAR)
    install(TARGETS QUENTAR RUNTIME DESTINATION bin COMPONENT runtime)
    install(FILES ${QUENTAR_DEF} ${PROJECT_BINARY_DIR}/QUENTAR.lib ${PROJECT_BINARY_DIR}/libQUENTAR.dll.a
        DESTINATION lib COMPONENT development)

    set(QUENTAR_PACKAGE_LIBRARY bin/QUENTAR.dll)
    set(QUENTAR_PACKAGE_REQUIREMENT [[
if(NOT WIN32)
    set(QUENTAR_FOUND FALSE)
    set(QUENTAR_NOT_FOUND_MESSAGE "this bundle is for Windows builds, 32-bit or 64-bit")
    return()
endif()]])
    set(QUENTAR_PACKAGE_LINKING [[
    # A 64-bit build takes the bridge, QUENTAR64.dll, whose folder also holds the QUENTAR.dll and
    # quentar.exe it runs. Microsoft's tools (and clang in their mode) link the .lib, MinGW the .dll.a.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(_quentar_files bin/x64/QUENTAR64.dll lib/x64/QUENTAR64.lib lib/x64/libQUENTAR64.dll.a)
    else()
        set(_quentar_files bin/QUENTAR.dll lib/QUENTAR.lib lib/libQUENTAR.dll.a)
    endif()
    list(GET _quentar_files 0 _quentar_dll)
    if(MSVC OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC")
        list(GET _quentar_files 1 _quentar_implib)
    else()
        list(GET _quentar_files 2 _quentar_implib)
    endif()
    set_target_properties(QUENTAR::QUENTAR PROPERTIES IMPORTED_LOCATION "${_quentar_root}/${_quentar_dll}"
        IMPORTED_IMPLIB "${_quentar_root}/${_quentar_implib}")
    unset(_quentar_files)
    unset(_quentar_dll)
    unset(_quentar_implib)]])
else()
    # Installed programs find the libraries beside them, wherever the bundle is unpacked.
    set_target_properties(quentar quentar_sim PROPERTIES INSTALL_RPATH "$ORIGIN")
    add_dependencies(quentar_release quentar quentar_sim)
    install(TARGETS quentar quentar_sim LIBRARY DESTINATION lib COMPONENT runtime)
    set(QUENTAR_PACKAGE_LIBRARY lib/libquentar.so)
    set(QUENTAR_PACKAGE_LINKING [[
    set_target_properties(QUENTAR::QUENTAR PROPERTIES IMPORTED_SONAME libquentar.so)]])
    if(EXISTS ${PROJECT_SOURCE_DIR}/examples/scenarios)
        install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/scenarios/ DESTINATION share/quentar/scenarios
            COMPONENT docs)
    endif()
endif()

if(TARGET quentar_tool)
    if(WIN32)
        quentar_version_resource(quentar_tool "QUENTAR station program")
    endif()
    set_target_properties(quentar_tool PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
    add_dependencies(quentar_release quentar_tool)
    install(TARGETS quentar_tool RUNTIME DESTINATION bin COMPONENT runtime)
endif()

configure_file(${PROJECT_SOURCE_DIR}/cmake/QUENTARConfig.cmake.in
    ${PROJECT_BINARY_DIR}/package/QUENTARConfig.cmake @ONLY)
# The Windows bundle serves 32-bit and 64-bit builds alike (QUENTARConfig.cmake picks the file).
if(WIN32)
    set(QUENTAR_PACKAGE_ARCH ARCH_INDEPENDENT)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/QUENTARConfigVersion.cmake
    COMPATIBILITY SameMajorVersion ${QUENTAR_PACKAGE_ARCH})
install(FILES ${PROJECT_BINARY_DIR}/package/QUENTARConfig.cmake ${PROJECT_BINARY_DIR}/package/QUENTARConfigVersion.cmake
    DESTINATION ${QUENTAR_PACKAGE_DIR} COMPONENT development)

# The Python package carries the project's version; its wheel is built from the installed folder.
configure_file(${PROJECT_SOURCE_DIR}/bindings/python/pyproject.toml.in ${PROJECT_BINARY_DIR}/python/pyproject.toml
    @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/python/pyproject.toml DESTINATION python COMPONENT bindings)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/python/quentar DESTINATION python COMPONENT bindings
    PATTERN __pycache__ EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/bindings/csharp/Quentar.cs DESTINATION csharp COMPONENT bindings)
install(FILES ${PROJECT_SOURCE_DIR}/docs/integration.md ${PROJECT_SOURCE_DIR}/docs/station.md DESTINATION doc COMPONENT docs)

