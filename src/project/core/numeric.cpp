#include "numeric.hpp"

#include "teks_angka.hpp"
#include "engine/numerik.hpp"
#include "json_berkas.hpp"
#include "teks_utf8.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace kavreno::project {

namespace {

// Every refusal inside the reader; it never leaves to_float.
struct Tolak {};

constexpr std::size_t PANJANG_MAKS = 256;
constexpr int SIMPUL_MAKS = 64;
constexpr double EKSPONEN_MAKS = 10000.0;
// Deeper nesting than the text length allows never occurs; the guard keeps the
// recursion bounded whatever the limits above become.
constexpr int KEDALAMAN_MAKS = 200;

bool digit(char c) { return c >= '0' && c <= '9'; }
bool huruf(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// The double of a decimal literal that the scanner has already checked: optional
// sign, digits with an optional fraction or a point and digits, optional exponent.
// Laid out in the grammar of baca_angka ("12." as "12", ".5" as "0.5"), which gives
// the nearest double and +-infinity beyond the range.
double nilai_literal(std::string_view s) {
    std::string t;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') t.push_back('-');
        ++i;
    }
    std::size_t awal = i;
    while (i < s.size() && digit(s[i])) ++i;
    t.append(i == awal ? std::string_view("0") : s.substr(awal, i - awal));
    if (i < s.size() && s[i] == '.') {
        ++i;
        std::size_t awal_frac = i;
        while (i < s.size() && digit(s[i])) ++i;
        if (i > awal_frac) {
            t.push_back('.');
            t.append(s.substr(awal_frac, i - awal_frac));
        }
    }
    t.append(s.substr(i));
    auto v = baca_angka(t);
    if (!v) throw Tolak{};
    return *v;
}

// The length of the decimal literal (without sign) that starts at s[i], or 0 when
// none starts there: digits with an optional fraction ("12", "12.5", "12."), or a
// point and digits (".5"), then an optional exponent that must have digits.
std::size_t panjang_literal(std::string_view s, std::size_t i) {
    std::size_t j = i;
    std::size_t n_int = 0, n_frac = 0;
    while (j < s.size() && digit(s[j])) ++j, ++n_int;
    if (j < s.size() && s[j] == '.') {
        std::size_t k = j + 1;
        while (k < s.size() && digit(s[k])) ++k, ++n_frac;
        if (n_int == 0 && n_frac == 0) return 0;
        j = k;
    } else if (n_int == 0) {
        return 0;
    }
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        std::size_t awal = k;
        while (k < s.size() && digit(s[k])) ++k;
        if (k > awal) j = k;  // an "e" without digits is left to the caller to refuse
    }
    return j - i;
}

// Whether the whole text is one plain decimal number with an optional sign.
bool angka_polos(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t n = panjang_literal(s, i);
    return n > 0 && i + n == s.size();
}

enum class Tok { Angka, Nama, Plus, Minus, Kali, Bagi, Pangkat, Buka, Tutup, Akhir };

struct Token {
    Tok jenis;
    std::string_view teks;
};

std::vector<Token> pecah(std::string_view s) {
    std::vector<Token> out;
    int kurung = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\f') {
            ++i;
            continue;
        }
        // Line breaks only join lines inside parentheses.
        if ((c == '\n' || c == '\r') && kurung > 0) {
            ++i;
            continue;
        }
        if (digit(c) || (c == '.' && i + 1 < s.size() && digit(s[i + 1]))) {
            std::size_t n = panjang_literal(s, i);
            if (n == 0) throw Tolak{};
            std::size_t j = i + n;
            // A number glued to a name, a digit or a point ("2pi", "2e", "1.2.3") is
            // malformed: there is no implicit multiplication.
            if (j < s.size() && (huruf(s[j]) || digit(s[j]) || s[j] == '.')) throw Tolak{};
            out.push_back({Tok::Angka, s.substr(i, n)});
            i = j;
            continue;
        }
        if (huruf(c)) {
            std::size_t j = i;
            while (j < s.size() && (huruf(s[j]) || digit(s[j]))) ++j;
            out.push_back({Tok::Nama, s.substr(i, j - i)});
            i = j;
            continue;
        }
        switch (c) {
            case '+': out.push_back({Tok::Plus, s.substr(i, 1)}); break;
            case '-': out.push_back({Tok::Minus, s.substr(i, 1)}); break;
            case '/': out.push_back({Tok::Bagi, s.substr(i, 1)}); break;
            case '*':
                if (i + 1 < s.size() && s[i + 1] == '*') {
                    out.push_back({Tok::Pangkat, s.substr(i, 2)});
                    ++i;
                } else {
                    out.push_back({Tok::Kali, s.substr(i, 1)});
                }
                break;
            case '(':
                ++kurung;
                out.push_back({Tok::Buka, s.substr(i, 1)});
                break;
            case ')':
                --kurung;
                out.push_back({Tok::Tutup, s.substr(i, 1)});
                break;
            default: throw Tolak{};
        }
        ++i;
    }
    out.push_back({Tok::Akhir, {}});
    return out;
}

enum class Jenis { Angka, Nama, Tanda, Operator, Panggil };

struct Simpul {
    Jenis jenis;
    Tok op = Tok::Akhir;  // the sign or operator
    double nilai = 0.0;   // a number's value
    std::string nama;     // a name or called function, lower case
    int kiri = -1;        // operand of a sign, argument of a call, left of an operator
    int kanan = -1;
};

// Recursive descent over the tokens, counting the size of the expression as it goes:
// 1 for the whole, 1 per number, 2 per name, 2 per sign, 2 per operator and 1 per call
// (whose function name is a name). Beyond the limit nothing more is built.
class Pengurai {
public:
    explicit Pengurai(const std::vector<Token>& t) : t_(t) {}

    int urai() {
        tambah(1);
        int akar = ekspresi(0);
        if (t_[pos_].jenis != Tok::Akhir) throw Tolak{};
        return akar;
    }

    const std::vector<Simpul>& simpul() const { return s_; }

private:
    const std::vector<Token>& t_;
    std::size_t pos_ = 0;
    std::vector<Simpul> s_;
    int ukuran_ = 0;

    void tambah(int n) {
        ukuran_ += n;
        if (ukuran_ > SIMPUL_MAKS) throw Tolak{};
    }

    int baru(Simpul s) {
        s_.push_back(std::move(s));
        return static_cast<int>(s_.size() - 1);
    }

    Tok lihat() const { return t_[pos_].jenis; }

    void dalam(int kedalaman) const {
        if (kedalaman > KEDALAMAN_MAKS) throw Tolak{};
    }

    int ekspresi(int d) {
        dalam(d);
        int kiri = suku(d);
        while (lihat() == Tok::Plus || lihat() == Tok::Minus) {
            Tok op = t_[pos_++].jenis;
            tambah(2);
            int kanan = suku(d);
            kiri = baru({Jenis::Operator, op, 0.0, {}, kiri, kanan});
        }
        return kiri;
    }

    int suku(int d) {
        int kiri = faktor(d);
        while (lihat() == Tok::Kali || lihat() == Tok::Bagi) {
            Tok op = t_[pos_++].jenis;
            tambah(2);
            int kanan = faktor(d);
            kiri = baru({Jenis::Operator, op, 0.0, {}, kiri, kanan});
        }
        return kiri;
    }

    int faktor(int d) {
        dalam(d);
        if (lihat() == Tok::Plus || lihat() == Tok::Minus) {
            Tok op = t_[pos_++].jenis;
            tambah(2);
            int operand = faktor(d + 1);
            return baru({Jenis::Tanda, op, 0.0, {}, operand, -1});
        }
        return pangkat(d);
    }

    int pangkat(int d) {
        int dasar = primer(d);
        if (lihat() == Tok::Pangkat) {
            ++pos_;
            tambah(2);
            int eksponen = faktor(d + 1);
            return baru({Jenis::Operator, Tok::Pangkat, 0.0, {}, dasar, eksponen});
        }
        return dasar;
    }

    int primer(int d) {
        const Token& tk = t_[pos_];
        if (tk.jenis == Tok::Angka) {
            ++pos_;
            tambah(1);
            return baru({Jenis::Angka, Tok::Akhir, nilai_literal(tk.teks), {}, -1, -1});
        }
        if (tk.jenis == Tok::Nama) {
            ++pos_;
            tambah(2);
            std::string nama(tk.teks);
            for (char& c : nama)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (lihat() != Tok::Buka) return baru({Jenis::Nama, Tok::Akhir, 0.0, std::move(nama), -1, -1});
            ++pos_;
            tambah(1);
            if (lihat() == Tok::Tutup) throw Tolak{};  // a call holds exactly one argument
            int arg = ekspresi(d + 1);
            if (lihat() != Tok::Tutup) throw Tolak{};
            ++pos_;
            return baru({Jenis::Panggil, Tok::Akhir, 0.0, std::move(nama), arg, -1});
        }
        if (tk.jenis == Tok::Buka) {
            ++pos_;
            int isi = ekspresi(d + 1);
            if (lihat() != Tok::Tutup) throw Tolak{};
            ++pos_;
            return isi;
        }
        throw Tolak{};
    }
};

constexpr double PI = 3.141592653589793;
constexpr double E = 2.718281828459045;

bool ganjil_bulat(double x) { return std::fmod(std::fabs(x), 2.0) == 1.0; }

// a ** b of two doubles as the expression language defines it: refusals for a zero
// base with a negative exponent and for a negative base with a fractional exponent
// (no real value); every other result, finite or not, is returned.
double pangkat_nyata(double a, double b) {
    if (b == 0.0) return 1.0;
    if (std::isinf(a)) {
        bool ganjil = ganjil_bulat(b);
        if (b > 0.0) return ganjil ? a : std::fabs(a);
        return ganjil ? std::copysign(0.0, a) : 0.0;
    }
    if (a == 0.0) {
        if (b < 0.0) throw Tolak{};
        return ganjil_bulat(b) ? a : 0.0;
    }
    bool negatif = false;
    if (a < 0.0) {
        if (b != std::floor(b)) throw Tolak{};
        a = -a;
        negatif = ganjil_bulat(b);
    }
    if (a == 1.0) return negatif ? -1.0 : 1.0;
    double r = engine::pangkat(a, b);
    return negatif ? -r : r;
}

double fungsi(const std::string& nama, double x) {
    if (nama == "sqrt") {
        if (x < 0.0) throw Tolak{};
        return std::sqrt(x);
    }
    if (nama == "abs") return std::fabs(x);
    if (nama == "log" || nama == "log10") {
        if (!(x > 0.0)) throw Tolak{};
        return nama == "log" ? std::log(x) : std::log10(x);
    }
    if (nama == "sin" || nama == "cos" || nama == "tan") {
        if (std::isinf(x)) throw Tolak{};
        return nama == "sin" ? std::sin(x) : nama == "cos" ? std::cos(x) : std::tan(x);
    }
    if (nama == "exp") {
        double r = std::exp(x);
        if (std::isfinite(x) && std::isinf(r)) throw Tolak{};
        return r;
    }
    throw Tolak{};  // a name outside the function table
}

double calc(const std::vector<Simpul>& s, int i) {
    const Simpul& n = s[static_cast<std::size_t>(i)];
    switch (n.jenis) {
        case Jenis::Angka: return n.nilai;
        case Jenis::Nama:
            if (n.nama == "pi") return PI;
            if (n.nama == "e") return E;
            throw Tolak{};
        case Jenis::Tanda: return calc(s, n.kiri) * (n.op == Tok::Minus ? -1.0 : 1.0);
        case Jenis::Panggil: return fungsi(n.nama, calc(s, n.kiri));
        case Jenis::Operator: {
            double a = calc(s, n.kiri);
            double b = calc(s, n.kanan);
            double r = 0.0;
            switch (n.op) {
                case Tok::Plus: r = a + b; break;
                case Tok::Minus: r = a - b; break;
                case Tok::Kali: r = a * b; break;
                case Tok::Bagi:
                    if (b == 0.0) throw Tolak{};
                    r = a / b;
                    break;
                case Tok::Pangkat:
                    if (!(std::fabs(b) <= EKSPONEN_MAKS)) throw Tolak{};  // exponent too large
                    r = pangkat_nyata(a, b);
                    break;
                default: throw Tolak{};
            }
            if (!std::isfinite(r)) throw Tolak{};  // invalid result or overflow
            return r;
        }
    }
    throw Tolak{};
}

std::string normal(std::string_view text) {
    std::string_view t = potong_spasi(text);
    std::string out;
    out.reserve(t.size());
    for (char c : t) {
        if (c == ',')
            out.push_back('.');
        else if (c == '^')
            out += "**";
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

std::optional<double> to_float(std::string_view text, std::optional<double> default_) {
    try {
        const std::string s = normal(text);
        if (s.empty() || jumlah_karakter(s) > PANJANG_MAKS) return default_;
        double v = 0.0;
        if (angka_polos(s)) {
            v = nilai_literal(s);
        } else {
            const std::vector<Token> token = pecah(s);
            Pengurai p(token);
            int akar = p.urai();
            v = calc(p.simpul(), akar);
        }
        if (!std::isfinite(v)) return default_;
        return v;
    } catch (const Tolak&) {
        return default_;
    } catch (const kavreno::Error&) {
        return default_;
    }
}

std::optional<double> baca_literal(std::string_view text) {
    if (!angka_polos(text)) return std::nullopt;
    try {
        return nilai_literal(text);
    } catch (const Tolak&) {
        return std::nullopt;
    }
}

std::optional<double> to_float_nilai(const Json& v, std::optional<double> default_) {
    return to_float(teks_nilai(v), default_);
}

bool expression_ambiguous(std::string_view s, const std::function<bool(const std::string&)>& scalar_ambiguous) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (!digit(s[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && digit(s[j])) ++j;
        // Further groups: a point or comma followed by at least one digit.
        while (j + 1 < s.size() && (s[j] == '.' || s[j] == ',') && digit(s[j + 1])) {
            j += 1;
            while (j < s.size() && digit(s[j])) ++j;
        }
        if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
            std::size_t k = j + 1;
            if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
            if (k < s.size() && digit(s[k])) {
                while (k < s.size() && digit(s[k])) ++k;
                j = k;
            }
        }
        if (scalar_ambiguous(std::string(s.substr(i, j - i)))) return true;
        i = j;
    }
    return false;
}

bool expression_ambiguous_nilai(const Json& v, const std::function<bool(const std::string&)>& scalar_ambiguous) {
    return expression_ambiguous(teks_nilai(v), scalar_ambiguous);
}

}  // namespace kavreno::project
