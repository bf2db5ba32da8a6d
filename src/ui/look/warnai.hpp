// Red warning and error lines in the window's command log: colouring blocks of a plain
// text log and appending text coloured the same way.
#pragma once

#include <QString>

class QPlainTextEdit;

namespace kavreno::ui {

// Colours the blocks from n0 to the end of the log: red for warning lines and their
// blank-indented continuations (all red with paksa), the palette's text colour otherwise.
void warnai(QPlainTextEdit* log, int n0, bool paksa = false);

// Appends text as a new paragraph and colours exactly the blocks it fills, also when the
// log dropped old blocks at its maximum block count.
void tulis(QPlainTextEdit* log, const QString& text, bool paksa = false);

}  // namespace kavreno::ui
