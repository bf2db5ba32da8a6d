#include "app/laporan.hpp"
#include <gtest/gtest.h>
TEST(Laporan, Dummy) {}
