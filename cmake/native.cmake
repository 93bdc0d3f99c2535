# The same core on the simulated machine: libquentar.so for hosts, a static copy with every
# internal symbol for the tests, the simulated machine itself, the tool and the tests.
option(QUENTAR_FUZZ "Build the libFuzzer targets (clang) in place of the unit tests" OFF)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_library(quentar_sim SHARED
    sim/native/call_log.cpp
    sim/native/faults.cpp
    sim/native/heap.cpp
    sim/native/clock.cpp
    sim/native/text_channels.cpp
    sim/native/kernel.cpp
    sim/native/machine.cpp
    sim/native/wlan_api.cpp
    sim/native/rpc_uuid.cpp
    sim/native/scenario.cpp
    sim/native/environment_machine.cpp
    ${CMAKE_BINARY_DIR}/generated/default_scenario.cpp
    sim/model/wlan_model.cpp
    sim/model/wlan_scenario.cpp)
target_link_libraries(quentar_sim PRIVATE quentar_json)
# The default laptop is the example scenario itself, embedded when the build is configured.
set(QUENTAR_DEFAULT_SCENARIO_FILE ${PROJECT_SOURCE_DIR}/examples/scenarios/default-laptop.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUENTAR_DEFAULT_SCENARIO_FILE})
file(READ ${QUENTAR_DEFAULT_SCENARIO_FILE} QUENTAR_DEFAULT_SCENARIO)
configure_file(sim/native/default_scenario.cpp.in ${CMAKE_BINARY_DIR}/generated/default_scenario.cpp @ONLY)

add_library(quentar_access OBJECT ${QUENTAR_ACCESS_SOURCES})
add_library(quentar_core OBJECT ${QUENTAR_CORE_SOURCES} src/module/constructor.cpp)
foreach(part quentar_access quentar_core)
    set_target_properties(${part} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endforeach()

add_library(quentar SHARED $<TARGET_OBJECTS:quentar_access> $<TARGET_OBJECTS:quentar_core>)
target_include_directories(quentar PUBLIC ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(quentar PRIVATE quentar_sim)
target_link_options(quentar PRIVATE -Wl,--version-script=${QUENTAR_EXPORTS_DIR}/quentar.map)
# clang's sanitizer runtimes live in the executable, so only other builds can insist on this.
if(NOT QUENTAR_FUZZ)
    target_link_options(quentar PRIVATE -Wl,--no-undefined)
endif()
set_target_properties(quentar PROPERTIES LINK_DEPENDS ${QUENTAR_EXPORTS_DIR}/quentar.map)

add_library(quentar_internal STATIC $<TARGET_OBJECTS:quentar_access> $<TARGET_OBJECTS:quentar_core>)
target_link_libraries(quentar_internal PUBLIC quentar_sim)

# The fuzz build builds its targets and what they link, nothing else.
if(QUENTAR_FUZZ)
    set_target_properties(quentar PROPERTIES EXCLUDE_FROM_ALL ON)
    add_subdirectory(tests/fuzz)
else()
    add_subdirectory(station)
    add_subdirectory(bench)
    if(BUILD_TESTING)
        add_subdirectory(tests)
    endif()
endif()
