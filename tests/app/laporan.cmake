# The report composition and its document writers.
kavreno_project_test(test_laporan ${CMAKE_CURRENT_LIST_DIR}/test_laporan.cpp)
target_link_libraries(test_laporan PRIVATE kavreno_laporan)
find_package(Qt6 6.2 REQUIRED COMPONENTS Core)
kavreno_project_test(test_laporan_dokumen ${CMAKE_CURRENT_LIST_DIR}/test_laporan_dokumen.cpp)
target_link_libraries(test_laporan_dokumen PRIVATE kavreno_laporan Qt6::Core)
