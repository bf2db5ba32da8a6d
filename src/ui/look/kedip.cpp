#include "ui/look/kedip.hpp"

#include "ui/look/klik.hpp"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTextDocument>
#include <QTextEdit>

namespace kavreno::ui {

namespace {

KursorDiam* g_kursor_diam = nullptr;

// The plain-text or rich-text editor at w: w itself, or the editor whose viewport w is.
QWidget* editor_teks(const QWidget* w) {
    QWidget* e = const_cast<QWidget*>(w);
    if (!qobject_cast<QPlainTextEdit*>(e) && !qobject_cast<QTextEdit*>(e)) {
        auto* a = qobject_cast<QAbstractScrollArea*>(e ? e->parentWidget() : nullptr);
        if (!a || a->viewport() != e) return nullptr;
        e = a;
    }
    return qobject_cast<QPlainTextEdit*>(e) || qobject_cast<QTextEdit*>(e) ? e : nullptr;
}

QTextDocument* dokumen(QWidget* e) {
    if (auto* p = qobject_cast<QPlainTextEdit*>(e)) return p->document();
    if (auto* t = qobject_cast<QTextEdit*>(e)) return t->document();
    return nullptr;
}

}  // namespace

qsizetype panjang_editor(const QWidget* w) {
    if (!w) return -1;
    if (QLineEdit* box = text_box(const_cast<QWidget*>(w))) return box->text().size();
    if (QTextDocument* d = dokumen(editor_teks(w))) return d->characterCount() - 1;  // its last paragraph mark
    return -1;
}

KursorDiam::KursorDiam(QObject* parent) : QObject(parent), _asal(QGuiApplication::styleHints()->cursorFlashTime()) {}

bool KursorDiam::eventFilter(QObject* obj, QEvent* ev) {
    // Seen before the widget handles its focus, so an editor never starts a blink it would
    // stop again at once.
    if (ev->type() == QEvent::FocusIn && obj->isWidgetType()) ikuti(static_cast<QWidget*>(obj));
    return false;
}

void KursorDiam::ikuti(QWidget* w) {
    QObject::disconnect(_ubah);
    _editor = w;
    if (QLineEdit* box = text_box(w)) {
        _ubah = connect(box, &QLineEdit::textChanged, this, [this] { terapkan(); });
    } else if (QWidget* e = editor_teks(w)) {
        // The editor's document of this moment: one set later is followed from the editor's
        // next focus on.
        _ubah = connect(dokumen(e), &QTextDocument::contentsChanged, this, [this] { terapkan(); });
    }
    terapkan();
}

void KursorDiam::terapkan() {
    const bool diam = panjang_editor(_editor) > HURUF_KEDIP;
    if (diam == _diam) return;
    _diam = diam;
    // Every editor that blinks follows a change at once, the focused one included.
    QGuiApplication::styleHints()->setCursorFlashTime(diam ? 0 : _asal);
}

KursorDiam* KURSOR_DIAM() { return g_kursor_diam; }

void pasang_kursor_diam(QCoreApplication* app) {
    if (g_kursor_diam || !app) return;
    g_kursor_diam = new KursorDiam();  // no parent: it lives for the rest of the run
    app->installEventFilter(g_kursor_diam);
}

}  // namespace kavreno::ui
