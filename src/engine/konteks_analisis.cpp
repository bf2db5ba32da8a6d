// The analysis context (irisan.hpp: KonteksAnalisis): the tables of one model built once and
// shared by every slice of an analysis (the regions' edges, the columns' edges, the prepared
// elements, the edge map, the mirrored model), and the regions' edge tables.
#include "irisan.hpp"

#include "irisan_dalam.hpp"


#include "cermin.hpp"
#include "dasar/errors.hpp"
#include "irisan_air.hpp"
#include "irisan_kuat.hpp"
#include "perkuatan.hpp"
#include "numerik.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace kavreno::engine {

using namespace irisan_dalam;

// Flattens the rings of a region into one list of edges {x0, y0, x1, y1}. The index wraps at the
// end of each ring, so a triangle gives 0-1, 1-2 and 2-0; an empty ring adds nothing.
TabelTepi _tepi_region(const Region& r) {
    TabelTepi t;
    std::size_t n = r.titik.size();
    for (const Ring& l : r.lubang) n += l.size();
    t.reserve(n);
    for (const Ring* ring : cincin(r)) {
        const std::size_t m = ring->size();
        for (std::size_t k = 0; k < m; ++k) {
            const Titik& a = (*ring)[k];
            const Titik& b = (*ring)[(k + 1) % m];
            t.push_back({a.x, a.y, b.x, b.y});
        }
    }
    return t;
}

namespace {

// Innermost context of this thread; the enclosing ones hang from it through luar_.
thread_local const KonteksAnalisis* konteks_aktif = nullptr;

}  // namespace

// The context is published last: if isi() throws, no destructor runs, and konteks_aktif still
// names the enclosing context.
KonteksAnalisis::KonteksAnalisis(const Model& model) : model(model), luar_(konteks_aktif) {
    isi();
    konteks_aktif = this;
}

// Binds model to the pointee before the pointer is moved, so model must stay declared ahead of
// milik_. Such an owning context never becomes konteks_aktif.
KonteksAnalisis::KonteksAnalisis(std::unique_ptr<const Model> milik) : model(*milik), milik_(std::move(milik)) {
    isi();
}

void KonteksAnalisis::isi() {
    tanah.reserve(model.region.size());
    pita_y.reserve(model.region.size());
    constexpr double INF = std::numeric_limits<double>::infinity();
    for (const Region& r : model.region) {
        const auto it = model.tanah.find(r.tanah);
        // One entry per region, null for a missing soil, so that indices match model.region. A
        // missing soil also clears both flags below.
        tanah.push_back(it == model.tanah.end() ? nullptr : &it->second);
        if (it == model.tanah.end() || (it->second.piezo && !it->second.piezo->empty())) tanpa_piezo = false;
        if (it == model.tanah.end() || it->second.ru) tanpa_ru_tanah = false;
        double bawah = INF, atas = -INF;
        bool angka = true;
        for (const Ring* ring : cincin(r))
            for (const Titik& p : *ring) {
                // std::min and std::max as called here pass over a NaN height, so it is noted
                // separately and the band then becomes infinite. A region without vertices gets
                // the empty band {INF, -INF}.
                angka = angka && p.y == p.y;
                bawah = std::min(bawah, p.y);
                atas = std::max(atas, p.y);
            }
        // Rounding is monotone, so these bounds are those that every edge's own test forms.
        if (angka)
            pita_y.push_back({bawah - TOL_REGION, atas + TOL_REGION});
        else
            pita_y.push_back({-INF, INF});
    }
    pori_per_tanah = _pori_per_tanah(model);
    pori_cepat = _pori_cepat(model);
    // The right side dereferences model.air, so this relies on _pori_cepat being false for a model
    // without water.
    tabel_rapi = pori_cepat && _tabel_rapi(model.air->titik);
    permukaan_naik = garis_naik_hingga(model.permukaan);
    for (const auto& [kunci, t] : model.tanah) ada_total = ada_total || t.total;
    air_ru = model.air && model.air->jenis == "ru";
    air_surut = model.air && model.air->jenis == "surut";
    // Numbers start at 1 and are shared by all threads. Only uniqueness matters, not ordering,
    // hence the relaxed increment.
    static std::atomic<std::uint64_t> berikut{1};
    nomor = berikut.fetch_add(1, std::memory_order_relaxed);
}

// Contexts that enter the chain must die in reverse order of creation, on their own thread: with B
// made inside A, ending B makes A active again.
KonteksAnalisis::~KonteksAnalisis() {
    if (!milik_) konteks_aktif = luar_;
}

// Searches from the innermost context outwards, matching the model by address. Beyond the region
// count no change of content is noticed, so a model must stay unaltered while its context lives.
const KonteksAnalisis* KonteksAnalisis::untuk(const Model& model) {
    for (const KonteksAnalisis* k = konteks_aktif; k != nullptr; k = k->luar_) {
        if (&k->model == &model && k->tanah.size() == model.region.size()) return k;
        // Only a mirror already built by cermin() is considered; the lookup never creates one.
        const KonteksAnalisis* c = k->cermin_.get();
        if (c && &c->model == &model) return c;
    }
    return nullptr;
}

const KonteksAnalisis::TepiKolom& KonteksAnalisis::bangun_tepi_kolom() const {
    auto t = std::make_unique<TepiKolom>();
    auto cincin_ini = [&](const Ring& ring) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Titik& a = ring[i];
            const Titik& b = ring[(i + 1) % n];
            if (a.x == b.x) continue;  // vertical edges (and a repeated closing vertex) add no height
            const double dy = b.y - a.y, dx = b.x - a.x;
            // The height is y0 + q with |q| at most |dy| and a few roundings; without overflow
            // or underflow of dy * (x - x0) those roundings are a few units in the last place
            // of the ends' heights.
            const bool sedang = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y) &&
                                std::fabs(dx) >= 1e-300 && std::fabs(dx) <= 1e150 && std::fabs(dy) <= 1e150;
            // Ends at heights 2 and 5 give a margin of 8e-9, hence a band from 2 - 8e-9 to 5 +
            // 8e-9.
            const double tepi = 1e-9 * (1.0 + std::fabs(a.y) + std::fabs(b.y));
            constexpr double INF = std::numeric_limits<double>::infinity();
            // The x range is sorted, but the start point, dy and dx keep the edge's direction, as
            // the height formula needs them together.
            t->tepi.push_back(TepiMiring{std::min(a.x, b.x), std::max(a.x, b.x), a.x, a.y, dy, dx,
                                         sedang ? std::min(a.y, b.y) - tepi : -INF,
                                         sedang ? std::max(a.y, b.y) + tepi : INF});
        }
    };
    for (const Region& r : model.region) {
        cincin_ini(r.titik);
        for (const Ring& l : r.lubang) cincin_ini(l);
    }
    // Filled in the order of t->tepi, so entry i here is the range of edge i.
    std::vector<std::array<double, 2>> rentang;
    rentang.reserve(t->tepi.size());
    for (const TepiMiring& e : t->tepi) rentang.push_back({e.lo, e.hi});
    t->kolom.isi(rentang, 8);
    tepi_kolom_ = std::move(t);
    return *tepi_kolom_;
}

// Built on the first call and kept. An element that raises TypeError or KeyError leaves an empty
// slot, so positions still match model.perkuatan; another error escapes with nothing stored, and
// the next call starts afresh.
const ElemenSiap& KonteksAnalisis::elemen_siap() const {
    if (elemen_siap_) return *elemen_siap_;
    auto e = std::make_unique<ElemenSiap>();
    e->elemen.reserve(model.perkuatan.size());
    for (std::size_t i = 0; i < model.perkuatan.size(); ++i) {
        try {
            e->elemen.emplace_back(baca_elemen(model.perkuatan[i], i + 1));
        } catch (const TypeError&) {
            e->elemen.emplace_back(std::nullopt);
        } catch (const KeyError&) {
            e->elemen.emplace_back(std::nullopt);
        }
    }
    elemen_siap_ = std::move(e);
    return *elemen_siap_;
}

// Like the other bangun_ functions, this replaces its table without testing for an existing one,
// which ends references to the old table.
GarisDatar& KonteksAnalisis::bangun_garis_datar() const {
    garis_datar_ = std::make_unique<GarisDatar>();
    garis_datar_->region.resize(model.region.size());
    return *garis_datar_;
}

const std::vector<KonteksAnalisis::TepiRegion>& KonteksAnalisis::bangun_region() const {
    auto t = std::make_unique<std::vector<TepiRegion>>();
    t->reserve(model.region.size());
    for (const Region& r : model.region) t->push_back(tepi_dan_rentang(r));
    // Stored only once complete, so a throw while reading a region leaves region_ as it was.
    region_ = std::move(t);
    return *region_;
}

const PetaTepi& KonteksAnalisis::bangun_peta_tepi() const {
    peta_tepi_ = std::make_unique<const PetaTepi>(model.region);
    return *peta_tepi_;
}

// The mirror's context owns its model and lives as long as this one. Asking the mirror for its own
// mirror builds a third context rather than returning here.
const KonteksAnalisis& KonteksAnalisis::cermin() const {
    if (!cermin_) cermin_.reset(new KonteksAnalisis(std::make_unique<const Model>(cermin_model(model))));
    return *cermin_;
}
}  // namespace kavreno::engine
