#include "ui/cmdline/session_jendela.hpp"

#include <utility>

namespace kavreno::ui::cmdline {

SessionJendela::SessionJendela(TuanRumah& w, std::string sumber) : app::Session(w.dokumen()), w_(w) {
    riwayat_sumber = std::move(sumber);
}

SessionJendela::~SessionJendela() {
    // Not ended: what the line changed stays, as the window's own.
    if (kait_) selesai();
}

void SessionJendela::mulai() {
    if (!kait_) kait_ = std::exchange(w_.dokumen().jurnal, nullptr);
    // Not a copy of the project: the document keeps what a command replaces.
    w_.dokumen().tandai();
}

bool SessionJendela::berubah() const {
    app::Dokumen& d = w_.dokumen();
    if (!d.bertanda()) return false;
    const Json* asal = d.asal();
    return asal && !app::sama_nilai(d.project(), *asal);
}

void SessionJendela::kembalikan() {
    w_.dokumen().pulihkan();
    selesai();
}

Json SessionJendela::ambil() {
    std::optional<Json> baru = w_.dokumen().pulihkan(true);
    selesai();
    return baru ? std::move(*baru) : Json(w_.dokumen().project());
}

void SessionJendela::selesai() {
    w_.dokumen().lepas_tanda();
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
    if (app::Dokumen& d = w_.dokumen(); d.bertanda()) {
        d.lepas_tanda();
        d.tandai();
    }
    if (!w_.result()) throw app::CommandError("The analysis did not run; see the message in the window.");
    tak_ditulis_balik = w_.tak_ditulis_balik();
    return *result;
}

}  // namespace kavreno::ui::cmdline
