// The main of the test programs that may start worker processes of the search pool: a
// worker is this same program started again, and must reach the worker loop first.
#include "engine/paralel.hpp"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (kavreno::engine::paralel::apakah_pekerja(argc, argv)) return kavreno::engine::paralel::worker_main(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
