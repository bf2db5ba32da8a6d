// While one MCP tool call runs in the window, information, warning and error boxes are
// answered by themselves and their texts collected for the tool's answer; questions still ask.
#pragma once

#include "project/core/json_berkas.hpp"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QMessageBox;
class QWidget;

namespace kavreno::ui {

// One scope per tool call, never nested: entering replaces the prompter's warning and
// information boxes and routes every message box of the process here; leaving (however
// the block ends) puts everything back.
class pesan_otomatis {
public:
    pesan_otomatis();
    ~pesan_otomatis();
    pesan_otomatis(const pesan_otomatis&) = delete;
    pesan_otomatis& operator=(const pesan_otomatis&) = delete;

    // The texts answered so far, in order: "title: text".
    std::vector<std::string> teks;

    // out unchanged when nothing was collected; else out with "window_messages" (replaced
    // in place when present, else appended).
    project::Json tambah_ke(const project::Json& out) const;

    // The open scope, if any.
    static pesan_otomatis* aktif();
    void catat(const QString& judul, const QString& isi);

private:
    pesan_otomatis* lama_;
    std::shared_ptr<void> penanya_lama_;
};

// An information, warning or critical box: collected by the open scope, else shown as a
// real box with plain text.
void kotak_pesan(QWidget* parent, const QString& judul, const QString& isi);

// Runs a message box the program built: the open scope answers any but a question with the
// role of its escape button (else its default button, else 0) without showing it.
int jalankan_kotak(QMessageBox& box);

}  // namespace kavreno::ui
