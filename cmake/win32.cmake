# QUENTAR.dll: the six exports of the module-definition file, no MinGW runtime DLL to ship.
set(QUENTAR_DEF ${PROJECT_SOURCE_DIR}/src/frame/QUENTAR.def)
set(QUENTAR_MINGW_DEF ${PROJECT_SOURCE_DIR}/src/frame/QUENTAR-mingw.def)

add_library(QUENTAR SHARED ${QUENTAR_CORE_SOURCES})
target_include_directories(QUENTAR PUBLIC ${PROJECT_SOURCE_DIR}/include PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(QUENTAR PRIVATE QUENTAR_BUILDING WIN32_LEAN_AND_MEAN)
# Nothing on Windows throws a C++ exception into the library. Without exception support the DLL
# carries no unwinder, whose frame registration at load creates a semaphore that unload never
# closes: one handle lost per LoadLibrary/FreeLibrary.
target_compile_options(QUENTAR PRIVATE -fno-exceptions)
target_link_libraries(QUENTAR PRIVATE wlanapi rpcrt4)
target_link_options(QUENTAR PRIVATE ${QUENTAR_DEF} -static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup)
# The linker's own import library names the decorated exports and is not shipped.
set_target_properties(QUENTAR PROPERTIES PREFIX "" OUTPUT_NAME QUENTAR IMPORT_PREFIX "" IMPORT_SUFFIX ".linker.a"
    LINK_DEPENDS "${QUENTAR_DEF};${QUENTAR_MINGW_DEF}")

# MinGW hosts link against their own names for the members and the variable.
add_custom_command(TARGET QUENTAR POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} --input-def ${QUENTAR_MINGW_DEF} --dllname QUENTAR.dll
            --output-lib ${CMAKE_CURRENT_BINARY_DIR}/libQUENTAR.dll.a
    BYPRODUCTS ${CMAKE_CURRENT_BINARY_DIR}/libQUENTAR.dll.a
    COMMENT "MinGW import library for QUENTAR.dll")

install(TARGETS QUENTAR RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/include/quentar.h DESTINATION include)
install(FILES ${QUENTAR_DEF} ${CMAKE_CURRENT_BINARY_DIR}/libQUENTAR.dll.a DESTINATION lib)

if(EXISTS ${PROJECT_SOURCE_DIR}/win/CMakeLists.txt)
    add_subdirectory(win)
endif()
