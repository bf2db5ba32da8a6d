/*
 * An empty test that passes once the test program builds and links.
 */
#include <gtest/gtest.h>
TEST(GeoIo, Placeholder) {}
