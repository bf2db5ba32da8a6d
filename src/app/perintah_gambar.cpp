// The `picture` command: the report pictures of the project, listed, added from the view
// the window draws, retitled and deleted.
#include "perintah.hpp"

#include "laporan/laporan_data.hpp"
#include "skema.hpp"
#include "dasar/teks.hpp"

#include "project/core/json_access.hpp"
#include "project/core/teks_utf8.hpp"

#include <cmath>

namespace kavreno::app {

using namespace kavreno::project;

namespace {

constexpr std::string_view USAGE_ADD = "Usage: picture add [view=2d|3d] [hm=1] [title=text]";
constexpr std::string_view USAGE_TD = "Usage: picture title <n> <text> | picture delete <n>";
constexpr std::string_view USAGE_ALL =
    "Usage: picture list | add [view=2d|3d] [hm=1] [title=\u2026] | title <n> <text> | delete <n>";

std::string kata(const Json& v) {
    return v.is_string() ? v.get<std::string>() : teks_nilai(v);
}

}  // namespace

OpsiGambar opsi_gambar(const Json& view, const Json& hm) {
    OpsiGambar o;
    o.view = huruf_kecil(kata(view));
    if (o.view != "2d" && o.view != "3d") throw CommandError("view: 2d or 3d.");
    Spec angka;
    angka.kind = "float";
    const Json v = _parse(hm.is_string() ? hm : Json(kata(hm)), angka, "hm");
    o.hm = v.get<double>();
    if (o.hm != 1.0 && o.hm != 1.5 && o.hm != 2.0 && o.hm != 3.0 && o.hm != 5.0)
        throw CommandError("hm (height multiplier): 1, 1.5, 2, 3 or 5.");
    return o;
}

Reply _c_picture(Session& s, const Pos& pos, const Json& kv) {
    const std::string aksi = pos.empty() ? "list" : huruf_kecil(pos[0]);
    const Json* ada = cari(s.project(), "pictures");
    if (aksi == "list") {
        if (pos.size() > 1 || !kv.empty()) throw CommandError("Usage: picture list");
        Reply r;
        r.data = Json::array();
        std::string teks;
        if (ada && ada->is_array()) {
            std::size_t n = 0;
            for (const Json& g : *ada) {
                ++n;
                const Json* t = g.is_object() ? cari(g, "title") : nullptr;
                const std::string judul = t ? kata(*t) : "";
                if (n > 1) teks += "\n";
                teks += std::to_string(n) + ": " + judul;
                r.data.push_back(Json{{"n", n}, {"title", judul}});
            }
        }
        r.text = teks.empty() ? "No pictures yet." : teks;
        return r;
    }
    Json baru = s.project();
    if (!baru.contains("pictures") || !baru["pictures"].is_array()) baru["pictures"] = Json::array();
    Json& daftar = baru["pictures"];
    std::string pesan;
    if (aksi == "add") {
        for (auto it = kv.begin(); it != kv.end(); ++it)
            if (it.key() != "view" && it.key() != "hm" && it.key() != "title") throw CommandError(std::string(USAGE_ADD));
        if (pos.size() > 1) throw CommandError(std::string(USAGE_ADD));
        const Json* view = cari(kv, "view");
        const Json* hm = cari(kv, "hm");
        const std::string png = gambar_view(s, view ? *view : Json("2d"), hm ? *hm : Json(1.0));
        const Json* t = cari(kv, "title");
        const std::string judul = t ? kata(*t) : "";
        daftar.push_back(Json{{"title", judul.empty() ? "Picture " + std::to_string(daftar.size() + 1) : judul},
                             {"png", base64_encode(png)}});
        pesan = "Picture " + std::to_string(daftar.size()) + " added to the report.";
    } else if (aksi == "title" || aksi == "delete") {
        if ((aksi == "title" && pos.size() < 3) || (aksi == "delete" && pos.size() != 2))
            throw CommandError(std::string(USAGE_TD));
        const std::size_t i = _index(daftar, pos[1], "pictures");
        const std::string nomor = std::to_string(i + 1);
        if (aksi == "title") {
            std::string judul = gabung_kata(pos, 2);
            judul = dasar::potong_tepi(judul);
            if (judul.empty()) judul = "Picture " + nomor;
            if (!daftar[i].is_object()) daftar[i] = Json::object();
            daftar[i]["title"] = judul;
            pesan = "Picture " + nomor + ": " + judul;
        } else {
            daftar.erase(daftar.begin() + static_cast<std::ptrdiff_t>(i));
            pesan = "Picture " + nomor + " deleted.";
        }
    } else {
        throw CommandError(std::string(USAGE_ALL));
    }
    // Pictures are no analysis input: one undo step outside the commit rule, result kept.
    std::optional<Json> hasil = s.result;
    s.tolak_ukuran(baru);
    s.dorong_undo();
    s.redo_stack.clear();
    s.ganti(std::move(baru));
    s.result = std::move(hasil);
    return {pesan};
}

}  // namespace kavreno::app
