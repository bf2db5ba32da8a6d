#include "serial.hpp"

#include "dasar/errors.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace kavreno::engine {

namespace {

constexpr std::string_view MAGIC = "KVRMODEL\x01";
constexpr int KEDALAMAN_MAKS = 64;

class Penulis {
public:
    std::string out;

    void u8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void teks(const std::string& s) {
        u64(s.size());
        out.append(s);
    }
    void titik(const Titik& t) {
        f64(t.x);
        f64(t.y);
    }
    void garis(const Polyline& p) {
        u64(p.size());
        for (const Titik& t : p) titik(t);
    }
    void opt_f64(const std::optional<double>& v) {
        boolean(v.has_value());
        if (v) f64(*v);
    }
    void opt_garis(const std::optional<Polyline>& v) {
        boolean(v.has_value());
        if (v) garis(*v);
    }
    void pasangan(const std::pair<double, double>& p) {
        f64(p.first);
        f64(p.second);
    }
    void json(const nlohmann::ordered_json& j) {
        using T = nlohmann::ordered_json::value_t;
        switch (j.type()) {
            case T::null: u8(0); break;
            case T::boolean: u8(1); boolean(j.get<bool>()); break;
            case T::number_integer: u8(2); u64(static_cast<std::uint64_t>(j.get<std::int64_t>())); break;
            case T::number_unsigned: u8(3); u64(j.get<std::uint64_t>()); break;
            case T::number_float: u8(4); f64(j.get<double>()); break;
            case T::string: u8(5); teks(j.get_ref<const std::string&>()); break;
            case T::array:
                u8(6);
                u64(j.size());
                for (const auto& e : j) json(e);
                break;
            case T::object:
                u8(7);
                u64(j.size());
                for (const auto& [k, v] : j.items()) {
                    teks(k);
                    json(v);
                }
                break;
            default: throw TypeError("A reinforcement value of this kind cannot be serialised.");
        }
    }
};

class Pembaca {
public:
    explicit Pembaca(std::string_view b) : buf(b) {}
    std::string_view buf;
    std::size_t pos = 0;

    [[noreturn]] static void rusak() { throw TypeError("The serialised model is damaged."); }
    void perlu(std::size_t n) const {
        if (n > buf.size() - pos) rusak();
    }
    std::uint8_t u8() {
        perlu(1);
        return static_cast<std::uint8_t>(buf[pos++]);
    }
    std::uint64_t u64() {
        perlu(8);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(buf[pos + i])) << (8 * i);
        pos += 8;
        return v;
    }
    // A count of items each taking at least `ukuran` bytes: bounded by what is left.
    std::size_t jumlah(std::size_t ukuran) {
        const std::uint64_t n = u64();
        if (n > (buf.size() - pos) / ukuran) rusak();
        return static_cast<std::size_t>(n);
    }
    double f64() { return std::bit_cast<double>(u64()); }
    bool boolean() {
        const std::uint8_t v = u8();
        if (v > 1) rusak();
        return v == 1;
    }
    std::string teks() {
        const std::size_t n = jumlah(1);
        std::string s(buf.substr(pos, n));
        pos += n;
        return s;
    }
    Titik titik() {
        const double x = f64();
        return {x, f64()};
    }
    Polyline garis() {
        const std::size_t n = jumlah(16);
        Polyline p;
        p.reserve(n);
        for (std::size_t i = 0; i < n; ++i) p.push_back(titik());
        return p;
    }
    std::optional<double> opt_f64() {
        if (!boolean()) return std::nullopt;
        return f64();
    }
    std::optional<Polyline> opt_garis() {
        if (!boolean()) return std::nullopt;
        return garis();
    }
    std::pair<double, double> pasangan() {
        const double a = f64();
        return {a, f64()};
    }
    nlohmann::ordered_json json(int kedalaman) {
        if (kedalaman > KEDALAMAN_MAKS) rusak();
        switch (u8()) {
            case 0: return nullptr;
            case 1: return boolean();
            case 2: return static_cast<std::int64_t>(u64());
            case 3: return u64();
            case 4: return f64();
            case 5: return teks();
            case 6: {
                const std::size_t n = jumlah(1);
                auto a = nlohmann::ordered_json::array();
                for (std::size_t i = 0; i < n; ++i) a.push_back(json(kedalaman + 1));
                return a;
            }
            case 7: {
                const std::size_t n = jumlah(9);
                auto o = nlohmann::ordered_json::object();
                for (std::size_t i = 0; i < n; ++i) {
                    std::string k = teks();
                    if (o.contains(k)) rusak();
                    o[k] = json(kedalaman + 1);
                }
                return o;
            }
            default: rusak();
        }
    }
};

}  // namespace

std::string serialisasi_model(const Model& m) {
    Penulis w;
    w.out.append(MAGIC);
    w.garis(m.permukaan);
    w.u64(m.region.size());
    for (const Region& r : m.region) {
        w.garis(r.titik);
        w.teks(r.tanah);
        w.u64(r.lubang.size());
        for (const Ring& l : r.lubang) w.garis(l);
    }
    w.u64(m.tanah.size());
    for (const auto& [kunci, t] : m.tanah) {
        w.teks(kunci);
        w.teks(t.nama);
        w.f64(t.gamma);
        w.f64(t.gamma_sat);
        w.f64(t.c);
        w.f64(t.phi);
        w.boolean(t.total);
        w.f64(t.X);
        w.boolean(t.kaku);
        w.opt_f64(t.ru);
        w.boolean(t.folia.has_value());
        if (t.folia)
            for (double v : *t.folia) w.f64(v);
        w.boolean(t.tak_mampat);
        w.opt_garis(t.piezo);
        w.f64(t.uc);
    }
    w.boolean(m.air.has_value());
    if (m.air) {
        const MukaAir& a = *m.air;
        w.garis(a.titik);
        w.teks(a.jenis);
        w.f64(a.ru);
        w.opt_garis(a.awal);
        w.opt_garis(a.isap);
        w.boolean(a.isoline.has_value());
        if (a.isoline) {
            w.u64(a.isoline->size());
            for (const Isoline& l : *a.isoline) {
                w.garis(l.garis);
                w.f64(l.nilai);
            }
        }
    }
    w.f64(m.gamma_w);
    w.f64(m.f_air);
    w.f64(m.Kh);
    w.f64(m.Kv);
    w.u64(m.beban.size());
    for (const Beban& b : m.beban) {
        w.f64(b.x1);
        w.f64(b.x2);
        w.f64(b.q1);
        w.f64(b.q2);
        w.f64(b.qh);
        w.opt_f64(b.lebar);
        w.opt_f64(b.z);
        w.pasangan(b.kk);
        w.boolean(b.variabel);
        w.boolean(b.hd.has_value());
        if (b.hd) w.pasangan(*b.hd);
    }
    w.pasangan(m.gG);
    w.u64(m.perkuatan.size());
    for (const auto& e : m.perkuatan) w.json(e);
    w.f64(m.retak);
    w.boolean(m.retak_berair);
    w.boolean(m.dicermin);
    w.boolean(m.gempa_sebaran.has_value());
    if (m.gempa_sebaran) {
        w.teks(m.gempa_sebaran->tag);
        w.teks(m.gempa_sebaran->bentuk);
        w.f64(m.gempa_sebaran->a);
        w.f64(m.gempa_sebaran->b);
    }
    w.f64(m.tol_geo);
    w.f64(m.w_min);
    w.f64(m.c_kaku_sisi);
    w.opt_f64(m.fs_perlu);
    return std::move(w.out);
}

Model muat_model(std::string_view bytes) {
    Pembaca r(bytes);
    r.perlu(MAGIC.size());
    if (bytes.substr(0, MAGIC.size()) != MAGIC) Pembaca::rusak();
    r.pos = MAGIC.size();
    Model m(r.garis());
    const std::size_t nr = r.jumlah(24);
    for (std::size_t i = 0; i < nr; ++i) {
        Ring titik = r.garis();
        std::string tanah = r.teks();
        const std::size_t nl = r.jumlah(8);
        std::vector<Ring> lubang;
        for (std::size_t j = 0; j < nl; ++j) lubang.push_back(r.garis());
        m.region.emplace_back(std::move(titik), std::move(tanah), std::move(lubang));
    }
    const std::size_t nt = r.jumlah(8);
    for (std::size_t i = 0; i < nt; ++i) {
        std::string kunci = r.teks();
        std::string nama = r.teks();
        const double gamma = r.f64();
        const double gamma_sat = r.f64();
        const double c = r.f64();
        const double phi = r.f64();
        Tanah t(std::move(nama), gamma, gamma_sat, c, phi);
        t.total = r.boolean();
        t.X = r.f64();
        t.kaku = r.boolean();
        t.ru = r.opt_f64();
        if (r.boolean()) {
            std::array<double, 4> f{};
            for (double& v : f) v = r.f64();
            t.folia = f;
        }
        t.tak_mampat = r.boolean();
        t.piezo = r.opt_garis();
        t.uc = r.f64();
        if (!m.tanah.emplace(std::move(kunci), std::move(t)).second) Pembaca::rusak();
    }
    if (r.boolean()) {
        Polyline titik = r.garis();
        MukaAir a(std::move(titik), r.teks());
        a.ru = r.f64();
        a.awal = r.opt_garis();
        a.isap = r.opt_garis();
        if (r.boolean()) {
            const std::size_t n = r.jumlah(16);
            std::vector<Isoline> iso;
            for (std::size_t i = 0; i < n; ++i) {
                Polyline g = r.garis();
                iso.push_back({std::move(g), r.f64()});
            }
            a.isoline = std::move(iso);
        }
        m.air = std::move(a);
    }
    m.gamma_w = r.f64();
    m.f_air = r.f64();
    m.Kh = r.f64();
    m.Kv = r.f64();
    const std::size_t nb = r.jumlah(40);
    for (std::size_t i = 0; i < nb; ++i) {
        const double x1 = r.f64(), x2 = r.f64(), q1 = r.f64(), q2 = r.f64();
        Beban b(x1, x2, q1, q2);
        b.qh = r.f64();
        b.lebar = r.opt_f64();
        b.z = r.opt_f64();
        b.kk = r.pasangan();
        b.variabel = r.boolean();
        if (r.boolean()) b.hd = r.pasangan();
        m.beban.push_back(b);
    }
    m.gG = r.pasangan();
    const std::size_t np = r.jumlah(1);
    for (std::size_t i = 0; i < np; ++i) m.perkuatan.push_back(r.json(0));
    m.retak = r.f64();
    m.retak_berair = r.boolean();
    m.dicermin = r.boolean();
    if (r.boolean()) {
        GempaSebaran g;
        g.tag = r.teks();
        g.bentuk = r.teks();
        g.a = r.f64();
        g.b = r.f64();
        m.gempa_sebaran = std::move(g);
    }
    m.tol_geo = r.f64();
    m.w_min = r.f64();
    m.c_kaku_sisi = r.f64();
    m.fs_perlu = r.opt_f64();
    if (r.pos != bytes.size()) Pembaca::rusak();
    return m;
}

}  // namespace kavreno::engine
