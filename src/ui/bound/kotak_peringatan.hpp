// The warning box of the window and its pages: one function, so that a tool call and the
// tests answer it.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kavreno::ui {

// Every warning box of the window goes through one function, so that tests answer it: the
// parent, the title and the text (plain text). Empty: a real modal box.
using KotakPeringatan = std::function<void(QWidget*, const QString&, const QString&)>;
void atur_kotak_peringatan(KotakPeringatan k);
void peringatan(QWidget* parent, const QString& judul, const QString& teks);

}  // namespace kavreno::ui
