// A search in a test program may start the worker pool (once a rating takes long, as under a
// sanitizer on a loaded machine). Its workers are this same program started again: they
// must answer as workers, not run the program's tests, which would start pools of their own.
#include "bits.hpp"
#include "engine/cari.hpp"
#include "engine/lereng_uji.hpp"
#include "engine/paralel.hpp"
#include "lingkungan.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

namespace pl = kavreno::engine::paralel;
using kavreno::engine::Lingkaran;

TEST(KolamProgram, WorkersOfThisProgramRateLikeIt) {
    kavreno::test::Env nyala("KAVRENO_PARALEL", nullptr);
    const kavreno::engine::Model m = kavreno::test::homogen();
    const std::vector<pl::TugasFS> tugas{{Lingkaran{18, 24, 22}, "bishop", {}, 1, std::nullopt, false},
                                         {Lingkaran{16, 22, 20}, "spencer", {}, 1, std::nullopt, false}};
    auto kolam = pl::buat(m, 2);
    ASSERT_NE(kolam, nullptr) << "the workers did not answer";
    const std::vector<double> dari_pekerja = kolam->peta(tugas);
    ASSERT_EQ(dari_pekerja.size(), tugas.size());
    for (std::size_t i = 0; i < tugas.size(); ++i) {
        const pl::TugasFS& t = tugas[i];
        EXPECT_BITS_EQ(dari_pekerja[i], kavreno::engine::_fs(m, t.L, t.metode, t.larangan, t.jenis_mp, t.Fd, t.tolak))
            << i;
    }
}

}  // namespace
