// Result layers of the section drawing: reinforcement force diagrams and the search map.
#include "lapisan_hasil.hpp"

#include "dasar/errors.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/geometri.hpp"
#include "project/core/konversi.hpp"
#include "engine/irisan.hpp"
#include "project/core/units.hpp"

#include <QGraphicsPathItem>
#include <QGraphicsScene>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

namespace kavreno::ui {

using namespace project;

namespace {

QColor warna(const char* hex) { return QColor(QString::fromLatin1(hex)); }

// A member that is present and not null.
const Json* dapat(const Json& rec, std::string_view k) {
    const Json* v = cari(rec, k);
    return v == nullptr || v->is_null() ? nullptr : v;
}

Titik2D titik(const Json& t) { return {angka(item(t, 0)), angka(item(t, 1))}; }

}  // namespace

// ---- reinforcement force diagrams

void gambar_gaya_perkuatan(QGraphicsScene& scene, const Json& p, const Json& diagram, const std::string& gaya) {
    const std::string sistem = sistem_teks(kunci(kunci(p, "options"), "units"));
    const Json& g = kunci(p, "geometry");
    // Five percent of the section width is the drawn length of the largest axial force: a section
    // from x = 0 to 40 gives 2.0.
    const double tinggi = 0.05 * std::fabs(angka(kunci(g, "x_max")) - angka(kunci(g, "x_min")));
    double nmax = 0.0;
    // The scale needs the largest force of the whole list, so this pass must finish before
    // anything is drawn. Shear entries are left out because their arrow has a fixed length.
    for (const Json& e : daftar(diagram)) {
        if (teks(kunci(e, "kind")) != "axial") continue;
        for (const Json& v : daftar(kunci(e, "N"))) nmax = std::max(nmax, std::fabs(angka(v)));
    }
    // One scale for every axial diagram, so that their ordinates compare directly.
    const double k = nmax > 1e-12 ? tinggi / nmax : 0.0;

    for (const Json& e : daftar(diagram)) {
        const std::string& jenis = teks(kunci(e, "kind"));
        const QColor col = warna(WARNA_GAYA(jenis));
        // A geotextile's force is labelled as a line force, the others as a plain force. The unit
        // system affects only the label text, not the drawn lengths.
        const char* besaran = teks(kunci(e, "type")) == "Geotextile" ? "line_force" : "force";
        const auto tampil = [&](double v) {
            return teks_tetap(shown(v, sistem, besaran), 1) + " " + u(sistem, besaran);
        };
        const double Nc = angka(kunci(e, "Nc"));

        if (jenis == "shear") {
            // A fixed-length arrow towards +x: the label carries the size of the force.
            const auto [x, y] = titik(kunci(e, "cross"));
            // With tinggi = 2.0 the arrow is 1.2 long and its head 0.216.
            const double L = 0.6 * tinggi, h = 0.18 * L;
            const QPen pen = pena(col, 1.6);
            _item(scene, _path({{x, y}, {x + L, y}}), pen, std::nullopt, 9);
            _item(scene, _path({{x + L - h, y + 0.6 * h}, {x + L, y}, {x + L - h, y - 0.6 * h}}), pen, std::nullopt, 9);
            _teks_halo(scene, "T = " + tampil(Nc), P(x + L, y), col, 7, std::pair{4.0, -16.0});
            continue;
        }

        const auto pts = titik_dok(kunci(e, "pts"));
        const Json& N = daftar(kunci(e, "N"));
        // Fewer than two points give no direction, and k is 0 when every axial force is
        // practically zero, so there is no diagram to draw.
        if (pts.size() < 2 || k <= 0) continue;
        const auto [x1, y1] = pts.front();
        const auto [x2, y2] = pts.back();
        double L = std::hypot(x2 - x1, y2 - y1);
        // First and last point coincide: a length of 1 avoids dividing by zero, and the normal
        // becomes zero, so the ordinates collapse onto the points.
        if (L == 0) L = 1.0;
        // The unit normal of the chord from first to last point serves every ordinate, even where
        // the points between bend. From (3, -4) to (0, 0) it is (-0.8, -0.6), which the test below
        // turns into (0.8, 0.6). A vertical element has ny = 0 and is not turned, so its side
        // depends on the order of its points.
        double nx = -(y2 - y1) / L, ny = (x2 - x1) / L;
        if (ny < 0) {  // ordinates of a tensile force never point downwards
            nx = -nx;
            ny = -ny;
        }
        std::vector<Titik2D> ujung;
        std::vector<double> gaya_;
        // Points and forces are paired only as far as both lists reach, so a shorter N cannot be
        // read past its end.
        const std::size_t n = std::min(pts.size(), N.size());
        for (std::size_t i = 0; i < n; ++i) {
            const double v = angka(N[i]);
            gaya_.push_back(v);
            ujung.emplace_back(pts[i].first + nx * v * k, pts[i].second + ny * v * k);
        }
        if (gaya == "fill") {
            // The outline runs along the element and returns over the ordinate tips in reverse; in
            // forward order the polygon would cross itself.
            std::vector<Titik2D> luas = pts;
            luas.insert(luas.end(), ujung.rbegin(), ujung.rend());
            QColor isi = col;
            isi.setAlpha(110);
            _item(scene, _path(luas, true), pena(col, 0.1), QBrush(isi), 9);
        } else if (gaya == "ordinates") {
            // The ordinates of one diagram are one item: they share pen and level, and a
            // drawing of thousands of anchors held an item for each.
            QPainterPath ordinat;
            for (std::size_t i = 0; i < n; ++i)
                if (std::fabs(gaya_[i]) * k > 1e-9) ordinat.addPath(_path({pts[i], ujung[i]}));
            if (!ordinat.isEmpty()) _item(scene, ordinat, pena(col, 0.55), std::nullopt, 9);
        }
        // Starting and ending on the element itself closes the curve at both ends, also where the
        // end force is not zero.
        std::vector<Titik2D> garis{pts.front()};
        garis.insert(garis.end(), ujung.begin(), ujung.end());
        garis.push_back(pts.back());
        _item(scene, _path(garis), pena(col, 0.95), std::nullopt, 9);

        const Json* cross = dapat(e, "cross");
        // The negated test also turns away a NaN force, which Nc <= 0 would let through.
        if (cross == nullptr || !(Nc > 0)) continue;
        const auto [cx, cy] = titik(*cross);
        QPainterPath titik_;
        titik_.addEllipse(P(cx, cy), 0.12 * PPM, 0.12 * PPM);
        _item(scene, titik_, pena(col, 1.0), QBrush(col), 10);
        // The label sits where an ordinate of size Nc would end, with the same normal and scale as
        // the curve.
        _teks_halo(scene, tampil(Nc), P(cx + nx * Nc * k, cy + ny * Nc * k), col, 7, std::pair{3.0, -15.0});
    }
}

// ---- colour scale

namespace {

// The entries of the rated surfaces that have a factor of safety, in list order.
std::vector<const Json*> sah_fs(const Json& daftar_) {
    // The result points into the list passed in, so that list must be a named object that outlives
    // the pointers; a temporary would leave them dangling.
    std::vector<const Json*> out;
    for (const Json& e : daftar(daftar_))
        if (dapat(e, "F") != nullptr) out.push_back(&e);
    return out;
}

}  // namespace

std::pair<std::optional<double>, std::optional<double>> rentang_fs(const Json* hasil) {
    const Json dinilai = daftar_fs(hasil);
    std::vector<double> fs;
    for (const Json* e : sah_fs(dinilai)) fs.push_back(angka(kunci(*e, "F")));
    if (fs.empty()) return {std::nullopt, std::nullopt};
    std::sort(fs.begin(), fs.end());
    const std::size_t n = fs.size();
    // The index is cut to a whole number: 11 factors give 0.75 * 10 = 7.5, so fs[7].
    const double atas = fs[static_cast<std::size_t>(0.75 * static_cast<double>(n - 1))];
    const double lo = fs.front();
    // The top is at least 1.5 * lo, yet never above the largest factor. With lo = 1.2, quartile
    // 1.5 and largest 9.0 it is 1.8; with a largest of 1.4 it is 1.4.
    return {lo, std::min(fs.back(), std::max(atas, 1.5 * lo))};
}

QColor warna_skala(double F, double lo, std::optional<double> hi) {
    double t = 0.0;
    // Without an upper end, or with a span near zero, t stays 0 and every factor is red. On a
    // scale from 1.0 to 2.0 a factor of 1.25 gives t = 0.25, a hue of 30 degrees; factors outside
    // the scale take the colour of the nearer end.
    if (hi && !(*hi - lo < 1e-12)) t = std::min(1.0, std::max(0.0, (F - lo) / (*hi - lo)));
    return QColor::fromHsvF(static_cast<float>(t * 120.0 / 360.0), 0.85f, static_cast<float>(0.8 + 0.12 * t));
}

std::vector<Titik2D> busur_di_bawah_permukaan(const engine::Polyline& perm, double xc, double yc, double R, int n) {
    if (perm.empty()) throw IndexError("The ground surface has no points.");
    const double x0 = perm.front().x, x1 = perm.back().x;
    std::vector<Titik2D> terbaik, run;
    const auto tutup = [&] {
        if (run.size() > terbaik.size()) terbaik = run;  // of equal runs the left one stays
        run.clear();
    };
    for (int k = 0; k <= n; ++k) {
        // Angles from pi to 2 pi pass from the leftmost point through the bottom to the rightmost,
        // so x never decreases. n must be positive.
        const double t = std::numbers::pi + std::numbers::pi * k / n;
        const double x = xc + R * std::cos(t), y = yc + R * std::sin(t);
        if (x0 <= x && x <= x1 && y <= engine::y_polyline(perm, x))
            run.emplace_back(x, y);
        else
            tutup();
    }
    // A run that lasts to the final sample has met no failing sample to close it, so it is closed
    // here.
    tutup();
    return terbaik;
}

std::vector<Titik2D> busur_antara(double xc, double yc, double R, double xa, double xb, int n) {
    const auto sudut = [&](double x) {
        const double d = x - xc;
        // The angle is measured from the downward vertical. With R = 5 and x four left of the
        // centre it is atan2(-4, 3), about -53 degrees, and the point lies 3 below the centre. The
        // clamp keeps an x just outside the circle from giving the root of a negative number.
        return std::atan2(d, std::sqrt(std::max(R * R - d * d, 0.0)));
    };
    const double ta = sudut(xa), tb = sudut(xb);
    std::vector<Titik2D> out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // The end points use xa and xb as given, since a trip through the sine could shift them by
        // rounding.
        const double th = i == 0 ? ta : i == n ? tb : ta + (tb - ta) * i / n;
        const double x = i == 0 ? xa : i == n ? xb : xc + R * std::sin(th);
        out.emplace_back(x, yc - R * std::cos(th));
    }
    return out;
}

std::vector<Titik2D> BidangTerpotong::busur(double xc, double yc, double R) {
    // A failed build is remembered in tanpa_model_, so later circles return empty at once instead
    // of building again for each one.
    if (!model_ && !tanpa_model_) {
        try {
            model_.emplace(std::move(to_engine_tanpa_badan(p_).first));
        } catch (const kavreno::Error&) {
            tanpa_model_ = true;
        }
    }
    if (!model_) return {};
    const char* alasan = nullptr;
    const auto ujung = engine::_titik_potong_lingkaran(*model_, engine::Lingkaran{xc, yc, R}, alasan);
    if (!ujung) return {};
    return busur_antara(xc, yc, R, ujung->first, ujung->second);
}

std::vector<Titik2D> BidangTerpotong::titik(const Json& e) {
    if (!ada(e, "R")) return titik_dok(kunci(e, "polygon"));
    const double xc = angka(kunci(e, "xc")), yc = angka(kunci(e, "yc")), R = angka(kunci(e, "R"));
    const Json* a = dapat(e, "entry");
    const Json* b = dapat(e, "exit");
    // One recorded crossing is not enough: unless both are numbers, the engine's own cut is used.
    if (a != nullptr && b != nullptr && a->is_number() && b->is_number())
        return busur_antara(xc, yc, R, a->get<double>(), b->get<double>());
    return busur(xc, yc, R);
}

double bulat6(double x) {
    const auto v = baca_angka(teks_tetap(x, 6));
    // If the text does not read back as a number, x is returned unrounded.
    return v ? *v : x;
}

// ---- search map

void gambar_grid(QGraphicsScene& scene, const Json& hasil, const Json* p, int maks) {
    const auto [lo_, hi] = rentang_fs(&hasil);
    if (!lo_) return;
    const double lo = *lo_;
    const Json dinilai = daftar_fs(&hasil);
    std::vector<const Json*> sah = sah_fs(dinilai);
    // Falling order puts the lowest factors at the end, which the thinning and the drawing levels
    // below rely on; equal factors keep their list order.
    std::stable_sort(sah.begin(), sah.end(), [](const Json* a, const Json* b) {
        return angka(kunci(*a, "F")) > angka(kunci(*b, "F"));
    });

    // Thinning keeps every critical surface and an even sample of the others, so that a
    // large search stays readable; the lowest factors are drawn last, on top.
    std::vector<const Json*> urut;
    // At least 2 is needed, since maks = 1 would make m - nk zero and divide by it. For 1000
    // surfaces and maks = 400, the 200 lowest are all kept and every 4th of the other 800 is
    // taken, 400 in total. The step is rounded down, so the total can exceed maks: 280 surfaces
    // with maks = 100 give 58 + 50 = 108.
    if (maks >= 2 && sah.size() > static_cast<std::size_t>(maks)) {
        const std::size_t m = static_cast<std::size_t>(maks), nk = (m + 1) / 2;
        const std::size_t sisa = sah.size() - nk;
        const std::size_t langkah = std::max<std::size_t>(1, sisa / (m - nk));
        for (std::size_t i = 0; i < sisa; i += langkah) urut.push_back(sah[i]);
        urut.insert(urut.end(), sah.end() - static_cast<std::ptrdiff_t>(nk), sah.end());
    } else {
        urut = sah;
    }

    if (p != nullptr) {
        // One object serves the whole loop and the critical circle, so the ground model is built
        // at most once.
        BidangTerpotong bidang(*p);
        const double N = static_cast<double>(urut.size());
        for (std::size_t i = 0; i < urut.size(); ++i) {
            const Json& e = *urut[i];
            const double F = angka(kunci(e, "F"));
            const bool lingkaran = ada(e, "R");
            const std::vector<Titik2D> pts = bidang.titik(e);
            if (pts.size() < 2) continue;
            const QColor c(warna_skala(F, lo, hi).name());
            // The level rises with i but stays below 7: three surfaces get 6, 6.25 and 6.5.
            auto* it = _item(scene, _path(pts), pena(c, 1.0), std::nullopt, 6 + static_cast<double>(i) / (N + 1));
            std::string tip = "FS " + teks_tetap(F, 3);
            if (lingkaran)
                tip += " \u00b7 centre (" + teks_tetap(angka(kunci(e, "xc")), 2) + ", " +
                       teks_tetap(angka(kunci(e, "yc")), 2) + ") \u00b7 R " + teks_tetap(angka(kunci(e, "R")), 2);
            it->setToolTip(QString::fromStdString(tip));
        }
        if (ada(hasil, "circle") || ada(hasil, "polygon")) {
            std::vector<Titik2D> pts;
            if (const Json* c = dapat(hasil, "circle"))
                pts = bidang.busur(angka(kunci(*c, "xc")), angka(kunci(*c, "yc")), angka(kunci(*c, "R")));
            else
                pts = titik_dok(kunci(hasil, "polygon"));
            if (pts.size() >= 2) {
                const QPainterPath path = _path(pts);
                // The wide white line lies one level under the coloured one and shows as a rim of
                // 1.2 on each side.
                _item(scene, path, pena(warna("#FFFFFF"), 5.0), std::nullopt, 14);
                _item(scene, path, pena(warna(TOKEN("gelincir")), 2.6), std::nullopt, 15);
            }
        }
    }

    // The smallest factor at each grid centre, keyed in the order the centres first appear.
    std::vector<std::pair<double, double>> kunci_;
    std::map<std::pair<double, double>, double> terkecil;
    const Json* grid = dapat(hasil, "grid");
    if (grid != nullptr) {
        for (const Json* e : sah_fs(*grid)) {
            const std::pair<double, double> kc{bulat6(angka(kunci(*e, "xc"))), bulat6(angka(kunci(*e, "yc")))};
            const double F = angka(kunci(*e, "F"));
            // try_emplace leaves an existing entry alone, so baru tells a new centre from one
            // whose minimum may have to drop.
            const auto [pos, baru] = terkecil.try_emplace(kc, F);
            if (baru)
                kunci_.push_back(kc);
            else
                pos->second = std::min(pos->second, F);
        }
    }
    std::optional<std::pair<double, double>> pusat_kritis;
    // The critical centre gets the same rounding as the grid keys; without it the exact comparison
    // below could miss its dot.
    if (const Json* c = dapat(hasil, "circle"))
        pusat_kritis = std::pair{bulat6(angka(kunci(*c, "xc"))), bulat6(angka(kunci(*c, "yc")))};
    for (const auto& kc : kunci_) {
        const bool kritis = pusat_kritis && *pusat_kritis == kc;
        const double r = kritis ? 0.16 : 0.09, fmin = terkecil.at(kc);
        QPainterPath path;
        path.addEllipse(P(kc.first, kc.second), r * PPM, r * PPM);
        // Level 13 puts the dots above the trial surfaces and below the critical one. They are
        // drawn even when p is null.
        auto* it = _item(scene, path, pena(warna("#2F3B45"), kritis ? 1.2 : 0.5), QBrush(warna_skala(fmin, lo, hi)), 13);
        it->setToolTip(QString::fromStdString("Centre (" + teks_tetap(kc.first, 2) + ", " + teks_tetap(kc.second, 2) +
                                              ") \u00b7 minimum FS " + teks_tetap(fmin, 3)));
    }
}

}  // namespace kavreno::ui
