#include "ui/kit/plot_aturan.hpp"

#include "project/core/teks_angka.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavreno::ui {

std::size_t langkah_penanda(std::size_t n) { return std::max<std::size_t>(1, n / MARKER_TARGET); }

std::vector<std::size_t> indeks_penanda(std::size_t n) {
    std::vector<std::size_t> out;
    const std::size_t step = langkah_penanda(n);
    for (std::size_t i = 0; i < n; i += step) out.push_back(i);
    return out;
}

std::string_view simbol(long long index) {
    long long i = index % 10;
    if (i < 0) i += 10;
    return SERIES_SYMBOLS[static_cast<std::size_t>(i)];
}

Sudut pilih_sudut(const std::vector<std::pair<double, double>>& titik, bool y_terbalik) {
    if (titik.empty()) return Sudut::KananAtas;
    double xmin = titik[0].first, xmax = xmin, ymin = titik[0].second, ymax = ymin;
    for (const auto& [x, y] : titik) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    const double sx = xmax - xmin == 0.0 ? 1.0 : xmax - xmin;
    const double sy = ymax - ymin == 0.0 ? 1.0 : ymax - ymin;
    auto isi = [&](bool kanan, bool atas) {
        int n = 0;
        for (const auto& [x, y] : titik) {
            const double u = (x - xmin) / sx;
            double v = (y - ymin) / sy;
            if (y_terbalik) v = 1.0 - v;
            const bool h = kanan ? u >= 0.55 : u <= 0.45;
            const bool b = atas ? v >= 0.7 : v <= 0.3;
            if (h && b) ++n;
        }
        return n;
    };
    const std::pair<Sudut, int> calon[] = {{Sudut::KananAtas, isi(true, true)},
                                           {Sudut::KiriAtas, isi(false, true)},
                                           {Sudut::KananBawah, isi(true, false)},
                                           {Sudut::KiriBawah, isi(false, false)}};
    std::pair<Sudut, int> best = calon[0];
    for (const auto& c : calon)
        if (c.second < best.second) best = c;
    return best.first;
}

int desimal_langkah(double step) {
    if (!(step > 0.0)) return 0;
    const double d = std::ceil(-std::log10(step));
    return d > 0.0 ? static_cast<int>(std::min(d, 40.0)) : 0;
}

std::vector<std::string> label_desimal(const std::vector<double>& values, const std::vector<std::string>& labels,
                                       double scale, double spacing) {
    const int dec = desimal_langkah(spacing * scale);
    const std::size_t n = std::min(values.size(), labels.size());
    std::vector<std::string> out(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const double v = values[i] * scale;
        const bool eksponen = out[i].find_first_of("eE") != std::string::npos;
        const double a = std::fabs(v);
        if (eksponen && (v == 0.0 || (a >= 1e-4 && a < 1e15))) out[i] = project::teks_tetap(v, dec);
    }
    return out;
}

std::string nama_legenda(std::string_view name) { return std::string(name); }

}  // namespace kavreno::ui
