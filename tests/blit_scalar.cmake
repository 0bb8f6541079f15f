# The blitters' portable loops (used where SSE2 is missing) run the same tests as the vector ones.
# The object files below define every blit, so the library's vector copy is never linked in.
add_library(gw_blit_scalar OBJECT ${CMAKE_SOURCE_DIR}/src/engine/Blit.cpp)
target_include_directories(gw_blit_scalar PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(gw_blit_scalar PRIVATE -U__SSE2__)
add_executable(blit_scalar_test ${CMAKE_CURRENT_SOURCE_DIR}/blit_test.cpp $<TARGET_OBJECTS:gw_blit_scalar>)
target_link_libraries(blit_scalar_test PRIVATE gw_engine GTest::gtest GTest::gtest_main)
add_test(NAME blit_scalar_test COMMAND blit_scalar_test)
set_tests_properties(blit_scalar_test PROPERTIES LABELS unit TIMEOUT 300)
