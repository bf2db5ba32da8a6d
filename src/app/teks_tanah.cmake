# The soil pages' texts and rules without widgets (number display through Qt Core only).
add_library(kavreno_teks_tanah STATIC ${CMAKE_CURRENT_LIST_DIR}/teks_tanah.cpp)
target_include_directories(kavreno_teks_tanah PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kavreno_teks_tanah PUBLIC kavreno_project kavreno_laporan kavreno_tampilan)
