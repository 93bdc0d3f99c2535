# QUENTAR.dll: the six exports of the module-definition file, no MinGW runtime DLL to ship.
set(QUENTAR_DEF ${QUENTAR_EXPORTS_DIR}/QUENTAR.def)
set(QUENTAR_MINGW_DEF ${QUENTAR_EXPORTS_DIR}/QUENTAR-mingw.def)

# The constructor is written in assembly: its export follows Microsoft's convention, not GCC's.
enable_language(ASM)
# The parts the station program links too, and the C runtime's text and heap, which both take.
add_library(quentar_access STATIC ${QUENTAR_ACCESS_SOURCES} src/platform/c_runtime.cpp)
add_library(QUENTAR SHARED ${QUENTAR_CORE_SOURCES} src/module/constructor_win32.S)
foreach(part quentar_access QUENTAR)
    target_include_directories(${part} PUBLIC ${PROJECT_SOURCE_DIR}/include)
    target_compile_definitions(${part} PRIVATE WIN32_LEAN_AND_MEAN)
    # Nothing on Windows throws a C++ exception into the library. Without exception support the DLL
    # carries no unwinder, whose frame registration at load creates a semaphore that unload never
    # closes: one handle lost per LoadLibrary/FreeLibrary.
    target_compile_options(${part} PRIVATE -fno-exceptions)
endforeach()
target_compile_definitions(QUENTAR PRIVATE QUENTAR_BUILDING)
target_link_libraries(QUENTAR PRIVATE quentar_access wlanapi rpcrt4)
target_link_options(QUENTAR PRIVATE ${QUENTAR_DEF} -static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup)
# The linker's own import library names the decorated exports and is not shipped.
set_target_properties(QUENTAR PROPERTIES PREFIX "" OUTPUT_NAME QUENTAR IMPORT_PREFIX "" IMPORT_SUFFIX ".linker.a"
    LINK_DEPENDS "${QUENTAR_DEF};${QUENTAR_MINGW_DEF}")

# MinGW hosts link against their own names for the members and the variable. dlltool names the
# archive's members and symbols after the output path: a relative one keeps the build folder out.
add_custom_command(TARGET QUENTAR POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} --input-def ${QUENTAR_MINGW_DEF} --dllname QUENTAR.dll --output-lib libQUENTAR.dll.a
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    BYPRODUCTS ${CMAKE_CURRENT_BINARY_DIR}/libQUENTAR.dll.a
    COMMENT "MinGW import library for QUENTAR.dll")

# Import-table patching: the station program serves QUENTAR.dll's output to the bridge with it, and
# the conformance host observes the library's calls.
add_library(quentar_import_patch STATIC bridge/import_patch.cpp)
target_compile_definitions(quentar_import_patch PRIVATE WIN32_LEAN_AND_MEAN)

add_subdirectory(station)

# The Wine hosts and the stand-ins they run against share one folder.
set(QUENTAR_CONFORMANCE_DIR ${CMAKE_BINARY_DIR}/conformance)
add_subdirectory(sim/wine)
if(BUILD_TESTING)
    add_subdirectory(tests/wine)
    add_subdirectory(tests/release)
endif()

if(BUILD_TESTING)
    add_test(NAME win32_exports COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-exports.sh $<TARGET_FILE:QUENTAR>
        ${QUENTAR_EXPORTS_TABLE})
    add_test(NAME win32_imports COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-imports.sh $<TARGET_FILE:QUENTAR>
        $<TARGET_FILE:quentar_tool>)
endif()
