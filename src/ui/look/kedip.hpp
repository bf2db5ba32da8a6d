// The caret of an editor that holds a long text stands still: a blinking caret has the
// editor paint its line again at every blink, and Qt lays the whole line out for that.
#pragma once

#include <QObject>
#include <QPointer>

class QCoreApplication;
class QWidget;

namespace kavreno::ui {

// An editor whose text is longer than this many characters (UTF-16 code units, what Qt
// lays out) shows a steady caret. A blink of a line of this length costs well under a
// millisecond; a line of a million characters costs a third of a second every half second.
inline constexpr qsizetype HURUF_KEDIP = 10000;

// The length of the text of the editor a user types into at w (a line edit, a spin box's or
// an editable combo box's line edit, a plain-text or rich-text editor, the viewport of the
// last two counted as the editor), or -1 when w is none of them.
qsizetype panjang_editor(const QWidget* w);

// The caret rule. Only the widget with the keyboard focus shows a caret, so the
// application's cursor flash time (QStyleHints::cursorFlashTime, whose 0 means a steady
// caret and which every Qt editor follows, also while it blinks) is in effect a property of
// that one editor: the rule sets it to 0 while the focused editor holds more than
// HURUF_KEDIP characters and back to the platform's own time otherwise. It looks when a
// widget receives the focus (before the widget starts its blink) and whenever the focused
// editor's text changes, so a paste of a long text stops the blink and deleting it starts
// the blink again. It never consumes an event and never touches the text.
class KursorDiam : public QObject {
public:
    explicit KursorDiam(QObject* parent = nullptr);
    bool eventFilter(QObject* obj, QEvent* ev) override;

    // The platform's flash time in milliseconds, as read when the rule was installed.
    int asal() const { return _asal; }
    // Whether the caret stands still because of this rule right now.
    bool diam() const { return _diam; }
    // Follows w as the focused widget: watches its text and applies the rule.
    void ikuti(QWidget* w);

private:
    void terapkan();
    int _asal;
    bool _diam = false;
    QPointer<QWidget> _editor;
    QMetaObject::Connection _ubah;
};

// The installed rule, or none before the first install.
KursorDiam* KURSOR_DIAM();

// Installs the caret rule on the application once; a second call does nothing.
void pasang_kursor_diam(QCoreApplication* app);

}  // namespace kavreno::ui
