# CLI11 and nlohmann/json, the Debian packages (libcli11-dev, nlohmann-json3-dev), as the targets
# quentar_cli11 and quentar_json. Both are header-only. The cross build must not search the host's
# /usr/include (it would find Linux system headers before MinGW's), so there the two header folders
# are copied into the build tree and only that copy is on the include path.
add_library(quentar_json INTERFACE)
add_library(quentar_cli11 INTERFACE)

if(CMAKE_CROSSCOMPILING)
    set(QUENTAR_HEADER_COPY ${CMAKE_BINARY_DIR}/header-libraries/include)
    foreach(header IN ITEMS nlohmann/json.hpp CLI/CLI.hpp)
        string(MAKE_C_IDENTIFIER ${header} variable)
        find_path(QUENTAR_${variable}_DIR ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
        if(NOT QUENTAR_${variable}_DIR)
            message(FATAL_ERROR "${header} not found under /usr/include: run scripts/install-deps.sh")
        endif()
        get_filename_component(folder ${header} DIRECTORY)
        file(COPY ${QUENTAR_${variable}_DIR}/${folder} DESTINATION ${QUENTAR_HEADER_COPY})
    endforeach()
    target_include_directories(quentar_json SYSTEM INTERFACE ${QUENTAR_HEADER_COPY})
    target_include_directories(quentar_cli11 SYSTEM INTERFACE ${QUENTAR_HEADER_COPY})
else()
    find_package(nlohmann_json 3.10 REQUIRED)
    find_package(CLI11 2.1 REQUIRED)
    target_link_libraries(quentar_json INTERFACE nlohmann_json::nlohmann_json)
    target_link_libraries(quentar_cli11 INTERFACE CLI11::CLI11)
endif()
