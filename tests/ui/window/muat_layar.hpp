// The screen-fit check of one shown dialog, as a user would judge it: the frame, title bar
// included, inside the screen's available area, the button box in sight, and no label,
// check box, radio button, group title or combo box entry cut, elided or squeezed below the
// width its text needs, on every page of its tab widgets and stacked pages.
#pragma once

#include <QWidget>

class QTableView;

#include <string>
#include <vector>

// The faults found, one sentence each; empty when the dialog fits. The dialog must be
// shown; its pages are visited in turn and left at the first page. The texts inside
// `lepas_teks`, when given, are not held to their width (an area whose width is fixed by
// design); the frame and the buttons always are.
std::vector<std::string> periksa_dialog(QWidget& dialog, const QWidget* lepas_teks = nullptr);

// The cells of the given columns of a shown table, and their headings, that a user cannot
// read whole: a text wider than its cell (or, in a table that wraps its texts, one that
// needs more lines than its row shows), one sentence each.
std::vector<std::string> sel_terpotong(const QTableView& t, const std::vector<int>& kolom);

// The faults one per line, for a test message.
std::string gabung(const std::vector<std::string>& t);
