# The serial link: LComm (port and link thread) and LCommProc (protocol processor).
add_library(quarix_link STATIC
    ${CMAKE_CURRENT_LIST_DIR}/comm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/comm.h
    ${CMAKE_CURRENT_LIST_DIR}/comm_proc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/comm_proc.h
    ${CMAKE_CURRENT_LIST_DIR}/link_owner.h)
target_include_directories(quarix_link PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quarix_link PUBLIC quarix_frames Qt6::Core Qt6::SerialPort)
set_target_properties(quarix_link PROPERTIES AUTOMOC ON)
