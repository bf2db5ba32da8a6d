// Base chords, side columns and ground spans that the water forces pass over as dry must be
// exactly those on which the sample rules find no point under water.
#include "bits.hpp"
#include "engine/irisan.hpp"
#include "engine/irisan_air.hpp"
#include "engine/x87.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

using namespace kavreno::engine;

namespace {

// Water tables the dry test must read right or refuse: a sloping one with a vertical step,
// a single point, one that does not ascend in x, and one with a huge coordinate.
std::vector<Polyline> tabel_air() {
    return {{{-20, 1}, {0, 3}, {0, 4}, {7, 5.5}, {30, 2}},
            {{3, 2}},
            {{-20, 1}, {10, 6}, {5, 2}, {30, 2}},
            {{-20, 1}, {0, 3}, {1e301, 4}}};
}

Model model_air(const Polyline& G, double tol) {
    Model m({{-20, 12}, {30, 12}});
    m.air = MukaAir(G);
    m.tol_geo = tol;
    return m;
}

// Depths below the table that graze the tolerance by one unit in the last place.
std::vector<double> geseran(double tol) {
    const double t = std::isnan(tol) ? 0.0 : tol;
    return {0.0, t, std::nextafter(t, 1.0), std::nextafter(t, -1.0), -0.3, 0.2, 1e-12};
}

}  // namespace

TEST(AirKering, BaseChordIsZeroExactlyWhenNoSampleIsUnderTheTable) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    int basah = 0, kering = 0;
    for (const Polyline& G : tabel_air())
        for (double tol : {0.01, 0.0, NaN})
            for (double xl : {-25.0, -3.1, -0.2, 2.0, 6.9, 28.5})
                for (double lebar : {0.0, 0.4, 3.3})
                    for (double off : geseran(tol))
                        for (double miring : {0.0, 0.7, -0.7}) {
                            const Model m = model_air(G, tol);
                            const double xr = xl + lebar;
                            const double yl = interp_linier(G, xl) - off, yr = yl + miring * lebar;
                            const std::int64_t n = 7;
                            bool ada = false;
                            InterpUrut di(G);  // the samples' own ascending walk
                            for (std::int64_t k = 0; k < n; ++k) {
                                const double t = (static_cast<double>(k) + 0.5) / static_cast<double>(n);
                                const double x = xl + t * (xr - xl), y = yl + t * (yr - yl);
                                ada = ada || di(x) - y > tol;
                            }
                            const double U = U_gwt(m, xl, yl, xr, yr, n, xl - 1, xr + 1);
                            if (ada) {
                                EXPECT_GT(U, 0.0) << xl << " " << lebar << " " << off;
                                ++basah;
                            } else {
                                EXPECT_BITS_EQ(U, 0.0);
                                ++kering;
                            }
                        }
    EXPECT_GT(basah, 100);
    EXPECT_GT(kering, 100);
}

TEST(AirKering, BaseChordGivesTheBitsOfTheGeneralWalk) {
    // A far point beyond 1e300 leaves the values inside the table's run as they are but
    // sends every chord down the general way: sample by sample, every window walked.
    const Polyline G{{-20, 1}, {0, 3}, {0, 4}, {7, 5.5}, {30, 2}};
    Polyline G_umum = G;
    G_umum.push_back({2e300, 2});
    const Model m = model_air(G, 0.01), m_umum = model_air(G_umum, 0.01);
    int basah = 0;
    for (double xl = -19.0; xl < 28.0; xl += 0.37)
        for (double lebar : {0.3, 2.1})
            for (double off : {-0.5, 0.0, 0.02, 1.0})
                for (double miring : {0.0, 0.4, -0.4}) {
                    const double xr = xl + lebar, yl = interp_linier(G, xl) - off, yr = yl + miring * lebar;
                    const double U = U_gwt(m, xl, yl, xr, yr, 9, xl - 0.5, xr + 0.5);
                    EXPECT_BITS_EQ(U, U_gwt(m_umum, xl, yl, xr, yr, 9, xl - 0.5, xr + 0.5)) << xl << " " << off;
                    basah += U > 0;
                }
    EXPECT_GT(basah, 100);
}

// A surface's slices ask once whether the table is tidy and hand the answer to every chord:
// the chord sums are those that ask for themselves, on tables that are tidy and tables that
// are not (not ascending, a coordinate too large).
TEST(AirKering, TidyTableAskedOncePerSurfaceGivesTheChordsOwnSums) {
    const std::vector<Polyline> tabel = tabel_air();
    const bool rapi[] = {true, true, false, false};
    int basah = 0;
    for (std::size_t j = 0; j < tabel.size(); ++j) {
        const Polyline& G = tabel[j];
        EXPECT_EQ(_tabel_rapi(G), rapi[j]) << j;
        const Model m = model_air(G, 0.01);
        for (double xl = -22.0; xl < 31.0; xl += 0.83)
            for (double off : {-0.5, 0.0, 0.3, 2.0})
                for (double miring : {0.0, 0.6, -0.6})
                    for (std::int64_t n : {1, 9, 300}) {
                        const double xr = xl + 1.7, yl = interp_linier(G, xl) - off, yr = yl + miring * 1.7;
                        const double U = U_gwt(m, xl, yl, xr, yr, n, xl - 0.5, xr + 0.5, _tabel_rapi(G));
                        EXPECT_BITS_EQ(U, U_gwt(m, xl, yl, xr, yr, n, xl - 0.5, xr + 0.5)) << j << " " << xl;
                        basah += U > 0;
                    }
    }
    EXPECT_GT(basah, 200);
}

// A chord found dry sums to 0.0 for every number of pieces and every window, on tidy
// tables; on the others it is never found dry. Chords on a grid and chords that start or
// end at the table's points, steps included.
TEST(AirKering, ChordFoundDrySumsToZeroForAnyCount) {
    std::vector<Polyline> tabel = tabel_air();
    tabel.push_back({{-20, 1}, {-3, 1}, {-3, 1}, {0, 3}, {0, 4}, {0, 2}, {9, 6}, {30, 6}});  // repeated x
    int kering = 0, basah = 0;
    for (std::size_t j = 0; j < tabel.size(); ++j)
        for (double tol : {0.01, 0.0}) {
            const Model m = model_air(tabel[j], tol);
            const bool rapi = _tabel_rapi(tabel[j]);
            std::vector<std::pair<double, double>> tali;
            for (double x0 = -24.0; x0 < 31.0; x0 += 0.71)
                for (double lebar : {0.0, 0.3, 2.6}) tali.emplace_back(x0, x0 + lebar);
            for (const Titik& p : tabel[j])
                for (double lebar : {0.0, 0.5}) {
                    tali.emplace_back(p.x - lebar, p.x);
                    tali.emplace_back(p.x, p.x + lebar);
                }
            for (const auto& [xl, xr] : tali)
                for (double off : geseran(tol))
                    for (double miring : {0.0, 0.9, -0.9}) {
                        const double yl = interp_linier(tabel[j], xl) - off, yr = yl + miring * (xr - xl);
                        const bool dry = U_gwt_kering(m, xl, yl, xr, yr, rapi);
                        if (!rapi) {
                            EXPECT_FALSE(dry) << j;
                            continue;
                        }
                        (dry ? kering : basah) += 1;
                        if (!dry) continue;
                        // Every sample summed, without the dry test.
                        for (std::int64_t n : {1, 7, 300})
                            for (double jendela : {0.0, 0.5})
                                EXPECT_BITS_EQ(U_gwt(m, xl, yl, xr, yr, n, xl - jendela, xr + jendela, rapi, false), 0.0)
                                    << j << " " << xl << " " << off;
                    }
        }
    EXPECT_GT(kering, 300);
    EXPECT_GT(basah, 300);
}

// The base water force of every slice is the pieces' sum times the piece length, with the
// pieces counted, whether the chord is found dry first or not: surfaces across the table,
// above it and below it, over tidy and untidy tables, with boundaries that step back. The
// side water is that of the boundaries read on their own.
TEST(AirKering, SliceBaseForceEqualsTheCountedPieces) {
    std::vector<Polyline> tabel = tabel_air();
    tabel.erase(tabel.begin() + 3);  // the far point would make the weights overflow
    int nol = 0, positif = 0;
    for (const Polyline& G : tabel)
        for (double dalam : {-1.5, 0.0, 1.0, 4.0})
            for (bool balik : {false, true}) {
                Model m({{-20, 12}, {0, 12}, {10, 6.5}, {30, 6.5}});
                m.tanah.emplace("A", Tanah("A", 18, 20, 5, 25));
                m.region = {Region({{-20, -30}, {30, -30}, {30, 6.5}, {10, 6.5}, {0, 12}, {-20, 12}}, "A")};
                m.air = MukaAir(G);
                std::vector<Titik> pts;
                for (double x = -18.0; x <= 28.0; x += 2.3) {
                    const double lengkung = 0.02 * (x - 5.0) * (x - 5.0) - 3.0;
                    pts.push_back({x, interp_linier(G, x) - dalam + lengkung});
                }
                if (balik) std::swap(pts[3], pts[4]);
                const auto r = bentuk_irisan(m, Poligon{pts}, &pts);
                const double xlo = pts.front().x, xhi = pts.back().x;
                ASSERT_EQ(static_cast<std::size_t>(r.s.n) + 1, pts.size());
                for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                    const double xl = pts[i].x, yl = pts[i].y, xr = pts[i + 1].x, yr = pts[i + 1].y;
                    const std::int64_t n = jumlah_sub(xl, xr, xlo, xhi, true);
                    const double harap = U_gwt(m, xl, yl, xr, yr, n, xlo, xhi) * (r.s.l[i] / static_cast<double>(n));
                    EXPECT_BITS_EQ(r.s.U[i], harap) << dalam << " " << balik << " " << i;
                    (r.s.U[i] > 0.0 ? positif : nol) += 1;
                }
                const auto sisi = _air_sisi_semua(m, pts, xlo, xhi);
                for (std::size_t k = 0; k < pts.size(); ++k) {
                    EXPECT_BITS_EQ((*r.s.E_sisi)[k].P, sisi[k].first) << dalam << " " << balik << " " << k;
                    EXPECT_BITS_EQ((*r.s.E_sisi)[k].y, sisi[k].second) << dalam << " " << balik << " " << k;
                }
            }
    EXPECT_GT(nol, 30);
    EXPECT_GT(positif, 30);
}

// A search's context tells every slice record how the model's pore pressure is made; the
// records are those made without one, for every way the model's water can be given.
TEST(AirKering, SliceRecordInASearchContextIsThatOutsideOne) {
    auto model = [](std::optional<MukaAir> air, auto&& ubah) {
        Model m({{-20, 12}, {0, 12}, {10, 6.5}, {30, 6.5}});
        m.tanah.emplace("A", Tanah("A", 18, 20, 5, 25));
        m.tanah.emplace("B", Tanah("B", 19, 21, 8, 28));
        m.region = {Region({{-20, 0}, {30, 0}, {30, 6.5}, {10, 6.5}, {0, 12}, {-20, 12}}, "A"),
                    Region({{-20, -30}, {30, -30}, {30, 0}, {-20, 0}}, "B")};
        m.air = std::move(air);
        ubah(m);
        return m;
    };
    auto biasa = [](Model&) {};
    const Polyline naik{{-20, 3}, {0, 5}, {30, 2}};
    MukaAir isap(naik, "isap");
    isap.isap = Polyline{{-20, 8}, {30, 8}};
    const std::vector<std::pair<const char*, Model>> kasus = {
        {"tidy table", model(MukaAir(naik), biasa)},
        {"untidy table", model(MukaAir(Polyline{{-20, 3}, {10, 6}, {5, 2}, {30, 2}}), biasa)},
        {"soil table", model(MukaAir(naik), [](Model& m) { m.tanah.at("B").piezo = Polyline{{-20, 1}, {30, 1}}; })},
        {"soil uc", model(std::nullopt, [](Model& m) { m.tanah.at("A").uc = 4.0; })},
        {"total soil", model(MukaAir(naik), [](Model& m) { m.tanah.at("B").total = true; })},
        {"suction", model(isap, biasa)},
        {"dry", model(std::nullopt, biasa)},
    };
    for (const auto& [nama, m] : kasus)
        for (double dasar : {-2.0, 1.5, 3.5}) {
            std::vector<Titik> pts;
            for (double x = -15.0; x <= 25.0; x += 1.3) pts.push_back({x, 0.015 * (x - 5.0) * (x - 5.0) + dasar});
            const auto luar = bentuk_irisan(m, Poligon{pts}, &pts);
            std::optional<HasilBentuk> dalam;
            {
                const KonteksAnalisis konteks(m);
                dalam.emplace(bentuk_irisan(m, Poligon{pts}, &pts));
            }
            for (int i = 0; i < luar.s.n; ++i) {
                EXPECT_BITS_EQ(dalam->s.U[i], luar.s.U[i]) << nama << " " << i;
                EXPECT_BITS_EQ(dalam->s.W[i], luar.s.W[i]) << nama << " " << i;
                EXPECT_BITS_EQ(dalam->s.Fxt[i], luar.s.Fxt[i]) << nama << " " << i;
            }
            ASSERT_EQ(dalam->s.E_sisi.has_value(), luar.s.E_sisi.has_value()) << nama;
            for (std::size_t k = 0; luar.s.E_sisi && k < luar.s.E_sisi->size(); ++k) {
                EXPECT_BITS_EQ((*dalam->s.E_sisi)[k].P, (*luar.s.E_sisi)[k].P) << nama << " " << k;
                EXPECT_BITS_EQ((*dalam->s.E_sisi)[k].y, (*luar.s.E_sisi)[k].y) << nama << " " << k;
            }
        }
}

TEST(AirKering, SideColumnIsZeroExactlyWhenNoStepIsUnderTheTable) {
    std::vector<Polyline> tabel = tabel_air();
    tabel.push_back({{-20, 1}, {40, 16}});  // stands above the ground at the right: reversed end columns
    int basah = 0;
    for (const Polyline& G : tabel)
        for (double tol : {0.01, 0.0})
            for (double off : geseran(tol)) {
                const Model m = model_air(G, tol);
                std::vector<Titik> pts;
                for (double x : {-21.0, -4.0, 0.0, 3.5, 12.0, 31.5}) pts.push_back({x, interp_linier(G, x) - off});
                const auto hasil = _air_sisi_semua(m, pts, -22, 32);
                ASSERT_EQ(hasil.size(), pts.size());
                for (std::size_t i = 0; i < pts.size(); ++i) {
                    const double w = interp_linier(G, pts[i].x), yb = pts[i].y, h = 12.0 - yb;
                    const bool ujung = i == 0 || i + 1 == pts.size();
                    if (std::fabs(h) <= 1e-9 || (h < -tol && !ujung)) continue;  // no column
                    bool ada = false;
                    for (int k = 0; k < 30; ++k) ada = ada || w - (yb + ((k + 0.5) * h) / 30) > tol;
                    if (ada) {
                        EXPECT_GT(hasil[i].first, 0.0) << i << " " << off;
                        basah += h < 0;
                    } else {
                        EXPECT_BITS_EQ(hasil[i].first, 0.0);
                        EXPECT_BITS_EQ(hasil[i].second, yb);
                    }
                }
            }
    EXPECT_GT(basah, 5);
}

TEST(AirKering, SideColumnGivesTheBitsOfTheGeneralReading) {
    // The table and the ground are read by walks along the boundaries. A table with a far
    // point beyond 1e300, and a ground that turns back beyond the last boundary, keep every
    // value the boundaries read but are read point by point from the start: both ways must
    // give the same bits. The boundaries meet vertical steps of both lines, windows across a
    // vertex, repeated abscissae and a step back to the left.
    const Polyline P{{-20, 12}, {-5, 12}, {0, 9}, {5, 9}, {5, 11}, {12, 6}, {30, 6}};
    Polyline P_umum = P;
    P_umum.push_back({29.9, 6});
    const std::vector<double> xs{-19.5, -5.0, -4.0, 0.0, 0.0, 0.03, 3.5,  3.5,  2.0,
                                 4.97,  5.0,  5.01, 7.0, 12.0, 1.0,  20.0, 29.0};
    int basah = 0;
    for (const Polyline& G : {tabel_air()[0], Polyline{{-20, 1}, {10, 6}, {30, 2}}}) {
        Polyline G_umum = G;
        G_umum.push_back({2e300, 2});
        for (double off : {-0.5, 0.0, 0.3, 4.0}) {
            Model m(P), m_umum(P_umum);
            m.air = MukaAir(G);
            m_umum.air = MukaAir(G_umum);
            std::vector<Titik> pts;
            for (double x : xs) pts.push_back({x, interp_linier(G, x) - off});
            const auto hasil = _air_sisi_semua(m, pts, -20, 29.5);
            const auto umum = _air_sisi_semua(m_umum, pts, -20, 29.5);
            // The ground's heights handed in, as a slice record reads them once for all.
            std::vector<double> ytanah;
            for (const Titik& p : pts) ytanah.push_back(y_polyline(P, p.x));
            const auto diberi = _air_sisi_semua(m, pts, -20, 29.5, false, ytanah.data());
            ASSERT_EQ(hasil.size(), umum.size());
            ASSERT_EQ(hasil.size(), diberi.size());
            for (std::size_t i = 0; i < pts.size(); ++i) {
                EXPECT_BITS_EQ(hasil[i].first, umum[i].first) << off << " " << i;
                EXPECT_BITS_EQ(hasil[i].second, umum[i].second) << off << " " << i;
                EXPECT_BITS_EQ(diberi[i].first, umum[i].first) << off << " " << i;
                EXPECT_BITS_EQ(diberi[i].second, umum[i].second) << off << " " << i;
                basah += hasil[i].first > 0;
            }
        }
    }
    EXPECT_GT(basah, 30);
}

TEST(AirKering, PondedWaterOfEverySliceAsFoundOneByOne) {
    Model m({{-4, 6}, {0, 5}, {2, 2.5}, {4, 1}, {6, 3}, {8, 5}, {8, 7}, {11.5, 7}, {12, 7}});
    // Ponds; a table below the ground; one that covers only the slip surface's right end,
    // which lies below the ground. Each is taken with two tolerances in turn, so that crossings
    // kept from the call before would show.
    const std::vector<Polyline> tabel{{{-10, 3}, {3, 3.5}, {5, 2.8}, {20, 3}},
                                      {{-10, 1}, {3, 1.5}, {5, 0.8}, {20, 1}},
                                      {{-10, -5}, {8, -5}, {9, 6.8}, {20, 6.8}}};
    for (std::size_t j = 0; j < tabel.size(); ++j)
        for (double tol : {0.01, 0.3}) {
            m.air = MukaAir(tabel[j]);
            m.tol_geo = tol;
            std::vector<Titik> pts;
            for (double x = -3.5; x < 11.9; x += 0.61) pts.push_back({x, y_polyline(m.permukaan, x) - 0.5});
            const std::size_t n = pts.size() - 1;
            std::vector<GayaIrisan> harap;
            for (std::size_t i = 0; i < n; ++i) {
                const Titik PL = i == 0 ? pts[0] : Titik{pts[i].x, y_polyline(m.permukaan, pts[i].x)};
                const Titik PR = i + 1 == n ? pts[n] : Titik{pts[i + 1].x, y_polyline(m.permukaan, pts[i + 1].x)};
                for (const Genangan& g : genangan_ruas(m, pts[i].x, pts[i + 1].x, PL, PR))
                    harap.push_back({"air", g.c.x, g.c.y, g.Fx, g.Fy, false, i});
            }
            const std::vector<double> U(n, 1.0);
            for (int ulang = 0; ulang < 2; ++ulang) {
                const auto hasil = _air_permukaan(m, pts, U);
                ASSERT_EQ(hasil.size(), harap.size()) << j << " " << tol;
                for (std::size_t k = 0; k < hasil.size(); ++k) {
                    EXPECT_EQ(hasil[k].i, harap[k].i);
                    EXPECT_BITS_EQ(hasil[k].x, harap[k].x);
                    EXPECT_BITS_EQ(hasil[k].y, harap[k].y);
                    EXPECT_BITS_EQ(hasil[k].Fx, harap[k].Fx);
                    EXPECT_BITS_EQ(hasil[k].Fy_atas, harap[k].Fy_atas);
                }
            }
            if (j != 1) {
                EXPECT_FALSE(harap.empty());
            }
        }
}

// The whole slip surface is passed over at once where no slice can hold water: ends and inner
// corners just wet or just dry, water lines crossing the ground at or near the surface's ends,
// and surfaces whose boundaries do not ascend, against the slices one by one.
TEST(AirKering, PondedWaterOfTheWholeSurfaceAsFoundOneByOne) {
    Model m({{-4, 6}, {0, 5}, {2, 2.5}, {4, 1}, {6, 3}, {8, 5}, {8, 7}, {12, 7}});
    m.tol_geo = 0.01;
    const double d = std::nextafter(1.0, 2.0) - 1.0;
    int kosong = 0, ada = 0;
    for (double yw : {0.5, 1.0 - 0.02, 1.0 - 0.005, 1.0, 1.0 + d, 2.5, 3.0 - 0.005, 3.0, 5.0 + 0.001})
        for (double xa : {-3.0, 0.0, 2.0, 2.0 + 0.005, 4.0, 4.0 + 1e-6, 5.0})
            for (double xb : {4.0, 6.0, 6.0 - 0.0001, 8.0, 11.0})
                for (double turun : {0.0, 0.5})
                    for (bool balik : {false, true}) {
                        if (!(xb > xa)) continue;
                        m.air = MukaAir(Polyline{{-10, yw}, {20, yw}});
                        std::vector<Titik> pts;
                        for (int k = 0; k <= 5; ++k) {
                            const double x = xa + ((xb - xa) * k) / 5;
                            const bool ujung = k == 0 || k == 5;
                            pts.push_back({x, y_polyline(m.permukaan, x) - (ujung ? turun : 1.0)});
                        }
                        if (balik) std::swap(pts[0], pts[1]);
                        const std::size_t n = pts.size() - 1;
                        std::vector<GayaIrisan> harap;
                        for (std::size_t i = 0; i < n; ++i) {
                            const Titik PL = i == 0 ? pts[0] : Titik{pts[i].x, y_polyline(m.permukaan, pts[i].x)};
                            const Titik PR =
                                i + 1 == n ? pts[n] : Titik{pts[i + 1].x, y_polyline(m.permukaan, pts[i + 1].x)};
                            for (const Genangan& g : genangan_ruas(m, pts[i].x, pts[i + 1].x, PL, PR))
                                harap.push_back({"air", g.c.x, g.c.y, g.Fx, g.Fy, false, i});
                        }
                        std::vector<double> ytanah;
                        for (const Titik& p : pts) ytanah.push_back(y_polyline(m.permukaan, p.x));
                        for (const double* yt : {static_cast<const double*>(nullptr), static_cast<const double*>(ytanah.data())}) {
                            const auto hasil = _air_permukaan(m, pts, std::vector<double>(n, 1.0), yt);
                            ASSERT_EQ(hasil.size(), harap.size()) << yw << " " << xa << " " << xb << " " << turun;
                            for (std::size_t k = 0; k < hasil.size(); ++k) {
                                EXPECT_EQ(hasil[k].i, harap[k].i);
                                EXPECT_BITS_EQ(hasil[k].x, harap[k].x);
                                EXPECT_BITS_EQ(hasil[k].Fx, harap[k].Fx);
                                EXPECT_BITS_EQ(hasil[k].Fy_atas, harap[k].Fy_atas);
                            }
                        }
                        (harap.empty() ? kosong : ada) += 1;
                    }
    EXPECT_GT(kosong, 50);
    EXPECT_GT(ada, 50);
}
