// The Sarma samplers: side tops, block weight by columns, water force on a segment and
// strength along sides and bases.
#include "sarma.hpp"

#include "dasar/errors.hpp"
#include "irisan.hpp"
#include "irisan_kuat.hpp"
#include "sarma_dalam.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <gmpxx.h>

namespace kavreno::engine {

using namespace sarma_dalam;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool ada(const std::optional<Polyline>& p) { return p && !p->empty(); }

// The cut kept in `peta` under `k`, made by `buat` the first time it is asked for.
template <class Peta, class Buat>
const GEOSGeometry* simpan_atau_buat(Peta& peta, const typename Peta::key_type& k, Buat&& buat) {
    auto it = peta.find(k);
    if (it == peta.end()) it = peta.emplace(k, buat()).first;
    return it->second.get();
}

bool amplop_lepas(const geos::Amplop& a, const geos::Amplop& b) {
    return a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin;
}

// The sign of the turn a -> b -> c (+1 to the left, -1 to the right, 0 on the line), or 2
// where the library's own test might answer otherwise: its floating filter first, then the
// exact sign, given only when it is far from zero beside the two products (where the
// library's extended precision cannot miss it).
int belok(const Titik& a, const Titik& b, const Titik& c) {
    const double kiri = (a.x - c.x) * (b.y - c.y);
    const double kanan = (a.y - c.y) * (b.x - c.x);
    const double det = kiri - kanan;
    auto tanda = [](double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); };
    double jumlah;
    if (kiri > 0.0) {
        if (kanan <= 0.0) return tanda(det);
        jumlah = kiri + kanan;
    } else if (kiri < 0.0) {
        if (kanan >= 0.0) return tanda(det);
        jumlah = -kiri - kanan;
    } else {
        return tanda(det);
    }
    if (!std::isfinite(det) || !std::isfinite(jumlah)) return 2;
    if (det >= 1e-15 * jumlah || -det >= 1e-15 * jumlah) return tanda(det);
    const mpq_class dx1 = mpq_class(b.x) - mpq_class(a.x), dy1 = mpq_class(b.y) - mpq_class(a.y);
    const mpq_class dx2 = mpq_class(c.x) - mpq_class(b.x), dy2 = mpq_class(c.y) - mpq_class(b.y);
    const mpq_class p = dx1 * dy2, q = dy1 * dx2;
    const mpq_class d = p - q;
    const int t = sgn(d);
    if (t == 0) return 2;
    const mpq_class batas = (abs(p) + abs(q)) / mpq_class(mpz_class(1) << 90);
    if (abs(d) <= batas) return 2;
    return t;
}

// Where the vertical segment p1-p2 and the segment q1-q2 cross, as the library works it
// out: about the middle of the overlap of their bounds, in homogeneous coordinates.
Titik titik_potong(const Titik& p1, const Titik& p2, const Titik& q1, const Titik& q2) {
    const double minX0 = p1.x < p2.x ? p1.x : p2.x, minY0 = p1.y < p2.y ? p1.y : p2.y;
    const double maxX0 = p1.x > p2.x ? p1.x : p2.x, maxY0 = p1.y > p2.y ? p1.y : p2.y;
    const double minX1 = q1.x < q2.x ? q1.x : q2.x, minY1 = q1.y < q2.y ? q1.y : q2.y;
    const double maxX1 = q1.x > q2.x ? q1.x : q2.x, maxY1 = q1.y > q2.y ? q1.y : q2.y;
    const double intMinX = minX0 > minX1 ? minX0 : minX1, intMaxX = maxX0 < maxX1 ? maxX0 : maxX1;
    const double intMinY = minY0 > minY1 ? minY0 : minY1, intMaxY = maxY0 < maxY1 ? maxY0 : maxY1;
    const double midx = (intMinX + intMaxX) / 2.0, midy = (intMinY + intMaxY) / 2.0;
    const double p1x = p1.x - midx, p1y = p1.y - midy, p2x = p2.x - midx, p2y = p2.y - midy;
    const double q1x = q1.x - midx, q1y = q1.y - midy, q2x = q2.x - midx, q2y = q2.y - midy;
    const double px = p1y - p2y, py = p2x - p1x, pw = p1x * p2y - p2x * p1y;
    const double qx = q1y - q2y, qy = q2x - q1x, qw = q1x * q2y - q2x * q1y;
    const double x = py * qw - qy * pw, y = qx * pw - px * qw, w = px * qy - qx * py;
    const double xi = x / w, yi = y / w;
    if (!std::isfinite(xi) || !std::isfinite(yi)) return {NaN, NaN};
    return {xi + midx, yi + midy};
}

}  // namespace

namespace {

// The library's result of a vertical cut made of the pieces from _potong_tegak: one line,
// the lines of several in their order, or an empty line.
geos::Geom garis_tegak(double x, const std::vector<std::array<double, 2>>& bagian) {
    GEOSContextHandle_t k = geos::konteks();
    if (bagian.empty()) return geos::periksa(GEOSGeom_createEmptyLineString_r(k), "line string");
    if (bagian.size() == 1) return geos::ruas({x, bagian[0][0]}, {x, bagian[0][1]});
    std::vector<GEOSGeometry*> garis;
    for (const auto& b : bagian) garis.push_back(geos::ruas({x, b[0]}, {x, b[1]}).release());
    GEOSGeometry* g =
        GEOSGeom_createCollection_r(k, GEOS_MULTILINESTRING, garis.data(), static_cast<unsigned int>(garis.size()));
    if (!g) {
        for (GEOSGeometry* b : garis) GEOSGeom_destroy_r(k, b);
        geos::gagal("multi line string");
    }
    return geos::Geom(g);
}

void tambah_tepi(const Ring& c, std::vector<TepiCincin>& keluar) {
    for (std::size_t j = 0; j + 1 < c.size(); ++j) keluar.push_back({c[j], c[j + 1]});
}

// The ends of a vertical two-point line running upwards, or false.
bool ruas_tegak(const GEOSGeometry* g, double& x, double& y0, double& y1) {
    GEOSContextHandle_t k = geos::konteks();
    if (GEOSGeomTypeId_r(k, g) != GEOS_LINESTRING || GEOSGetNumCoordinates_r(k, g) != 2) return false;
    const GEOSCoordSequence* q = GEOSGeom_getCoordSeq_r(k, g);
    double xa = 0, ya = 0, xb = 0, yb = 0;
    if (!q || !GEOSCoordSeq_getXY_r(k, q, 0, &xa, &ya) || !GEOSCoordSeq_getXY_r(k, q, 1, &xb, &yb)) return false;
    if (!(xa == xb) || !(ya < yb)) return false;
    x = xa;
    y0 = ya;
    y1 = yb;
    return true;
}

}  // namespace

bool _potong_tegak(double x, double y0, double y1, std::span<const TepiCincin> tepi,
                   std::vector<std::array<double, 2>>& keluar, bool luar) {
    return _potong_tegak(x, y0, y1, tepi, {}, keluar, luar);
}

bool _potong_tegak(double x, double y0, double y1, std::span<const TepiCincin> tepi,
                   std::span<const TepiCincin> tepi_lain, std::vector<std::array<double, 2>>& keluar, bool luar) {
    keluar.clear();
    if (!(y0 < y1) || !std::isfinite(x) || !std::isfinite(y0) || !std::isfinite(y1)) return false;
    // The library clips what it cuts to a tenth of the segment's length around it: a segment
    // so short that the clipped rings collapse in rounding is left to it.
    if (!(y1 - y0 > 1e-8 * (1.0 + std::fabs(x) + std::fabs(y0) + std::fabs(y1)))) return false;
    const Titik s1{x, y0}, s2{x, y1};
    // Near a vertex, or where crossings come close together, the library's noding and
    // labelling are left to it.
    const double dekat_x = 1e-9 * (1.0 + std::fabs(x));
    const double dekat_y = 1e-9 * (1.0 + std::fabs(y0) + std::fabs(y1));
    int di_atas = 0;  // edges that pass wholly above the segment
    thread_local std::vector<double> potong;  // the crossings the segment is split at
    thread_local std::vector<double> tinggi;  // where each edge near the segment meets the line x
    potong.clear();
    tinggi.clear();
    bool sentuh_atas = false, sentuh_bawah = false;  // an end on an edge
    for (const std::span<const TepiCincin> bagian_tepi : {tepi, tepi_lain})
    for (const TepiCincin& t : bagian_tepi) {
        const Titik& a = t.a;
        const Titik& b = t.b;
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return false;
        const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
        if (hi < x - dekat_x || lo > x + dekat_x) continue;
        if (std::fabs(a.x - x) <= dekat_x || std::fabs(b.x - x) <= dekat_x) return false;
        // The edge runs from one side of the line to the other.
        const Titik& kiri = a.x < b.x ? a : b;
        const Titik& kanan = a.x < b.x ? b : a;
        const double ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
        const double yk = kiri.y + ((x - kiri.x) * (kanan.y - kiri.y)) / (kanan.x - kiri.x);
        if (yk >= y0 - dekat_y && yk <= y1 + dekat_y) tinggi.push_back(yk);
        // Above the segment: the polygon's side of the edge there is told by the ring's
        // direction, which the parity of the edges above makes unnecessary.
        if (ymin > y1) {
            ++di_atas;
            continue;
        }
        if (ymax < y0) continue;
        const int o1 = belok(kiri, kanan, s1), o2 = belok(kiri, kanan, s2);
        if (o1 == 2 || o2 == 2) return false;
        if (o1 < 0 && o2 < 0) {
            ++di_atas;  // both ends below the edge
            continue;
        }
        if (o1 > 0 && o2 > 0) continue;
        if (o1 == 0 && o2 == 0) return false;
        if (o2 == 0) {
            // The top end lies on the edge: the edge is above the rest of the segment.
            ++di_atas;
            sentuh_atas = true;
            continue;
        }
        if (o1 == 0) {
            sentuh_bawah = true;
            continue;
        }
        // A proper crossing: the library's point, which must lie in both bounds.
        const Titik X = titik_potong(s1, s2, a, b);
        if (!(X.x == x && X.y >= y0 && X.y <= y1 && X.y >= ymin && X.y <= ymax)) return false;
        // A crossing the library puts on an end does not split the segment: it only tells
        // which side of the edge the segment lies on.
        if (X.y == y1) {
            ++di_atas;
            sentuh_atas = true;
            continue;
        }
        if (X.y == y0) {
            sentuh_bawah = true;
            continue;
        }
        potong.push_back(X.y);
    }
    // Every two edges near the segment meet the line well apart.
    std::sort(tinggi.begin(), tinggi.end());
    for (std::size_t j = 1; j < tinggi.size(); ++j)
        if (!(tinggi[j] - tinggi[j - 1] > dekat_y)) return false;
    std::sort(potong.begin(), potong.end());
    // The pieces between the crossings, bottom to top; each is inside when an odd number of
    // edges cross the line above it.
    // An end on an edge of a piece outside is a point of the library's intersection (its
    // difference has no points).
    const int jumlah = di_atas + static_cast<int>(potong.size());
    if (!luar && sentuh_bawah && jumlah % 2 == 0) return false;
    if (!luar && sentuh_atas && di_atas % 2 == 0) return false;
    const int pilih = luar ? 0 : 1;
    double bawah = y0;
    int atas = jumlah;
    for (std::size_t j = 0; j <= potong.size(); ++j) {
        const double puncak = j < potong.size() ? potong[j] : y1;
        if (atas % 2 == pilih) keluar.push_back({bawah, puncak});
        bawah = puncak;
        --atas;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Geometries kept for the whole analysis
// ---------------------------------------------------------------------------------------

GeomModel::GeomModel(const Model& model) : model_(&model) {}

std::shared_ptr<GeomModel> GeomModel::untuk(const Model& model) {
    const KonteksAnalisis* k = KonteksAnalisis::untuk(model);
    if (!k) return std::make_shared<GeomModel>(model);
    // The library's context of this thread is made first, so that it outlives what is kept
    // here, whose geometries it frees when the thread ends.
    geos::konteks();
    struct Simpan {
        std::uint64_t nomor = 0;
        const Model* model = nullptr;
        std::shared_ptr<GeomModel> geom;
    };
    thread_local Simpan simpan;
    if (!simpan.geom || simpan.nomor != k->nomor || simpan.model != &model) {
        simpan.geom.reset();  // the last context's geometries go before the new ones are made
        simpan.geom = std::make_shared<GeomModel>(model);
        simpan.nomor = k->nomor;
        simpan.model = &model;
    }
    simpan.geom->batasi();
    return simpan.geom;
}

const BeratBlok* GeomModel::berat_simpan(const KunciBerat& k) const {
    const auto it = berat_.find(k);
    return it == berat_.end() ? nullptr : &it->second;
}

void GeomModel::berat_simpan(const KunciBerat& k, const BeratBlok& b) const { berat_.emplace(k, b); }

const std::optional<Titik>* GeomModel::atas_simpan(const KunciAtas& k) const {
    const auto it = atas_.find(k);
    return it == atas_.end() ? nullptr : &it->second;
}

void GeomModel::atas_simpan(const KunciAtas& k, const std::optional<Titik>& t) const { atas_.emplace(k, t); }

const SisiSarma* GeomModel::sisi_simpan(const KunciSisi& k) const {
    const auto it = sisi_.find(k);
    return it == sisi_.end() ? nullptr : &it->second;
}

void GeomModel::sisi_simpan(const KunciSisi& k, const SisiSarma& h) const { sisi_.emplace(k, h); }

const GeomModel::AlasSimpan* GeomModel::alas_simpan(const KunciAlas& k) const {
    const auto it = alas_.find(k);
    return it == alas_.end() ? nullptr : &it->second;
}

void GeomModel::alas_simpan(const KunciAlas& k, const AlasSimpan& h) const { alas_.emplace(k, h); }

void GeomModel::batasi() const {
    // A search of thousands of trials keeps each new block's column cuts: beyond some
    // hundred thousand of them, and as many strips, they are given up and made again.
    constexpr std::size_t BANYAK = 100000;
    if (jumlah_irisan_ > BANYAK) {
        for (auto& m : irisan_) m.clear();
        jumlah_irisan_ = 0;
    }
    if (sempit_.size() + lajur_.size() + lebar_.size() > BANYAK) {
        sempit_.clear();
        lajur_.clear();
        lebar_.clear();
    }
    if (berat_.size() > BANYAK) berat_.clear();
    if (atas_.size() > BANYAK) atas_.clear();
    if (sisi_.size() > BANYAK) sisi_.clear();
    if (alas_.size() > BANYAK) alas_.clear();
}

const GEOSGeometry* GeomModel::permukaan() const {
    if (!permukaan_) permukaan_ = geos::garis_dari(model_->permukaan.data(), model_->permukaan.size());
    return permukaan_.get();
}

const GEOSGeometry* GeomModel::muka_air() const {
    if (!muka_air_) {
        if (!model_->air) throw TypeError("The model has no water table.");
        const Polyline& g = model_->air->titik;
        muka_air_ = geos::garis_dari(g.data(), g.size());
    }
    return muka_air_.get();
}

void GeomModel::buat_region(std::size_t i) const {
    if (region_.size() < model_->region.size()) {
        region_.resize(model_->region.size());
        siap_.resize(model_->region.size());
        amplop_.resize(model_->region.size());
    }
    if (region_[i]) return;
    const Region& r = model_->region.at(i);
    geos::Geom g = geos::poligon_berlubang(r.titik, r.lubang);
    geos::Siap p = geos::siapkan(g.get());
    const geos::Amplop a = geos::kosong(g.get()) ? geos::Amplop{NaN, NaN, NaN, NaN} : geos::amplop(g.get());
    region_[i] = std::move(g);
    siap_[i] = std::move(p);
    amplop_[i] = a;
}

const GEOSGeometry* GeomModel::region(std::size_t i) const {
    buat_region(i);
    return region_[i].get();
}

const GEOSPreparedGeometry* GeomModel::region_siap(std::size_t i) const {
    buat_region(i);
    return siap_[i].get();
}

const geos::Amplop& GeomModel::region_amplop(std::size_t i) const {
    buat_region(i);
    return amplop_[i];
}

const std::vector<geos::Amplop>& GeomModel::amplop_semua() const {
    const std::size_t n = model_->region.size();
    if (tanah_.size() != n || amplop_.size() != n) {
        // The soil of a region is looked up before the region is made, as a walk over the
        // regions does, so that a missing soil or a failed polygon is reported the same way.
        std::vector<const Tanah*> t(n);
        for (std::size_t i = 0; i < n; ++i) {
            t[i] = &model_->tanah_dari_kunci(model_->region[i].tanah);
            buat_region(i);
        }
        tanah_ = std::move(t);
    }
    return amplop_;
}

const Tanah& GeomModel::tanah_region(std::size_t i) const {
    amplop_semua();
    return *tanah_.at(i);
}

geos::Geom GeomModel::irisan_region(std::size_t i, const GEOSGeometry* kolom) const {
    // A cut made without the library costs less than finding it kept.
    if (geos::Geom g = potong_cepat(i, kolom)) return g;
    if (irisan_.size() < model_->region.size()) irisan_.resize(model_->region.size());
    // The well-known binary form holds the type, the parts and every coordinate exactly.
    GEOSContextHandle_t k = geos::konteks();
    GEOSWKBWriter* penulis = GEOSWKBWriter_create_r(k);
    if (!penulis) geos::gagal("WKB writer");
    std::size_t n = 0;
    unsigned char* wkb = GEOSWKBWriter_write_r(k, penulis, kolom, &n);
    GEOSWKBWriter_destroy_r(k, penulis);
    if (!wkb) geos::gagal("WKB");
    std::string kunci(reinterpret_cast<const char*>(wkb), n);
    GEOSFree_r(k, wkb);
    auto& ingat = irisan_[i];
    auto it = ingat.find(kunci);
    if (it == ingat.end()) {
        it = ingat.emplace(std::move(kunci), irisan_lajur(i, kolom)).first;
        ++jumlah_irisan_;
    }
    return geos::salin(it->second.get());
}

// The edges of a valid region for the cuts without the library, made on first use.
const GeomModel::TepiCepat& GeomModel::tepi_cepat(std::size_t i) const {
    if (cepat_.size() < model_->region.size()) cepat_.resize(model_->region.size());
    std::optional<TepiCepat>& tc = cepat_[i];
    if (!tc) {
        tc.emplace();
        const GEOSGeometry* reg = region(i);
        GEOSContextHandle_t k = geos::konteks();
        if (!geos::kosong(reg) && GEOSGeomTypeId_r(k, reg) == GEOS_POLYGON && GEOSisValid_r(k, reg) == 1) {
            std::vector<TepiCincin> semua;
            tambah_tepi(geos::cincin_luar(reg), semua);
            for (const Ring& l : geos::cincin_dalam(reg)) tambah_tepi(l, semua);
            const geos::Amplop& ar = region_amplop(i);
            const double batas = (ar.xmax - ar.xmin) / 64.0;
            for (const TepiCincin& t : semua) {
                const double lebar = std::fabs(t.b.x - t.a.x);
                if (!(lebar <= batas)) {
                    tc->panjang.push_back(t);
                } else {
                    tc->pendek.push_back(t);
                    tc->lebar = std::max(tc->lebar, lebar);
                }
            }
            std::stable_sort(tc->pendek.begin(), tc->pendek.end(), [](const TepiCincin& a, const TepiCincin& b) {
                return std::min(a.a.x, a.b.x) < std::min(b.a.x, b.b.x);
            });
            tc->sah = true;
        }
    }
    return *tc;
}

// A vertical two-point piece (every column piece is one) is cut without the library where
// _potong_tegak can: the edges of a valid region that reach the piece's line are found in
// bounds sorted once.
geos::Geom GeomModel::potong_cepat(std::size_t i, const GEOSGeometry* kolom) const {
    double x = 0, y0 = 0, y1 = 0;
    if (!ruas_tegak(kolom, x, y0, y1)) return nullptr;
    const TepiCepat& tc = tepi_cepat(i);
    if (!tc.sah) return nullptr;
    // Every short edge whose x range comes within reach of the line x (each lies within its
    // rounded width of its least x, and the reach is a millionth of x and more), and the long ones.
    const double jauh = tc.lebar + 1e-6 * (1.0 + std::fabs(x));
    const auto awal = std::lower_bound(tc.pendek.begin(), tc.pendek.end(), x - jauh,
                                       [](const TepiCincin& t, double v) { return std::min(t.a.x, t.b.x) < v; });
    const auto akhir = std::upper_bound(awal, tc.pendek.end(), x + 1e-6 * (1.0 + std::fabs(x)),
                                        [](double v, const TepiCincin& t) { return v < std::min(t.a.x, t.b.x); });
    if (!_potong_tegak(x, y0, y1, std::span<const TepiCincin>(awal, akhir), tc.panjang, bagian_, false)) return nullptr;
    return garis_tegak(x, bagian_);
}

// The library cuts a line by a polygon at the polygon's edges that reach the line, each
// crossing from the crossing edge's own two ends, and keeps or leaves each piece by where it
// lies in the polygon. A vertical strip of the region that holds whole every edge whose
// bounds meet the piece's bounds, with room either side, leaves all of that as it was; the
// rest of a large region (a survey ground of thousands of vertices), which the library would
// otherwise clip, index and orient again on every cut, is left out. Small regions, and any
// region the strip cannot be cut from, are cut whole.
geos::Geom GeomModel::irisan_lajur(std::size_t i, const GEOSGeometry* kolom) const {
    constexpr std::size_t SISI_MIN = 1000;  // below this many edges the whole region is cheap
    constexpr std::size_t TITIK_SEMPIT = 100;  // a shared strip of fewer vertices is cut as it is
    const GEOSGeometry* reg = region(i);
    if (tepi_.size() < model_->region.size()) tepi_.resize(model_->region.size());
    std::optional<TepiRegion>& tp = tepi_[i];
    if (!tp) {
        tp.emplace();
        if (!geos::kosong(reg) && GEOSGeomTypeId_r(geos::konteks(), reg) == GEOS_POLYGON) {
            std::vector<geos::Amplop> semua;
            auto tambah = [&](const Ring& c) {
                for (std::size_t j = 0; j + 1 < c.size(); ++j) {
                    const Titik& a = c[j];
                    const Titik& b = c[j + 1];
                    semua.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
                }
            };
            tambah(geos::cincin_luar(reg));
            for (const Ring& l : geos::cincin_dalam(reg)) tambah(l);
            tp->jumlah = semua.size();
            const geos::Amplop& ar = region_amplop(i);
            const double batas = (ar.xmax - ar.xmin) / 64.0;
            for (const geos::Amplop& t : semua) {
                if (!(t.xmax - t.xmin <= batas)) {
                    tp->panjang.push_back(t);
                } else {
                    tp->pendek.push_back(t);
                    tp->lebar_pendek = std::max(tp->lebar_pendek, t.xmax - t.xmin);
                }
            }
            std::stable_sort(tp->pendek.begin(), tp->pendek.end(),
                             [](const geos::Amplop& a, const geos::Amplop& b) { return a.xmin < b.xmin; });
        }
    }
    if (tp->jumlah < SISI_MIN || geos::kosong(kolom)) return geos::irisan(kolom, reg);
    // A piece that misses the region gets the library's own empty result.
    const geos::Amplop e = geos::amplop(kolom);
    const geos::Amplop& ar = region_amplop(i);
    if (amplop_lepas(e, ar)) return geos::irisan(kolom, reg);
    // The strip's sides come from the least and the greatest x of the edges whose bounds meet
    // the piece's: a short edge that does starts no further left than the widest short edge
    // (and a metre more, far beyond any rounding of the widths).
    double kiri = e.xmin, kanan = e.xmax;
    auto lihat = [&](const geos::Amplop& t) {
        if (!(t.xmax < e.xmin || t.xmin > e.xmax || t.ymax < e.ymin || t.ymin > e.ymax)) {
            kiri = std::min(kiri, t.xmin);
            kanan = std::max(kanan, t.xmax);
        }
    };
    const double dari = e.xmin - (2.0 * tp->lebar_pendek + 1.0);
    auto it0 = std::lower_bound(tp->pendek.begin(), tp->pendek.end(), dari,
                                [](const geos::Amplop& a, double x) { return a.xmin < x; });
    for (auto t = it0; t != tp->pendek.end() && !(t->xmin > e.xmax); ++t) lihat(*t);
    for (const geos::Amplop& t : tp->panjang) lihat(t);
    // Any wider strip serves as well: its sides are whole multiples of a power of two near a
    // quarter of the room, so that nearby columns share one cut of the region.
    const double ruang = 0.25 * (e.ymax - e.ymin) + 0.5;
    const int pangkat = std::ilogb(ruang) - 1;
    const double G = std::ldexp(1.0, pangkat);
    const double ki = std::floor((kiri - ruang) / G), ka = std::ceil((kanan + ruang) / G);
    if (!(std::fabs(ki) < 1e15 && std::fabs(ka) < 1e15)) return geos::irisan(kolom, reg);
    const KunciLajur kunci{i, pangkat, static_cast<long long>(ki), static_cast<long long>(ka)};
    const GEOSGeometry* lajur = simpan_atau_buat(lajur_, kunci, [&] {
        // A shared strip is itself cut from a wider one, eight times its grid and a grid more
        // either side, so that the whole region of thousands of vertices is cut only seldom.
        const int p8 = pangkat + 3;
        const double G8 = std::ldexp(1.0, p8);
        const double ki8 = std::floor((ki * G) / G8) - 1.0, ka8 = std::ceil((ka * G) / G8) + 1.0;
        const GEOSGeometry* asal = reg;
        if (std::fabs(ki8) < 1e15 && std::fabs(ka8) < 1e15) {
            const KunciLajur k8{i, p8, static_cast<long long>(ki8), static_cast<long long>(ka8)};
            const GEOSGeometry* lebar = simpan_atau_buat(lebar_, k8, [&] {
                return geos::Geom(GEOSClipByRect_r(geos::konteks(), reg, ki8 * G8, ar.ymin - 1.0, ka8 * G8, ar.ymax + 1.0));
            });
            if (lebar && !geos::kosong(lebar)) asal = lebar;
        }
        return geos::Geom(GEOSClipByRect_r(geos::konteks(), asal, ki * G, ar.ymin - 1.0, ka * G, ar.ymax + 1.0));
    });
    if (!lajur || geos::kosong(lajur)) return geos::irisan(kolom, reg);
    // The shared strip is wide, to be shared; the library's work grows with the vertices of
    // what it cuts, so a many-vertex strip is cut once more, for this piece alone, to a
    // narrow strip that still holds whole every edge reaching the piece. Its sides, and the
    // edges the library adds where it clips, run beside the piece and never meet it; they
    // are whole multiples of a power of two near half the room, and the narrow strip is kept
    // with the shared strip it was cut from, so that nearby pieces share it.
    if (GEOSGetNumCoordinates_r(geos::konteks(), lajur) >= static_cast<int>(TITIK_SEMPIT)) {
        const double sisa = 0.02 * (e.ymax - e.ymin) + 0.02;
        const int p2 = std::ilogb(sisa) - 1;
        const double G2 = std::ldexp(1.0, p2);
        const double ki2 = std::floor((kiri - sisa) / G2), ka2 = std::ceil((kanan + sisa) / G2);
        if (std::fabs(ki2) < 1e15 && std::fabs(ka2) < 1e15) {
            const KunciSempit k2{kunci, p2, static_cast<long long>(ki2), static_cast<long long>(ka2)};
            const GEOSGeometry* sempit = simpan_atau_buat(sempit_, k2, [&] {
                return geos::Geom(GEOSClipByRect_r(geos::konteks(), lajur, ki2 * G2, ar.ymin - 1.0, ka2 * G2, ar.ymax + 1.0));
            });
            if (sempit && !geos::kosong(sempit)) return geos::irisan(kolom, sempit);
        }
    }
    return geos::irisan(kolom, lajur);
}

// ---------------------------------------------------------------------------------------
// Side tops
// ---------------------------------------------------------------------------------------

std::optional<Titik> _titik_atas(const Model& model, const Titik& p, double delta, double ytop,
                                 const GeomModel* geom) {
    if (!geom) return _titik_atas_potong(model, p, delta, ytop, nullptr);
    const GeomModel::KunciAtas k{std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y),
                                 std::bit_cast<std::uint64_t>(delta), std::bit_cast<std::uint64_t>(ytop)};
    if (const std::optional<Titik>* t = geom->atas_simpan(k)) return *t;
    const std::optional<Titik> t = _titik_atas_potong(model, p, delta, ytop, geom);
    geom->atas_simpan(k, t);
    return t;
}

std::optional<Titik> _titik_atas_potong(const Model& model, const Titik& p, double delta, double ytop,
                                        const GeomModel* geom) {
    const double naik = ytop - p.y;
    const double q_x = p.x + naik * tan_(delta);
    const geos::Geom sisi = geos::ruas(p, {q_x, ytop});
    geos::Geom sendiri;
    const GEOSGeometry* tanah = nullptr;
    if (geom) {
        // The library finds each crossing from the side and the ground segment it crosses,
        // and gives the crossings in the order of their coordinates: the stretch of the
        // ground that holds whole every segment within a metre of the side's x range gives
        // the same points as the whole ground of thousands of vertices, at a fraction of the
        // cost.
        const Polyline& g = model.permukaan;
        const double x0 = std::min(p.x, q_x) - 1.0, x1 = std::max(p.x, q_x) + 1.0;
        std::size_t a = g.size(), b = 0;
        for (std::size_t j = 0; j + 1 < g.size(); ++j) {
            const double lo = std::min(g[j].x, g[j + 1].x), hi = std::max(g[j].x, g[j + 1].x);
            if (hi < x0 || lo > x1) continue;
            a = std::min(a, j);
            b = std::max(b, j + 1);
        }
        if (a < b && g.size() >= 1000) {
            sendiri = geos::garis_dari(g.data() + a, b - a + 1);
            tanah = sendiri.get();
        } else {
            tanah = geom->permukaan();
        }
    } else {
        sendiri = geos::garis_dari(model.permukaan.data(), model.permukaan.size());
        tanah = sendiri.get();
    }
    const geos::Geom temu = geos::irisan(sisi.get(), tanah);

    std::optional<Titik> terbaik;
    double jarak_terbaik = 0.0;
    auto lihat = [&](const GEOSGeometry* g) {
        // Line pieces are stretches along a ground segment, not crossings.
        if (geos::jenis_id(g) != GEOS_POINT || geos::kosong(g)) return;
        const Titik t = geos::xy_titik(g);
        const double j = pangkat(t.x - p.x, 2.0) + pangkat(t.y - p.y, 2.0);
        if (!terbaik || j < jarak_terbaik) {
            terbaik = t;
            jarak_terbaik = j;
        }
    };
    if (geos::koleksi(temu.get())) {
        const int k = geos::jumlah_bagian(temu.get());
        for (int j = 0; j < k; ++j) lihat(geos::bagian_ke(temu.get(), j));
    } else {
        lihat(temu.get());
    }
    return terbaik;
}

// ---------------------------------------------------------------------------------------
// Block weight by vertical columns
// ---------------------------------------------------------------------------------------

namespace {

// The saturation boxes of the columns: from y0 - 2 up to the level, the level held
// between y0 - 1.5 and y1 + 1.5.
struct KotakJenuh {
    std::array<geos::Geom, N_SUB> kotak;
    std::array<double, N_SUB> atas;
};
void kotak_jenuh(const std::array<double, N_SUB>& xs, const std::array<double, N_SUB>& yw, double y0, double y1,
                 KotakJenuh& keluar) {
    for (int i = 0; i < N_SUB; ++i) {
        keluar.atas[i] = std::min(std::max(yw[i], y0 - 1.5), y1 + 1.5);
        keluar.kotak[i] = geos::persegi(xs[i] - 1.0, y0 - 2.0, xs[i] + 1.0, keluar.atas[i]);
    }
}

// The pieces of every column's centre line inside the block, cut in one call: the library
// finds each column's crossings from that column and the block edge it crosses alone, and
// gives each column's pieces in their own order along it, so the pieces of the one cut,
// sorted to their columns, are each column's own cut. Anything but line pieces (a column
// that only touches a corner gives a point), or a piece that is no column's, and each
// column is cut alone (false).
bool kolom_bersama(const GEOSGeometry* poli, const std::array<double, N_SUB>& xs, double w, double y0, double y1,
                   std::array<geos::Geom, N_SUB>& kolom) {
    GEOSContextHandle_t k = geos::konteks();
    std::array<geos::Geom, N_SUB> dibuat;
    for (int i = 0; i < N_SUB; ++i) dibuat[i] = geos::ruas({xs[i], y0 - 1.0}, {xs[i], y1 + 1.0});
    std::array<GEOSGeometry*, N_SUB> garis;
    for (int i = 0; i < N_SUB; ++i) garis[i] = dibuat[i].release();
    const geos::Geom semua(GEOSGeom_createCollection_r(k, GEOS_MULTILINESTRING, garis.data(), N_SUB));
    if (!semua) {
        for (GEOSGeometry* g : garis) GEOSGeom_destroy_r(k, g);
        geos::gagal("multi line string");
    }
    const geos::Geom hasil = geos::irisan(semua.get(), poli);
    const int jenis = geos::jenis_id(hasil.get());
    if (jenis != GEOS_LINESTRING && jenis != GEOS_MULTILINESTRING) return false;
    std::array<std::vector<const GEOSGeometry*>, N_SUB> milik;
    if (!geos::kosong(hasil.get())) {
        const int n = geos::jumlah_bagian(hasil.get());
        for (int j = 0; j < n; ++j) {
            const GEOSGeometry* b = geos::bagian_ke(hasil.get(), j);
            if (geos::jenis_id(b) != GEOS_LINESTRING || geos::kosong(b)) return false;
            const geos::Amplop e = geos::amplop(b);
            int kol = -1;
            for (int i = 0; i < N_SUB; ++i)
                if (std::fabs(e.xmin - xs[i]) <= 0.25 * w && std::fabs(e.xmax - xs[i]) <= 0.25 * w) kol = i;
            if (kol < 0) return false;
            milik[static_cast<std::size_t>(kol)].push_back(b);
        }
    }
    for (int i = 0; i < N_SUB; ++i) {
        const std::vector<const GEOSGeometry*>& m = milik[static_cast<std::size_t>(i)];
        if (m.empty()) {
            kolom[i] = geos::periksa(GEOSGeom_createEmptyLineString_r(k), "line string");
        } else if (m.size() == 1) {
            kolom[i] = geos::salin(m[0]);
        } else {
            std::vector<GEOSGeometry*> salinan;
            for (const GEOSGeometry* b : m) salinan.push_back(geos::salin(b).release());
            GEOSGeometry* g = GEOSGeom_createCollection_r(k, GEOS_MULTILINESTRING, salinan.data(),
                                                          static_cast<unsigned int>(salinan.size()));
            if (!g) {
                for (GEOSGeometry* b : salinan) GEOSGeom_destroy_r(k, b);
                geos::gagal("multi line string");
            }
            kolom[i] = geos::Geom(g);
        }
    }
    return true;
}

}  // namespace

namespace {

// A column's piece of a soil cut by its saturation box [x0, x1] x [y0, y1] (the saturated
// part, or with luar the dry part), as the library's intersection or difference gives it;
// a vertical piece without the library where _potong_tegak can.
geos::Geom potong_kotak(const GEOSGeometry* bag, const GEOSGeometry* kotak, double x0, double y0, double x1,
                        double y1, bool luar) {
    double x = 0, ya = 0, yb = 0;
    if (ruas_tegak(bag, x, ya, yb) && x0 < x1 && y0 < y1) {
        const std::array<TepiCincin, 4> tepi{
            {{{x0, y0}, {x1, y0}}, {{x1, y0}, {x1, y1}}, {{x1, y1}, {x0, y1}}, {{x0, y1}, {x0, y0}}}};
        thread_local std::vector<std::array<double, 2>> bagian;
        if (_potong_tegak(x, ya, yb, tepi, bagian, luar)) return garis_tegak(x, bagian);
    }
    return luar ? geos::selisih(bag, kotak) : geos::irisan(bag, kotak);
}

}  // namespace

BeratBlok _berat(const Model& model, const GEOSGeometry* poli, std::optional<std::pair<double, double>> rentang,
                 const GeomModel* geom) {
    if (geos::kosong(poli) || geos::luas(poli) <= 0.0) return {};
    std::optional<GeomModel> sendiri;
    if (!geom) geom = &sendiri.emplace(model);

    const geos::Amplop e = geos::amplop(poli);
    double x0 = e.xmin, x1 = e.xmax;
    const double y0 = e.ymin, y1 = e.ymax;
    if (rentang) {
        x0 = rentang->first;
        x1 = rentang->second;
    }
    const double w = (x1 - x0) / N_SUB;
    std::array<double, N_SUB> xs;
    for (int i = 0; i < N_SUB; ++i) xs[i] = x0 + ((static_cast<double>(i) + 0.5) * w);

    // The pieces of each column's centre line inside the block, and their bounds.
    std::array<geos::Geom, N_SUB> kolom;
    std::array<bool, N_SUB> isi{};
    std::array<geos::Amplop, N_SUB> bk;
    // Each column's line is cut without the library where _potong_tegak can (the block is a
    // valid polygon, made so by the zero-width buffer), the rest by the library alone, each
    // as its own cut; where none can, the columns are cut together.
    std::array<bool, N_SUB> cepat{};
    int jumlah_cepat = 0;
    if (GEOSGeomTypeId_r(geos::konteks(), poli) == GEOS_POLYGON) {
        thread_local std::vector<TepiCincin> tepi;
        thread_local std::vector<std::array<double, 2>> bagian;
        tepi.clear();
        tambah_tepi(geos::cincin_luar(poli), tepi);
        for (const Ring& l : geos::cincin_dalam(poli)) tambah_tepi(l, tepi);
        for (int i = 0; i < N_SUB; ++i) {
            if (!_potong_tegak(xs[i], y0 - 1.0, y1 + 1.0, tepi, bagian)) continue;
            kolom[i] = garis_tegak(xs[i], bagian);
            cepat[i] = true;
            ++jumlah_cepat;
        }
    }
    const bool bersama = jumlah_cepat == 0 && w > 0.0 && kolom_bersama(poli, xs, w, y0, y1, kolom);
    for (int i = 0; i < N_SUB; ++i) {
        if (!bersama && !cepat[i]) {
            const geos::Geom garis = geos::ruas({xs[i], y0 - 1.0}, {xs[i], y1 + 1.0});
            kolom[i] = geos::irisan(garis.get(), poli);
        }
        isi[i] = !geos::kosong(kolom[i].get());
        bk[i] = isi[i] ? geos::amplop(kolom[i].get()) : geos::Amplop{NaN, NaN, NaN, NaN};
    }

    // The model-wide saturation boxes, snapped to whole columns.
    const GarisJenuh jenuh = _garis_jenuh(model);
    const bool ru = model.air && model.air->jenis == "ru";
    std::optional<KotakJenuh> bawah;
    if ((jenuh && !jenuh.garis()->empty()) || ru) {
        std::array<double, N_SUB> yw;
        for (int i = 0; i < N_SUB; ++i) {
            if (ru) {
                const double b = bk[i].ymin;
                yw[i] = std::isnan(b) ? y1 + 1.5 : b + model.tinggi_jenuh_ru(xs[i], b);
            } else {
                yw[i] = y_polyline(*jenuh.garis(), xs[i]);
            }
            const bool kering = yw[i] <= bk[i].ymin + 0.001;
            const bool basah = yw[i] >= bk[i].ymax - 0.001;
            if (kering)
                yw[i] = y0 - 1.5;
            else if (basah)
                yw[i] = y1 + 1.5;
        }
        kotak_jenuh(xs, yw, y0, y1, bawah.emplace());
    }

    // The bounds of every piece together: a region outside them meets no piece, leaves every
    // column's length zero and so adds nothing.
    geos::Amplop semua{NaN, NaN, NaN, NaN};
    bool ada_isi = false;
    for (int i = 0; i < N_SUB; ++i) {
        if (!isi[i]) continue;
        if (!ada_isi) {
            semua = bk[i];
            ada_isi = true;
        } else {
            semua = {std::min(semua.xmin, bk[i].xmin), std::min(semua.ymin, bk[i].ymin),
                     std::max(semua.xmax, bk[i].xmax), std::max(semua.ymax, bk[i].ymax)};
        }
    }
    const std::vector<geos::Amplop>& amplop_region = geom->amplop_semua();

    double W = 0.0, gx = 0.0, gy = 0.0;
    std::array<geos::Geom, N_SUB> bag;
    std::array<geos::Amplop, N_SUB> ab;  // bounds of each non-empty bag
    KotakJenuh milik;                    // a soil's own boxes
    std::array<geos::Geom, N_SUB> bagian;
    std::array<double, N_SUB> L, wk, wx, wy;
    for (std::size_t r = 0; r < model.region.size(); ++r) {
        const geos::Amplop& ar = amplop_region[r];
        if (amplop_lepas(semua, ar)) continue;
        const Tanah& tn = geom->tanah_region(r);
        const GEOSPreparedGeometry* siap = geom->region_siap(r);
        for (int i = 0; i < N_SUB; ++i) {
            // A piece that does not reach the region has an empty intersection with it.
            if (!isi[i] || amplop_lepas(bk[i], ar)) {
                bag[i].reset();
                continue;
            }
            bag[i] = geom->potong_cepat(r, kolom[i].get());
            if (!bag[i]) {
                if (!geos::siap_berpotongan(siap, kolom[i].get())) continue;
                bag[i] = geom->irisan_region(r, kolom[i].get());
            }
            if (geos::kosong(bag[i].get()))
                bag[i].reset();
            else
                ab[i] = geos::amplop(bag[i].get());
        }

        const KotakJenuh* bw = bawah ? &*bawah : nullptr;
        if (ada(tn.piezo)) {
            std::array<double, N_SUB> yw_t;
            for (int i = 0; i < N_SUB; ++i) yw_t[i] = y_polyline(*tn.piezo, xs[i]);
            kotak_jenuh(xs, yw_t, y0, y1, milik);
            bw = &milik;
        }

        // The parts: saturated first, then dry; without boxes the whole piece is dry.
        const int jumlah_bagian = bw ? 2 : 1;
        for (int b = 0; b < jumlah_bagian; ++b) {
            const double gamma = (bw && b == 0) ? tn.gamma_sat : tn.gamma;
            bool semua_nol = true;
            for (int i = 0; i < N_SUB; ++i) {
                if (!bag[i]) {
                    bagian[i].reset();
                    L[i] = 0.0;
                    continue;
                }
                const GEOSGeometry* g = bag[i].get();
                if (bw) {
                    // A box wholly below the piece leaves no saturated length, one
                    // wholly around it no dry length: nothing to cut.
                    const double atas = bw->atas[i];
                    if (b == 0 ? !(ab[i].ymin < atas) : (ab[i].ymax <= atas && ab[i].ymin >= y0 - 2.0)) {
                        bagian[i].reset();
                        L[i] = 0.0;
                        continue;
                    }
                    bagian[i] = potong_kotak(bag[i].get(), bw->kotak[i].get(), xs[i] - 1.0, y0 - 2.0, xs[i] + 1.0,
                                             atas, b == 1);
                    g = bagian[i].get();
                }
                L[i] = geos::kosong(g) ? 0.0 : geos::panjang(g);
                if (L[i] != 0.0) semua_nol = false;
            }
            if (semua_nol) continue;
            for (int i = 0; i < N_SUB; ++i) {
                double yc = 0.0;
                if (L[i] > 0) {
                    const GEOSGeometry* g = bw ? bagian[i].get() : bag[i].get();
                    yc = geos::titik_berat(g).y;
                }
                wk[i] = (gamma * L[i]) * w;
                wx[i] = wk[i] * xs[i];
                wy[i] = wk[i] * yc;
            }
            W = W + jumlah_30(wk.data());
            gx = gx + jumlah_30(wx.data());
            gy = gy + jumlah_30(wy.data());
        }
    }
    return {W, gx, gy};
}

// ---------------------------------------------------------------------------------------
// Water force on a segment
// ---------------------------------------------------------------------------------------

std::optional<double> _u_segmen(const Model& model, const Titik& p, const Titik& q) {
    if (!model.air) return std::nullopt;
    const MukaAir& air = *model.air;
    const std::string& jenis = air.jenis;
    if (jenis != "gwt" && jenis != "isap" && jenis != "surut" && jenis != "ru") return std::nullopt;
    if (_pori_per_tanah(model)) return std::nullopt;
    if (jenis != "ru" && air.titik.empty()) return std::nullopt;

    const bool us = model.tol_geo < 0.005;
    const double gw = model.gamma_w;
    // The ground's height by halving where the analysis knows the ground ascends.
    const KonteksAnalisis* konteks = KonteksAnalisis::untuk(model);
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double sx = dx / 30, sy = dy / 30;
    const double L = hypot_tepat(sx, sy);
    bool total = false;
    for (const auto& [nama, t] : model.tanah)
        if (t.total) {
            total = true;
            break;
        }
    auto tot = [&](double x, double y) {
        if (!total) return false;
        const Tanah* tn = model.tanah_di(x, y);
        return tn ? tn->total : false;
    };
    auto titik_ke = [&](int k, double& x, double& y) {
        const double t = static_cast<double>(k) + 0.5;
        x = p.x + t * sx;
        y = p.y + t * sy;
    };

    if (jenis == "ru") {
        const double smin = us ? 0.0028728155388 : 0.01;
        double u = 0.0;
        for (int k = 0; k < 30; ++k) {
            double x, y;
            titik_ke(k, x, y);
            if (tot(x, y)) continue;
            const double d = (y_tanah(model, konteks, x) - y) / 30;
            double sv = 0.0;
            double yk = y - d / 2;
            for (int j = 0; j < 30; ++j) {
                yk = yk + d;
                if (const Tanah* tn = model.tanah_di(x, yk)) sv = sv + ((tn->gamma + tn->gamma_sat) * d) / 2;
            }
            u = u + ((model.ru_di(x, y) * L) * std::max(sv, smin)) * model.f_air;
        }
        return u;
    }

    const Polyline& g = air.titik;
    const Polyline* ga = (jenis == "surut" && ada(air.awal)) ? &*air.awal : nullptr;
    double ymaks = g.front().y;
    for (const Titik& t : g)
        if (t.y > ymaks) ymaks = t.y;
    const bool miring = std::fabs(dx) > 0.005;

    // The squared cosine of a polyline's inclination over one sub-step centred on x.
    auto c2_ = [&](const Polyline& garis, double x) {
        return pangkat(std::cos(std::atan2(y_polyline(garis, x + sx / 2) - y_polyline(garis, x - sx / 2), sx)), 2.0);
    };
    double c2 = 1.0, c2a = 1.0;
    if (!miring) {
        // A vertical segment takes the table's inclination over a fixed window about it.
        const double xm = (p.x + q.x) / 2;
        c2 = pangkat(std::cos(std::atan2(y_polyline(g, xm + 0.1) - y_polyline(g, xm - 0.1), 0.2)), 2.0);
        if (ga) c2a = pangkat(std::cos(std::atan2(y_polyline(*ga, xm + 0.1) - y_polyline(*ga, xm - 0.1), 0.2)), 2.0);
    }
    const bool isap = jenis == "isap" && ada(air.isap);

    double u = 0.0;
    for (int k = 0; k < 30; ++k) {
        double x, y;
        titik_ke(k, x, y);
        if (tot(x, y)) continue;
        const double yw = std::min(y_polyline(g, x), ymaks);
        if (!ga) {
            const double h = yw - y;
            if (h > 0) {
                if (miring) c2 = c2_(g, x);
                u = u + ((gw * h) * c2) * L;
            } else if (isap && y < y_polyline(*air.isap, x)) {
                u = u + (gw * h) * L;
            }
            continue;
        }
        const double ya = std::min(y_polyline(*ga, x), y_tanah(model, konteks, x));
        if (yw > ya) {
            if (y < yw) {
                if (miring) c2 = c2_(g, x);
                u = u + (((yw - y) * gw) * c2) * L;
            }
        } else if (y >= ya) {
            // Above the initial table: dry.
        } else {
            const Tanah* tn = model.tanah_di(x, y);
            const double X = (!tn || tn->kaku || tn->X >= 1.0) ? 1.0 : tn->X;
            if (miring) c2a = c2_(*ga, x);
            if (yw < y) {
                u = u + ((((1.0 - X) * (ya - y)) * gw) * c2a) * L;
            } else {
                u = u + ((((1.0 - X) * (ya - yw)) * gw) * c2a) * L;
                if (miring) c2 = c2_(g, x);
                u = u + (((yw - y) * gw) * c2) * L;
            }
        }
    }
    return u;
}

// ---------------------------------------------------------------------------------------
// Strength along sides and bases
// ---------------------------------------------------------------------------------------

std::pair<double, double> _cphi_titik(const Model& model, double x, double y, double sudut_deg, bool retak,
                                      bool sisi) {
    const Tanah* tn = model.tanah_di(x, y);
    if (!tn) return {0.0, 0.0};
    if (tn->kaku) {
        if (sisi) return {model.c_kaku_sisi, 45.0 * KE_RADIAN};
        return {tn->c, tn->phi * KE_RADIAN};
    }
    if (retak && y_tanah(model, KonteksAnalisis::untuk(model), x) - y < model.retak) return {0.0, 0.0};
    double c = tn->c, phi = tn->phi;
    if (tn->folia && !tn->total) {
        const auto& f = *tn->folia;
        if (std::min(f[0], f[1]) <= sudut_deg && sudut_deg <= std::max(f[0], f[1])) {
            c = f[2];
            phi = f[3];
        }
    }
    return {c, phi * KE_RADIAN};
}

// The sums of cohesion and friction angle at the 30 midpoints of the segment a -> b.
static std::pair<double, double> jumlah_cphi(const Model& model, const Titik& a, const Titik& b, double sudut, bool retak,
                                             bool sisi) {
    double cs = 0.0, ps = 0.0;
    for (int k = 0; k < N_SUB; ++k) {
        const double f = (static_cast<double>(k) + 0.5) / 30;
        const double x = a.x + f * (b.x - a.x);
        const double y = a.y + f * (b.y - a.y);
        const auto [c, phi] = _cphi_titik(model, x, y, sudut, retak, sisi);
        cs += c;
        ps += phi;
    }
    return {cs, ps};
}

SisiSarma _sisi(const Model& model, const Titik& p, const Titik& t, double xlo, double xhi, bool retak) {
    const double d = hypot_tepat(t.x - p.x, t.y - p.y);
    if (d < 1e-9) return {};
    double sudut = 90.0 - std::atan2(t.x - p.x, t.y - p.y) * KE_DERAJAT;
    if (model.dicermin) sudut = -sudut;
    const auto [cs, ps] = jumlah_cphi(model, p, t, sudut, retak, true);
    double pw = 0.0;
    if (const std::optional<double> u = _u_segmen(model, p, t)) {
        pw = *u;
    } else {
        for (int k = 0; k < 40; ++k) {
            const double f = (static_cast<double>(k) + 0.5) / 40;
            const double x = p.x + f * (t.x - p.x);
            const double y = p.y + f * (t.y - p.y);
            pw += (_u_titik(model, x, y, xlo, xhi) * d) / 40;
        }
    }
    return {d, cs / 30, ps / 30, pw};
}

std::pair<double, double> _alas(const Model& model, const Titik& p, const Titik& q, double alpha, bool retak) {
    const double sudut = model.dicermin ? (-alpha) * KE_DERAJAT : alpha * KE_DERAJAT;
    const auto [cs, ps] = jumlah_cphi(model, p, q, sudut, retak, false);
    return {cs / 30, ps / 30};
}

}  // namespace kavreno::engine
