// Display-only break opportunities for the window's rich-text views, so that a word of a
// million letters is laid out in lines as quickly as a million letters of prose.
#pragma once

#include <QString>

class QPlainTextEdit;

namespace kavreno::ui {

// The break added for display: a zero-width space, which Qt's layout may break a line at
// and which shows nothing.
inline constexpr char16_t PUTUS_TAMPIL = u'\u200B';
// The longest run of text characters without a break opportunity that a view is given.
inline constexpr int RUNTUN_TERPANJANG = 32;

// The HTML with a zero-width space put into each run of its text of more than `n`
// characters without a space, every `n` characters. Qt lays a line out that wraps at word
// boundaries or anywhere by looking for the end of the word first: on one unbroken word it
// does so again for every line, which makes the layout quadratic in the word's length.
// Tags, entities, comments and the contents of style and script elements are kept as they
// are; no break is put inside a surrogate pair, before a combining mark or around a
// zero-width joiner. Only for what a view shows: files and exports never get one.
QString putus_html(const QString& html, int n = RUNTUN_TERPANJANG);

// An editor of plain text wraps its lines at word boundaries only: a word longer than the
// line runs on with a horizontal scroll bar, where a break anywhere would again cost a
// search to the end of the word for every line. The text is the user's and is not touched.
void bungkus_kata(QPlainTextEdit* editor);

}  // namespace kavreno::ui
