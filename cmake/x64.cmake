# The 64-bit Windows build: QUENTAR64.dll, and its tests against the win32 build's QUENTAR.dll and
# quentar.exe (QUENTAR_WIN32_BUILD, the win32 preset's build folder).
set(QUENTAR_WIN32_BUILD ${PROJECT_SOURCE_DIR}/build/win32 CACHE PATH "the win32 build whose QUENTAR.dll the bridge serves")

add_subdirectory(bridge)

if(EXISTS ${PROJECT_SOURCE_DIR}/win/host64/CMakeLists.txt)
    add_subdirectory(win/host64)
endif()
