#include "project/snap.hpp"
#include <gtest/gtest.h>
