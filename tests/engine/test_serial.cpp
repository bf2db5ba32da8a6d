/*
 * Builds models, turns them into bytes with serialisasi_model and loads them back with muat_model.
 * A loaded model must equal its source and serialise to the same bytes again, and NaN, infinities
 * and negative zero must come through. Input that is cut short, extended or corrupted must end in
 * a TypeError, not in a partly filled model.
 */
#include "bits.hpp"
#include "dasar/errors.hpp"
#include "engine/serial.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kavreno::engine;

namespace {

// A field lost on the way shows only if its value here differs from the default, so a field added
// to the model needs a value here too.
Model model_lengkap() {
    Model m({{0, 10}, {5, 10}, {5, 12}, {20, 12}});
    Tanah a("Clay", 18, 20, 5, 25);
    a.ru = 0.25;
    a.folia = std::array<double, 4>{10, 40, 2, 15};
    a.piezo = Polyline{{0, 3}, {20, 4}};
    a.uc = -5;
    a.tak_mampat = true;
    Tanah k("Rigid", 24, 24, 10000, 89);
    k.kaku = true;
    k.X = 0.5;
    m.tanah.emplace("a1b2c3d4e5f6", a);
    m.tanah.emplace("rigid:0", k);
    // The inner ring is the same triangle that the next region fills, and both keys name soils
    // added above.
    m.region.emplace_back(Ring{{0, 0}, {20, 0}, {20, 12}, {0, 10}}, "a1b2c3d4e5f6", std::vector<Ring>{{{2, 2}, {4, 2}, {3, 4}}});
    m.region.emplace_back(Ring{{2, 2}, {4, 2}, {3, 4}}, "rigid:0");
    MukaAir air({{0, 5}, {20, 6}}, "surut");
    air.awal = Polyline{{0, 8}, {20, 9}};
    air.isap = Polyline{{0, 9}, {20, 10}};
    air.isoline = std::vector<Isoline>{{{{0, 1}, {20, 1}}, 40.0}};
    m.air = air;
    m.gamma_w = 10.5;
    m.f_air = 1.05;
    m.Kh = 0.15;
    m.Kv = -0.05;
    Beban q(12, 8, 10, 20);
    q.qh = 3;
    q.lebar = 1.5;
    q.z = 9.0;
    q.kk = {1.3, 1.0};
    q.hd = std::pair{1.0, 2.0};
    // One load has its extra fields set, the other stays as constructed, so both states are
    // written.
    m.beban = {q, Beban(1, 2, 5)};
    m.gG = {1.35, 1.0};
    m.perkuatan.push_back({{"jenis", "angkur"}, {"x", 6.0}, {"y", 11.0}, {"tak_hingga", true}, {"n", 3}});
    m.perkuatan.push_back({{"jenis", "tiang"}, {"tabel", {{0.0, 1.5}, {2.0, 3.0}}}, {"nama", "P-1"}, {"kosong", nullptr}});
    m.retak = 1.5;
    m.retak_berair = true;
    m.dicermin = true;
    m.gempa_sebaran = GempaSebaran{"nb", "polygonal", 1.0, 2.0};
    // These doubles need 17 significant digits; a shorter decimal form would load as a different
    // number.
    m.tol_geo = 0.0030480000000000004;
    m.w_min = 0.00087563417622;
    m.c_kaku_sisi = 200.00005522365308;
    m.fs_perlu = 1.5;
    return m;
}

}  // namespace

TEST(Serialisasi, RoundTripIsEqualAndBitExact) {
    const Model m = model_lengkap();
    const std::string bytes = serialisasi_model(m);
    const Model k = muat_model(bytes);
    EXPECT_EQ(k, m);
    EXPECT_EQ(serialisasi_model(k), bytes);
    EXPECT_BITS_EQ(k.sigma_v(10, 1), m.sigma_v(10, 1));
    EXPECT_EQ(muat_model(serialisasi_model(Model({{1, 2}}))), Model({{1, 2}}));
}

TEST(Serialisasi, NonFiniteValuesSurvive) {
    Model m({{0, 0}, {1, 0}});
    m.Kh = std::numeric_limits<double>::quiet_NaN();
    m.Kv = -std::numeric_limits<double>::infinity();
    m.fs_perlu = std::numeric_limits<double>::infinity();
    m.gamma_w = -0.0;
    m.perkuatan.push_back({{"jenis", "nail"}, {"x1", std::numeric_limits<double>::quiet_NaN()}});
    const Model k = muat_model(serialisasi_model(m));
    // NaN never equals itself, so the fields are compared by their bits instead of comparing whole
    // models.
    EXPECT_BITS_EQ(k.Kh, m.Kh);
    EXPECT_BITS_EQ(k.Kv, m.Kv);
    EXPECT_BITS_EQ(*k.fs_perlu, *m.fs_perlu);
    EXPECT_BITS_EQ(k.gamma_w, -0.0);
    EXPECT_TRUE(std::isnan(k.perkuatan[0]["x1"].get<double>()));
}

TEST(Serialisasi, DamagedBytesAreRefused) {
    const std::string bytes = serialisasi_model(model_lengkap());
    EXPECT_THROW(muat_model(""), kavreno::TypeError);
    EXPECT_THROW(muat_model("not a model"), kavreno::TypeError);
    // A cut at 12 keeps only bytes 9 to 11 of the eight-byte count overwritten below.
    for (std::size_t n : {bytes.size() - 1, bytes.size() / 2, std::size_t{12}})
        EXPECT_THROW(muat_model(std::string_view(bytes).substr(0, n)), kavreno::TypeError) << n;
    EXPECT_THROW(muat_model(bytes + "x"), kavreno::TypeError);
    std::string besar = bytes;
    // The offset depends on the byte layout: if anything before the count changes size, it must
    // move too.
    for (int i = 0; i < 8; ++i) besar[9 + i] = '\xff';  // an absurd point count
    EXPECT_THROW(muat_model(besar), kavreno::TypeError);
}
