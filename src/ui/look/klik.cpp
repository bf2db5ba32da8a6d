/*
 * Two application-wide event filters share their state through properties stored on the line edit
 * itself. The select-all filter queues a selection when focus comes from the keyboard or the
 * program; after a mouse focus it sets the mark and waits for the button release. FirstClickBlock
 * only sets that same mark, so the select-all filter must be installed too for its mark to have an
 * effect. Key presses and loss of focus clear the mark, and typed keys raise a count that cancels
 * a selection still waiting in the event loop.
 */
#include "ui/look/klik.hpp"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace kavreno::ui {

namespace {
F* g_filter_klik = nullptr;

void set_mark(QLineEdit* box, bool on) { box->setProperty(MARK, on); }

// A key that types, edits or moves; the modifiers alone type nothing.
bool mengetik(const QEvent* ev) {
    // An input method event with neither committed nor composed text changes nothing the user
    // typed, so it is not counted.
    if (ev->type() == QEvent::InputMethod) {
        const auto* im = static_cast<const QInputMethodEvent*>(ev);
        return !im->commitString().isEmpty() || !im->preeditString().isEmpty();
    }
    if (ev->type() != QEvent::KeyPress) return false;
    switch (static_cast<const QKeyEvent*>(ev)->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return false;
    default:
        return true;
    }
}
}  // namespace

// A box nobody has typed into lacks the property, and the invalid variant reads as 0.
int ketikan(const QLineEdit* box) { return box ? box->property(KETIKAN).toInt() : 0; }

void catat_ketikan(QLineEdit* box) {
    if (box) box->setProperty(KETIKAN, ketikan(box) + 1);
}

void pilih_semua_nanti(QLineEdit* box) {
    if (!box) return;
    QPointer<QLineEdit> p(box);
    // A key that reached the box since (the one that opened a cell editor, or one typed
    // before the loop turned) is the user's text: selecting it would let the next key
    // replace it.
    const int sejak = ketikan(box);
    // Filters run before the widget handles the event, and that handling may still move the caret,
    // so the selection waits one turn. If the count was 3 when queued and a key makes it 4,
    // nothing is selected.
    QTimer::singleShot(0, box, [p, sejak] {
        if (p && ketikan(p) == sejak) p->selectAll();
    });
}

F* FILTER_KLIK() { return g_filter_klik; }

QLineEdit* F::_kotak(QObject* obj) { return text_box(obj); }

void F::_pilih_semua_nanti(QLineEdit* box) { pilih_semua_nanti(box); }

bool F::eventFilter(QObject* obj, QEvent* ev) {
    if (!obj) return false;
    _saring(obj, ev);
    return false;
}

bool F::_saring(QObject* obj, QEvent* ev) {
    switch (ev->type()) {
    case QEvent::FocusIn: {
        QLineEdit* box = _kotak(obj);
        if (!box || box->isReadOnly()) return false;
        const Qt::FocusReason r = static_cast<QFocusEvent*>(ev)->reason();
        // The press that gave the focus goes on to place the caret, which would undo a selection
        // made now; the mark defers it to the release.
        if (r == Qt::MouseFocusReason) {
            set_mark(box, true);
        } else if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason ||
                   r == Qt::OtherFocusReason) {
            _pilih_semua_nanti(box);
        } else if (r == Qt::ActiveWindowFocusReason && !box->isModified()) {
            _pilih_semua_nanti(box);
            set_mark(box, true);
        }
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::FocusOut:
        if (QLineEdit* box = _kotak(obj)) {
            if (ev->type() != QEvent::InputMethod) set_mark(box, false);
            if (mengetik(ev)) catat_ketikan(box);
        }
        return false;
    case QEvent::MouseButtonRelease: {
        // Only the line edit itself is tested: the mouse reaches it directly, even inside a spin
        // box or combo box.
        auto* le = qobject_cast<QLineEdit*>(obj);
        if (le && le->property(MARK).toBool()) {
            set_mark(le, false);
            // Text already selected at the release was dragged over by the user and is kept.
            if (!le->hasSelectedText()) _pilih_semua_nanti(le);
        }
        return false;
    }
    default:
        return false;
    }
}

void pasang_klik_pilih_semua(QCoreApplication* app) {
    if (g_filter_klik || !app) return;
    g_filter_klik = new F();  // no parent: it lives for the rest of the run
    app->installEventFilter(g_filter_klik);
}

QLineEdit* text_box(QObject* obj) {
    if (auto* le = qobject_cast<QLineEdit*>(obj)) return le;
    if (auto* sb = qobject_cast<QAbstractSpinBox*>(obj)) return sb->findChild<QLineEdit*>();
    if (auto* cb = qobject_cast<QComboBox*>(obj)) return cb->isEditable() ? cb->lineEdit() : nullptr;
    return nullptr;
}

bool in_item_view(QWidget* w) {
    // The window test comes first, so a dialog opened from a table does not count as inside it.
    for (QWidget* a = w ? w->parentWidget() : nullptr; a; a = a->parentWidget()) {
        if (a->isWindow()) return false;
        if (qobject_cast<QAbstractItemView*>(a)) return true;
    }
    return false;
}

bool FirstClickBlock::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() != QEvent::FocusIn) return false;
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w) return false;
    const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
    if (std::find(REASONS.begin(), REASONS.end(), r) == REASONS.end()) return false;
    QLineEdit* box = text_box(obj);
    // Cell editors in item views are left out, so a click there places the caret.
    if (!box || box->isReadOnly() || in_item_view(box)) return false;
    box->setProperty(MARK, true);
    return false;
}

void install(QCoreApplication* app) {
    if (!app) return;
    if (app->property("_kavreno_first_click").value<QObject*>()) return;
    auto* f = new FirstClickBlock(app);
    app->setProperty("_kavreno_first_click", QVariant::fromValue<QObject*>(f));
    app->installEventFilter(f);
}

}  // namespace kavreno::ui
