// Every editable table keeps each key typed into a cell, in the order typed, whatever
// opened the cell's editor: a double click, on the current cell or on part of another
// cell's value, the first typed key, F2, or the current cell moved onto it. The keys go one by one, with the event loop turning between them as it
// does between a person's keystrokes, to the widget that has the focus.
#include "tuan_uji.hpp"
#include "ui/skrip_langkah.hpp"
#include "contoh_elemen.hpp"

#include "project/core/kotak.hpp"
#include "ui/bound/input_table.hpp"
#include "ui/gallery/panel_koordinat.hpp"
#include "ui/kit/tablekit.hpp"
#include "ui/steps/langkah.hpp"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

using namespace kavreno::ui;
using kavreno::project::Json;

namespace {

enum class Pembuka { KlikGanda, KlikGandaLain, Tombol, F2, Pindah };

const char* nama(Pembuka p) {
    switch (p) {
    case Pembuka::KlikGanda: return "double click";
    case Pembuka::KlikGandaLain: return "double click on part of another cell's value";
    case Pembuka::Tombol: return "typed key";
    case Pembuka::F2: return "F2";
    case Pembuka::Pindah: return "current cell moved";
    }
    return "";
}

void aktifkan(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// The open cell editor of the view, if any.
QLineEdit* editor_sel(QTableWidget* t) {
    for (QLineEdit* l : t->viewport()->findChildren<QLineEdit*>())
        if (l->isVisible()) return l;
    return nullptr;
}

// What a person does between two actions: the loop turns, deferred work runs.
void jeda(int ms = 60) { QTest::qWait(ms); }

// The cell (r, c) current with no editor open and the focus on the view, as after Enter.
void siapkan(QTableWidget* t, int r, int c) {
    t->setCurrentCell(r, c);
    jeda();
    if (QLineEdit* ed = editor_sel(t)) QTest::keyClick(ed, Qt::Key_Escape);
    t->setFocus(Qt::OtherFocusReason);
    jeda();
    ASSERT_EQ(editor_sel(t), nullptr);
}

// A double click as the system delivers it at p of the viewport: two presses and releases
// within the double-click time handed to the window, the loop turning between them as it
// does between a person's presses. The window picks each receiver: the second press
// reaches whatever lies under the pointer by then (an editor the first press opened) as
// a double click.
void klik_ganda(QTableWidget* t, const QPoint& p) {
    QWidget* vp = t->viewport();
    QWindow* win = vp->window()->windowHandle();
    ASSERT_TRUE(win);
    const QPointF lokal = vp->mapTo(vp->window(), p);
    const QPointF global = vp->mapToGlobal(p);
    // Clear of the last click of QTest, so that only these two presses pair up.
    int waktu = QTest::lastMouseTimestamp + 2 * QTest::mouseDoubleClickInterval;
    auto kirim = [&](QEvent::Type jenis, Qt::MouseButtons tombol, int lalu) {
        qt_handleMouseEvent(win, lokal, global, tombol, Qt::LeftButton, jenis, {}, waktu);
        jeda(lalu);
        waktu += lalu;
    };
    kirim(QEvent::MouseButtonPress, Qt::LeftButton, 20);
    kirim(QEvent::MouseButtonRelease, Qt::NoButton, 60);
    kirim(QEvent::MouseButtonPress, Qt::LeftButton, 20);
    kirim(QEvent::MouseButtonRelease, Qt::NoButton, 20);
    QTest::lastMouseTimestamp = waktu + 2 * QTest::mouseDoubleClickInterval;
}

void klik_ganda(QTableWidget* t, int r, int c) { klik_ganda(t, t->visualRect(t->model()->index(r, c)).center()); }

// The viewport point over the last character of cell (r, c)'s text as its editor lays it
// out: the editor is opened there, measured and closed again unchanged.
QPoint di_huruf_akhir(QTableWidget* t, int r, int c) {
    t->edit(t->model()->index(r, c));
    jeda();
    QLineEdit* ed = editor_sel(t);
    if (!ed) return {};
    const int akhir = static_cast<int>(ed->text().size());
    int x = 0;
    while (x < ed->width() && ed->cursorPositionAt(QPoint(x, ed->height() / 2)) < akhir) ++x;
    const QPoint p = ed->mapTo(t->viewport(), QPoint(x, ed->height() / 2));
    QTest::keyClick(ed, Qt::Key_Escape);
    jeda();
    return p;
}

void ketik(const QString& teks) {
    for (const QChar ch : teks) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_TRUE(f) << "no widget has the focus before '" << ch.toLatin1() << "'";
        QTest::keyClick(f, ch.toLatin1());
        jeda(40);
    }
}

// Opens the editor of cell (r, c) the way p says, types teks a key at a time and ends
// the edit with Enter.
void sunting(QTableWidget* t, int r, int c, Pembuka p, const QString& teks) {
    switch (p) {
    case Pembuka::KlikGanda:
        siapkan(t, r, c);
        jeda(QApplication::doubleClickInterval() + 100);
        klik_ganda(t, r, c);
        jeda(QApplication::doubleClickInterval() + 100);
        break;
    case Pembuka::KlikGandaLain: {
        // The part after a decimal point or a sign is a word of its own: the word a
        // double click selects in an editor that has the whole text.
        const QString lama = t->item(r, c)->text();
        ASSERT_TRUE(lama.contains(QLatin1Char('.')) || lama.contains(QLatin1Char('-'))) << lama.toStdString();
        const QPoint p = di_huruf_akhir(t, r, c);
        siapkan(t, r, c - 1);
        jeda(QApplication::doubleClickInterval() + 100);
        klik_ganda(t, p);
        jeda(QApplication::doubleClickInterval() + 100);
        QLineEdit* ed = editor_sel(t);
        ASSERT_TRUE(ed) << "the double click opened no editor";
        ASSERT_EQ(t->currentRow(), r);
        ASSERT_EQ(t->currentColumn(), c);
        break;
    }
    case Pembuka::Tombol:
        siapkan(t, r, c);
        break;
    case Pembuka::F2:
        siapkan(t, r, c);
        QTest::keyClick(t, Qt::Key_F2);
        jeda();
        break;
    case Pembuka::Pindah:
        siapkan(t, r, c - 1);
        QTest::keyClick(t, Qt::Key_Right);
        jeda();
        break;
    }
    ketik(teks);
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f);
    QTest::keyClick(f, Qt::Key_Return);
    jeda();
}

// The visible input tables of a dialog, in creation order.
InputTable* tabel_input_tampak(QWidget* d) {
    for (QWidget* w : d->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<InputTable*>(w); t && t->isVisible()) return t;
    return nullptr;
}

const Pembuka SEMUA[] = {Pembuka::KlikGanda, Pembuka::KlikGandaLain, Pembuka::Tombol, Pembuka::F2, Pembuka::Pindah};
const char* const TEKS[] = {"12", "-5", "1.5"};

// A step page of a project through the real window: the edit, then OK, and the applied
// value read back from the window's project.
void lewat_jendela(const Json& awal, const std::string& langkah, const std::function<QTableWidget*(WorkflowDialog&)>& tabel,
                   int r, int c, const std::function<double(const Json&)>& baca) {
    for (Pembuka p : SEMUA)
        for (const char* teks : TEKS) {
            SCOPED_TRACE(std::string(langkah) + ", " + nama(p) + ", " + teks);
            MainWindow w(&awal);
            uji::SkripLangkah s(w);
            std::string dalam;
            s.aksi.push_back([&](WorkflowDialog& d) {
                aktifkan(&d);
                QTableWidget* t = tabel(d);
                ASSERT_TRUE(t);
                sunting(t, r, c, p, QString::fromLatin1(teks));
                EXPECT_EQ(d.error->text(), "");
                EXPECT_EQ(t->item(r, c)->text(), teks);
                d.buttons->button(QDialogButtonBox::Ok)->click();
                EXPECT_EQ(d.error->text().toStdString(), "");
            });
            intip(w).open_step(langkah);
            uji::proses();
            EXPECT_EQ(baca(w.proyek_terbuka()), std::stod(teks));
        }
}

}  // namespace

// The issue's own steps: the first layer's thickness (and, for a negative number, its
// bottom) typed into the Soil Layers table of a new project with a 2.5 m layer, then OK.
TEST(TypedKeys, SoilLayersKeepEveryKey) {
    Json awal = kavreno::project::new_project();
    awal["geometry"]["base"]["layers"][0] = 2.5;
    const double top = awal["geometry"]["base"]["top"].get<double>();
    for (const char* teks : TEKS) {
        const bool negatif = teks[0] == '-';
        for (Pembuka p : SEMUA) {
            SCOPED_TRACE(std::string(nama(p)) + ", " + teks);
            MainWindow w(&awal);
            uji::SkripLangkah s(w);
            s.aksi.push_back([&](WorkflowDialog& d) {
                aktifkan(&d);
                auto* t = d.findChild<QTableWidget*>("LayerTable");
                ASSERT_TRUE(t);
                const int c = negatif ? 3 : 1;
                sunting(t, 0, c, p, QString::fromLatin1(teks));
                EXPECT_EQ(t->item(0, c)->text(), teks);
                EXPECT_EQ(d.error->text(), "");
                d.buttons->button(QDialogButtonBox::Ok)->click();
            });
            intip(w).open_step("layers");
            uji::proses();
            const Json& base = w.proyek_terbuka()["geometry"]["base"];
            const double tebal = base["layers"][0].get<double>();
            EXPECT_EQ(negatif ? top - tebal : tebal, std::stod(teks));
        }
    }
}

// The water line's points (an input table of the table kit) through the real window.
TEST(TypedKeys, WaterPointsKeepEveryKey) {
    // Ground at 20 m, so that every typed level lies below it.
    Json awal = kavreno::project::new_project();
    awal["geometry"]["base"] = Json{{"top", 20.0}, {"layers", Json::array({30.0})}};
    awal["geometry"]["interfaces"][0]["points"] = Json::parse("[[0.0, 20.0], [40.0, 20.0]]");
    awal["water"]["type"] = "gwt";
    awal["water"]["points"] = Json::parse("[[0.0, 2.5], [40.0, 2.0]]");
    lewat_jendela(
        awal, "water",
        [](WorkflowDialog& d) {
            InputTable* t = tabel_input_tampak(&d);
            return t ? t->t : nullptr;
        },
        0, 1, [](const Json& p) { return p["water"]["points"][0][1].get<double>(); });
}

// The points of an interface polygon (an input table on the Interfaces step) through the
// real window.
TEST(TypedKeys, InterfacePointsKeepEveryKey) {
    Json awal = kavreno::project::new_project();
    awal["geometry"]["base"] = Json{{"top", 10.0}, {"layers", Json::array({20.0})}};
    awal["assign"] = Json::array({awal["materials"][0]["id"]});
    awal["regions"] = Json::array({Json{{"name", "Fill"},
                                        {"material", awal["materials"][0]["id"]},
                                        {"points", Json::parse("[[0.0, 10.0], [10.0, 10.0], [0.0, 14.5]]")}}});
    kavreno::project::susun_geometri(awal);
    lewat_jendela(
        awal, "geometry",
        [](WorkflowDialog& d) {
            InputTable* t = tabel_input_tampak(&d);
            return t ? t->t : nullptr;
        },
        2, 1, [](const Json& p) { return p["regions"][0]["points"][2][1].get<double>(); });
}

// View → Annotations: a line's first elevation through the real window.
TEST(TypedKeys, AnnotationsKeepEveryKey) {
    Json awal = kavreno::project::new_project();
    awal["annotations"] = Json::parse(
        R"([{"type": "line", "x1": 0.0, "y1": 2.5, "x2": 10.0, "y2": 2.0, "text": ""}])");
    lewat_jendela(
        awal, "annotations",
        [](WorkflowDialog& d) {
            InputTable* t = tabel_input_tampak(&d);
            return t ? t->t : nullptr;
        },
        0, 2, [](const Json& p) { return p["annotations"][0]["y1"].get<double>(); });
}

// The polygonal slip surface of the Analysis step: a point's elevation through the real
// window.
TEST(TypedKeys, PolygonalSurfaceKeepsEveryKey) {
    Json awal = kavreno::project::new_project();
    awal["analysis"]["surface"] = "polygonal";
    awal["analysis"]["polygon"] = Json::parse("[[2.0, 0.0], [12.0, -2.1244], [30.0, 0.0]]");
    lewat_jendela(
        awal, "analysis",
        [](WorkflowDialog& d) -> QTableWidget* {
            for (QTabWidget* tabs : d.findChildren<QTabWidget*>())
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->tabText(i) == QStringLiteral("Slip surface")) tabs->setCurrentIndex(i);
            jeda();
            InputTable* t = tabel_input_tampak(&d);
            return t ? t->t : nullptr;
        },
        1, 1, [](const Json& p) { return p["analysis"]["polygon"][1][1].get<double>(); });
}

// A table-kit table on its own: the record holds exactly the typed number.
TEST(TypedKeys, TableKitTableKeepsEveryKey) {
    for (Pembuka p : SEMUA)
        for (const char* teks : TEKS) {
            SCOPED_TRACE(std::string(nama(p)) + ", " + teks);
            QWidget w;
            auto* v = new QVBoxLayout(&w);
            Json rows = Json::parse(R"([{"x": 10.0, "y": 10.5}, {"x": 20.0, "y": 10.0}])");
            auto* tbl = new DataTable({Kolom(Json{{"header", "x"}, {"attr", "x"}, {"unit", "length"}}),
                                       Kolom(Json{{"header", "y"}, {"attr", "y"}, {"unit", "length"}})},
                                      [&rows]() -> Json& { return rows; }, [] { return Json{{"x", 0.0}, {"y", 0.0}}; });
            v->addWidget(tbl);
            aktifkan(&w);
            sunting(tbl->t, 0, 1, p, QString::fromLatin1(teks));
            EXPECT_EQ(rows[0]["y"].get<double>(), std::stod(teks));
            EXPECT_EQ(rows[0]["x"].get<double>(), 10.0);
        }
}

// The coordinate panel beside the drawing: the list it hands on holds the typed number.
TEST(TypedKeys, CoordinatePanelKeepsEveryKey) {
    for (Pembuka p : SEMUA)
        for (const char* teks : TEKS) {
            SCOPED_TRACE(std::string(nama(p)) + ", " + teks);
            PanelKoordinat panel;
            panel.set_titik({{10.0, 10.5}, {20.0, 10.0}});
            DaftarTitik terakhir;
            panel.diubah = [&](const DaftarTitik& pts) { terakhir = pts; };
            aktifkan(&panel);
            sunting(panel.tabel, 0, 2, p, QString::fromLatin1(teks));
            ASSERT_EQ(terakhir.size(), 2u);
            EXPECT_EQ(terakhir[0].second, std::stod(teks));
            EXPECT_EQ(terakhir[0].first, 10.0);
        }
}

namespace {

// The shown table of d whose current cell the table look frames, if any.
QTableView* tabel_berbingkai(QDialog& d) {
    for (QTableView* t : d.findChildren<QTableView*>())
        if (t->window() == &d && t->isVisible() && t->currentIndex().isValid()) return t;
    return nullptr;
}

// A project whose step dialogs show more tables: layers under an interface polygon,
// ground water, a nail and an annotation.
Json proyek_bertabel() {
    Json p = kavreno::project::new_project();
    p["geometry"]["base"] = Json{{"top", 10.0}, {"layers", Json::array({20.0})}};
    p["assign"] = Json::array({p["materials"][0]["id"]});
    p["regions"] = Json::array({Json{{"name", "Fill"},
                                     {"material", p["materials"][0]["id"]},
                                     {"points", Json::parse("[[0.0, 10.0], [10.0, 10.0], [0.0, 14.0]]")}}});
    kavreno::project::susun_geometri(p);
    p["water"]["type"] = "gwt";
    p["water"]["points"] = Json::parse("[[0.0, 2.0], [40.0, 2.0]]");
    for (const auto& [kind, rec] : kavreno::test::CONTOH_ELEMEN)
        if (std::string(kind) == "nails") p["reinforcement"]["nails"].push_back(Json::parse(rec));
    p["annotations"] = Json::parse(R"([{"type": "line", "x1": 0.0, "y1": 2.5, "x2": 10.0, "y2": 2.0, "text": ""}])");
    return p;
}

}  // namespace

// Every step dialog that opens with a table cell framed has the keyboard on that table:
// F2 or a typed digit edits the framed cell, and Enter ends the edit with the typed value
// kept and the dialog still open. A dialog that frames no cell is left as it opens.
TEST(TypedKeys, StepDialogsOpenWithTheKeyboardOnTheFramedCell) {
    const Json proyek[] = {kavreno::project::new_project(), proyek_bertabel()};
    std::set<std::string> berbingkai;
    for (const Json& awal : proyek)
        for (const auto& [kunci, judul] : TITLES)
            for (Pembuka p : {Pembuka::F2, Pembuka::Tombol}) {
                const std::string key(kunci);
                SCOPED_TRACE(key + ", " + nama(p));
                MainWindow w(&awal);
                uji::SkripLangkah s(w);
                s.aksi.push_back([&](WorkflowDialog& d) {
                    aktifkan(&d);
                    jeda(100);
                    QTableView* t = tabel_berbingkai(d);
                    if (!t) return;
                    berbingkai.insert(key);
                    QWidget* f = QApplication::focusWidget();
                    ASSERT_EQ(f, t) << "the keyboard is on " << (f ? f->metaObject()->className() : "nothing") << " '"
                                    << (f ? f->objectName().toStdString() : "") << "'";
                    const QModelIndex i = t->currentIndex();
                    // A list whose rows open in an editor of their own has no cell to type into.
                    if (!(i.flags() & Qt::ItemIsEditable) || t->editTriggers() == QAbstractItemView::NoEditTriggers)
                        return;
                    if (p == Pembuka::F2) {
                        QTest::keyClick(f, Qt::Key_F2);
                        jeda();
                    }
                    ketik(QStringLiteral("7"));
                    ASSERT_TRUE(QApplication::focusWidget());
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    jeda();
                    EXPECT_TRUE(d.isVisible()) << "Enter closed the dialog";
                    EXPECT_EQ(t->model()->index(i.row(), i.column()).data().toString().toStdString(), "7");
                });
                intip(w).open_step(key);
                uji::proses();
            }
    // The dialogs that open on a table: the layers to type into, the soils to choose from.
    EXPECT_TRUE(berbingkai.count("layers"));
    EXPECT_TRUE(berbingkai.count("materials"));
}

namespace {

// Qt's warnings about cell editors while it lives: an editor closed behind its view's back
// is one that opened or closed where the user did not ask.
class PesanEditor {
public:
    PesanEditor() { lama = qInstallMessageHandler(&PesanEditor::tangkap); }
    ~PesanEditor() { qInstallMessageHandler(lama); }
    std::string teks() const { return kumpulan(); }

private:
    static std::string& kumpulan() {
        static std::string s;
        return s;
    }
    static void tangkap(QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.contains(QStringLiteral("Editor")) || m.contains(QStringLiteral("editor")))
            kumpulan() += m.toStdString() + "\n";
    }
    QtMessageHandler lama;

public:
    void kosongkan() { kumpulan().clear(); }
};

// The cell the open editor of t edits, or an invalid index when none is open.
QModelIndex sel_editor(QTableWidget* t) {
    QLineEdit* ed = editor_sel(t);
    return ed ? t->indexAt(ed->geometry().center()) : QModelIndex();
}

struct Akhir {
    Qt::Key kunci;
    const char* nama;
};
const Akhir AKHIR[] = {{Qt::Key_Return, "Enter"}, {Qt::Key_Tab, "Tab"}, {Qt::Key_Down, "Down"}, {Qt::Key_Up, "Up"}};

// Edits cell (r, c) with a double click, from another cell of its row, and the typed text,
// and ends the edit with the key.
void sunting_lalu(QTableWidget* t, int r, int c, const QString& teks, Qt::Key kunci) {
    siapkan(t, r, c == 0 ? 1 : 0);
    jeda(QApplication::doubleClickInterval() + 100);
    klik_ganda(t, r, c);
    jeda(QApplication::doubleClickInterval() + 100);
    ASSERT_TRUE(editor_sel(t)) << "the double click opened no editor";
    ketik(teks);
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f);
    QTest::keyClick(f, kunci);
    jeda(120);
}

}  // namespace

// The issue's steps and their siblings: in Soil Layers of a project with three layers, the
// bottom of layer 2 (or its thickness) typed and the edit ended with Enter, Tab or an arrow.
// The value typed is stored and no editor opens by itself: after Enter and Tab the keyboard
// is on the table, the refill having framed the layer's thickness, so that the next key is
// the user's own choice of the framed cell; after an arrow only the cell moved to is edited;
// and Qt has closed no editor behind the view's back.
TEST(TypedKeys, SoilLayersOpenNoEditorAfterAnEdit) {
    const Json awal = kavreno::project::new_project();
    const struct {
        int c;
        const char* teks;
        const char* bawah;  // the bottom of layer 2 the edit gives
    } kasus[] = {{3, "-13", "-13"}, {1, "7", "-17"}};
    PesanEditor pesan;
    for (const auto& k : kasus)
        for (const Akhir& a : AKHIR) {
            SCOPED_TRACE(std::string(k.c == 3 ? "Bottom z " : "Thickness ") + k.teks + ", " + a.nama);
            pesan.kosongkan();
            MainWindow w(&awal);
            uji::SkripLangkah s(w);
            s.aksi.push_back([&](WorkflowDialog& d) {
                aktifkan(&d);
                auto* t = d.findChild<QTableWidget*>("LayerTable");
                ASSERT_TRUE(t);
                // Three layers of 10 m below the top at 0, as a new user makes them.
                for (QPushButton* b : d.findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("Add Soil Layer")) {
                        b->click();
                        b->click();
                    }
                jeda();
                ASSERT_EQ(t->rowCount(), 3);
                ASSERT_EQ(t->item(1, 3)->text(), "-20");
                sunting_lalu(t, 1, k.c, QString::fromLatin1(k.teks), a.kunci);
                EXPECT_EQ(t->item(1, 3)->text(), k.bawah);
                const int ke = a.kunci == Qt::Key_Down ? 2 : a.kunci == Qt::Key_Up ? 0 : 1;
                EXPECT_EQ(t->currentRow(), ke);
                if (ke == 1) {
                    // Enter and Tab end the edit: the refill frames the layer's thickness
                    // (Tab then moves on to its top, which is not edited).
                    EXPECT_EQ(editor_sel(t), nullptr) << "an editor opened on row " << sel_editor(t).row() + 1
                                                      << ", column " << sel_editor(t).column() + 1;
                    EXPECT_EQ(QApplication::focusWidget(), t);
                } else {
                    // An arrow moves to the same column of the next layer, whose editor opens
                    // as the current cell comes onto it: the one the user went to.
                    EXPECT_EQ(t->currentColumn(), k.c);
                    EXPECT_EQ(sel_editor(t), t->currentIndex());
                    EXPECT_EQ(QApplication::focusWidget(), editor_sel(t));
                }
                EXPECT_EQ(d.error->text(), "");
                d.buttons->button(QDialogButtonBox::Ok)->click();
            });
            intip(w).open_step("layers");
            uji::proses();
            const Json& base = w.proyek_terbuka()["geometry"]["base"];
            ASSERT_EQ(base["layers"].size(), 3u);
            EXPECT_EQ(-10.0 - base["layers"][1].get<double>(), std::stod(k.bawah));
            EXPECT_EQ(base["layers"][0].get<double>(), 10.0);
            EXPECT_EQ(base["layers"][2].get<double>(), 10.0);
            EXPECT_EQ(pesan.teks(), "");
        }
}

// The kit's own tables through the real window (the points of an interface polygon and of
// the water line) and a kit table whose page refills it and moves its current cell after
// every edit, as the layer table does: after Enter, Tab or an arrow the typed value is
// stored, and an open editor is only ever the one on the current cell, where Tab or the
// arrow moved it.
TEST(TypedKeys, TableKitTablesOpenOnlyTheCurrentCellAfterAnEdit) {
    PesanEditor pesan;
    auto periksa = [&](QTableWidget* t) {
        const QModelIndex e = sel_editor(t);
        if (e.isValid()) {
            EXPECT_EQ(e, t->currentIndex()) << "an editor on another cell than the current one";
        }
        EXPECT_EQ(pesan.teks(), "");
    };
    for (const Akhir& a : AKHIR) {
        SCOPED_TRACE(a.nama);
        {
            SCOPED_TRACE("a table refilled after every edit");
            pesan.kosongkan();
            QWidget w;
            auto* v = new QVBoxLayout(&w);
            Json rows = Json::parse(R"([{"x": 10.0, "y": 10.5}, {"x": 20.0, "y": 10.0}, {"x": 30.0, "y": 9.0}])");
            DataTable* tbl = nullptr;
            tbl = new DataTable({Kolom(Json{{"header", "x"}, {"attr", "x"}, {"unit", "length"}}),
                                 Kolom(Json{{"header", "y"}, {"attr", "y"}, {"unit", "length"}})},
                                [&rows]() -> Json& { return rows; }, [] { return Json{{"x", 0.0}, {"y", 0.0}}; }, "SI",
                                {}, [&] {
                                    // A page whose columns follow from each other shows them anew and
                                    // puts the current cell back on the edited row's first cell.
                                    const int r = tbl->t->currentRow();
                                    tbl->refresh();
                                    tbl->t->setCurrentCell(std::max(r, 0), 0);
                                });
            v->addWidget(tbl);
            aktifkan(&w);
            sunting_lalu(tbl->t, 1, 1, QStringLiteral("-5"), a.kunci);
            EXPECT_EQ(rows[1]["y"].get<double>(), -5.0);
            periksa(tbl->t);
            if (a.kunci == Qt::Key_Return) {
                EXPECT_EQ(editor_sel(tbl->t), nullptr);
            }
        }
        const struct {
            const char* langkah;
            int r, c;
        } halaman[] = {{"geometry", 1, 1}, {"water", 1, 1}};
        Json geo = kavreno::project::new_project();
        geo["geometry"]["base"] = Json{{"top", 10.0}, {"layers", Json::array({20.0})}};
        geo["assign"] = Json::array({geo["materials"][0]["id"]});
        geo["regions"] = Json::array({Json{{"name", "Fill"},
                                           {"material", geo["materials"][0]["id"]},
                                           {"points", Json::parse("[[0.0, 10.0], [10.0, 10.0], [0.0, 14.5]]")}}});
        kavreno::project::susun_geometri(geo);
        geo["water"]["type"] = "gwt";
        geo["water"]["points"] = Json::parse("[[0.0, 2.5], [20.0, 2.25], [40.0, 2.0]]");
        for (const auto& h : halaman) {
            SCOPED_TRACE(h.langkah);
            pesan.kosongkan();
            MainWindow w(&geo);
            uji::SkripLangkah s(w);
            s.aksi.push_back([&](WorkflowDialog& d) {
                aktifkan(&d);
                InputTable* it = tabel_input_tampak(&d);
                ASSERT_TRUE(it);
                sunting_lalu(it->t, h.r, h.c, QStringLiteral("1.5"), a.kunci);
                periksa(it->t);
                if (a.kunci == Qt::Key_Return) {
                    EXPECT_EQ(editor_sel(it->t), nullptr);
                }
                EXPECT_EQ(it->t->item(h.r, h.c)->text(), "1.5");
                d.buttons->button(QDialogButtonBox::Ok)->click();
            });
            intip(w).open_step(h.langkah);
            uji::proses();
            const Json& p = w.proyek_terbuka();
            const Json& pts = std::string(h.langkah) == "water" ? p["water"]["points"] : p["regions"][0]["points"];
            EXPECT_EQ(pts[static_cast<std::size_t>(h.r)][static_cast<std::size_t>(h.c)].get<double>(), 1.5);
        }
    }
}
