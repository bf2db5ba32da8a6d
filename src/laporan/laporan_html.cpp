/*
 * Turns a report, a list of sections made of blocks, into one HTML string. The report is first
 * reduced to a plan: cover rows, notes and numbered sections that point back into the report's
 * blocks. The document is then written front to back from that plan: cover, contents, then the
 * blocks of each section, with alignment, font size and picture size worked out from the data. The
 * numbers given out on the way also serve as keys for forced page breaks. The report must stay
 * alive and unchanged while its plan is in use. The logo path is the one piece of changeable state
 * kept between calls.
 */
#include "laporan_html.hpp"

#include "laporan_berkas.hpp"
#include "dasar/errors.hpp"
#include "dasar/jalur.hpp"
#include "project/core/berkas.hpp"
#include "project/core/teks_angka.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kavreno::app {

using project::teks_int;
using project::teks_uint;

// The path is worked out at the first call and then kept. The reference is not const, so an
// assignment through it changes the logo for all later calls.
std::string& LOGO_PATH() {
    // The logo ships in the resource folder beside the program, which the window's pictures
    // come from too: the console hands its reports to the window's program in the same folder,
    // so both write the same cover.
    static std::string p = (std::filesystem::path(dasar::folder_sumber_daya()) / "brand" / "logo.png").string();
    return p;
}

bool ada_logo() {
    const std::string& p = LOGO_PATH();
    std::error_code ec;
    // A path that cannot even be looked at counts as no file, as a missing one does.
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which the
// bytes of UTF-8 text can be where char is signed.
std::string kecil(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Round half to even, as the layout sizes are defined.
long bulat(double v) { return static_cast<long>(std::nearbyint(v)); }

std::string warna(std::string_view c) { return "#" + std::string(c); }

}  // namespace

// An empty result means there is no logo file, and _report_html then leaves the picture out. A
// file over BATAS_LOGO is an error instead, so the cover never loses its logo silently.
std::string baca_logo() {
    if (!ada_logo()) return {};
    // A logo that is there but cannot be read fails the report, in the system's words.
    std::optional<std::string> isi = project::baca_berkas(LOGO_PATH(), BATAS_LOGO);
    if (!isi) throw kavreno::UserError("The cover logo " + LOGO_PATH() + " is larger than 20 MB.");
    // Without the explicit move the bytes would be copied, since the returned value is the content
    // of the optional and not the local itself.
    return std::move(*isi);
}

Rencana _plan(const Laporan& report) {
    Rencana r;
    std::size_t n = 0;
    for (const Bagian& b : report) {
        // A project section feeds the cover: the rows of its tables become cover rows or the
        // notes, and its other blocks are passed over. It leaves before the counter is raised, so
        // it takes no section number and is absent from the contents.
        if (b.key == "project") {
            for (const Blok& bl : b.blocks) {
                if (bl.jenis != "table") continue;
                for (const auto& row : bl.rows) {
                    if (row.size() < 2) continue;
                    std::string lab = teks_sel(row[0]);
                    std::string val = teks_sel(row[1]);
                    // Rows without a value, or with just a dash for one, would leave a bare label
                    // on the cover.
                    if (val.empty() || val == "\u2014") continue;
                    // The label is compared without regard to case. When several rows are labelled
                    // as notes, the last one with a value wins.
                    if (kecil(lab) == "notes") r.notes = val;
                    else r.cover_rows.emplace_back(lab, val);
                }
            }
            continue;
        }
        PlanBagian pb;
        pb.key = b.key;
        pb.number = teks_int(std::int64_t(++n));
        pb.title = b.title;
        // A pointer, not a copy: _report_html recognises tables by the address of their block,
        // which works because the plan leads to the report's own blocks.
        pb.blocks = &b.blocks;
        std::int64_t m = 0;
        for (std::size_t p = 0; p < b.blocks.size(); ++p) {
            const Blok& bl = b.blocks[p];
            // A heading block always takes a number. A table takes one when it has a title that
            // differs from the section's, as a repeated title would print the same heading twice.
            const bool bernomor = bl.jenis == "h" || (bl.jenis == "table" && !bl.judul.empty() && bl.judul != b.title);
            // Keyed by block position, which _report_html looks up again. In section 2 with a
            // heading, a paragraph and a titled table, position 0 gets 2.1, position 2 gets 2.2
            // and position 1 has no entry.
            if (bernomor) pb.subs[p] = {pb.number + "." + teks_int(++m), bl.judul};
        }
        r.plan.push_back(std::move(pb));
    }
    return r;
}

// Leaves out the rows whose value is exactly the report title, whatever their label, because the
// cover already prints the title in large type.
std::vector<std::pair<std::string, std::string>> _cover_meta(const std::vector<std::pair<std::string, std::string>>& rows,
                                                             const std::string& title) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& r : rows)
        if (r.second != title) out.push_back(r);
    return out;
}

// The order of the entries matters: page numbers handed to _report_html are matched to them by
// index, so a change here must be followed by whoever builds that list.
std::vector<std::pair<int, std::string>> _toc_entries(const std::vector<PlanBagian>& plan) {
    std::vector<std::pair<int, std::string>> e;
    for (const PlanBagian& p : plan) {
        e.emplace_back(1, p.number + ". " + p.title);
        // The subheadings are listed all or not at all: with 14 they appear, with 15 the section
        // keeps just its own line. The headings in the body stay numbered either way.
        if (p.subs.size() <= TOC_SUB_MAX)
            for (const auto& [pos, s] : p.subs) e.emplace_back(2, s.first + " " + s.second);
    }
    return e;
}

// Gives one alignment per header. A column leaves the left side only if it holds at least one
// number and otherwise nothing but blanks: 1.5, an empty cell and a dash are set as numbers, while
// 1.5 beside "n/a", or blanks alone, stay left.
std::vector<std::string> _alignment(const std::vector<std::string>& headers, const std::vector<std::vector<Sel>>& rows) {
    const std::string num = headers.size() >= 8 ? "right" : "center";
    std::vector<std::string> out;
    for (std::size_t c = 0; c < headers.size(); ++c) {
        bool ada = false, ada_angka = false, semua = true;
        for (const auto& r : rows) {
            // A row too short to reach this column says nothing about it.
            if (r.size() <= c) continue;
            ada = true;
            const Sel& v = r[c];
            // A Num stands in a column as its text does: the composition's measured values
            // keep the place in their cells that they had as formatted text.
            if (_is_number(v) && !std::holds_alternative<Num>(v)) {
                ada_angka = true;
                continue;
            }
            // For a Num the text decides: an empty one or a dash counts as blank, and any other
            // text turns the whole column left.
            const std::string* t = std::holds_alternative<Num>(v) ? &std::get<Num>(v).text : std::get_if<std::string>(&v);
            const bool kosong = std::holds_alternative<std::monostate>(v) || (t && (t->empty() || *t == "\u2014"));
            if (!kosong) semua = false;
        }
        out.push_back(ada && semua && ada_angka ? num : "left");
    }
    return out;
}

std::pair<long, long> _fit(std::string_view png, double max_w, double max_h) {
    auto [w, h] = png_size(png);
    // Bytes without a usable size get the full box width and a height of 0, which _img_tag takes
    // as a sign to write no height.
    if (w == 0 || h == 0) return {static_cast<long>(std::trunc(max_w)), 0};
    // The tighter side sets the scale, and the 1.0 prevents enlarging. A 2000 x 1000 picture in a
    // 1000 x 680 box gets min(0.5, 0.68, 1) = 0.5 and becomes 1000 x 500.
    double sc = std::min({max_w / double(w), max_h / double(h), 1.0});
    // At least 1 on each side: a 3000 x 1 picture in a box 1000 wide would otherwise round to
    // height 0, which stands for an unknown size.
    return {std::max(1L, bulat(double(w) * sc)), std::max(1L, bulat(double(h) * sc))};
}

// The source goes into a single-quoted attribute as it is, so it must not contain a single quote.
// The callers here pass base64 data or a short name with a number.
std::string _img_tag(std::string_view source, std::string_view png, double max_w, double max_h) {
    auto [w, h] = _fit(png, max_w, max_h);
    std::string t = "<img width='" + teks_int(w) + "'";
    if (h != 0) t += " height='" + teks_int(h) + "'";
    t += " src='" + std::string(source) + "'/>";
    return t;
}

std::string keluarga_css(std::string_view family) { return "'" + std::string(family) + "',sans-serif"; }

// Reads the text from left to right: sign, percent sign at the end, digits with an optional point,
// optional exponent. For "-16.075" the sign is dropped, two and three digits are counted, and the
// position ends at the end of the text, so it is a number.
bool sel_angka(const Sel& v) {
    if (_is_number(v)) return true;
    const auto* t = std::get_if<std::string>(&v);
    if (!t) return false;
    std::string_view s = *t;
    // The minus sign U+2212 takes three bytes in UTF-8, hence the 3.
    if (s.rfind("\u2212", 0) == 0) s.remove_prefix(3);  // the minus sign
    else if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    if (!s.empty() && s.back() == '%') s.remove_suffix(1);
    std::size_t i = 0, digits = 0;
    auto angka = [&] {
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    };
    angka();
    if (i < s.size() && s[i] == '.') ++i, angka();
    // Digits on either side of the point are enough, so ".5" and "5." pass, while an empty text, a
    // lone sign or a lone point fails here.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const std::size_t awal = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        // An exponent needs a digit of its own: "1e" and "1e-" are not numbers.
        if (i == awal) return false;
    }
    // Anything left over makes it ordinary text, such as "12 m" or "1.2.3".
    return i == s.size();
}

const std::string& CSS() {
    // Built once and reused, since the default font never changes. Other fonts go through
    // css_laporan on each call.
    static const std::string css = css_laporan(keluarga_css(FONT));
    return css;
}

// The font list is inserted unchanged, so it must already be valid CSS with its names quoted, as
// keluarga_css returns it.
std::string css_laporan(const std::string& f) {
    std::string s = "\n";
    auto l = [&](const std::string& x) { s += x + "\n"; };
    l("body{font-family:" + f + ";font-size:9pt;color:" + warna(INK) + ";line-height:1.35;}");
    l("h1{font-family:" + f + ";}");
    l("h2{font-size:12.5pt;color:" + warna(BRAND) + ";margin:20px 0 1px 0;page-break-after:avoid;}");
    l("hr{border:0;border-top:1px solid " + warna(RULE) + ";margin:0 0 8px 0;}");
    l("h3{font-size:9.5pt;color:" + warna(BRAND_SOFT) + ";margin:13px 0 4px 0;page-break-after:avoid;}");
    l("p{margin:4px 0 7px 0;}");
    l(".lead{color:" + warna(MUTED) + ";margin:0 0 8px 0;}");
    l("");
    l("/* --- sampul --- */");
    l(".cover{text-align:center;line-height:1;}");
    l(".cover-pad{font-size:11pt;line-height:1;margin:0;}");
    l(".cover-kicker{font-size:8.5pt;font-weight:600;color:" + warna(MUTED) + ";letter-spacing:2px;");
    l("   line-height:1.4;margin:22px 0 0 0;}");
    l(".cover-title{font-size:25pt;font-weight:600;color:" + warna(BRAND) + ";line-height:1.25;");
    l("   margin:10px 0 6px 0;}");
    l(".cover-sub{font-size:10pt;font-weight:600;color:" + warna(MUTED) + ";letter-spacing:1.5px;");
    l("   line-height:1.4;}");
    l(".cover-note{font-size:8.5pt;color:" + warna(MUTED) + ";line-height:1.45;text-align:center;");
    l("   margin:26px 40px 0 40px;}");
    l("table.meta{border-collapse:collapse;}");
    l("table.meta td{border:0;padding:4px 12px;font-size:9.5pt;line-height:1.35;}");
    l("td.meta-k{color:" + warna(MUTED) + ";text-align:right;}");
    l("td.meta-v{color:" + warna(INK) + ";font-weight:600;text-align:left;}");
    l("");
    l("/* --- daftar isi --- */");
    l(".toc-title{font-size:14pt;font-weight:600;color:" + warna(BRAND) + ";margin:0 0 2px 0;}");
    l("table.toc{border-collapse:collapse;}");
    l("table.toc td{border:0;padding:3px 0;font-size:9.5pt;}");
    l("td.toc-1{font-weight:600;color:" + warna(BRAND) + ";}");
    l("td.toc-2{color:" + warna(INK) + ";padding-left:18px;}");
    l("td.toc-p{text-align:right;color:" + warna(MUTED) + ";width:44px;}");
    l("");
    l("/* --- tabel data --- */");
    // The font size is missing here on purpose of layout: _html_tabel writes it on each table,
    // because it depends on that table's columns and rows.
    l("table.data{border-collapse:collapse;margin:4px 0 10px 0;}");
    l("table.data th{background:" + warna(HEAD_BG) + ";color:#1F3648;font-weight:600;");
    l("   border:1px solid #8FA5B5;text-align:center;}");
    l("table.data td{border:1px solid " + warna(CELL_EDGE) + ";vertical-align:top;}");
    // By class and not by a style attribute: the PDF's rich-text engine lets a cell's own
    // style attribute drop the borders the table's rule gives it.
    l("table.data td.num{white-space:nowrap;}");
    l("");
    l("/* --- gambar --- */");
    l("table.figure{border-collapse:collapse;margin:8px 0 4px 0;width:100%;}");
    l("table.figure td{border:0;padding:0;line-height:1;text-align:center;}");
    l(".figcap{text-align:center;font-size:8pt;font-style:italic;color:#52616D;");
    l("   line-height:1.3;margin:5px 0 12px 0;}");
    return s;
}

std::string html_escape(std::string_view s) { return escape_markup(s, "&#x27;"); }

std::string satuan_utuh(std::string_view judul) {
    // A word joiner (U+2060) after every slash inside the brackets: a line may break after
    // a slash, and "[kN/m]" would print as "[kN/" over "m]" in a narrow column.
    std::string out;
    out.reserve(judul.size());
    // Depth of open brackets. A stray closing bracket cannot take it below zero, so a later unit
    // is still recognised. In "a/b [kN/m]" just the second slash gets a joiner.
    int dalam = 0;
    for (char c : judul) {
        out += c;
        if (c == '[') ++dalam;
        else if (c == ']' && dalam > 0) --dalam;
        else if (c == '/' && dalam > 0) out += "⁠";
    }
    return out;
}

// The column count is tested first: 9 columns with 100 rows give 6.8pt, not 7.6pt.
std::string _ukuran_huruf_tabel(const Blok& b) { return b.header.size() >= 8 ? "6.8pt" : b.rows.size() > 30 ? "7.6pt" : "8.2pt"; }

// The numbers in baris must be valid row indices of b, as they are used without a check. Cells
// beyond the last header are dropped, and a short row simply ends early.
std::string _html_tabel(const Blok& b, const std::vector<std::size_t>* baris) {
    const std::string size = _ukuran_huruf_tabel(b);
    // Alignment is taken from all rows even when a part is written, so a table split into pieces
    // keeps the same alignment in each.
    auto align = _alignment(b.header, b.rows);
    std::string out = "<table class='data' cellspacing='0' cellpadding='4' style='font-size:" + size + "' width='100%'><thead><tr>";
    for (const auto& h : b.header) out += "<th>" + html_escape(satuan_utuh(h)) + "</th>";
    out += "</tr></thead><tbody>";
    const std::size_t n = baris ? baris->size() : b.rows.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = baris ? (*baris)[k] : k;
        // Striped by the row's own index and not by its place in this piece, so the colours carry
        // on correctly when a table is written in parts.
        out += std::string("<tr style='background:") + (i % 2 == 0 ? "#FFFFFF" : warna(STRIPE)) + "'>";
        const auto& row = b.rows[i];
        // A number never breaks inside itself: its cell keeps it on one line.
        for (std::size_t c = 0; c < row.size() && c < b.header.size(); ++c)
            out += "<td align='" + align[c] + (sel_angka(row[c]) ? "' class='num'>" : "'>") + html_escape(teks_sel(row[c])) + "</td>";
        out += "</tr>";
    }
    out += "</tbody></table>";
    return out;
}

// Writes the body first and wraps it in the head at the end. The keys in break_before are the
// plan's numbers: "2" for a section, "2.1" for a subheading, "fig:3" for a figure.
std::string _report_html(const Laporan& report, const std::string& title, const OpsiHtml& o) {
    const long max_w = static_cast<long>(std::trunc(o.image_width));
    // With the default width of 760 the height is 760 x 0.68 = 516.8, rounded to 517.
    const long max_h = o.image_height != 0 ? static_cast<long>(std::trunc(o.image_height)) : bulat(o.image_width * 0.68);
    const long logo_w = bulat(double(max_w) * 0.42), logo_h = bulat(double(max_w) * 0.26);
    // Without embedding, the picture is named by its figure number, so whoever resolves these
    // names must count figures as the loop below does, passing over images without bytes.
    auto sumber = [&](long idx, const std::string& png) {
        return o.embed_images ? "data:image/png;base64," + base64_encode(png) : "report-image:" + teks_int(idx);
    };
    const auto& brk = o.break_before;
    Rencana r = _plan(report);
    auto meta = _cover_meta(r.cover_rows, title);
    std::string out;
    long figure_no = 0, tabel_lukis = 0;
    if (o.cover) {
        out += "<div class='cover'><p class='cover-pad'>&nbsp;<br/>&nbsp;<br/>&nbsp;</p>";
        if (o.logo) {
            std::string lg = baca_logo();
            if (!lg.empty())
                out += _img_tag(o.embed_images ? "data:image/png;base64," + base64_encode(lg) : "report-logo:0", lg, logo_w, logo_h);
        }
        out += "<hr width='55%'/><div class='cover-kicker'>SLOPE STABILITY ANALYSIS</div>";
        out += "<div class='cover-title'>" + html_escape(title) + "</div>";
        out += "<div class='cover-sub'>ANALYSIS REPORT</div>";
        if (!meta.empty()) {
            out += "<p class='cover-pad'>&nbsp;</p><table class='meta' align='center' cellspacing='0' cellpadding='0'>";
            for (const auto& [k, v] : meta)
                out += "<tr><td class='meta-k'>" + html_escape(k) + "</td><td class='meta-v'>" + html_escape(v) + "</td></tr>";
            out += "</table>";
        }
        if (!r.notes.empty()) out += "<p class='cover-note'><b>Notes.</b> " + html_escape(r.notes) + "</p>";
        out += "</div>";
        out += BREAK;
        auto toc = _toc_entries(r.plan);
        if (!toc.empty()) {
            out += "<div class='toc-title'>Table of Contents</div><hr/><table class='toc' width='100%' cellspacing='0' cellpadding='0'>";
            for (std::size_t i = 0; i < toc.size(); ++i) {
                std::string hal;
                // The list may be shorter than the contents. Entries past its end, and those that
                // are empty or "0", keep an empty page cell.
                if (o.page_numbers && i < o.page_numbers->size()) {
                    const std::string& v = (*o.page_numbers)[i];
                    if (!v.empty() && v != "0") hal = v;
                }
                out += "<tr><td class='toc-" + teks_int(toc[i].first) + "'>" + html_escape(toc[i].second) +
                       "</td><td class='toc-p'>" + hal + "</td></tr>";
            }
            out += "</table>";
            out += BREAK;
        }
    }
    for (const PlanBagian& p : r.plan) {
        if (brk.count(p.number)) out += BREAK;
        out += "<h2>" + html_escape(p.number) + ". " + html_escape(p.title) + "</h2><hr/>";
        for (std::size_t pos = 0; pos < p.blocks->size(); ++pos) {
            const Blok& b = (*p.blocks)[pos];
            auto sub = p.subs.find(pos);
            if (b.jenis == "p") {
                out += "<p class='lead'>" + html_escape(b.judul) + "</p>";
            } else if (b.jenis == "pre") {
                // This attribute is in double quotes because the font name inside it needs single
                // ones. The pre-wrap setting keeps the text's line breaks and still folds long
                // lines.
                out += "<pre style=\"font-family:Consolas,'Courier New',monospace;font-size:7pt;line-height:1.2;color:#" +
                       std::string(INK) + ";margin:2px 0 8px 0;white-space:pre-wrap\">" + html_escape(b.judul) + "</pre>";
            } else if (b.jenis == "h") {
                std::string lab = b.judul;
                if (sub != p.subs.end()) {
                    lab = sub->second.first + " " + sub->second.second;
                    if (brk.count(sub->second.first)) out += BREAK;
                }
                out += "<h3>" + html_escape(lab) + "</h3>";
            } else if (b.jenis == "table") {
                if (sub != p.subs.end()) {
                    // The break goes before the heading and not before the table, so that both
                    // move to the new page together.
                    if (brk.count(sub->second.first)) out += BREAK;
                    out += "<h3>" + html_escape(sub->second.first) + " " + html_escape(sub->second.second) + "</h3>";
                }
                // Tested before the row limit, so a table drawn by the caller is never shortened.
                // Its heading has already been written, and the anchors count just these tables.
                if (o.tabel_lukis.count(&b)) {
                    // Left to the caller, which draws the table itself in this paragraph,
                    // with the table's margins.
                    out += "<p style='margin:4px 0 10px 0'><a name='" + std::string(JANGKAR_TABEL) + teks_int(std::int64_t(++tabel_lukis)) +
                           "'>&nbsp;</a></p>";
                    continue;
                }
                // A table with exactly the limit is written whole and without the remark below it.
                if (o.baris_terbanyak != 0 && b.rows.size() > o.baris_terbanyak) {
                    std::vector<std::size_t> awal(o.baris_terbanyak);
                    for (std::size_t i = 0; i < awal.size(); ++i) awal[i] = i;
                    out += _html_tabel(b, &awal);
                    out += "<div class='figcap'>" + html_escape("The first " + teks_uint(o.baris_terbanyak) + " of " +
                                                            teks_uint(b.rows.size()) +
                                                            " rows are shown here; the exported report holds every row.") +
                           "</div>";
                    continue;
                }
                out += _html_tabel(b);
            } else if (b.jenis == "image") {
                // An image without bytes is skipped before the counter is raised, so the figure
                // numbers have no gaps.
                if (b.png.empty()) continue;
                ++figure_no;
                if (brk.count("fig:" + teks_int(figure_no))) out += BREAK;
                out += "<table class='figure' cellspacing='0' cellpadding='0' width='100%'><tr><td align='center' "
                       "style='line-height:1'>" +
                       _img_tag(sumber(figure_no, b.png), b.png, max_w, max_h) + "<div class='figcap'>Figure " +
                       teks_int(figure_no) + ". " + html_escape(b.judul) + "</div></td></tr></table>";
            }
        }
    }
    // The charset is declared so that a browser opening the file never guesses a
    // legacy encoding for the UTF-8 text (units, Greek letters, dashes).
    const std::string css = o.font_family.empty() ? CSS() : css_laporan(o.font_family);
    return "<html><head><meta charset='utf-8'/><style>" + css + std::string(CSS_CETAK) + "</style></head><body>" + out +
           "</body></html>";
}

// Uses the default options, so the pictures are embedded, the cover is included and no row limit
// applies: the file needs no other files beside it.
void export_html(const Laporan& report, const std::string& path, const std::string& title) {
    tulis_laporan(path, _report_html(report, title));
}

}  // namespace kavreno::app
