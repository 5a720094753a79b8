# The response graph control LMyFFTDraw (Qt Widgets). Included by this folder's CMakeLists.txt
# when the GUI is built; the response math itself stays free of Qt.
add_library(quarix_graph STATIC
    ${CMAKE_CURRENT_LIST_DIR}/fft_draw.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fft_draw.h)
target_include_directories(quarix_graph PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quarix_graph PUBLIC quarix_response_math Qt6::Widgets)
