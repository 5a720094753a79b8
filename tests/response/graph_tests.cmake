# The graph control LMyFFTDraw and the quarix-response program. Included by this folder's
# CMakeLists.txt when the GUI is built.
quarix_qtest(test_graph
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_graph.cpp
    LIBS quarix_graph
    LABELS "response;graph")

if(TARGET quarix-response)
    quarix_gtest(test_quarix_response
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_quarix_response.cpp
        LIBS quarix_response_math quarix_model Qt6::Gui
        LABELS "response;graph")
    add_dependencies(test_quarix_response quarix-response)
    target_compile_definitions(test_quarix_response PRIVATE
        QUARIX_RESPONSE_EXE="$<TARGET_FILE:quarix-response>")
endif()
