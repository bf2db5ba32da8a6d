// The setup of the results tests: the model picture of the reports registered before the
// first test, as the window program does at start.
#include "ui/results/gambar_laporan.hpp"

#include <gtest/gtest.h>

namespace {

class GambarLaporan : public ::testing::Environment {
public:
    void SetUp() override { kavreno::ui::daftar_gambar_laporan(); }
};

[[maybe_unused]] ::testing::Environment* const terdaftar = ::testing::AddGlobalTestEnvironment(new GambarLaporan);

}  // namespace
