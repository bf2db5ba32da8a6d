#include "ui/bound/teks_tabel.hpp"

#include "dasar/errors.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/json_access.hpp"
#include "project/core/numeric.hpp"
#include "project/core/teks_utf8.hpp"
#include "ui/kit/tablekit.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace kavreno::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

bool numerik(const Json& d) {
    const std::string k = kolom_jenis(d);
    return k != "text" && k != "choice";
}

QString header(const Json& d) { return q(kolom_teks(d, "header")); }

QString kutip(const QString& f) {
    if (!f.contains(QLatin1Char('\t')) && !f.contains(QLatin1Char('"')) && !f.contains(QLatin1Char('\r')) &&
        !f.contains(QLatin1Char('\n')))
        return f;
    QString isi = f;
    isi.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + isi + QLatin1Char('"');
}

QString baris_teks(const QStringList& fields) {
    if (fields.size() == 1 && fields.front().isEmpty()) return QStringLiteral("\"\"\r\n");
    QStringList out;
    for (const QString& f : fields) out << kutip(f);
    return out.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
}

// Separated values: quotes open only at the start of a field, a doubled quote inside
// quotes is one quote, records end at LF, CR LF or a lone CR outside quotes.
std::vector<QStringList> pisah_csv(const QString& text, QChar sep) {
    std::vector<QStringList> out;
    QStringList rec;
    QString field;
    enum { AWAL_REKAMAN, AWAL_FIELD, DALAM, KUTIP, KUTIP_DALAM_KUTIP } st = AWAL_REKAMAN;
    auto simpan = [&] {
        if (field.size() > FIELD_MAKS)
            throw UserError("Line " + std::to_string(out.size() + 1) + " of the text holds a field longer than " +
                            std::to_string(FIELD_MAKS) + " characters; it cannot be read as table data.");
        rec << field;
        field.clear();
    };
    auto tutup = [&] {
        out.push_back(rec);
        rec.clear();
        st = AWAL_REKAMAN;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const bool akhir_baris = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        auto akhiri_baris = [&] {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
        };
        // A separator or a line end outside quotes closes the field (and the record).
        auto batas_field = [&] {
            if (c == sep) {
                simpan();
                st = AWAL_FIELD;
                return true;
            }
            if (!akhir_baris) return false;
            simpan();
            akhiri_baris();
            tutup();
            return true;
        };
        switch (st) {
        case AWAL_REKAMAN:
            if (akhir_baris) {
                akhiri_baris();
                tutup();  // an empty line: a record without fields
                break;
            }
            [[fallthrough]];
        case AWAL_FIELD:
            if (c == QLatin1Char('"')) st = KUTIP;
            else if (!batas_field()) {
                field += c;
                st = DALAM;
            }
            break;
        case DALAM:
            if (!batas_field()) field += c;
            break;
        case KUTIP:
            if (c == QLatin1Char('"')) st = KUTIP_DALAM_KUTIP;
            else field += c;
            break;
        case KUTIP_DALAM_KUTIP:
            if (c == QLatin1Char('"')) {
                field += c;
                st = KUTIP;
            } else if (!batas_field()) {
                field += c;
                st = DALAM;
            }
            break;
        }
        if (field.size() > FIELD_MAKS) simpan();
    }
    if (st != AWAL_REKAMAN) {
        simpan();
        tutup();
    }
    return out;
}

// Each line one field, split at every line break, quotes kept as typed.
std::vector<QStringList> pisah_baris(const QString& text) {
    static const QRegularExpression pemisah(QStringLiteral("\r\n|[\n\r\v\f\x1c\x1d\x1e\u0085\u2028\u2029]"));
    QStringList lines = text.split(pemisah);
    // A final line break closes the last line and opens none.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    std::vector<QStringList> out;
    for (const QString& l : lines) {
        if (l.size() > FIELD_MAKS)
            throw UserError("Line " + std::to_string(out.size() + 1) + " of the text holds a field longer than " +
                            std::to_string(FIELD_MAKS) + " characters; it cannot be read as table data.");
        out.push_back(QStringList{l});
    }
    return out;
}

QString lipat(const QString& s) { return s.trimmed().toCaseFolded(); }

bool kosong(const QStringList& rec) {
    for (const QString& f : rec)
        if (!f.trimmed().isEmpty()) return false;
    return true;
}

std::string awal_baris(std::size_t nomor) { return "Row " + std::to_string(nomor) + ": "; }

}  // namespace

QString teks_sel(const Json& v, const QString& titik) {
    if (v.is_null()) return {};
    if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.is_number_float()) {
        QString s = q(project::teks_angka(v.get<double>()));
        if (titik != QStringLiteral(".")) s.replace(QLatin1Char('.'), titik);
        return s;
    }
    if (v.is_number_unsigned()) return q(project::teks_uint(v.get<std::uint64_t>()));
    if (v.is_number_integer()) return q(project::teks_int(v.get<std::int64_t>()));
    if (v.is_string()) return q(v.get<std::string>());
    return q(project::teks_nilai(v));
}

QString tulis_teks_tabel(const std::vector<Json>& kolom, const Json& rows, const QString& titik) {
    QStringList judul;
    for (const Json& k : kolom) judul << header(k);
    QString out = baris_teks(judul);
    if (!rows.is_array()) return out;
    for (const Json& rec : rows) {
        QStringList f;
        for (const Json& k : kolom) {
            const std::string attr = kolom_teks(k, "attr");
            f << (rec.is_object() && rec.contains(attr) ? teks_sel(rec.at(attr), titik) : QString());
        }
        out += baris_teks(f);
    }
    return out;
}

bool kata(const QString& field) {
    // A decimal floating-point literal in the broad sense: sign, digits that may be
    // grouped by single underscores, an optional point and exponent, or inf/nan.
    static const QRegularExpression angka(
        QStringLiteral("^[+-]?(?:(?:\\d(?:_?\\d)*)?\\.\\d(?:_?\\d)*|\\d(?:_?\\d)*\\.?)(?:[eE][+-]?\\d(?:_?\\d)*)?$"
                       "|^[+-]?(?:inf|infinity|nan)$"),
        QRegularExpression::CaseInsensitiveOption);
    QString s = field.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (angka.match(s).hasMatch()) return false;
    return !project::to_float(field.toStdString()).has_value();
}

std::vector<Json> baca_teks_tabel(const QString& text_in, const std::vector<Json>& kolom,
                                 const std::function<Json()>& new_row, std::size_t sekarang, bool replace) {
    if (text_in.trimmed().isEmpty()) throw UserError("There are no rows to paste.");
    std::optional<QChar> sep;
    if (text_in.contains(QLatin1Char('\t'))) sep = QLatin1Char('\t');
    else if (text_in.contains(QLatin1Char(';'))) sep = QLatin1Char(';');
    else if (kolom.size() != 1) sep = QLatin1Char(',');
    QString text = text_in;
    qsizetype bom = 0;
    while (bom < text.size() && text[bom] == QChar(0xFEFF)) ++bom;
    text.remove(0, bom);

    std::vector<QStringList> recs = sep ? pisah_csv(text, *sep) : pisah_baris(text);

    std::size_t mulai = 0;
    if (!recs.empty()) {
        const QStringList& first = recs.front();
        bool cocok = static_cast<std::size_t>(first.size()) == kolom.size();
        for (std::size_t i = 0; cocok && i < kolom.size(); ++i)
            cocok = lipat(first[static_cast<qsizetype>(i)]) == lipat(header(kolom[i]));
        bool heading = false;
        bool ada_angka = false;
        for (const Json& k : kolom) ada_angka = ada_angka || numerik(k);
        if (!cocok && ada_angka && static_cast<std::size_t>(first.size()) == kolom.size()) {
            heading = true;
            for (std::size_t i = 0; heading && i < kolom.size(); ++i)
                if (numerik(kolom[i])) heading = kata(first[static_cast<qsizetype>(i)]);
        }
        if (cocok || heading) mulai = 1;
    }

    std::vector<Json> baru;
    for (std::size_t ri = mulai; ri < recs.size(); ++ri) {
        const std::size_t nomor = ri - mulai + 1;
        const QStringList& rec = recs[ri];
        if (kosong(rec)) continue;
        if (static_cast<std::size_t>(rec.size()) != kolom.size())
            throw UserError(awal_baris(nomor) + "expected " + std::to_string(kolom.size()) +
                            " columns in the displayed order.");
        Json row = new_row();
        if (!row.is_object()) row = Json::object();
        for (std::size_t c = 0; c < kolom.size(); ++c) {
            const Json& k = kolom[c];
            const QString& f = rec[static_cast<qsizetype>(c)];
            const std::string attr = kolom_teks(k, "attr");
            const std::string head = kolom_teks(k, "header");
            const std::string kind = kolom_jenis(k);
            if (kind == "text") {
                row[attr] = f.trimmed().toStdString();
            } else if (kind == "choice") {
                const std::string s = f.trimmed().toStdString();
                std::optional<Json> pilihan;
                const Json ch = k.contains("choices") ? k.at("choices") : Json::array();
                if (ch.is_array())
                    for (const Json& p : ch) {
                        if (!p.is_array() || p.size() < 2) continue;
                        const Json& key = p.at(0);
                        const std::string kt = key.is_string() ? key.get<std::string>() : project::teks_nilai(key);
                        const std::string lt =
                            p.at(1).is_string() ? p.at(1).get<std::string>() : project::teks_nilai(p.at(1));
                        if (kt == s || lt == s) {
                            pilihan = key;
                            break;
                        }
                    }
                if (!pilihan) throw UserError(awal_baris(nomor) + "unknown " + head + ".");
                row[attr] = *pilihan;
            } else {
                const std::string s = f.toStdString();
                const std::optional<double> v = project::to_float(s);
                if (!v) throw UserError(awal_baris(nomor) + head + " must be a finite number.");
                if (angka_ambigu(s)) throw UserError(awal_baris(nomor) + head + ": " + std::string(PESAN_ANGKA_AMBIGU));
                const std::optional<double> lo = kolom_batas(k, "lo"), hi = kolom_batas(k, "hi");
                const bool terbuka = k.contains("lo_open") && project::benar(k.at("lo_open"));
                if (lo && (*v < *lo || (terbuka && *v == *lo)))
                    throw UserError(awal_baris(nomor) + head + " is below its allowed range.");
                if (hi && *v > *hi) throw UserError(awal_baris(nomor) + head + " exceeds its allowed range.");
                row[attr] = *v;
            }
        }
        baru.push_back(std::move(row));
    }
    if (baru.empty()) throw UserError("There are no data rows.");
    if (baru.size() + (replace ? 0 : sekarang) > BARIS_MAKS) throw UserError("A table can contain at most 10000 rows.");
    return baru;
}

}  // namespace kavreno::ui
