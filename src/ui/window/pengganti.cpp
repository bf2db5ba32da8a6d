// Placeholders for the window parts that arrive later.
#include "ui/window/pengganti.hpp"

#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/window/jendela_hitung.hpp"
#include "ui_core/tampil_angka.hpp"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavreno::ui::sementara {

using project::Dok;

LiveServer::LiveServer(QWidget*, Handler handler) : handler_(std::move(handler)) {}

void LiveServer::close() {}

namespace {

double angka(const Dok& d, const char* kunci) {
    const auto it = d.find(kunci);
    if (it == d.end() || !it->is_number()) return std::numeric_limits<double>::quiet_NaN();
    return it->get<double>();
}

bool benar(const Dok& d, const char* kunci) {
    const auto it = d.find(kunci);
    return it != d.end() && it->is_boolean() && it->get<bool>();
}

QColor warna_skala(double F, double lo, double hi) {
    double t = hi - lo < 1e-12 ? 0.0 : (F - lo) / (hi - lo);
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromHsvF(static_cast<float>(120.0 * t / 360.0), 0.85f, static_cast<float>(0.8 + 0.12 * t));
}

}  // namespace

void lukis_ringkasan(QPainter& pr, const Dok& p, const Dok& h, int x, int y, double s) {
    pr.save();
    const double F = angka(h, "F");
    const bool konv = benar(h, "converged");
    bool ok = false;
    std::string verdict;
    if (const auto v = h.find("verification"); v != h.end() && v->is_object()) {
        ok = benar(*v, "ok");
        if (const auto t = v->find("teks"); t != v->end() && t->is_string()) verdict = t->get<std::string>();
    }
    std::string metode;
    if (const auto m = h.find("method_name"); m != h.end() && m->is_string()) metode = m->get<std::string>();
    QFont besar(QStringLiteral("Segoe UI"));
    besar.setPixelSize(std::max(1, static_cast<int>(std::lround(20 * s))));
    besar.setWeight(QFont::DemiBold);
    QFont kecil(QStringLiteral("Segoe UI"));
    kecil.setPixelSize(std::max(1, static_cast<int>(std::lround(11 * s))));
    const QString baris1 = QString::fromStdString(teks_fs(F));
    const QString baris2 = QString::fromStdString(metode);
    const QString baris3 = QString::fromStdString(verdict.empty() ? kata_status(konv, ok)
                                                                  : verdict + " \u00b7 " + kata_status(konv, ok));
    const QFontMetrics fb(besar), fk(kecil);
    const int pad = static_cast<int>(std::lround(8 * s));
    const int w = std::max({fb.horizontalAdvance(baris1), fk.horizontalAdvance(baris2), fk.horizontalAdvance(baris3)}) +
                  2 * pad;
    const int hh = fb.height() + 2 * fk.height() + 2 * pad;
    pr.setPen(QPen(QColor("#C9C9C7"), 1));
    pr.setBrush(QColor(255, 255, 255, 235));
    pr.drawRect(x, y, w, hh);
    pr.setFont(besar);
    pr.setPen(QColor(QString::fromStdString(warna_fs(konv, ok))));
    pr.drawText(x + pad, y + pad + fb.ascent(), baris1);
    pr.setFont(kecil);
    pr.setPen(QColor("#2C2C2C"));
    pr.drawText(x + pad, y + pad + fb.height() + fk.ascent(), baris2);
    pr.setPen(QColor("#5A646C"));
    pr.drawText(x + pad, y + pad + fb.height() + fk.height() + fk.ascent(), baris3);
    pr.restore();
}

void lukis_skala_fs(QPainter& pr, const Dok& hasil, int kanan, int y, double s) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const Dok& d : daftar_fs(&hasil)) {
        const double F = d.is_object() ? angka(d, "F") : std::numeric_limits<double>::quiet_NaN();
        if (!std::isfinite(F)) continue;
        lo = std::min(lo, F);
        hi = std::max(hi, F);
    }
    if (!std::isfinite(lo)) return;
    pr.save();
    QFont kecil(QStringLiteral("Segoe UI"));
    kecil.setPixelSize(std::max(1, static_cast<int>(std::lround(10 * s))));
    const QFontMetrics fk(kecil);
    const QString tlo = QString::fromStdString(fmt_num(lo, ".3f"));
    const QString thi = QString::fromStdString(fmt_num(hi, ".3f"));
    const int pad = static_cast<int>(std::lround(6 * s));
    const int bar_w = static_cast<int>(std::lround(12 * s));
    const int bar_h = static_cast<int>(std::lround(120 * s));
    const int w = pad * 3 + bar_w + std::max(fk.horizontalAdvance(tlo), fk.horizontalAdvance(thi));
    const int h = bar_h + 2 * pad;
    const int x = kanan - w;
    pr.setPen(QPen(QColor("#C9C9C7"), 1));
    pr.setBrush(QColor(255, 255, 255, 235));
    pr.drawRect(x, y, w, h);
    QLinearGradient g(0, y + pad, 0, y + pad + bar_h);
    for (int i = 0; i <= 10; ++i) g.setColorAt(i / 10.0, warna_skala(hi - (hi - lo) * i / 10.0, lo, hi));
    pr.setPen(Qt::NoPen);
    pr.setBrush(g);
    pr.drawRect(x + pad, y + pad, bar_w, bar_h);
    pr.setFont(kecil);
    pr.setPen(QColor("#2C2C2C"));
    pr.drawText(x + 2 * pad + bar_w, y + pad + fk.ascent(), thi);
    pr.drawText(x + 2 * pad + bar_w, y + pad + bar_h, tlo);
    pr.restore();
}

}  // namespace kavreno::ui::sementara
