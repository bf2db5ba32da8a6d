#include "ui/cmdline/session_jendela.hpp"

#include <utility>

namespace kavreno::ui::cmdline {

SessionJendela::SessionJendela(TuanRumah& w, std::string sumber) : app::Session(w.dokumen()), w_(w) {
    riwayat_sumber = std::move(sumber);
}

SessionJendela::~SessionJendela() {
    if (kait_) w_.dokumen().jurnal = std::move(*kait_);
}

void SessionJendela::mulai() {
    if (!kait_) kait_ = std::exchange(w_.dokumen().jurnal, nullptr);
    awal_ = w_.dokumen();
}

bool SessionJendela::berubah() const { return awal_ && !app::sama_nilai(w_.dokumen().project(), awal_->project()); }

void SessionJendela::kembalikan() {
    if (awal_) w_.dokumen() = std::move(*awal_);
    selesai();
}

Json SessionJendela::ambil() {
    Json baru = std::move(w_.dokumen().isi());
    kembalikan();
    return baru;
}

void SessionJendela::selesai() {
    awal_.reset();
    if (kait_) w_.dokumen().jurnal = std::move(*kait_);
    kait_.reset();
}

const Json& SessionJendela::run() {
    {
        // The window's run makes its own step, journalled as the window's.
        app::Dokumen& d = w_.dokumen();
        if (kait_) d.jurnal = *kait_;
        struct Lepas {
            app::Dokumen& d;
            bool tahan;
            ~Lepas() {
                if (tahan) d.jurnal = nullptr;
            }
        } lepas{d, kait_.has_value()};
        w_.run_analysis();
    }
    // What the run did is the window's already: the line goes on from there.
    if (awal_) awal_ = w_.dokumen();
    if (!w_.result()) throw app::CommandError("The analysis did not run; see the message in the window.");
    return *result;
}

}  // namespace kavreno::ui::cmdline
