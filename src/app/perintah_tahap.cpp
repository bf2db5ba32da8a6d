// Stages and analyses, the slip-surface conversion, the seismic coefficients, and the
// shared command history (history and replay).
#include "perintah.hpp"

#include "kata_angka.hpp"
#include "engine/cari.hpp"
#include "project/core/teks_angka.hpp"
#include "project/halaman/bidang_input.hpp"
#include "project/core/json_access.hpp"
#include "project/core/gempa_beban.hpp"
#include "project/core/konversi.hpp"
#include "project/pengguna/riwayat.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"
#include "project/core/teks_utf8.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace kavreno::app {

using namespace kavreno::project;

namespace {

// The 0-based position of a number word counted from 1; the operation checks the range.
std::int64_t posisi(const std::string& w) {
    const std::int64_t n = std::clamp<std::int64_t>(kata_int(w), -(std::int64_t{1} << 62), std::int64_t{1} << 62);
    return n - 1;
}

// Where adding a stage after stage k of n changes a project whose stages needed no completing:
// the entry of stage k (brought up to date) and the one after it (the new stage), the active
// stage's own members and its number; no other stage entry and no other member.
Jejak jejak_tambah_tahap(std::size_t k, std::size_t n) {
    auto tahap = std::make_shared<Jejak>();
    tahap->larik = true;
    tahap->awal = k;
    tahap->akhir = n - k - 1;
    Jejak j;
    j.anggota.emplace_back("stages", std::move(tahap));
    j.anggota.emplace_back("stage", nullptr);
    for (std::string_view kk : TAHAP_KUNCI) j.anggota.emplace_back(std::string(kk), nullptr);
    for (std::string_view kk : ANALISIS_KUNCI) j.anggota.emplace_back(std::string(kk), nullptr);
    return j;
}

}  // namespace

Reply _c_stage(Session& s, const Pos& pos, const Json&) {
    Json p = s._salinan();
    // Completing the stages changes no entry: an added stage is looked for where it goes.
    const bool lengkap = lengkapi_tahap(p);
    if (pos.empty()) {
        Json data = Json::array();
        std::string t;
        const std::int64_t aktif = ke_int(kunci(p, "stage"));
        const Json& st = daftar(kunci(p, "stages"));
        for (std::size_t i = 0; i < st.size(); ++i) {
            const Json* nama = cari(st[i], "name");
            Json r = Json::object();
            r["no"] = static_cast<std::int64_t>(i + 1);
            r["name"] = nama ? *nama : Json("");
            r["active"] = static_cast<std::int64_t>(i) == aktif;
            t += (i ? "\n" : "") + std::string(r["active"].get<bool>() ? "*" : " ") + " " + std::to_string(i + 1) +
                 ": " + (nama ? teks_nilai(r["name"]) : "");
            data.push_back(std::move(r));
        }
        return {t, data};
    }
    const std::string w = pos[0];
    std::optional<Jejak> jejak;
    if (w == "add") {
        const std::size_t k = static_cast<std::size_t>(ke_int(kunci(p, "stage")));
        const std::size_t n = daftar(kunci(p, "stages")).size();
        tambah_tahap(p);
        if (lengkap) jejak = jejak_tambah_tahap(k, n);
    } else if (w == "delete") {
        _need(pos, 2, "stage delete <n>");
        hapus_tahap(p, posisi(pos[1]));
    } else if (w == "name") {
        _need(pos, 2, "stage name <text>");
        Json& e = item(daftar(kunci(p, "stages")), ke_int(kunci(p, "stage")));
        e["name"] = std::string(awal_karakter(gabung_kata(pos, 1), 60));
    } else if (w == "adopt") {
        _need(pos, 2, "stage adopt water|loads|reinforcement|earthwork|assign");
        adopsi_tahap(p, pos[1]);
    } else {
        pindah_tahap(p, posisi(w));
    }
    const std::int64_t k = ke_int(kunci(p, "stage"));
    const std::int64_t n = panjang(kunci(p, "stages"));
    // An added stage leaves the stages complete (the switch to it completed them).
    const std::string nama = w == "add" ? nama_tahap_lengkap(p) : nama_tahap(p);
    if (jejak)
        s.pasang(std::move(p), *jejak);
    else
        s.pasang(std::move(p));
    return {"Active stage: " + nama + " (" + teks_int(k + 1) + " of " + teks_int(n) + ")."};
}

Reply _c_analysis(Session& s, const Pos& pos, const Json&) {
    Json p = s._salinan();
    pastikan_analisis(p);
    if (pos.empty()) {
        sinkron_analisis(p);
        Json data = Json::array();
        std::string t;
        const std::int64_t aktif = ke_int(kunci(p, "analysis_no"));
        const Json& an = daftar(kunci(p, "analyses"));
        for (std::size_t i = 0; i < an.size(); ++i) {
            Json r = Json::object();
            r["no"] = static_cast<std::int64_t>(i + 1);
            r["method"] = kunci(an[i], "method");
            r["surface"] = kunci(an[i], "surface");
            r["active"] = static_cast<std::int64_t>(i) == aktif;
            t += (i ? "\n" : "") + std::string(r["active"].get<bool>() ? "*" : " ") + " " + std::to_string(i + 1) +
                 ": " + teks_nilai(r["method"]) + ", " + teks_nilai(r["surface"]);
            data.push_back(std::move(r));
        }
        return {t, data};
    }
    const std::string w = pos[0];
    if (w == "add") {
        tambah_analisis(p);
    } else if (w == "delete") {
        _need(pos, 2, "analysis delete <n>");
        hapus_analisis(p, posisi(pos[1]));
    } else {
        pindah_analisis(p, posisi(w));
    }
    const std::int64_t k = ke_int(kunci(p, "analysis_no"));
    const std::int64_t n = panjang(kunci(p, "analyses"));
    s.pasang(std::move(p));
    return {"Active analysis: Analysis " + teks_int(k + 1) + " (" + teks_int(k + 1) + " of " + teks_int(n) + ")."};
}

Reply _c_convert(Session& s, const Pos& pos, const Json&) {
    _need(pos, 1, "convert polygon [segments] | convert circle");
    std::int64_t n = 10;
    if (pos[0] == "polygon") {
        n = pos.size() > 1 ? kata_int(pos[1]) : 10;
        if (n < 1 || n > 100) throw CommandError("The number of segments is 1 to 100.");
    } else if (pos[0] != "circle") {
        throw CommandError("convert polygon [segments] | convert circle");
    }
    Json p;
    try {
        p = konversi_bidang(s.project(), pos[0], n);
    } catch (const kavreno::UserError& e) {
        throw CommandError(e.what());
    }
    const std::string bentuk = kunci(p, "analysis")["surface"].get<std::string>();
    s.pasang(std::move(p));
    return {"Slip surface converted to " + bentuk + "."};
}

Reply _c_seismic(Session& s, const Pos&, const Json& kv) {
    constexpr std::string_view BENTUK = "seismic alpha=<ag/g> S=<soil factor> [R=2] [avg=<avg/ag>] [kv=up|down]";
    if (!kv.contains("alpha") || !kv.contains("S")) throw CommandError(std::string(BENTUK));
    // A typed word that spells a non-finite value is read as such; the EN 1998-5 rule
    // refuses NaN, and coefficients that are not finite numbers.
    auto baca = [&](const char* k) {
        const std::string w = kv[k].get<std::string>();
        if (auto v = baca_desimal(w, true)) return *v;
        throw kavreno::UserError("could not convert string to float: '" + w + "'");
    };
    const double alpha = baca("alpha");
    const double S_ = baca("S");
    const double R = kv.contains("R") ? baca("R") : 2.0;
    const double avg = kv.contains("avg") ? baca("avg") : 0.0;
    auto [kh, kvv] = kh_kv_en1998(alpha, S_, R, avg);
    const std::string arah = kv.contains("kv") ? kv["kv"].get<std::string>() : "up";
    if (arah != "up" && arah != "down") throw CommandError("kv=up or kv=down.");
    if (arah == "down") kvv = -kvv;
    Json p = s._salinan();
    Json& ld = kunci(p, "loads");
    ld["kh"] = kh;
    ld["kv"] = kvv;
    ld["earthquake"] = true;
    s.pasang(std::move(p));
    return {"Kh = " + teks_tetap(kh, 4) + ", Kv = " + teks_tetap(kvv, 4) + " (EN 1998-5)."};
}

Reply _c_history(Session&, const Pos& pos, const Json&) {
    std::int64_t n = 30;
    if (!pos.empty()) {
        const auto v = baca_bulat(pos[0]);
        if (!v) throw CommandError("Usage: history [n]");
        n = *v;
    }
    const auto e = riwayat::baca().entri;
    if (e.empty()) return {"The command history is empty.", Json::array()};
    const std::int64_t jumlah = static_cast<std::int64_t>(e.size());
    const std::int64_t awal = std::max<std::int64_t>(0, jumlah - std::max<std::int64_t>(1, n));
    std::string t;
    Json data = Json::array();
    for (std::int64_t i = awal; i < jumlah; ++i) {
        std::string no = std::to_string(i + 1);
        if (no.size() < 5) no = std::string(5 - no.size(), ' ') + no;
        t += (i > awal ? "\n" : "") + no + "  " + riwayat::label(e[static_cast<std::size_t>(i)]);
        Json r = Json::object();
        r["n"] = i + 1;
        for (auto it = e[static_cast<std::size_t>(i)].begin(); it != e[static_cast<std::size_t>(i)].end(); ++it)
            if (it.key() != "n") r[it.key()] = *it;
        data.push_back(std::move(r));
    }
    return {t, data};
}

namespace {

// "a" or "a-b" with blanks allowed around the numbers and the dash.
bool baca_rentang(std::string_view w, std::int64_t& a, std::int64_t& b) {
    auto spasi = [&](std::size_t& i) {
        while (i < w.size() && std::isspace(static_cast<unsigned char>(w[i]))) ++i;
    };
    auto angka_ = [&](std::size_t& i, std::int64_t& out) {
        const std::size_t awal = i;
        while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i;
        if (i == awal) return false;
        out = *baca_bulat(w.substr(awal, i - awal));
        return true;
    };
    std::size_t i = 0;
    spasi(i);
    if (!angka_(i, a)) return false;
    spasi(i);
    b = a;
    if (i < w.size() && w[i] == '-') {
        ++i;
        spasi(i);
        if (!angka_(i, b)) return false;
        spasi(i);
    }
    return i == w.size();
}

std::string kata_pertama(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && !std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    std::string k(t.substr(0, i));
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

}  // namespace

Reply _c_replay(Session& s, const Pos& pos, const Json& kv) {
    const std::string usage = "Usage: replay <a>[-b]  (numbers from 'history').";
    std::int64_t a = 0, b = 0;
    if (pos.size() != 1 || !kv.empty() || !baca_rentang(pos[0], a, b)) throw CommandError(usage);
    const auto e = riwayat::baca().entri;
    const std::int64_t N = static_cast<std::int64_t>(e.size());
    if (!(1 <= a && a <= b && b <= N)) throw CommandError("History entries are numbered 1.." + teks_int(N) + ".");
    std::vector<std::string> blok;
    std::int64_t ran = 0;
    auto berhenti = [&](std::int64_t i) {
        std::string t;
        for (const std::string& x : blok) t += x + "\n";
        return Reply{t + "Stopped at entry " + teks_int(i) + ".", Json{{"ran", ran}}, false};
    };
    for (std::int64_t i = a; i <= b; ++i) {
        const Json& en = e[static_cast<std::size_t>(i - 1)];
        const Json* c = en.is_object() ? cari(en, "cmd") : nullptr;
        const std::string cmd(potong_spasi(c && c->is_string() ? c->get<std::string>() : std::string()));
        if (cmd.empty() || cmd.front() == '#') continue;
        if (cmd.starts_with(riwayat::AWALAN_TAK_DISIMPAN)) {
            // Skipping it would run the entries after it on a different project.
            blok.push_back(teks_int(i) + "> " + cmd + "\nThis command was longer than " +
                           teks_uint(riwayat::MAKS_PERINTAH) +
                           " characters, so the history kept only its beginning; it cannot run again.");
            return berhenti(i);
        }
        const std::string k = kata_pertama(cmd);
        if (k == "history" || k == "replay") continue;
        const Reply r = s.command(cmd);
        ++ran;
        blok.push_back(teks_int(i) + "> " + cmd + (r.text.empty() ? "" : "\n" + r.text));
        if (!r.ok) return berhenti(i);
    }
    if (ran == 0) return {"Nothing to replay.", Json{{"ran", ran}}};
    std::string t;
    for (std::size_t i = 0; i < blok.size(); ++i) t += (i ? "\n" : "") + blok[i];
    return {t, Json{{"ran", ran}}};
}

}  // namespace kavreno::app
