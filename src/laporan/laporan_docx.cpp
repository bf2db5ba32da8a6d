#include "laporan_docx.hpp"

#include "dasar/errors.hpp"
#include "laporan_berkas.hpp"
#include "laporan_html.hpp"
#include "laporan_zip.hpp"
#include "project/core/teks_angka.hpp"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kavreno::app {

using project::teks_int;

int setengah_poin(double pt) { return static_cast<int>(std::nearbyint(pt * 2.0)); }

namespace {

constexpr const char* NS_W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

struct Run {
    bool bold = false, italic = false, set_bi = false;
    double size = 0;
    std::string color, font;
};

std::string rpr(const Run& r) {
    std::string s;
    if (!r.font.empty()) s += "<w:rFonts w:ascii=\"" + xml_esc(r.font) + "\" w:hAnsi=\"" + xml_esc(r.font) + "\" w:cs=\"" + xml_esc(r.font) + "\"/>";
    if (r.bold || r.set_bi) s += r.bold ? "<w:b/>" : "<w:b w:val=\"0\"/>";
    if (r.italic || r.set_bi) s += r.italic ? "<w:i/>" : "<w:i w:val=\"0\"/>";
    if (!r.color.empty()) s += "<w:color w:val=\"" + r.color + "\"/>";
    if (r.size > 0) {
        const std::string hp = teks_int(setengah_poin(r.size));
        s += "<w:sz w:val=\"" + hp + "\"/><w:szCs w:val=\"" + hp + "\"/>";
    }
    return s.empty() ? s : "<w:rPr>" + s + "</w:rPr>";
}

// Text of a run: a line feed becomes a line break inside the run.
std::string teks_run(std::string_view t) {
    std::string s;
    std::size_t a = 0;
    while (true) {
        std::size_t b = t.find('\n', a);
        std::string_view part = t.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a);
        s += "<w:t xml:space=\"preserve\">" + xml_esc(part) + "</w:t>";
        if (b == std::string_view::npos) break;
        s += "<w:br/>";
        a = b + 1;
    }
    return s;
}

std::string run(std::string_view t, const Run& r = {}) { return "<w:r>" + rpr(r) + teks_run(t) + "</w:r>"; }

struct Para {
    std::string style;
    bool keep_next = false;
    std::optional<double> before{}, after{};
    std::string jc{};
};

std::string ppr(const Para& p) {
    std::string s;
    if (!p.style.empty()) s += "<w:pStyle w:val=\"" + p.style + "\"/>";
    if (p.keep_next) s += "<w:keepNext/>";
    if (p.before || p.after) {
        s += "<w:spacing";
        if (p.before) s += " w:before=\"" + teks_int(std::lround(*p.before * 20)) + "\"";
        if (p.after) s += " w:after=\"" + teks_int(std::lround(*p.after * 20)) + "\"";
        s += "/>";
    }
    if (!p.jc.empty()) s += "<w:jc w:val=\"" + p.jc + "\"/>";
    return s.empty() ? s : "<w:pPr>" + s + "</w:pPr>";
}

std::string para(const Para& p, const std::string& isi) { return "<w:p>" + ppr(p) + isi + "</w:p>"; }

struct Dokumen {
    std::string body;
    std::vector<ZipEntri> media;  // word/media/...
    std::vector<std::string> rels;
    int gambar_id = 0;

    // An inline picture of the given width; the height keeps the picture's proportions.
    std::string gambar(const std::string& png, double lebar_cm) {
        ++gambar_id;
        const std::string rid = "rIdImg" + teks_int(gambar_id);
        const std::string file = "image" + teks_int(gambar_id) + ".png";
        media.emplace_back("word/media/" + file, png);
        rels.push_back("<Relationship Id=\"" + rid + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/" + file + "\"/>");
        auto [w, h] = png_size(png);
        const long cx = std::lround(lebar_cm * 360000.0);
        const long cy = (w && h) ? std::lround(double(cx) * double(h) / double(w)) : std::lround(double(cx) * 0.68);
        const std::string id = teks_int(gambar_id), sx = teks_int(cx), sy = teks_int(cy);
        return "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + sx + "\" cy=\"" + sy +
               "\"/><wp:docPr id=\"" + id + "\" name=\"Picture " + id +
               "\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
               "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
               "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"" + id +
               "\" name=\"" + file + "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + rid +
               "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + sx +
               "\" cy=\"" + sy + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    }

    void styled(std::string_view text, double size, std::string_view color, bool bold = false, bool italic = false,
                std::string jc = "", std::optional<double> after = std::nullopt, std::optional<double> before = std::nullopt) {
        Run r{bold, italic, true, size, std::string(color), std::string(FONT)};
        body += para(Para{"", false, before, after, std::move(jc)}, run(text, r));
    }
};

// The width of a text in points at a size, generously: Arial's advance widths (the
// metrics of Liberation Sans) widened by 15 %, and digits at DejaVu Sans's 0.636 em, so
// that a column fits its numbers in whichever sans-serif face the word processor has for
// FONT (Word on Windows has FONT itself; LibreOffice on Linux falls back to DejaVu Sans).
double lebar_teks_pt(std::string_view s, double pt) {
    static constexpr short W[95] = {278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
                                    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
                                    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
                                    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
                                    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
                                    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
    double em = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= '0' && c <= '9') em += 0.636;
        else if (c >= 0x20 && c < 0x7F) em += W[c - 0x20] * 1.15 / 1000.0;
        else if (c >= 0xC0) em += 0.85;  // the lead byte of any other character
    }
    return em * pt;
}

// The widest space-free piece of a text (the narrowest a wrapping cell can become).
double kata_terlebar_pt(std::string_view s, double pt) {
    double m = 0;
    std::size_t a = 0;
    while (a <= s.size()) {
        std::size_t b = s.find_first_of(" \n", a);
        if (b == std::string_view::npos) b = s.size();
        m = std::max(m, lebar_teks_pt(s.substr(a, b - a), pt));
        a = b + 1;
    }
    return m;
}

}  // namespace

// Column widths in twentieths of a point for a table in the text width: every column at
// least as wide as its widest number and its longest word, the rest of the width shared
// by how much text each column holds.
std::vector<long> lebar_kolom_docx(const Blok& b, double head_pt, double body_pt, long tepi, long total) {
    const std::size_t n = b.header.size();
    std::vector<double> min(n, 0.0), mau(n, 0.0);
    for (std::size_t c = 0; c < n; ++c) {
        min[c] = kata_terlebar_pt(b.header[c], head_pt) * 1.08;  // headers are bold
        mau[c] = lebar_teks_pt(b.header[c], head_pt) * 1.08;
        for (const auto& row : b.rows) {
            if (c >= row.size()) continue;
            const std::string t = teks_sel(row[c]);
            const double w = lebar_teks_pt(t, body_pt);
            min[c] = std::max(min[c], sel_angka(row[c]) ? w : kata_terlebar_pt(t, body_pt));
            mau[c] = std::max(mau[c], w);
        }
    }
    std::vector<long> out(n);
    double smin = 0, smau = 0;
    for (std::size_t c = 0; c < n; ++c) {
        min[c] = min[c] * 20.0 + double(2 * tepi) + 20.0;  // cell margins and the borders
        mau[c] = std::max(min[c], mau[c] * 20.0 + double(2 * tepi) + 20.0);
        smin += min[c];
        smau += mau[c];
    }
    const double T = double(total);
    for (std::size_t c = 0; c < n; ++c) {
        double w;
        if (smau <= T) w = mau[c] + (T - smau) * mau[c] / smau;          // room to spare: share it
        else if (smin < T) w = min[c] + (T - smin) * (mau[c] - min[c]) / (smau - smin);
        else w = min[c] * T / smin;                                        // too wide at any rate
        out[c] = std::max(1L, std::lround(std::floor(w)));
    }
    return out;
}

namespace {

const std::string PAGE_BREAK = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";

std::string sel_teks(const std::vector<Sel>& row, std::size_t c) {
    if (c >= row.size() || std::holds_alternative<std::monostate>(row[c])) return {};
    return teks_sel(row[c]);
}

// Whether every number of a table fits its column on one line when the columns share the
// text width equally, with the default cell margins.
bool angka_muat(const Blok& b, double body_pt) {
    const double bagian = double(LEBAR_TEKS / long(b.header.size()));
    for (const auto& row : b.rows)
        for (std::size_t c = 0; c < row.size() && c < b.header.size(); ++c)
            if (sel_angka(row[c]) && lebar_teks_pt(teks_sel(row[c]), body_pt) * 20.0 + 2 * 108 + 20.0 > bagian) return false;
    return true;
}

std::string tabel_xml(const Blok& b) {
    const std::size_t n = b.header.size();
    auto align = _alignment(b.header, b.rows);
    const double head_pt = n > 6 ? 7.5 : 8.5;
    const double font = n >= 8 ? 6.8 : b.rows.size() > 30 ? 7.6 : 8.2;
    const double body_pt = double(setengah_poin(font)) / 2.0;
    // No widths of our own where the numbers fit: the file format wants a grid, and the
    // table gets the one a table appended to a document has, the text width in equal
    // shares. A word processor that keeps the grid (LibreOffice) splits a number too wide
    // for its share over two lines ("107.49" over "7"), whatever its cell's no-wrap mark,
    // and the halves read as other numbers: such a table gets columns as wide as its
    // numbers, and with eight columns or more narrower cell margins (about 1 mm).
    const bool sama = angka_muat(b, body_pt);
    const long tepi = !sama && n >= 8 ? 57 : 108;
    const std::vector<long> lebar = sama ? std::vector<long>(n, LEBAR_TEKS / long(n)) : lebar_kolom_docx(b, head_pt, body_pt, tepi, LEBAR_TEKS);
    std::string t = "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/><w:jc w:val=\"center\"/>"
                    "<w:tblLayout w:type=\"autofit\"/>";
    if (tepi != 108)
        t += "<w:tblCellMar><w:left w:w=\"" + teks_int(tepi) + "\" w:type=\"dxa\"/><w:right w:w=\"" + teks_int(tepi) +
             "\" w:type=\"dxa\"/></w:tblCellMar>";
    t += "<w:tblLook w:val=\"04A0\"/></w:tblPr><w:tblGrid>";
    for (std::size_t c = 0; c < n; ++c) t += "<w:gridCol w:w=\"" + teks_int(lebar[c]) + "\"/>";
    t += "</w:tblGrid><w:tr><w:trPr><w:tblHeader w:val=\"true\"/></w:trPr>";
    for (const auto& h : b.header) {
        Run r{true, false, false, head_pt, "1F3648", std::string(FONT)};
        t += "<w:tc><w:tcPr><w:shd w:fill=\"" + std::string(HEAD_BG) + "\"/><w:vAlign w:val=\"center\"/></w:tcPr>" +
             para(Para{"", false, std::nullopt, std::nullopt, "center"}, run(h, r)) + "</w:tc>";
    }
    t += "</w:tr>";
    static const std::map<std::string, std::string> word_align{{"left", "left"}, {"center", "center"}, {"right", "right"}};
    for (std::size_t i = 0; i < b.rows.size(); ++i) {
        t += "<w:tr>";
        for (std::size_t c = 0; c < n; ++c) {
            std::string tcpr = i % 2 == 1 ? "<w:shd w:fill=\"" + std::string(STRIPE) + "\"/>" : "";
            if (c < b.rows[i].size() && sel_angka(b.rows[i][c])) tcpr += "<w:noWrap/>";
            tcpr += "<w:vAlign w:val=\"center\"/>";
            Run r{false, false, false, font, "", std::string(FONT)};
            t += "<w:tc><w:tcPr>" + tcpr + "</w:tcPr>" +
                 para(Para{"", false, std::nullopt, 0.0, word_align.at(align[c])}, run(sel_teks(b.rows[i], c), r)) + "</w:tc>";
        }
        t += "</w:tr>";
    }
    t += "</w:tbl>";
    return t;
}

std::string styles_xml() {
    const std::string f = xml_esc(FONT);
    auto fonts = "<w:rFonts w:ascii=\"" + f + "\" w:hAnsi=\"" + f + "\" w:cs=\"" + f + "\"/>";
    auto judul = [&](const std::string& id, const std::string& nama, double pt, std::string_view warna, int lvl) {
        std::string s = "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + nama +
                        "\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>";
        if (lvl >= 0) s += "<w:outlineLvl w:val=\"" + teks_int(lvl) + "\"/>";
        const std::string hp = teks_int(setengah_poin(pt));
        s += "</w:pPr><w:rPr>" + fonts + "<w:b/><w:color w:val=\"" + std::string(warna) + "\"/><w:sz w:val=\"" + hp +
             "\"/><w:szCs w:val=\"" + hp + "\"/></w:rPr></w:style>";
        return s;
    };
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:styles xmlns:w=\"" + std::string(NS_W) + "\">";
    s += "<w:docDefaults><w:rPrDefault><w:rPr>" + fonts + "<w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/></w:rPr></w:rPrDefault>"
         "<w:pPrDefault><w:pPr><w:spacing w:after=\"100\"/></w:pPr></w:pPrDefault></w:docDefaults>";
    s += "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing "
         "w:after=\"100\"/></w:pPr><w:rPr>" + fonts + "<w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/></w:rPr></w:style>";
    s += judul("Title", "Title", 25, BRAND, -1);
    s += judul("Heading1", "heading 1", 12.5, BRAND, 0);
    s += judul("Heading2", "heading 2", 9.5, BRAND_SOFT, 1);
    s += "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/><w:tblPr><w:tblInd "
         "w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/><w:bottom "
         "w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>";
    s += "<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/><w:basedOn w:val=\"TableNormal\"/><w:pPr><w:spacing "
         "w:after=\"0\"/></w:pPr><w:tblPr><w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        s += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
    s += "</w:tblBorders></w:tblPr></w:style></w:styles>";
    return s;
}

}  // namespace

std::string docx_bytes(const Laporan& report_in, const std::string& title_in) {
    const Laporan report = _xml_safe(report_in);
    const std::string title = _xml_safe(title_in);
    const std::string stempel = waktu_utc();
    Dokumen d;
    d.body = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document xmlns:w=\"" + std::string(NS_W) +
             "\" xmlns:r=\"" + NS_R +
             "\" xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><w:body>";
    Rencana r = _plan(report);
    auto meta = _cover_meta(r.cover_rows, title);
    // Cover.
    std::string logo = baca_logo();
    // The package would hold a picture no word processor opens: the report is refused.
    if (!logo.empty() && png_size(logo).first == 0)
        throw kavreno::UserError("The cover logo " + LOGO_PATH() +
                                 " is not a PNG picture; the Word report was not written.");
    if (!logo.empty()) d.body += para(Para{"", false, 48.0, 10.0, "center"}, d.gambar(logo, 7.4));
    d.styled("SLOPE STABILITY ANALYSIS", 8.5, MUTED, true, false, "center", 4.0, 14.0);
    d.styled(title, 25, BRAND, true, false, "center", 4.0);
    d.styled("ANALYSIS REPORT", 10, MUTED, true, false, "center", 22.0);
    if (!meta.empty()) {
        d.body += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:jc w:val=\"center\"/></w:tblPr><w:tblGrid><w:gridCol "
                  "w:w=\"3000\"/><w:gridCol w:w=\"5000\"/></w:tblGrid>";
        for (const auto& [k, v] : meta) {
            Run rk{false, false, false, 9.5, std::string(MUTED), std::string(FONT)};
            Run rv{true, false, false, 9.5, "", std::string(FONT)};
            d.body += "<w:tr><w:tc>" + para(Para{"", false, {}, {}, "right"}, run(k, rk)) + "</w:tc><w:tc>" + para(Para{}, run(v, rv)) +
                      "</w:tc></w:tr>";
        }
        d.body += "</w:tbl>";
    }
    if (!r.notes.empty()) d.styled("Notes. " + r.notes, 8.5, MUTED, false, false, "", std::nullopt, 18.0);
    // The contents page and the page break after it stand in every report, also one
    // without numbered sections.
    d.body += PAGE_BREAK;
    d.styled("Table of Contents", 14, BRAND, true, false, "", 8.0);
    d.body += "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText xml:space=\"preserve\"> TOC \\o \"1-2\" \\h \\z \\u "
              "</w:instrText><w:fldChar w:fldCharType=\"separate\"/><w:t>" +
              xml_esc("Right-click here and choose \u201cUpdate Field\u201d to build the contents.") +
              "</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    d.body += PAGE_BREAK;
    // Body.
    long figure_no = 0;
    for (const PlanBagian& p : r.plan) {
        d.body += para(Para{"Heading1"}, run(p.number + ". " + p.title));
        for (std::size_t pos = 0; pos < p.blocks->size(); ++pos) {
            const Blok& b = (*p.blocks)[pos];
            auto sub = p.subs.find(pos);
            if (b.jenis == "p") {
                d.body += para(Para{}, run(b.judul, Run{false, false, false, 0, std::string(MUTED), ""}));
            } else if (b.jenis == "pre") {
                d.body += para(Para{}, run(b.judul, Run{false, false, false, 7, "", "Consolas"}));
            } else if (b.jenis == "h") {
                d.body += para(Para{"Heading2"}, run(sub->second.first + " " + sub->second.second));
            } else if (b.jenis == "table") {
                if (sub != p.subs.end()) d.body += para(Para{"Heading2"}, run(sub->second.first + " " + sub->second.second));
                // A table without columns is no valid Word table: its heading stays, the
                // table is left out.
                if (!b.header.empty()) d.body += tabel_xml(b);
                d.body += para(Para{"", false, std::nullopt, 1.0, ""}, "");
            } else if (b.jenis == "image") {
                if (b.png.empty()) continue;
                ++figure_no;
                const long lebar = _fit(b.png, 17.1 * 100, 11.5 * 100).first;
                d.body += para(Para{"", true, std::nullopt, 0.0, "center"}, d.gambar(b.png, double(lebar) / 100.0));
                d.body += para(Para{"", false, 3.0, 12.0, "center"},
                               run("Figure " + teks_int(figure_no) + ". " + b.judul,
                                   Run{false, true, false, 8, "52616D", std::string(FONT)}));
            }
        }
    }
    const std::string f = std::string(FONT);
    // The body is the document's text itself, written after its head and followed by its tail
    // in place: a report of long tables holds tens of megabytes of it, and no copy of it is made.
    std::string doc = std::move(d.body);
    doc += "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/><w:footerReference w:type=\"default\" "
                      "r:id=\"rIdFooter\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1077\" w:right=\"1077\" "
                      "w:bottom=\"1020\" w:left=\"1077\" w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    Run rh{true, false, false, 7.5, std::string(MUTED), f};
    std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:hdr xmlns:w=\"" + std::string(NS_W) + "\">" +
                         para(Para{"", false, {}, {}, "right"}, run("KAVRENO  |  SLOPE STABILITY ANALYSIS", rh)) + "</w:hdr>";
    Run rf{false, false, false, 7.5, std::string(MUTED), f};
    std::string footer = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:ftr xmlns:w=\"" + std::string(NS_W) + "\">" +
                         para(Para{"", false, {}, {}, "center"},
                              run("Kavreno Engineering Report  |  Page ", rf) + "<w:fldSimple w:instr=\"PAGE\"/>") +
                         "</w:ftr>";
    std::string settings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:settings xmlns:w=\"" + std::string(NS_W) +
                           "\"><w:defaultTabStop w:val=\"720\"/><w:updateFields w:val=\"true\"/><w:compat><w:compatSetting "
                           "w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat></w:settings>";
    std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                       "<Relationship Id=\"rIdSettings\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>"
                       "<Relationship Id=\"rIdHeader\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>"
                       "<Relationship Id=\"rIdFooter\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" Target=\"footer1.xml\"/>";
    for (const auto& x : d.rels) rels += x;
    rels += "</Relationships>";
    std::string core = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<cp:coreProperties "
                       "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>" + xml_esc(title) +
                       "</dc:title><dc:creator>Kavreno</dc:creator><cp:lastModifiedBy>Kavreno</cp:lastModifiedBy><dc:description></dc:description>"
                       "<cp:revision>1</cp:revision><dcterms:created xsi:type=\"dcterms:W3CDTF\">" + stempel +
                       "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + stempel + "</dcterms:modified></cp:coreProperties>";
    std::string app = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Properties "
                      "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\"><Application>Kavreno</Application></Properties>";
    std::string types = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
                        "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
                        "<Override PartName=\"/word/settings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
                        "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
                        "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
                        "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                        "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
                        "</Types>";
    std::string root = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                       "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                       "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
                       "</Relationships>";
    // Moved in, not listed: a list in braces copies each part.
    std::vector<ZipEntri> e;
    e.reserve(10 + d.media.size());
    e.emplace_back("[Content_Types].xml", std::move(types));
    e.emplace_back("_rels/.rels", std::move(root));
    e.emplace_back("docProps/core.xml", std::move(core));
    e.emplace_back("docProps/app.xml", std::move(app));
    e.emplace_back("word/document.xml", std::move(doc));
    e.emplace_back("word/styles.xml", styles_xml());
    e.emplace_back("word/settings.xml", std::move(settings));
    e.emplace_back("word/header1.xml", std::move(header));
    e.emplace_back("word/footer1.xml", std::move(footer));
    e.emplace_back("word/_rels/document.xml.rels", std::move(rels));
    for (auto& m : d.media) e.push_back(std::move(m));
    return zip_tulis(e);
}

void export_docx(const Laporan& report, const std::string& path, const std::string& title) {
    const std::string isi = docx_bytes(report, title);
    tulis_laporan(path, isi);
}

}  // namespace kavreno::app
