// The setup of the command-language tests that write PDF reports: the PDF writer and the
// application object registered before the first test, as the window program does at start.
#include "app_qt/aplikasi_qt.hpp"

#include <gtest/gtest.h>

namespace {

class PengeksporQt : public ::testing::Environment {
public:
    void SetUp() override { kavreno::app::daftar_pengekspor_qt(); }
};

[[maybe_unused]] ::testing::Environment* const terdaftar = ::testing::AddGlobalTestEnvironment(new PengeksporQt);

}  // namespace
