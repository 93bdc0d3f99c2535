# The 64-bit Windows build: QUENTAR64.dll, and its tests against the win32 build's QUENTAR.dll and
# quentar.exe (QUENTAR_WIN32_BUILD, the win32 preset's build folder).
set(QUENTAR_WIN32_BUILD ${PROJECT_SOURCE_DIR}/build/win32 CACHE PATH "the win32 build whose QUENTAR.dll the bridge serves")

add_subdirectory(bridge)

add_subdirectory(tests/wine64)

# What the release takes from this build: the bridge and its import libraries, beside the win32
# build's files (scripts/release.sh installs both into one folder).
enable_language(RC)
include(cmake/version_resource.cmake)
quentar_version_resource(QUENTAR64 "QUENTAR for 64-bit hosts: each call carried out by QUENTAR.dll")
add_custom_target(quentar_release)
add_dependencies(quentar_release QUENTAR64)
install(TARGETS QUENTAR64 RUNTIME DESTINATION bin/x64 COMPONENT runtime)
install(FILES ${PROJECT_BINARY_DIR}/QUENTAR64.lib ${PROJECT_BINARY_DIR}/libQUENTAR64.dll.a
    DESTINATION lib/x64 COMPONENT development)
