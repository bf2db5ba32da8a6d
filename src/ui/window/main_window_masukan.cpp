// Graphical input on the canvas for a step dialog: opening a step, starting and finishing a
// drawing, picking points with snapping, the previews, and Esc at window level.
#include "ui/window/main_window.hpp"
#include "ui/bound/teks_putus.hpp"

#include "engine/cari.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/geometri.hpp"
#include "project/core/kotak.hpp"
#include "project/halaman/terapkan_gambar.hpp"
#include "project/core/units.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/drawing/lapisan_hasil.hpp"
#include "ui/steps/tuan.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/window/jendela_hitung.hpp"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace kavreno::ui {

namespace {

const QColor ORANYE("#E2711D");

std::string teks_tujuan(const TundaGambar& t) { return t.tujuan.is_string() ? t.tujuan.get<std::string>() : ""; }

const Json* baru_dari(const Json& draft) {
    if (!draft.is_object()) return nullptr;
    const auto it = draft.find(std::string(project::KUNCI_BARU));
    return it == draft.end() ? nullptr : &*it;
}

std::size_t jumlah_beban(const Json& draft) {
    const Json* l = draft.is_object() ? project::cari(draft, "loads") : nullptr;
    const Json* s = l && l->is_object() ? project::cari(*l, "surcharges") : nullptr;
    return s && s->is_array() ? s->size() : 0;
}

// The snap marker's shape in screen pixels, y downwards.
QPainterPath bentuk_snap(const std::string& jenis) {
    QPainterPath s;
    if (jenis == project::SNAP_TITIK) {
        s.addRect(-5, -5, 10, 10);
    } else if (jenis == project::SNAP_POTONG) {
        s.moveTo(-5, -5);
        s.lineTo(5, 5);
        s.moveTo(-5, 5);
        s.lineTo(5, -5);
    } else if (jenis == project::SNAP_GARIS) {
        s.moveTo(0, -6);
        s.lineTo(5.5, 4);
        s.lineTo(-5.5, 4);
        s.closeSubpath();
    } else {
        s.moveTo(-6, 0);
        s.lineTo(6, 0);
        s.moveTo(0, -6);
        s.lineTo(0, 6);
    }
    return s;
}

}  // namespace

// ---- the step dialog and the drawing session

void MainWindow::open_step(const std::string& key, const Json* draft, const Json* awal) {
    // A fresh step dialog while an input is pending would apply a project that the pending
    // input's draft, made before it, then silently overwrites.
    if (!draft && _tolak_sibuk()) {
        for (auto& [k, b] : nav) b->setChecked(k == current_step);
        return;
    }
    if (!draft) _jurnal.clear();
    current_step = key;
    refresh_state();
    for (auto& [k, b] : nav) b->setChecked(k == key);
    if (!draft) draw_project(project);
    WorkflowDialog d(*tuan, key, draft, awal);
    _dialog_langkah = &d;
    const int r = _jalankan_dialog ? _jalankan_dialog(d) : d.exec();
    _dialog_langkah = nullptr;
    if (r == GAMBAR && _tunda_gambar) _mulai_gambar();
}

void MainWindow::_atur_edit_tunda(const std::string& list, int i) {
    // The Reinforcement or Loads page whose list this is takes the request when it is built.
    _edit_tunda = std::make_pair(list, i);
}

void MainWindow::_mulai_gambar() {
    if (!_tunda_gambar) return;
    if (tumpuk->currentIndex() == 1) toggle_3d(false);
    _titik_gambar = _titik_awal ? std::move(*_titik_awal) : std::vector<std::pair<double, double>>{};
    _titik_awal.reset();
    _sorot_titik = -1;
    for (QGraphicsItem* it : _pratinjau) {
        scene->removeItem(it);
        delete it;
    }
    _pratinjau.clear();
    _snap_jenis = std::string(project::SNAP_BEBAS);
    _hapus_sorot();

    const TundaGambar& t = *_tunda_gambar;
    const std::string tujuan = teks_tujuan(t);
    const std::string sistem = sistem_proyek(project);
    // Both once per drawing; a malformed draft only costs the snapping it feeds.
    try {
        _perm_gambar = project::permukaan_tahap(project::canonical_draft(t.draft, sistem, project));
    } catch (const std::exception&) {
        _perm_gambar.reset();
    }
    try {
        _snap_idx = project::kumpulkan(project::canonical_draft(t.draft, sistem, project), tujuan);
    } catch (const std::exception&) {
        _snap_idx.reset();
    }

    view->pemilih = [this](double x, double y) { _klik_gambar(x, y); };
    view->selesai_pilih = [this](bool ok) { _selesai_gambar(ok); };
    view->gerak_pilih = [this](double x, double y) { _gerak_gambar(x, y); };
    view->setCursor(Qt::CrossCursor);
    view->setFocus();
    status_message->setText(tujuan == "assign"
                                ? QStringLiteral("Assign: click a soil layer \u00b7 right-click, Enter or Esc to return")
                                : QStringLiteral("Add graphically: click points \u00b7 right-click or Enter to finish "
                                                 "\u00b7 Esc to cancel"));
    _tampil_panel_koord();
    if (!_titik_gambar.empty()) {
        _gambar_pratinjau();
        if (tujuan == "lingkaran" && _titik_gambar.size() == 3) _pratinjau_lingkaran(_titik_gambar[2]);
    }
}

void MainWindow::_selesai_gambar(bool ok) {
    view->pemilih = nullptr;
    view->selesai_pilih = nullptr;
    view->gerak_pilih = nullptr;
    view->unsetCursor();
    panel_koord->tutup();
    if (!_tunda_gambar) return;
    TundaGambar t = std::move(*_tunda_gambar);
    _tunda_gambar.reset();
    const std::string tujuan = teks_tujuan(t);

    const double f = _faktor_panjang();
    engine::Polyline pts;
    for (const auto& [x, y] : _titik_gambar) pts.push_back({x * f, y * f});
    std::optional<Json> baru;
    if (t.draft.is_object()) {
        const auto it = t.draft.find(std::string(project::KUNCI_BARU));
        if (it != t.draft.end()) {
            baru = std::move(*it);
            t.draft.erase(it);
        }
    }

    if (t.kunci.empty()) {
        _selesai_sunting(ok, t.draft, tujuan, pts);
        return;
    }

    const std::string sistem = sistem_proyek(project);
    if (ok) {
        const std::size_t lama = jumlah_beban(t.draft);
        try {
            _terapkan_gambar(t.draft, tujuan, pts, baru ? &*baru : nullptr);
            if (tujuan == "potong") {
                const Json* p = project::cari(t.draft, "_pesan");
                const std::string pesan = p && p->is_string() ? p->get<std::string>() : "";
                if (pesan.rfind("Polygon cut", 0) == 0) jurnal(project::perintah_potong(pts));
            }
            project::kanon_tersusun(t.draft, sistem, project);
            if (tujuan.rfind("baru:surcharges", 0) == 0 && jumlah_beban(t.draft) > lama)
                _atur_edit_tunda("surcharges", static_cast<int>(lama));
        } catch (const std::exception& e) {
            // The dialog comes back on its draft all the same: nothing drawn is worth
            // losing the rest of the step's edits for.
            t.draft["_pesan"] = std::string(e.what());
        }
    }
    QString pesan = QStringLiteral("Ready");
    if (t.draft.is_object()) {
        const auto it = t.draft.find("_pesan");
        if (it != t.draft.end()) {
            if (it->is_string()) pesan = QString::fromStdString(it->get<std::string>());
            t.draft.erase(it);
        }
    }
    status_message->setText(potong_tampil(pesan));
    try {
        draw_project(project::canonical_draft(t.draft, sistem, project));
    } catch (const std::exception&) {
        draw_project(project);
    }
    auto rekaman = std::make_shared<TundaGambar>(std::move(t));
    QTimer::singleShot(0, this, [this, rekaman] { open_step(rekaman->kunci, &rekaman->draft, &rekaman->awal); });
}

void MainWindow::keyPressEvent(QKeyEvent* ev) {
    if (ev->key() == Qt::Key_Escape) {
        _stop = true;
        _henti_animasi();
    }
    QMainWindow::keyPressEvent(ev);
}

// ---- picking

double MainWindow::_faktor_panjang() const { return project::factor(sistem_proyek(project), "length"); }

void MainWindow::_klik_gambar(double x, double y) {
    if (!_tunda_gambar) return;
    const std::string tujuan = teks_tujuan(*_tunda_gambar);
    if (tujuan == "assign") {
        _klik_assign(x, y);
        return;
    }
    const auto q = _snap_gambar(x, y);
    auto& T = _titik_gambar;
    const int i = _sorot_titik;
    const std::optional<int> n = _spek_koord ? _spek_koord->n_baris : std::nullopt;
    const int jumlah = static_cast<int>(T.size());
    if (n && jumlah >= *n) {
        if (0 <= i && i < jumlah) T[static_cast<std::size_t>(i)] = q;
        else T = {q};
    } else if (0 <= i && i < jumlah - 1) {
        T.insert(T.begin() + i + 1, q);
        _sorot_titik = i + 1;
    } else {
        T.push_back(q);
        if (i >= 0) _sorot_titik = static_cast<int>(T.size()) - 1;
    }
    _gambar_pratinjau();
    panel_koord->set_titik(T);
    if (_sorot_titik >= 0) panel_koord->tabel->selectRow(_sorot_titik);

    if (!_tunda_gambar || _tunda_gambar->kunci.empty()) return;
    const auto selesai = project::jumlah_selesai(tujuan, baru_dari(_tunda_gambar->draft));
    if (selesai && T.size() == *selesai) {
        _selesai_gambar(true);
        return;
    }
    if (project::tujuan_menutup(tujuan) && T.size() >= 4 && _dekat_titik_awal()) {
        T.pop_back();
        _selesai_gambar(true);
    }
}

bool MainWindow::_dekat_titik_awal(double tol_px) const {
    if (_titik_gambar.empty()) return false;
    const auto& a = _titik_gambar.front();
    const auto& b = _titik_gambar.back();
    const QPoint pa = view->mapFromScene(P(a.first, a.second));
    const QPoint pb = view->mapFromScene(P(b.first, b.second));
    return std::abs(pa.x() - pb.x()) + std::abs(pa.y() - pb.y()) <= tol_px * 1.42;
}

void MainWindow::_gerak_gambar(double x, double y) {
    if (!_tunda_gambar) return;
    const std::string tujuan = teks_tujuan(*_tunda_gambar);
    if (tujuan == "assign") return;
    const auto q = _snap_gambar(x, y);
    const std::string sistem = sistem_proyek(project);
    const double f = project::factor(sistem, "length");
    const std::string u = project::u(sistem, "length");
    const std::string jenis = _snap_jenis.value_or(std::string(project::SNAP_BEBAS));
    std::string s = "x = " + project::teks_tetap(q.first * f, 2) + " " + u + " \u00b7 y = " +
                    project::teks_tetap(q.second * f, 2) + " " + u;
    if (jenis != project::SNAP_BEBAS) s += " \u00b7 snap: " + jenis;
    s += " \u00b7 " + project::teks_uint(_titik_gambar.size()) +
         " point(s) \u2014 right-click or Enter to finish, Esc to cancel";
    status_message->setText(QString::fromStdString(s));
    _gambar_pratinjau(q);
    if (tujuan == "lingkaran" && _titik_gambar.size() == 2) _pratinjau_lingkaran(q);
}

// ---- snapping

namespace {

bool ctrl_aplikasi() { return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier); }

// The snapping switch of the drawing settings (on by default).
bool snap_nyala(const Json& project) {
    const Json ds = atur_gambar(project);
    const auto it = ds.find("snap");
    return it == ds.end() || project::benar(*it);
}

}  // namespace

std::pair<double, double> MainWindow::_snap(double x, double y) {
    const double f = _faktor_panjang();
    const double sx = std::abs(view->transform().m11()) * CanvasView::PX_PER_M;
    const double sy = std::abs(view->transform().m22()) * CanvasView::PX_PER_M * view->hm;
    const auto kisi = [f](double v) { return project::bulat_desimal(v * f, 1) / f; };
    const bool nyala = snap_nyala(project);
    const bool ctrl = _ctrl_ditekan ? _ctrl_ditekan() : ctrl_aplikasi();
    if (nyala == ctrl) {
        _snap_jenis = std::string(project::SNAP_BEBAS);
        return {kisi(x), kisi(y)};
    }
    static const project::IndeksSnap KOSONG;
    const project::IndeksSnap& idx = _snap_idx ? *_snap_idx : KOSONG;
    const auto [gx, gz] = _grid_m();
    std::vector<engine::Titik> tambahan;
    for (const auto& [px, py] : _titik_gambar) tambahan.push_back({px, py});
    const project::HasilSnap h = project::snap(x, y, idx, sx, sy, 10.0, gx, tambahan, gz);
    _snap_jenis = std::string(h.jenis);
    if (h.jenis == project::SNAP_BEBAS) return {kisi(x), kisi(y)};
    return {project::bulat_desimal(h.x, 4), project::bulat_desimal(h.y, 4)};
}

std::pair<double, double> MainWindow::_snap_gambar(double x, double y) {
    if (!_tunda_gambar || teks_tujuan(*_tunda_gambar) != "lingkaran" || _titik_gambar.size() >= 2 || !_perm_gambar ||
        _perm_gambar->empty())
        return _snap(x, y);
    const QPoint c = view->mapFromScene(P(x, y));
    const bool nyala = snap_nyala(project);
    const bool ctrl = _ctrl_ditekan ? _ctrl_ditekan() : ctrl_aplikasi();
    if (nyala == ctrl) {
        const double f = _faktor_panjang();
        x = project::bulat_desimal(x * f, 1) / f;
        y = project::bulat_desimal(y * f, 1) / f;
    }
    std::optional<std::pair<double, double>> terbaik;
    double batas = 14.0;
    const engine::Polyline& g = *_perm_gambar;
    for (std::size_t k = 0; k + 1 < g.size(); ++k) {
        const double x1 = g[k].x, y1 = g[k].y;
        const double dx = g[k + 1].x - x1, dy = g[k + 1].y - y1;
        const double L2 = dx * dx + dy * dy;
        double t = 0.0;
        if (L2 > 0) t = std::clamp(((x - x1) * dx + (y - y1) * dy) / L2, 0.0, 1.0);
        const double qx = x1 + t * dx, qy = y1 + t * dy;
        const QPoint v = view->mapFromScene(P(qx, qy));
        const double d = (std::abs(v.x() - c.x()) + std::abs(v.y() - c.y())) / 1.42;
        if (d <= batas) {
            terbaik = {qx, qy};
            batas = d;
        }
    }
    if (terbaik) {
        _snap_jenis = "on ground";
        return {project::bulat_desimal(terbaik->first, 4), project::bulat_desimal(terbaik->second, 4)};
    }
    return _snap(x, y);
}

// ---- previews

void MainWindow::_gambar_pratinjau(std::optional<std::pair<double, double>> ekstra) {
    for (QGraphicsItem* it : _pratinjau) {
        scene->removeItem(it);
        delete it;
    }
    _pratinjau.clear();
    std::vector<Titik2D> pts(_titik_gambar.begin(), _titik_gambar.end());
    if (ekstra) pts.push_back(*ekstra);
    if (!pts.empty()) {
        _pratinjau.push_back(_item(*scene, _path(pts), pena(ORANYE, 1.5, Qt::DashLine), std::nullopt, 20));
        const double m11 = std::max(view->transform().m11(), 1e-9);
        for (std::size_t i = 0; i < _titik_gambar.size(); ++i) {
            const bool sorot = static_cast<int>(i) == _sorot_titik;
            const double r = (sorot ? 5.0 : 3.5) / m11;
            QPainterPath c;
            c.addEllipse(P(_titik_gambar[i].first, _titik_gambar[i].second), r, r);
            _pratinjau.push_back(
                _item(*scene, c, pena(ORANYE, 1.2), QBrush(sorot ? ORANYE : QColor("#FFFFFF")), 21));
        }
    }
    const std::string jenis = _snap_jenis.value_or(std::string(project::SNAP_BEBAS));
    if (ekstra && jenis != project::SNAP_BEBAS) {
        auto* m = new QGraphicsPathItem(bentuk_snap(jenis));
        m->setPen(pena(QColor("#0A7D3B"), 1.6));
        m->setBrush(Qt::NoBrush);
        m->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        m->setPos(P(ekstra->first, ekstra->second));
        m->setZValue(30);
        scene->addItem(m);
        _pratinjau.push_back(m);
    }
}

void MainWindow::_pratinjau_lingkaran(std::pair<double, double> kursor) {
    if (_titik_gambar.size() < 2) return;
    const auto c = engine::lingkaran_3_titik({_titik_gambar[0].first, _titik_gambar[0].second},
                                             {_titik_gambar[1].first, _titik_gambar[1].second},
                                             {kursor.first, kursor.second});
    if (!c || !_perm_gambar || _perm_gambar->empty()) return;
    const std::vector<Titik2D> busur = busur_di_bawah_permukaan(*_perm_gambar, c->xc, c->yc, c->R);
    if (busur.size() >= 2) {
        _pratinjau.push_back(_item(*scene, _path(busur), pena(ORANYE, 2.0), std::nullopt, 20));
        _pratinjau.push_back(_item(*scene, _path({busur.front(), {c->xc, c->yc}, busur.back()}),
                                   pena(ORANYE, 0.8, Qt::DashLine), std::nullopt, 20));
    }
    QPainterPath pusat;
    pusat.addEllipse(P(c->xc, c->yc), 0.15 * PPM, 0.15 * PPM);
    _pratinjau.push_back(_item(*scene, pusat, pena(ORANYE, 1.2), QBrush(QColor("#FFFFFF")), 21));
    const std::string sistem = sistem_proyek(project);
    const double f = project::factor(sistem, "length");
    const std::string u = project::u(sistem, "length");
    status_message->setText(QString::fromStdString(
        "Circle: centre (" + project::teks_tetap(c->xc * f, 2) + "; " + project::teks_tetap(c->yc * f, 2) + ") " + u +
        ", R = " + project::teks_tetap(c->R * f, 2) + " " + u + " \u2014 click to set it, Esc to cancel"));
}

// ---- writing the points

void MainWindow::_terapkan_gambar(Json& draft, const std::string& tujuan, const engine::Polyline& pts, const Json* baru) {
    project::terapkan_gambar(draft, tujuan, pts, baru);
}

bool MainWindow::_isi_elemen(const std::string& jenis, Json& row, const engine::Polyline& pts) {
    return project::isi_elemen(jenis, row, pts);
}

}  // namespace kavreno::ui
