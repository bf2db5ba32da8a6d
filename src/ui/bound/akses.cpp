/*
 * Tidies each top-level window, shortly after it is shown, for keyboard and screen-reader use. An
 * event filter on the application catches the Show event and queues one pass for the next turn of
 * the event loop. That pass names controls that have no accessible name, settles which button of a
 * dialog is the default, and moves the focus to a table that has a current cell. Names are worked
 * out from geometry: label and control rectangles are compared in the coordinates of their common
 * window, with group, dock and dialog titles as fallbacks.
 */
#include "ui/bound/akses.hpp"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace kavreno::ui::akses {

namespace {

// Object name of the installed filter, by which install recognises that the application already
// has one.
const char* const PENANDA = "_kavreno_akses";

template <class T>
bool jenis(const QWidget* w) {
    return qobject_cast<const T*>(w) != nullptr;
}

bool spin_atau_combo(const QWidget* w) { return jenis<QAbstractSpinBox>(w) || jenis<QComboBox>(w); }

// findChildren also descends into child windows, so the window() test keeps out the buttons of a
// nested dialog. isVisibleTo also works before the dialog is on screen.
std::vector<QPushButton*> calon_tombol(QWidget* d) {
    std::vector<QPushButton*> out;
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->window() == d && b->isVisibleTo(d)) out.push_back(b);
    return out;
}

}  // namespace

bool BUKAN(const QWidget* d) {
    return jenis<QMessageBox>(d) || jenis<QFileDialog>(d) || jenis<QInputDialog>(d) || jenis<QProgressDialog>(d);
}

const QRegularExpression& TAG() {
    static const QRegularExpression re(QStringLiteral("<[^>]+>"));
    return re;
}

QString _teks_tombol(const QAbstractButton* b) {
    if (!b) return {};
    QString s = b->text();
    s.remove(QLatin1Char('&'));
    return s.trimmed();
}

// Tells whether d holds a field the user can type into now; hidden, disabled and read-only text
// fields do not count. The line edit inside an editable combo box does.
bool _ada_isian(QWidget* d) {
    if (!d) return false;
    for (QWidget* w : d->findChildren<QWidget*>()) {
        const bool jenis_isian =
            jenis<QLineEdit>(w) || jenis<QAbstractSpinBox>(w) || jenis<QTextEdit>(w) || jenis<QPlainTextEdit>(w);
        if (!jenis_isian || w->window() != d || !w->isVisibleTo(d) || !w->isEnabled()) continue;
        if (auto* te = qobject_cast<QTextEdit*>(w); te && te->isReadOnly()) continue;
        if (auto* pe = qobject_cast<QPlainTextEdit*>(w); pe && pe->isReadOnly()) continue;
        if (auto* le = qobject_cast<QLineEdit*>(w); le && le->isReadOnly()) continue;
        return true;
    }
    return false;
}

// Tries three sources in turn: the role in a button box, the known texts, then a closing button. A
// given tombol limits the result to its members; without it the visible buttons of d are gathered
// here.
QPushButton* tombol_utama(QWidget* d, std::optional<std::vector<QPushButton*>> tombol) {
    if (!d) return nullptr;
    const std::vector<QPushButton*> calon = tombol ? *tombol : calon_tombol(d);
    auto termasuk = [&](QAbstractButton* b) { return std::find(calon.begin(), calon.end(), b) != calon.end(); };
    const QDialogButtonBox::ButtonRole peran[] = {QDialogButtonBox::AcceptRole, QDialogButtonBox::YesRole,
                                                  QDialogButtonBox::ApplyRole};
    // The first visible box with a match wins. Inside a box the order of peran decides, so an
    // accept button beats an apply button that stands before it.
    for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>()) {
        if (box->window() != d || !box->isVisibleTo(d)) continue;
        for (auto role : peran)
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == role && qobject_cast<QPushButton*>(b) && termasuk(b))
                    return static_cast<QPushButton*>(b);
    }
    // The texts form the outer loop, so their order in UTAMA_TEKS outranks the order of the
    // buttons.
    for (const QString& t : UTAMA_TEKS)
        for (QPushButton* b : calon)
            if (_teks_tombol(b) == t) return b;
    // With something to type into, Enter on a closing button could throw the input away, so no
    // button is offered.
    if (_ada_isian(d)) return nullptr;
    for (QPushButton* b : calon) {
        const QString t = _teks_tombol(b);
        if (std::find(TUTUP.begin(), TUTUP.end(), t) != TUTUP.end()) return b;
    }
    return nullptr;
}

// Answers the text of the main button when it is the default afterwards, otherwise an empty text.
QString selaraskan_default(QWidget* d) {
    if (!d || !jenis<QDialog>(d) || BUKAN(d)) return {};
    const std::vector<QPushButton*> calon = calon_tombol(d);
    if (calon.empty()) return {};
    QPushButton* utama = tombol_utama(d, calon);
    // A main button with autoDefault off is not forced to be the default, but the other buttons
    // still lose that state below.
    if (utama && utama->autoDefault()) {
        if (!utama->isDefault()) utama->setDefault(true);
        return _teks_tombol(utama);
    }
    for (QPushButton* b : calon)
        if (b != utama && b->isDefault()) b->setDefault(false);
    return {};
}

// Example: "<b>R&&D &width:</b>" loses its tags, "&&" is parked as a null character, the mnemonic
// "&" goes, the parked character returns as "&", and the final colon is cut, giving "R&D width".
QString _teks_bersih(const QString& text) {
    QString s = text;
    s.remove(TAG());
    const QChar tanda(0);  // never part of a label's text
    s.replace(QStringLiteral("&&"), QString(tanda));
    s.remove(QLatin1Char('&'));
    s.replace(tanda, QLatin1Char('&'));
    s = s.simplified();
    while (s.endsWith(QLatin1Char(':'))) s.chop(1);
    // Cutting the colon of "Width :" leaves a space at the end, hence the second trim.
    return s.trimmed();
}

QString _teks(const QWidget* label) {
    if (auto* l = qobject_cast<const QLabel*>(label)) return _teks_bersih(l->text());
    if (auto* b = qobject_cast<const QAbstractButton*>(label)) return _teks_bersih(b->text());
    return {};
}

// win must be an ancestor of w, as mapTo requires.
QRect _kotak(const QWidget* w, const QWidget* win) {
    const QRect r = w->rect();
    return r.translated(w->mapTo(win, r.topLeft()));
}

// Looks at ancestors only, not at w itself, and stops before the enclosing window.
QAbstractItemView* _tabel_induk(const QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget())
        if (auto* v = qobject_cast<QAbstractItemView*>(p)) return v;
    return nullptr;
}

bool _dalam_penampil(const QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget())
        if (spin_atau_combo(p) || jenis<QAbstractItemView>(p)) return true;
    return false;
}

// Decides whether w is a focusable, visible input control that still lacks a name. A name already
// set is respected, which also makes a second pass over the same window harmless.
bool perlu_nama(const QWidget* w) {
    if (!w || !w->accessibleName().isEmpty()) return false;
    const bool kontrol = jenis<QLineEdit>(w) || jenis<QAbstractSpinBox>(w) || jenis<QComboBox>(w) ||
                         jenis<QSlider>(w) || jenis<QTextEdit>(w) || jenis<QPlainTextEdit>(w) ||
                         jenis<QAbstractItemView>(w);
    if (!kontrol) return false;
    if (std::find(FOKUS.begin(), FOKUS.end(), w->focusPolicy()) == FOKUS.end()) return false;
    if (!w->isVisibleTo(w->window())) return false;
    const QWidget* induk = w->parentWidget();
    // This line edit is the inner part of a spin or combo box, which carries the name itself.
    if (jenis<QLineEdit>(w) && induk && spin_atau_combo(induk)) return false;
    // Inside an item view just the editors placed in cells qualify; other inner parts belong to
    // the view.
    if (_dalam_penampil(w))
        return (jenis<QComboBox>(w) || jenis<QAbstractSpinBox>(w) || jenis<QLineEdit>(w)) && _tabel_induk(w) &&
               !(induk && spin_atau_combo(induk));
    return true;
}

QString _judul_wadah(const QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* g = qobject_cast<QGroupBox*>(p); g && !g->title().trimmed().isEmpty()) {
            QString t = g->title();
            t.remove(QLatin1Char('&'));
            return t.trimmed();
        }
        if (auto* dock = qobject_cast<QDockWidget*>(p); dock && !dock->windowTitle().trimmed().isEmpty())
            return dock->windowTitle().trimmed();
        // Tested after the title checks, so a floating dock, itself a window, still gives its
        // title.
        if (p->isWindow()) return {};
    }
    return {};
}

// Preference: the container title for item views, the nearest label on the left, the nearest label
// above, the container title, and last the title of a dialog.
QString pilih_nama(const QRect& r, const std::vector<CalonLabel>& labels, const QString& wadah, bool tampilan_item,
                   bool dialog, const QString& judul_dialog) {
    std::optional<std::pair<int, QString>> kiri, atas;
    for (const CalonLabel& e : labels) {
        const QRect& lr = e.kotak;
        const int tumpang = std::min(r.bottom(), lr.bottom()) - std::max(r.top(), lr.top());
        // The label must share at least 0.4 of the smaller height. A field with top 10 and bottom
        // 29 and a label with top 14, bottom 33 overlap by 29 - 14 = 15, above 0.4 * 20 = 8, so
        // they count as one row.
        if (lr.right() <= r.left() + TOL && tumpang >= 0.4 * std::min(lr.height(), r.height())) {
            const int jarak = r.left() - lr.right();
            // The strict comparison lets the earlier entry win a tie.
            if (!kiri || jarak < kiri->first) kiri = std::make_pair(jarak, e.teks);
        }
        const int horiz = std::min(r.right(), lr.right()) - std::max(r.left(), lr.left());
        // Above the control only a QLabel counts; a check box or radio button there is a choice of
        // its own.
        if (e.label && lr.bottom() <= r.top() + TOL && horiz > 0 && r.top() - lr.bottom() <= ATAS_MAKS) {
            const int jarak = r.top() - lr.bottom();
            if (!atas || jarak < atas->first) atas = std::make_pair(jarak, e.teks);
        }
    }
    if (tampilan_item && !wadah.isEmpty()) return wadah;
    if (kiri) return kiri->second;
    // A text of one or two characters above is passed over in favour of the container title.
    if (atas && atas->second.size() >= 3) return atas->second;
    if (!wadah.isEmpty()) return wadah;
    if (!dialog) return {};
    return judul_dialog.trimmed();
}

// The rectangles in labels must be in the coordinates of w's own window, as beri_nama collects
// them.
QString cari_nama(const QWidget* w, const std::vector<EntriLabel>& labels) {
    const QWidget* win = w->window();
    std::vector<CalonLabel> calon;
    calon.reserve(labels.size());
    for (const EntriLabel& e : labels) calon.push_back({e.kotak, e.teks, qobject_cast<QLabel*>(e.widget.data()) != nullptr});
    return pilih_nama(_kotak(w, win), calon, _judul_wadah(w), jenis<QAbstractItemView>(w), jenis<QDialog>(win),
                      win->windowTitle());
}

// Finds the cell under the centre of w, going through global coordinates because w may sit deeper
// than a direct child of the viewport. Under the heading "Load" in the row with index 2 it answers
// "Load, row 3"; outside every cell it answers an empty text.
QString nama_sel(const QWidget* w) {
    QAbstractItemView* view = _tabel_induk(w);
    if (!view || !view->model()) return {};
    const QPoint pusat = view->viewport()->mapFromGlobal(w->mapToGlobal(w->rect().center()));
    const QModelIndex idx = view->indexAt(pusat);
    if (!idx.isValid()) return {};
    QString head = view->model()->headerData(idx.column(), Qt::Horizontal, Qt::DisplayRole).toString();
    head.remove(TAG());
    head = head.simplified();
    const QString baris = QString::number(idx.row() + 1);
    if (head.isEmpty()) return QStringLiteral("Column ") + QString::number(idx.column() + 1) + QStringLiteral(", row ") + baris;
    return head + QStringLiteral(", row ") + baris;
}

// Answers how many controls received a name. Labels are collected completely before the first
// control is named, since the nearest one may come later in the child order.
int beri_nama(QWidget* window) {
    if (!window) return 0;
    std::vector<EntriLabel> labels;
    auto tambah = [&](QWidget* lb) {
        if (!lb->isVisibleTo(window)) return;
        const QString t = _teks(lb);
        if (t.isEmpty()) return;
        labels.push_back({lb, _kotak(lb, window), t});
    };
    // A control that is a label's buddy is announced with that label's text already; a
    // name set here would only hide it behind a poorer one.
    std::vector<const QWidget*> buddies;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        // A label with a buddy is no candidate for other controls. If it is hidden or empty, its
        // buddy is named like the rest.
        if (!l->buddy()) tambah(l);
        else if (l->isVisibleTo(window) && !_teks(l).isEmpty()) buddies.push_back(l->buddy());
    }
    for (QCheckBox* c : window->findChildren<QCheckBox*>()) tambah(c);
    for (QRadioButton* rb : window->findChildren<QRadioButton*>()) tambah(rb);
    int n = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !perlu_nama(w)) continue;
        if (std::find(buddies.begin(), buddies.end(), w) != buddies.end()) continue;
        const QString nama = _tabel_induk(w) ? nama_sel(w) : cari_nama(w, labels);
        if (nama.isEmpty()) continue;
        w->setAccessibleName(nama);
        ++n;
    }
    return n;
}

// Finds a table that has a current cell while the focus rests on nothing, the dialog itself, a
// button or a tab bar. Focus in another kind of control, such as a text field, is left where it
// is.
QAbstractItemView* tabel_terbingkai(QWidget* d) {
    if (!d || !jenis<QDialog>(d) || BUKAN(d)) return nullptr;
    QWidget* f = d->focusWidget();
    const bool lepas = !f || f == d || jenis<QPushButton>(f) || jenis<QToolButton>(f) || jenis<QTabBar>(f);
    if (!lepas) return nullptr;
    for (QTableView* t : d->findChildren<QTableView*>()) {
        if (t->window() != d || !t->isVisibleTo(d) || !t->isEnabled()) continue;
        if (std::find(FOKUS.begin(), FOKUS.end(), t->focusPolicy()) == FOKUS.end()) continue;
        if (t->currentIndex().isValid()) return t;
    }
    return nullptr;
}

bool fokus_ke_tabel(QWidget* d) {
    QAbstractItemView* t = tabel_terbingkai(d);
    if (!t) return false;
    t->setFocus(Qt::OtherFocusReason);
    return true;
}

// Runs for the events of every object, so the cheap type test comes first. It answers false
// throughout, which lets the window receive its Show event; the work waits until that event has
// been handled.
bool Penyelaras::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() != QEvent::Show || !obj->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(obj);
    if (!w->isWindow()) return false;
    // The window is the timer's context: one destroyed before the loop turns is skipped.
    QTimer::singleShot(0, w, [w] { _selaraskan(w); });
    return false;
}

void Penyelaras::_selaraskan(QWidget* window) {
    if (!window) return;
    // One try covers the three steps: an exception in one skips those after it, while changes
    // already made stay.
    try {
        beri_nama(window);
        selaraskan_default(window);
        fokus_ke_tabel(window);
    } catch (...) {
        // A correction that fails must never disturb the window.
    }
}

// Calling it again has no effect. The application owns the filter as its parent and deletes it.
void install(QCoreApplication* app) {
    if (!app) return;
    if (app->findChild<QObject*>(QString::fromLatin1(PENANDA), Qt::FindDirectChildrenOnly)) return;
    auto* f = new Penyelaras(app);
    f->setObjectName(QString::fromLatin1(PENANDA));
    app->installEventFilter(f);
}

}  // namespace kavreno::ui::akses
