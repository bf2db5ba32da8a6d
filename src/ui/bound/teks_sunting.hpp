// What an editor of a dialog holds of a stored text: the whole text, editable, up to a size
// that still opens and types quickly; beyond it the start, read-only, with a sentence.
#pragma once

#include <QString>

#include <cstddef>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kavreno::ui {

// The longest text (in characters, Unicode code points) an editor holds whole and lets the
// user edit. Qt lays out every character an editor holds, on opening and again at every
// key typed: a field of this size opens in about a tenth of a second and keeps up with
// typing, so even a dialog of several such fields opens quickly; one of twenty million
// characters would take a quarter of a minute and gigabytes.
inline constexpr std::size_t HURUF_SUNTING = 100000;

// The number of characters (code points) of a text.
std::size_t jumlah_huruf(const QString& teks);

// Whether an editor holds this text whole: no more than HURUF_SUNTING characters.
bool muat_sunting(const QString& teks);

// Gives an editor a stored text. A text that fits is held whole and editable, without
// Qt's own limit of 32767 characters on a line edit, which would cut a longer text and
// hand the cut text back. A longer one is shown as its start (`potong_tampil`), read-only,
// with the caret at the start: an editor that cannot hold the text never hands a cut text
// back, and its owner keeps the stored one. Returns whether the text is held whole.
bool isi_editor(QLineEdit* editor, const QString& teks);
bool isi_editor(QPlainTextEdit* editor, const QString& teks);

// The sentence shown under an editor whose text is too long to edit here, `cara` saying how
// to change it: "This text of N characters is too long to edit here and is kept whole. "
// followed by `cara`.
QString kalimat_terlalu_panjang(const QString& teks, const QString& cara);

// How a text too long for a form's field is changed, where the field does not know its
// command path.
inline constexpr const char* CARA_UMUM = "To change it, use the edit or set command of the command line.";

// The caption (`caption`) that carries that sentence under such an editor, marked with the
// property CATATAN_PANJANG: made for `teks`, hidden (and so taking no room) when the editor
// holds the text whole. `atur_catatan_panjang` changes it for another text once it is
// placed in its dialog.
inline constexpr const char* CATATAN_PANJANG = "_catatan_panjang";
QLabel* catatan_panjang(const QString& teks, const QString& cara);
void atur_catatan_panjang(QLabel* catatan, const QString& teks, const QString& cara);

}  // namespace kavreno::ui
