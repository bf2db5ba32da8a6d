// The Qt side of the command language's exports: the application object that reports and
// pictures draw in, and the registration of the PDF writer with the scripting session.
#pragma once

namespace kavreno::app {

// Makes the Qt application object that reports and pictures need when no window runs
// (off-screen unless QT_QPA_PLATFORM says otherwise), once per process.
void _qt_app();

// Registers the PDF report writer and the application object above with the command
// language, so that its .pdf exports are written; done once at start by every program and
// test that carries Qt and exports reports.
void daftar_pengekspor_qt();

// Sends Qt's own messages to the program's log instead of the console, in every mode: its
// debug, information and warning words are the library's, not the program's, and a user
// at the console (or a client reading standard error) is not to meet them. Critical and
// fatal messages are logged and still written to standard error, as they come before a
// failure or an abort and are what is needed to tell why the process ended. Done first
// in main, before anything of Qt has run.
void pasang_pesan_qt();

}  // namespace kavreno::app
