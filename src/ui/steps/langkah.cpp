// The workflow's step tables and the shared description helpers.
#include "ui/steps/langkah.hpp"

#include "dasar/errors.hpp"
#include "ui/bound/widgets.hpp"

#include <QFontMetrics>
#include <QLabel>

namespace kavreno::ui {

std::string_view judul_langkah(std::string_view key) {
    for (const auto& [k, t] : TITLES)
        if (k == key) return t;
    return {};
}

namespace {

Json deskripsi(const char* kunci, const char* judul, const std::string& key, const std::string& label, Json unit,
              Json lo, Json hi, const Json& lain) {
    Json d = Json::object();
    d[kunci] = key;
    d[judul] = label;
    d["unit"] = std::move(unit);
    d["lo"] = std::move(lo);
    d["hi"] = std::move(hi);
    // The five named entries are the parameters themselves: a further entry of the same
    // name never replaces them.
    for (const auto& [k, v] : lain.items())
        if (!d.contains(k)) d[k] = v;
    return d;
}

double angka_titik(const Json& v) {
    if (!v.is_number()) throw kavreno::TypeError("A point coordinate must be a number.");
    return v.get<double>();
}

}  // namespace

Json field(const std::string& key, const std::string& label, Json unit, Json lo, Json hi, const Json& lain) {
    return deskripsi("key", "label", key, label, std::move(unit), std::move(lo), std::move(hi), lain);
}

Kolom col(const std::string& key, const std::string& title, Json unit, Json lo, Json hi, const Json& lain,
          std::function<bool(const Json&)> used) {
    return Kolom(deskripsi("attr", "header", key, title, std::move(unit), std::move(lo), std::move(hi), lain),
                 std::move(used));
}

Json _xy_rows(const Json& points) {
    Json rows = Json::array();
    for (const Json& p : points) {
        if (!p.is_array()) throw kavreno::TypeError("A point must be a list of two numbers.");
        if (p.size() < 2) throw kavreno::IndexError("A point needs two coordinates.");
        rows.push_back(Json{{"x", angka_titik(p[0])}, {"y", angka_titik(p[1])}});
    }
    return rows;
}

Json _xy_points(const Json& rows) {
    Json pts = Json::array();
    for (const Json& r : rows) {
        if (!r.is_object() || !r.contains("x")) throw kavreno::KeyError("x");
        if (!r.contains("y")) throw kavreno::KeyError("y");
        pts.push_back(Json::array({r["x"], r["y"]}));
    }
    return pts;
}

QLabel* _ket_tetap(const QString& teks) {
    QLabel* l = caption(teks);
    l->setFixedHeight(3 * QFontMetrics(l->font()).lineSpacing() + 6);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return l;
}

}  // namespace kavreno::ui
