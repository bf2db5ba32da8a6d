// The canvas outside graphical input and its coordinate panel: the hover highlight of the
// editable object under the cursor, double-click editing of an object's points, the
// panel's signals, and assigning soils by clicking.
#include "ui/window/main_window.hpp"

#include "engine/model.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/geometri.hpp"
#include "project/core/kotak.hpp"
#include "project/core/periksa.hpp"
#include "project/halaman/terapkan_gambar.hpp"
#include "project/core/units.hpp"
#include "ui/canvas/canvas_view.hpp"
#include "ui/drawing/kanvas_elemen.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/look/gaya.hpp"
#include "ui/window/jendela_hitung.hpp"
#include "ui/bound/teks_putus.hpp"

#include <QApplication>
#include <QGraphicsItemGroup>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <memory>

namespace kavreno::ui {

namespace {

// Finds the editable object under the cursor, highlights it, and carries edits of its points from
// the canvas and the coordinate panel to the project. Hovering and double-clicking share one gate
// and one cached object list. A double-click fills the pending drawing, which closes that gate;
// the panel's slots then keep the point list and the preview in step, and the finishing method
// checks the draft before applying it. Soil clicks change the pending draft directly and redraw
// from it.
QColor warna(std::string_view s) { return QColor(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))); }

// The symbol kind of a reinforcement list key.
std::string jenis_simbol(const std::string& list) {
    // Keys are matched exactly; anything else gives an empty kind, not an error.
    if (list == "anchors") return "anchor";
    if (list == "nails") return "nail";
    if (list == "geotextiles") return "geotex";
    if (list == "piles") return "pile";
    return "";
}

// Removes an item the scene still holds; one the scene has already destroyed is skipped.
void buang_item(QGraphicsScene* scene, QGraphicsItem* it) {
    // The pointer is only compared, not followed, until the scene's own list confirms it, so one
    // left over from a cleared scene does no harm. Removing the item first hands its ownership
    // back, which makes the delete ours to do; children of a group go with it.
    if (!it || !scene->items().contains(it)) return;
    scene->removeItem(it);
    delete it;
}

}  // namespace

// ---- hover highlight

bool MainWindow::_boleh_sorot() const {
    // Four conditions must hold together: no drawing is pending, page 0 of the stack is shown, no
    // animation is set and no modal dialog is open. Hovering and double-clicking both ask here.
    return !_tunda_gambar && tumpuk->currentIndex() == 0 && !_animasi && !QApplication::activeModalWidget();
}

// The result points into _objek_kanvas, so it is valid only until that list is reset or rebuilt. A
// caller that goes on to change the drawing has to copy the object first.
const project::ObjekGambar* MainWindow::_objek_di(QPointF scene_pos) {
    // The list is built at the first question and reused for later mouse moves. A failed build
    // stores an empty list, so the failure is not repeated on each move.
    if (!_objek_kanvas) {
        try {
            _objek_kanvas = project::daftar_objek(project);
        } catch (const std::exception&) {
            // A damaged project: nothing to highlight or edit until the next redraw.
            _objek_kanvas = std::vector<project::ObjekGambar>{};
        }
    }
    // Cursor and object points are both turned into viewport pixels before they are compared, so
    // closeness means distance on the screen, whatever the zoom.
    const QPoint v = view->mapFromScene(scene_pos);
    const project::KeLayar ke_layar = [this](double x, double y) {
        const QPoint q = view->mapFromScene(P(x, y));
        return engine::Titik{static_cast<double>(q.x()), static_cast<double>(q.y())};
    };
    return project::cari(*_objek_kanvas, ke_layar, v.x(), v.y());
}

void MainWindow::_hover_objek(QPointF scene_pos) {
    if (!_boleh_sorot()) {
        if (_sorot_item) _hapus_sorot();
        return;
    }
    const project::ObjekGambar* o = _objek_di(scene_pos);
    const std::optional<std::string> target = o ? std::optional<std::string>(o->target) : std::nullopt;
    // Moves within one object, or across empty canvas, end here without rebuilding items. Past
    // this line with no object, the cursor has just left a highlighted one.
    if (target == _sorot_target) return;
    _hapus_sorot();
    if (!o) {
        view->viewport()->unsetCursor();
        // The flag records that a highlight wrote the status line; without it, leaving an object
        // would put "Ready" there unasked.
        if (_status_sorot) {
            status_message->setText(QStringLiteral("Ready"));
            _status_sorot = false;
        }
        return;
    }
    auto* grup = new QGraphicsItemGroup;
    // rfind from position 0 is a prefix test: "elemen:nails:2" passes, "beban:0" does not. Objects
    // that pass are highlighted through their own canvas item; their group stays empty and serves
    // as the marker in _sorot_item.
    const bool elemen = o->target.rfind("elemen:", 0) == 0;
    if (!elemen) {
        QPainterPath garis;
        for (const engine::Polyline& l : o->garis) {
            // An empty polyline has no front point to move to.
            if (l.empty()) continue;
            garis.moveTo(P(l.front().x, l.front().y));
            for (std::size_t i = 1; i < l.size(); ++i) garis.lineTo(P(l[i].x, l[i].y));
        }
        if (!o->isi.empty()) {
            QPainterPath area;
            for (const engine::Polyline& poli : o->isi) {
                QPolygonF q;
                for (const engine::Titik& t : poli) q << P(t.x, t.y);
                area.addPolygon(q);
                // addPolygon leaves the outline open unless the last point repeats the first;
                // closing it draws the final edge.
                area.closeSubpath();
            }
            QColor tint = warna(C_HOVER);
            tint.setAlpha(190);
            auto* isi = new QGraphicsPathItem(area);
            // A fully transparent pen: a path item's default pen would draw a black outline around
            // the tint.
            isi->setPen(pena(QColor(QStringLiteral("#00000000")), 0.1));
            isi->setBrush(tint);
            // The tint is an item of its own because a group's children are stacked at the group's
            // height. At 3.5 it lies beneath whatever is drawn between it and the outline at 35.
            isi->setZValue(3.5);
            isi->setAcceptedMouseButtons(Qt::NoButton);
            scene->addItem(isi);
            _sorot_isi = isi;
            auto* garis_luar = new QGraphicsPathItem(area);
            garis_luar->setPen(pena(warna(C_HOVER_LINE), 2.0));
            grup->addToGroup(garis_luar);
        } else {
            // An object without a filled area gets a wide band with a thin line over it; the band
            // is added first so that the line stays on top.
            auto* halo = new QGraphicsPathItem(garis);
            halo->setPen(pena(warna(C_HOVER), 7.0));
            grup->addToGroup(halo);
            auto* inti = new QGraphicsPathItem(garis);
            inti->setPen(pena(warna(C_HOVER_LINE), 2.0));
            grup->addToGroup(inti);
        }
    }
    grup->setZValue(35);
    // Presses pass through the highlight to what lies beneath.
    grup->setAcceptedMouseButtons(Qt::NoButton);
    scene->addItem(grup);
    if (elemen) {
        const auto bag = project::bagian_tujuan(o->target);
        if (bag.size() >= 3) {
            // The second part names the list and the third the index: "elemen:nails:2" looks for
            // items of kind "nail" with index 2. An index that cannot be read leaves the element
            // without highlight.
            const auto idx = project::baca_int(bag[2]);
            if (idx)
                for (ElemenItem* e : cari_elemen(*scene, jenis_simbol(bag[1]), static_cast<int>(*idx))) {
                    e->sorot(true);
                    _sorot_elemen = e;
                }
        }
    }
    _sorot_item = grup;
    _sorot_target = o->target;
    view->viewport()->setCursor(Qt::PointingHandCursor);
    status_message->setText(QString::fromStdString(potong_tampil(o->judul) + " \u2014 double-click to edit its coordinates"));
    _status_sorot = true;
}

void MainWindow::_hapus_sorot() {
    buang_item(scene, std::exchange(_sorot_item, nullptr));
    // Without this reset, returning to the same object would look like no change to _hover_objek
    // and show nothing.
    _sorot_target.reset();
    buang_item(scene, std::exchange(_sorot_isi, nullptr));
    // The element belongs to the drawing, so its highlight is switched off and the item is kept. A
    // redraw may have destroyed it meanwhile, hence the scene check before the cast.
    if (QGraphicsItem* e = std::exchange(_sorot_elemen, nullptr); e && scene->items().contains(e))
        static_cast<ElemenItem*>(e)->sorot(false);
}

// ---- editing an object's points

void MainWindow::_klik_ganda_kanvas(QPointF scene_pos) {
    if (!_boleh_sorot()) return;
    if (const project::ObjekGambar* o = _objek_di(scene_pos)) {
        // Copied because the pointer leads into the cached list, while _edit_objek still reads the
        // title after the drawing has been started.
        const project::ObjekGambar salinan = *o;
        _edit_objek(salinan);
    }
}

void MainWindow::_edit_objek(const project::ObjekGambar& o) {
    _hapus_sorot();
    view->viewport()->unsetCursor();
    // The draft is a converted copy in the project's unit system; the project itself stays
    // untouched until the edit is finished.
    Json draft = project::convert(project, sistem_proyek(project));
    _tunda_gambar = TundaGambar{"", std::move(draft), Json(), Json(o.target), {}};
    std::vector<std::pair<double, double>> awal;
    for (const engine::Titik& t : o.pts) awal.emplace_back(t.x, t.y);
    _titik_awal = std::move(awal);
    _mulai_gambar();
    // Written after the start of the drawing, so this hint replaces any message set there.
    status_message->setText(QString::fromStdString(
        o.judul + ": click on the canvas or edit the table \u00b7 OK or Enter applies, Esc cancels"));
}

void MainWindow::_tampil_panel_koord() {
    if (!_tunda_gambar) return;
    const TundaGambar& t = *_tunda_gambar;
    const std::string tujuan = t.tujuan.is_string() ? t.tujuan.get<std::string>() : "";
    project::SpekGambar s;
    // A target whose specification cannot be built is treated like one without any: the panel
    // closes instead of the error reaching the canvas.
    try {
        s = project::spek(tujuan, &t.draft);
    } catch (const std::exception&) {
        s = {};
    }
    if (s.kosong()) {
        _spek_koord.reset();
        panel_koord->tutup();
        return;
    }
    std::optional<int> n;
    // A plain number fixes the count of points. The other alternative follows the points drawn so
    // far, with at least one: four points give 4, none gives 1.
    if (s.n) {
        if (const int* k = std::get_if<int>(&*s.n)) n = *k;
        else n = std::max<int>(1, static_cast<int>(_titik_gambar.size()));
    }
    std::optional<QStringList> label;
    // Labels are used only when there is one for each point: three labels for four points are
    // dropped altogether. Without a count there are no labels either.
    if (s.label && n && static_cast<int>(s.label->size()) >= *n) {
        QStringList l;
        for (const std::string& x : *s.label) l << QString::fromStdString(x);
        label = l;
    }
    _spek_koord = SpekKoord{s, n};
    const std::string sistem = sistem_proyek(project);
    panel_koord->tampil(QString::fromStdString(s.judul.value_or("")), _titik_gambar, project::factor(sistem, "length"),
                        QString::fromStdString(project::u(sistem, "length")), n, label,
                        QString::fromStdString(s.petunjuk.value_or("")), s.properti.value_or(false) && t.kunci.empty());
    _tempat_kartu();
}

void MainWindow::_koord_diubah(const std::vector<std::pair<double, double>>& pts) {
    if (!_tunda_gambar) return;
    _titik_gambar = pts;
    // A shortened list can leave the highlighted index past its end: with three points left, index
    // 3 becomes -1, no highlight.
    if (_sorot_titik >= static_cast<int>(_titik_gambar.size())) _sorot_titik = -1;
    _gambar_pratinjau();
    // The circle preview needs all three points and takes the third as its moving one.
    if (_tunda_gambar->tujuan == "lingkaran" && _titik_gambar.size() == 3) _pratinjau_lingkaran(_titik_gambar[2]);
}

void MainWindow::_koord_dipilih(int i) {
    // The choice is kept even when no drawing is pending; only the preview depends on one.
    _sorot_titik = i;
    if (!_tunda_gambar) return;
    _gambar_pratinjau();
    if (_tunda_gambar->tujuan == "lingkaran" && _titik_gambar.size() == 3) _pratinjau_lingkaran(_titik_gambar[2]);
}

void MainWindow::_koord_properti() {
    if (!_tunda_gambar) return;
    // Read before _selesai_gambar, which ends the pending drawing that holds it.
    const std::string tujuan = _tunda_gambar->tujuan.is_string() ? _tunda_gambar->tujuan.get<std::string>() : "";
    const auto bag = project::bagian_tujuan(tujuan);
    _selesai_gambar(true);
    std::string langkah;
    // "elemen:nails:2" sets entry 2 of "nails" for editing and opens "reinforcement"; "beban:0"
    // sets entry 0 of "surcharges" and opens "loads". An unreadable index opens nothing.
    if (bag[0] == "elemen" && bag.size() >= 3) {
        if (const auto i = project::baca_int(bag[2])) {
            _atur_edit_tunda(bag[1], static_cast<int>(*i));
            langkah = "reinforcement";
        }
    } else if (bag[0] == "beban" && bag.size() >= 2) {
        if (const auto i = project::baca_int(bag[1])) {
            _atur_edit_tunda("surcharges", static_cast<int>(*i));
            langkah = "loads";
        }
    }
    // Opening waits for the event loop, so the panel's signal has returned by then. The step name
    // is captured by value because the local is gone when the timer fires.
    if (!langkah.empty()) QTimer::singleShot(0, this, [this, langkah] { open_step(langkah); });
}

// The draft is changed, brought to canonical form and checked before the project is touched;
// cancelling or a finding only redraws the unchanged project.
void MainWindow::_selesai_sunting(bool ok, Json& draft, const std::string& tujuan, const engine::Polyline& pts) {
    if (!ok) {
        draw_project(project);
        status_message->setText(QStringLiteral("Ready"));
        return;
    }
    std::string temuan;
    std::optional<Json> p;
    try {
        _terapkan_gambar(draft, tujuan, pts);
        p = project::kanon_tersusun(draft, sistem_proyek(project), project);
        const std::string topik = project::topik_tujuan(tujuan);
        // Only findings on the edited topic stop the edit; problems elsewhere in the project do
        // not hold it back.
        if (topik != "analysis")
            for (const std::string& s : project::issues(*p)) {
                // The topic is the text before the first colon, compared in lower case: "Loads:
                // ..." matches "loads". A finding without a colon is compared whole.
                std::string awal = s.substr(0, s.find(':'));
                std::transform(awal.begin(), awal.end(), awal.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (awal == topik) {
                    temuan = s;
                    break;
                }
            }
    } catch (const std::exception& e) {
        temuan = e.what();
    }
    if (!temuan.empty()) {
        draw_project(project);
        // Called from the canvas's mouse and key handlers: the box waits for the event loop.
        QTimer::singleShot(0, this, [this, temuan] {
            peringatan(this, QStringLiteral("Edit coordinates"), QString::fromStdString(temuan));
        });
        return;
    }
    apply_project(*p);
    status_message->setText(QStringLiteral("Coordinates applied \u2014 Undo (Ctrl+Z) restores them"));
}

// ---- assigning soils by clicking

void MainWindow::_klik_assign(double x, double y) {
    if (!_tunda_gambar) return;
    Json& draft = _tunda_gambar->draft;
    Json mid = nullptr;
    if (const Json* b = draft.is_object() ? project::cari(draft, project::KUNCI_BARU) : nullptr;
        b && b->is_object())
        if (const Json* m = project::cari(*b, "mid")) mid = *m;
    // The draft holds lengths in the project's units, so the click is scaled to them before it is
    // tested against the polygons.
    const double f = _faktor_panjang();
    const double px = x * f, py = y * f;
    // Used for the status line alone: "?" when no material has the chosen id, empty when the
    // material has no name in text form.
    std::string nama = "?";
    if (const Json* ms = project::cari(draft, "materials"); ms && ms->is_array())
        for (const Json& m : *ms)
            if (m.is_object() && m.contains("id") && m["id"] == mid) {
                nama = m.contains("name") && m["name"].is_string() ? m["name"].get<std::string>() : "";
                break;
            }
    // Shows the draft without applying it; a draft that cannot be made canonical leaves the
    // project as last applied on the canvas.
    const auto gambar_ulang = [this, &draft] {
        try {
            draw_project(project::canonical_draft(draft, sistem_proyek(project), project));
        } catch (const std::exception&) {
            draw_project(project);
        }
    };
    try {
        if (Json* rs = project::cari(draft, "regions"); rs && rs->is_array()) {
            // Regions are tried before layers and from the last to the first, so the later of two
            // overlapping regions takes the click. With three regions the order is 2, 1, 0; the
            // test before the decrement keeps the unsigned index from wrapping.
            for (std::size_t i = rs->size(); i-- > 0;) {
                Json& r = (*rs)[i];
                const engine::Polyline poli = project::polyline(project::kunci(r, "points"));
                // Fewer than three points enclose nothing.
                if (poli.size() < 3 || !engine::titik_dalam(px, py, poli)) continue;
                r["material"] = mid;
                gambar_ulang();
                const Json* n = project::cari(r, "name");
                const std::string label = n && n->is_string() && !n->get<std::string>().empty()
                                              ? n->get<std::string>()
                                              : "Region " + project::teks_uint(i + 1);
                status_message->setText(QString::fromStdString(
                    label + " \u2192 " + nama + " \u00b7 click more \u00b7 right-click, Enter or Esc to return"));
                return;
            }
        }
        const auto lapisan = project::layer_polygons(draft);
        for (std::size_t k = 0; k < lapisan.size(); ++k) {
            if (!engine::titik_dalam(px, py, lapisan[k].titik)) continue;
            Json& assign = project::kunci(draft, "assign");
            // A layer without its entry in the assignment list keeps it so: the list
            // follows the layers through the stage geometry, never a click.
            if (!assign.is_array() || k >= assign.size()) break;
            assign[k] = mid;
            gambar_ulang();
            status_message->setText(QString::fromStdString("Layer " + project::teks_uint(k + 1) + " \u2192 " + potong_tampil(nama) +
                                                           " \u00b7 click more layers \u00b7 right-click, Enter or "
                                                           "Esc to return"));
            return;
        }
    } catch (const std::exception&) {
        // A draft too damaged to test: the click finds nothing.
    }
    // Reached when no polygon holds the click, when the layer has no assignment entry, or when
    // testing the draft throws.
    status_message->setText(QStringLiteral("No layer here \u2014 click inside a soil layer."));
}

}  // namespace kavreno::ui
