# The report: its composition from a project and a result, and the document writers.
# HTML, Word and Excel need no Qt (the packages are written by our own zip writer over
# zlib); the PDF writer lays the HTML out with Qt Gui's rich-text engine.
find_package(ZLIB REQUIRED)
add_library(kavreno_laporan STATIC
  ${CMAKE_CURRENT_LIST_DIR}/laporan_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/laporan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/laporan_html.cpp
  ${CMAKE_CURRENT_LIST_DIR}/laporan_berkas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/laporan_zip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/laporan_docx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/laporan_xlsx.cpp
)
target_include_directories(kavreno_laporan PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kavreno_laporan PUBLIC kavreno_project ZLIB::ZLIB)

# The PDF report (Qt Gui: QTextDocument and QPdfWriter; no widgets).
find_package(Qt6 6.2 REQUIRED COMPONENTS Gui)
add_library(kavreno_laporan_pdf STATIC ${CMAKE_CURRENT_LIST_DIR}/laporan_pdf.cpp)
target_link_libraries(kavreno_laporan_pdf PUBLIC kavreno_laporan Qt6::Gui)
