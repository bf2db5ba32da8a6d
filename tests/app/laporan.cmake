# The report composition and its document writers.
kavreno_project_test(test_laporan ${CMAKE_CURRENT_LIST_DIR}/test_laporan.cpp)
target_link_libraries(test_laporan PRIVATE kavreno_laporan)
