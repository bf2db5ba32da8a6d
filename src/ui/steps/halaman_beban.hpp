// The Loads step page (surcharges and the earthquake tab) and the Water step page: what
// they offer beyond the step dialog itself, the runner of the EN 1998-5 estimate dialog.
#pragma once

#include <functional>

class QDialog;

namespace kavreno::ui {

// Runs the modal "Kh and Kv from EN 1998-5" dialog and returns its result code. The
// program runs it with exec(); tests fill it in and press OK or Cancel themselves.
using JalankanDialog = std::function<int(QDialog& dialog)>;
// Replaces the runner; an empty function restores exec().
void atur_jalankan_en(JalankanDialog f);

}  // namespace kavreno::ui
