# Geometry exchange (DXF, LandXML and IFC) and the section and water-table templates.
# No Qt: expat reads the XML.
find_package(EXPAT REQUIRED)
add_library(kavreno_geoio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/geo_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/templates.cpp
)
target_include_directories(kavreno_geoio PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kavreno_geoio PUBLIC kavreno_project PRIVATE EXPAT::EXPAT)
