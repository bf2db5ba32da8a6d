// Test helpers for the stage geometry: small project documents built in code, and ring
// comparisons that do not depend on where the geometry library starts a ring.
#pragma once

#include "engine/geos.hpp"
#include "engine/model.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/geometri.hpp"
#include "project/core/json_berkas.hpp"
#include "project/core/kotak.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kavreno::engine {

inline void PrintTo(const Titik& t, std::ostream* os) {
    *os << "(" << project::teks_angka(t.x) << ", " << project::teks_angka(t.y) << ")";
}

}  // namespace kavreno::engine

namespace kavreno::test {

using project::Json;
using engine::Polyline;
using engine::Ring;
using engine::Titik;

inline Json titik_dok(const Polyline& pts) {
    Json out = Json::array();
    for (const Titik& t : pts) out.push_back(Json::array({t.x, t.y}));
    return out;
}

inline Json bahan() {
    return Json::array({Json{{"id", "A"}}, Json{{"id", "B"}}, Json{{"id", "C"}}});
}

// A free-interface project (no base box) over x_min..x_max.
inline Json proyek_bebas(const std::vector<Polyline>& antar, Json assign, double bawah = -10.0, double x_min = 0.0,
                        double x_max = 40.0) {
    Json ifs = Json::array();
    for (const Polyline& l : antar) ifs.push_back(Json{{"points", titik_dok(l)}});
    Json p = Json::object();
    p["geometry"] = Json{{"x_min", x_min}, {"x_max", x_max}, {"bottom", bawah}, {"interfaces", ifs}};
    p["materials"] = bahan();
    p["assign"] = std::move(assign);
    p["regions"] = Json::array();
    return p;
}

// A base-box project over 0..40 with the given polygon interfaces (not yet rebuilt).
inline Json proyek_kotak(double top, const std::vector<double>& layers, Json regions, Json assign) {
    Json tebal = Json::array();
    for (double t : layers) tebal.push_back(t);
    Json p = Json::object();
    p["geometry"] = Json{{"x_min", 0.0},
                        {"x_max", 40.0},
                        {"bottom", -10.0},
                        {"base", Json{{"top", top}, {"layers", tebal}}},
                        {"interfaces", Json::array({Json{{"points", titik_dok({{0.0, 0.0}, {40.0, 0.0}})}}})}};
    p["materials"] = bahan();
    p["assign"] = std::move(assign);
    p["regions"] = std::move(regions);
    return p;
}

// A base-box project with its interfaces rebuilt.
inline Json dibangun(Json p) {
    project::susun_geometri(p);
    return p;
}

inline Json region(const Polyline& pts, Json material, const char* nama = nullptr) {
    Json r = Json::object();
    if (nama) r["name"] = nama;
    r["material"] = std::move(material);
    r["points"] = titik_dok(pts);
    return r;
}

inline std::string teks(const Polyline& pts) {
    std::string s;
    for (const Titik& t : pts) s += "(" + project::teks_angka(t.x) + ", " + project::teks_angka(t.y) + ") ";
    return s;
}

// A ring without its closing point, repeated points and vertices on a straight edge.
inline Ring ring_inti(Ring r) {
    if (r.size() > 1 && r.front() == r.back()) r.pop_back();
    bool berubah = true;
    while (berubah && r.size() > 2) {
        berubah = false;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const Titik& a = r[(i + r.size() - 1) % r.size()];
            const Titik& b = r[i];
            const Titik& c = r[(i + 1) % r.size()];
            const double silang = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
            if (a == b || silang == 0.0) {
                r.erase(r.begin() + static_cast<std::ptrdiff_t>(i));
                berubah = true;
                break;
            }
        }
    }
    return r;
}

// The same closed ring: equal vertices in cyclic order, in either direction.
inline ::testing::AssertionResult cincin_sama(const Ring& a_asli, const Ring& b_asli) {
    const Ring a = ring_inti(a_asli), b = ring_inti(b_asli);
    if (a.size() == b.size()) {
        const std::size_t n = a.size();
        for (int arah : {1, -1}) {
            for (std::size_t s = 0; s < n; ++s) {
                bool sama = true;
                for (std::size_t i = 0; i < n && sama; ++i) {
                    const std::size_t j = arah == 1 ? (s + i) % n : (s + n - i) % n;
                    sama = a[i] == b[j];
                }
                if (sama) return ::testing::AssertionSuccess();
            }
        }
    }
    return ::testing::AssertionFailure() << teks(a_asli) << "is not the ring " << teks(b_asli);
}

// The soil of the first soil body that holds the point, or "-" when none does.
inline std::string tanah_di(const std::vector<project::EntriTanah>& tanah, double x, double y) {
    const engine::geos::Geom t = engine::geos::titik(x, y);
    for (const project::EntriTanah& e : tanah)
        if (engine::geos::memuat(e.geom.get(), t.get())) return e.tanah.is_string() ? e.tanah.get<std::string>() : "null";
    return "-";
}

}  // namespace kavreno::test
