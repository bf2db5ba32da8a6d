// Pieces with holes or several parts held between pockets (saku.cpp alone includes it): the
// holes and far parts the pockets do not reach are given the turns the library's rebuilds
// would give them, and the turns each ring has been seen through are kept.
#pragma once

#include "geometri_dalam.hpp"
#include "selisih_jauh.hpp"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kavreno::project {

namespace {

using namespace geometri_dalam;

// The library's difference of a polygon with a pocket gives back every ring the pocket does
// not reach rebuilt, each starting one vertex on, and a pocket inside the outer ring, clear
// of every hole, as one more hole after them. A base box with thousands of pockets in one
// layer pays that rebuild of every hole for every pocket. A piece held here keeps its outer
// ring and the holes not yet seen through every turn in the library's own difference with
// each pocket (a polygon of a few rings), and a hole seen to come back as its next turn once
// per vertex is given the turns it is owed when the piece is written out. The last holes a
// pocket meets (the pocket cut in just before, mostly) go into that difference too, and the
// outer ring always does, so what the pocket joins or notches comes from the library itself.
// Holes stay apart from each other and from the outer ring by more than the margin, so that
// no ring left out of the difference meets another: a pocket that does not keep to this, a
// rebuild seen to do anything else, and every other shape are overlaid whole, as always.
class LubangTunda {
    // The turns of a ring, counted from its least vertex, seen to come back from a rebuild as
    // their next turns: one record for every hole of that ring, so that a hole seen in some
    // turns before its layer was overlaid whole is not seen in them again once taken up.
    struct Putaran {
        std::vector<char> dilihat;
        std::size_t jumlah = 0;
    };
    struct Lubang {
        Ring cincin;  // as last seen, or as at `sejak` once seen through every turn
        geos::Batas batas;
        std::size_t dilihat = 0;  // turns seen
        std::size_t sejak = 0;    // the step since which it is only turned
        std::shared_ptr<Putaran> putaran{};  // the turns seen, while some are not
        std::size_t posisi = 0;            // the turn of cincin, from its least vertex
    };
    // A part of the piece besides the first (soil that pockets closed in): a polygon whose
    // rings come back from a rebuild as their next turns, as at step `sejak`. Its turns are
    // seen as it is given them, one rebuild of the part alone for each step it is turned in
    // (the share of it that every whole overlay would pay), until it has been seen through
    // every turn: a part that the next pockets cut or that leaves with its layer is not seen
    // through turns it never takes.
    struct Pulau {
        Ring cincin;  // its outer ring
        geos::Batas batas;
        std::size_t sejak = 0;
        std::vector<Ring> dalam;  // its holes
        std::size_t putaran = 0;  // the turns to be seen: the vertices of its longest ring
        std::size_t dilihat = 0;  // the turns seen from `sejak` on
    };
    // The outer ring as a polygon, prepared for containment (the prepared one released first).
    struct Kulit {
        geos::Geom g;
        geos::Siap siap;
        Ring cincin;  // its ring
    };

public:
    bool aktif() const { return aktif_; }
    const geos::Batas& batas() const { return batas_; }
    std::size_t jumlah_lubang() const { return lubang_.size(); }

    // The holes whose bounds meet the bounds bR of the pocket R widened by the margin, in the
    // piece's order: the only holes that come nearer to the pocket than the margin. None when
    // R is not one ring.
    // With pulau given, the other parts the pocket comes near (not apart from it) are listed
    // there, in order, instead.
    std::optional<std::vector<std::size_t>> muat(const GEOSGeometry* R, const geos::Batas& bR,
                                                 std::vector<std::size_t>* pulau = nullptr) const {
        if (!aktif_ || !satu_cincin(R)) return std::nullopt;
        const geos::Batas e = lebarkan(bR, tepi_);
        if (pulau) pulau->clear();
        for (std::size_t k = 0; k < pulau_.size(); ++k) {
            const Pulau& p = pulau_[k];
            if (lepas(p.batas, e) || pulau_lepas(p, R)) continue;
            if (!pulau) return std::nullopt;  // the pocket comes near another part
            pulau->push_back(k);
        }
        std::vector<std::size_t> kena;
        for (std::size_t j = 0; j < lubang_.size(); ++j)
            if (!lepas(lubang_[j].batas, e)) kena.push_back(j);
        return kena;
    }

    // Whether the pocket R lies apart from the part p (by the library's distance of the two
    // areas, as held holes lie apart): then neither holds a point of the other, the part is
    // met by nothing and is only turned, as a part whose bounds the pocket does not reach.
    bool pulau_lepas(const Pulau& p, const GEOSGeometry* R) const {
        try {
            const Ring rR = geos::cincin_luar(R);
            return rR.size() >= 4 && area_berjauhan(p.cincin, rR, jarak_lubang(tepi_));
        } catch (const kavreno::GeometryError&) {
            return false;  // the piece is written out, as always
        }
    }

    // Whether the bounds bR, widened by the margin, lie inside the outer ring.
    bool di_kulit(const geos::Batas& bR) const { return aktif_ && di_dalam(kulit_->siap.get(), lebarkan(bR, tepi_)); }

    // The outer ring with the holes kena, as the held piece has them now.
    geos::Geom sekitar(const std::vector<std::size_t>& kena) const {
        std::vector<Ring> dalam;
        for (const std::size_t j : kena) dalam.push_back(sekarang(lubang_[j]));
        return geos::poligon_berlubang(luar_sekarang(), dalam);
    }

    // Starts holding g: one polygon whose holes, widened by the margin, lie inside its outer
    // ring and clear of each other. Not tried again before the piece changes once refused.
    bool mulai(const geos::Geom& g, double tepi) {
        if (aktif_) return true;
        if (ditolak_) return false;
        ditolak_ = true;
        try {
            return mulai_dari(g, tepi);
        } catch (const kavreno::GeometryError&) {
            return false;  // overlaid whole, as always
        }
    }

    // Takes the pocket R out of the piece being held: a new hole when R fits (dalam, the
    // holes kena that it comes near taken with it), else a pocket clear of its bounds. False,
    // and nothing changed, when the library's answer does not follow the rule or the library
    // refuses the rings.
    // The other parts pulau, as muat lists them, are taken out of alone.
    bool langkah(const GEOSGeometry* R, bool dalam, const std::vector<std::size_t>& kena,
                 const std::vector<std::size_t>& pulau = {}) {
        try {
            return langkah_dari(R, dalam, kena, pulau);
        } catch (const kavreno::GeometryError&) {
            return false;  // the whole piece is overlaid, and answers for itself
        }
    }

private:
    bool mulai_dari(const geos::Geom& g, double tepi) {
        if (geos::kosong(g.get())) return false;
        // A piece of several parts is held by its first; the others must be single rings seen
        // through every turn.
        const GEOSGeometry* utama = g.get();
        std::vector<Pulau> pulau;
        if (berjenis(g.get(), "MultiPolygon")) {
            const std::vector<const GEOSGeometry*> bagian = geos::bagian(g.get());
            if (bagian.size() < 2) return false;
            utama = bagian[0];
            for (std::size_t k = 1; k < bagian.size(); ++k) {
                const std::optional<bool> dilihat = pulau_rapi(bagian[k], tepi);
                if (!dilihat) return false;
                Ring r = geos::cincin_luar(bagian[k]);
                const geos::Batas b = batas_cincin(r);
                pulau.push_back(Pulau{std::move(r), b, 0, geos::cincin_dalam(bagian[k])});
                pulau_putaran(pulau.back(), *dilihat);
            }
        }
        if (geos::kosong(utama) || !berjenis(utama, "Polygon")) return false;
        Ring luar = geos::cincin_luar(utama);
        std::vector<Ring> dalam = geos::cincin_dalam(utama);
        auto kulit = std::make_unique<Kulit>();
        kulit->g = geos::poligon(luar);
        kulit->cincin = luar;
        kulit->siap = geos::siapkan(kulit->g.get());
        std::vector<Lubang> lubang;
        lubang.reserve(dalam.size());
        for (Ring& r : dalam) {
            if (r.size() < 4) return false;
            const geos::Batas b = batas_cincin(r);
            if (!cincin_di_kulit(*kulit, r, b, tepi)) return false;
            lubang.push_back(Lubang{std::move(r), b});
        }
        // Apart from each other: swept in the order of their left edges.
        std::vector<std::size_t> urut(lubang.size());
        for (std::size_t j = 0; j < urut.size(); ++j) urut[j] = j;
        std::sort(urut.begin(), urut.end(),
                  [&](std::size_t a, std::size_t b) { return lubang[a].batas.minx < lubang[b].batas.minx; });
        const double dekat = jarak_lubang(tepi);
        for (std::size_t a = 0; a < urut.size(); ++a) {
            const geos::Batas e = lebarkan(lubang[urut[a]].batas, dekat);
            for (std::size_t b = a + 1; b < urut.size() && !(e.maxx < lubang[urut[b]].batas.minx); ++b)
                if (!lepas(e, lubang[urut[b]].batas) && !berjauhan(lubang[urut[a]].cincin, lubang[urut[b]].cincin, dekat))
                    return false;
        }
        // The other parts inside the outer ring, by the margin, and apart from every hole and
        // from each other.
        for (std::size_t k = 0; k < pulau.size(); ++k) {
            if (!cincin_di_kulit(*kulit, pulau[k].cincin, pulau[k].batas, tepi) &&
                !cincin_di_luar_kulit(*kulit, pulau[k].cincin, tepi))
                return false;
            const geos::Batas e = lebarkan(pulau[k].batas, dekat);
            for (const Lubang& l : lubang)
                if (!lepas(e, l.batas) && !jauh_dari_pulau(l.cincin, l.batas, pulau[k], dekat)) return false;
            for (std::size_t m = k + 1; m < pulau.size(); ++m)
                if (!lepas(e, pulau[m].batas) && !pulau_berjauhan(pulau[k], pulau[m], dekat)) return false;
        }
        luar_ = std::move(luar);
        luar_putar_ = 0;
        luar_rapi_ = false;
        kulit_ = std::move(kulit);
        lubang_ = std::move(lubang);
        pulau_ = std::move(pulau);
        batas_ = batas_semua(geos::batas(utama));
        jendela_.clear();
        langkah_ = 0;
        tepi_ = tepi;
        for (std::size_t j = 0; j < lubang_.size(); ++j)
            if (!sudah_dilihat(lubang_[j])) jendela_.push_back(j);
        aktif_ = true;
        ditolak_ = false;
        return true;
    }

    bool langkah_dari(const GEOSGeometry* R, bool dalam, const std::vector<std::size_t>& kena,
                      const std::vector<std::size_t>& pulau) {
        if (!dalam && (!kena.empty() || !pulau.empty())) return false;
        // Every part this step turns, in a turn not seen before, is seen in it first: the step
        // is taken only where each comes back as its next turn (a part the pocket cuts is
        // taken out of instead).
        for (std::size_t k = 0; k < pulau_.size(); ++k)
            if (!std::binary_search(pulau.begin(), pulau.end(), k) && !lihat_pulau(pulau_[k])) return false;
        // The holes of the window in a turn not seen before; the others, unless the pocket comes
        // near them, come back as their next turns as they were seen to, and are only turned.
        std::vector<std::size_t> jendela, tahu_saja;
        for (const std::size_t j : jendela_) {
            if (!turn_dilihat(lubang_[j]))
                jendela.push_back(j);
            else if (!std::binary_search(kena.begin(), kena.end(), j))
                tahu_saja.push_back(j);
        }
        // Holes of the window that one frame cannot hold with the pocket and the holes it comes
        // near would stretch that frame to the outer ring: each is seen in a frame of its own
        // instead, rebuilt against a box clear of it.
        std::vector<std::size_t> sendiri;
        if (!dalam) {
            if (!jendela.empty() && !bingkai_muat(std::nullopt, jendela)) sendiri = jendela;
        } else if (!jendela.empty() && di_kulit(batas_bR(R))) {
            std::vector<std::size_t> semua;
            std::set_union(jendela.begin(), jendela.end(), kena.begin(), kena.end(), std::back_inserter(semua));
            if (!bingkai_muat(batas_bR(R), semua) && bingkai_muat(batas_bR(R), kena))
                std::set_difference(jendela.begin(), jendela.end(), kena.begin(), kena.end(), std::back_inserter(sendiri));
        }
        std::vector<Ring> dilihat_sendiri = lihat_bersama(sendiri);
        if (dilihat_sendiri.size() != sendiri.size()) {
            dilihat_sendiri.clear();
            dilihat_sendiri.reserve(sendiri.size());
            for (const std::size_t j : sendiri) {
                std::optional<Ring> r = lihat_sendiri(lubang_[j]);
                if (!r) return false;
                dilihat_sendiri.push_back(std::move(*r));
            }
        }
        // Seen: each hole takes its rebuild, and leaves the window once seen through every turn;
        // a hole in a turn seen before takes its next turn.
        auto terima_sendiri = [&] {
            for (std::size_t a = 0; a < sendiri.size(); ++a) terlihat(lubang_[sendiri[a]], std::move(dilihat_sendiri[a]));
            for (const std::size_t j : tahu_saja) {
                Lubang& l = lubang_[j];
                l.cincin = putar_cincin(l.cincin, 1);
                l.posisi = (l.posisi + 1) % (l.cincin.size() - 1);
            }
        };
        if (!dalam && luar_rapi_ && (jendela.empty() || !sendiri.empty())) {
            // A pocket clear of the piece's bounds, with every hole either seen through every
            // turn or seen just now on its own: each ring comes back as its next turn, the
            // outer ring as where a frame stands for it.
            ++luar_putar_;
            ++langkah_;
            terima_sendiri();
            std::size_t w = 0;
            for (const std::size_t j : jendela_)
                if (di_jendela(lubang_[j])) jendela_[w++] = j;
            jendela_.resize(w);
            return true;
        }
        // The holes the pocket comes near and those not yet seen through every turn, in the
        // piece's order: the library meets the pocket with these as in the whole piece.
        std::vector<std::size_t> idx;
        {
            std::vector<std::size_t> dibawa;
            std::set_difference(jendela.begin(), jendela.end(), sendiri.begin(), sendiri.end(), std::back_inserter(dibawa));
            std::set_union(dibawa.begin(), dibawa.end(), kena.begin(), kena.end(), std::back_inserter(idx));
        }
        std::vector<Ring> masuk;
        masuk.reserve(idx.size());
        for (const std::size_t j : idx) masuk.push_back(sekarang(lubang_[j]));
        ++dikurangi;
        dilubangi += masuk.size();
        // A pocket that keeps clear of the outer ring leaves it as it leaves an untouched hole:
        // started one vertex on. A layer notched by many pockets would pay its whole outer ring
        // in every such difference, so the rings handed over are framed instead by a box
        // around them and the pocket that lies inside the outer ring, apart from it and from
        // them by more than the margin; that box must come back as its own next turn.
        // A pocket clear of the piece's bounds needs no room in the frame, where the outer ring
        // is seen to turn.
        std::optional<Ring> bingkai;
        if (dalam ? di_kulit(batas_bR(R)) : luar_rapi_) {
            std::optional<geos::Batas> b;
            if (dalam) b = batas_bR(R);
            for (const Ring& r : masuk) {
                const geos::Batas c = batas_cincin(r);
                b = b ? gabung(*b, c) : c;
            }
            if (b) {
                const geos::Batas e = lebarkan(*b, tepi_);
                if (di_dalam(kulit_->siap.get(), lebarkan(e, tepi_)))
                    // Clockwise from its lower left corner, as the library writes an outer ring.
                    bingkai = Ring{{e.minx, e.miny}, {e.minx, e.maxy}, {e.maxx, e.maxy}, {e.maxx, e.miny}, {e.minx, e.miny}};
            }
        }
        if (!bingkai && dalam) bingkai = bingkai_lepas(R, masuk);
        geos::Geom D;
        const GEOSGeometry* D0 = nullptr;  // the part of D made from the outer ring
        Ring luar;
        if (bingkai) {
            dilingkari += bingkai->size();
            D = geos::selisih(geos::poligon_berlubang(*bingkai, masuk).get(), R);
            D0 = bagian_pertama(D.get());
            if (!D0 || !sama_bit(geos::cincin_luar(D0), putar_cincin(*bingkai, 1)))
                bingkai.reset();  // the whole outer ring goes in, as without the box
        }
        if (bingkai) {
            luar = luar_;  // turned below, by the count
        } else {
            luar_ = luar_sekarang();
            luar_putar_ = 0;
            dilingkari += luar_.size();
            D = geos::selisih(geos::poligon_berlubang(luar_, masuk).get(), R);
            D0 = bagian_pertama(D.get());
            if (!D0) return false;
            luar = geos::cincin_luar(D0);
        }
        std::vector<Ring> keluar = geos::cincin_dalam(D0);
        // The library gives the holes back in the order of the rings their first edges come
        // from: a hole the pocket does not reach as its own next turn, in its place, and the
        // pocket with what it joins as one hole in the place of the first hole it takes an
        // edge from (after every hole when it takes none). Each hole handed over is found
        // back as its next turn, or is one the pocket reaches (tetap 0); at most one hole is
        // new, at baru.
        std::vector<char> tetap(idx.size(), 0);
        std::vector<std::size_t> di(idx.size(), 0);  // where a hole that stays comes back
        std::optional<std::size_t> baru;
        std::size_t q = 0;
        for (std::size_t a = 0; a < idx.size(); ++a) {
            const Ring r = putar_cincin(masuk[a], 1);
            if (q < keluar.size() && sama_bit(keluar[q], r)) {
                tetap[a] = 1;
                di[a] = q++;
            } else if (!baru && q + 1 < keluar.size() && sama_bit(keluar[q + 1], r)) {
                baru = q;
                tetap[a] = 1;
                di[a] = q + 1;
                q += 2;
            } else if (!std::binary_search(kena.begin(), kena.end(), idx[a])) {
                return false;  // a hole the pocket does not come near must come back turned
            }
        }
        if (q < keluar.size()) {
            if (baru || q + 1 != keluar.size()) return false;
            baru = q;
        }
        // The first ring of the new hole: the first hole reached with a vertex outside the
        // pocket (an edge of it stays); a hole inside the pocket gives none, and a hole that
        // is neither is not settled here.
        std::optional<std::size_t> asal;
        {
            const geos::Siap sR = geos::siapkan(R);
            for (std::size_t a = 0; a < idx.size() && !asal; ++a) {
                if (tetap[a]) continue;
                if (titik_di_luar(sR.get(), masuk[a])) {
                    asal = idx[a];
                } else if (GEOSPreparedContainsProperly_r(geos::konteks(), sR.get(), geos::poligon(masuk[a]).get()) != 1) {
                    return false;
                }
            }
        }
        // A pocket that reaches the outer ring changes it. The holes the pocket did not reach
        // lie apart from it by more than the margin, so inside the new ring as inside the old.
        std::unique_ptr<Kulit> kulit;
        if (luar.size() < 4) return false;
        if (!bingkai && !sama_bit(luar, putar_cincin(luar_, 1))) {
            if (baru) return false;  // a new hole beside a changed outer ring is not settled here
            kulit = std::make_unique<Kulit>();
            kulit->g = geos::poligon(luar);
            kulit->cincin = luar;
            kulit->siap = geos::siapkan(kulit->g.get());
            // A hole handed over that stays may lie near the pocket, and so near the new ring:
            // it must lie apart from it as every held hole does (the library would give a hole
            // that touches the outer ring before the others).
            for (std::size_t a = 0; a < idx.size(); ++a)
                if (tetap[a] && !cincin_di_kulit(*kulit, masuk[a], batas_cincin(masuk[a]), tepi_)) return false;
        } else if (asal && !baru) {
            return false;  // the edges of a hole reached must be in a new hole
        }
        Kulit& siap = kulit ? *kulit : *kulit_;
        // Soil the pocket closed in with the holes it joined: the library gives it as parts
        // after the first, before the parts it had, each from the edges of a hole or the
        // pocket. Taken where the outer ring stays, each part one ring seen through every
        // turn, inside the outer ring and apart from every other ring.
        std::vector<Pulau> pulau_baru;
        if (D0 != D.get()) {
            if (kulit) return false;
            const std::vector<const GEOSGeometry*> bagian = geos::bagian(D.get());
            for (std::size_t k = 1; k < bagian.size(); ++k) {
                const std::optional<bool> dilihat = pulau_rapi(bagian[k], tepi_);
                if (!dilihat) return false;
                Ring r = geos::cincin_luar(bagian[k]);
                const geos::Batas b = batas_cincin(r);
                if (!cincin_di_kulit(siap, r, b, tepi_)) return false;
                pulau_baru.push_back(Pulau{std::move(r), b, 0, geos::cincin_dalam(bagian[k])});
                pulau_putaran(pulau_baru.back(), *dilihat);
            }
        }
        std::optional<Lubang> lubang_baru;
        if (baru) {
            // In its place: after the holes that stay and come before its first ring.
            std::size_t sebelum = 0;
            for (std::size_t a = 0; a < idx.size(); ++a)
                if (tetap[a] && (!asal || idx[a] < *asal)) ++sebelum;
            if (sebelum != *baru) return false;
            // Inside the outer ring and apart from every other hole by more than the margin,
            // as every held hole is.
            Ring& r = keluar[*baru];
            if (r.size() < 4) return false;
            const geos::Batas b = batas_cincin(r);
            if (!cincin_di_kulit(siap, r, b, tepi_)) return false;
            const double dekat = jarak_lubang(tepi_);
            const geos::Batas ed = lebarkan(b, dekat);
            for (std::size_t j = 0; j < lubang_.size(); ++j) {
                if (lepas(lubang_[j].batas, ed)) continue;
                if (std::binary_search(idx.begin(), idx.end(), j)) {
                    const std::size_t a = static_cast<std::size_t>(std::lower_bound(idx.begin(), idx.end(), j) - idx.begin());
                    if (!tetap[a]) continue;  // taken into the new hole
                }
                if (!berjauhan(r, sekarang(lubang_[j]), dekat)) return false;
            }
            for (const Pulau& p : pulau_)
                if (!lepas(p.batas, ed) && !jauh_dari_pulau(r, b, p, dekat)) return false;
            lubang_baru = Lubang{std::move(r), b};
        }
        // The parts closed in apart from every hole that stays, the new one, the other parts
        // and each other.
        if (!pulau_baru.empty()) {
            const double dekat = jarak_lubang(tepi_);
            for (std::size_t k = 0; k < pulau_baru.size(); ++k) {
                const Pulau& q = pulau_baru[k];
                const geos::Batas e = lebarkan(q.batas, dekat);
                for (std::size_t j = 0, a = 0; j < lubang_.size(); ++j) {
                    while (a < idx.size() && idx[a] < j) ++a;
                    if (a < idx.size() && idx[a] == j && !tetap[a]) continue;  // taken into the new hole
                    if (!lepas(e, lubang_[j].batas) && !jauh_dari_pulau(lubang_[j].cincin, lubang_[j].batas, q, dekat))
                        return false;
                }
                if (lubang_baru && !lepas(e, lubang_baru->batas) &&
                    !jauh_dari_pulau(lubang_baru->cincin, lubang_baru->batas, q, dekat))
                    return false;
                for (const Pulau& p : pulau_)
                    if (!lepas(e, p.batas) && !pulau_berjauhan(q, p, dekat)) return false;
                for (std::size_t m = k + 1; m < pulau_baru.size(); ++m)
                    if (!lepas(e, pulau_baru[m].batas) && !pulau_berjauhan(q, pulau_baru[m], dekat)) return false;
            }
        }

        // The other parts the pocket reaches, where it reaches nothing of the first part.
        std::vector<std::vector<Pulau>> dipotong;
        if (!pulau.empty()) {
            if (baru || asal || kulit || D0 != D.get() || std::find(tetap.begin(), tetap.end(), 0) != tetap.end()) return false;
            if (!potong_pulau(R, pulau, dipotong)) return false;
        }

        luar_ = std::move(luar);
        if (bingkai) ++luar_putar_;
        if (kulit) {
            kulit_ = std::move(kulit);
            batas_ = batas_semua(batas_cincin(luar_));
            luar_rapi_ = false;
        } else if (!bingkai && !luar_rapi_) {
            // Seen to come back as its next turn: a small ring is seen through every turn.
            luar_rapi_ = luar_.size() - 1 > 64 || SelisihJauh::berputar_rapi(geos::poligon(luar_).get());
        }
        ++langkah_;
        // The holes handed over that stay are seen once more; those the pocket reached give way
        // to the new hole. Only the holes from the first that moves on are laid out again.
        std::size_t awal = lubang_.size();
        for (std::size_t a = 0; a < idx.size(); ++a)
            if (!tetap[a]) awal = std::min(awal, idx[a]);
        if (lubang_baru && asal) awal = std::min(awal, *asal);
        for (std::size_t a = 0; a < idx.size(); ++a) {
            Lubang& l = lubang_[idx[a]];
            if (!tetap[a]) {
                lupakan_putaran(l);  // taken into the new hole: its ring is gone
                continue;
            }
            if (di_jendela(l)) terlihat(l, std::move(keluar[di[a]]));
        }
        terima_sendiri();
        if (lubang_baru) (void)sudah_dilihat(*lubang_baru);
        std::vector<Lubang> ekor;
        bool ditaruh = false;
        for (std::size_t j = awal, a = 0; j < lubang_.size(); ++j) {
            while (a < idx.size() && idx[a] < j) ++a;
            if (a < idx.size() && idx[a] == j && !tetap[a]) {
                if (lubang_baru && asal && *asal == j) {
                    ekor.push_back(std::move(*lubang_baru));
                    ditaruh = true;
                }
                continue;
            }
            ekor.push_back(std::move(lubang_[j]));
        }
        if (lubang_baru && !ditaruh) ekor.push_back(std::move(*lubang_baru));
        lubang_.resize(awal);
        for (Lubang& l : ekor) lubang_.push_back(std::move(l));
        std::size_t w = 0;
        for (const std::size_t j : jendela_)
            if (j < awal && di_jendela(lubang_[j])) jendela_[w++] = j;
        jendela_.resize(w);
        for (std::size_t j = awal; j < lubang_.size(); ++j)
            if (di_jendela(lubang_[j])) jendela_.push_back(j);
        if (!pulau_baru.empty()) {
            for (Pulau& p : pulau_baru) p.sejak = langkah_;
            pulau_.insert(pulau_.begin(), std::make_move_iterator(pulau_baru.begin()), std::make_move_iterator(pulau_baru.end()));
        }
        for (std::size_t a = pulau.size(); a-- > 0;) {
            const auto di = pulau_.begin() + static_cast<std::ptrdiff_t>(pulau[a]);
            for (Pulau& p : dipotong[a]) p.sejak = langkah_;
            pulau_.insert(pulau_.erase(di), std::make_move_iterator(dipotong[a].begin()), std::make_move_iterator(dipotong[a].end()));
        }
        return true;
    }

    // The other parts k (in order) less the pocket R, each taken alone: where the pocket
    // reaches no ring of the first part, the library's difference of the whole piece nodes
    // each such part with the pocket alone (every part lies apart from every other ring), and
    // writes what is left of it in its place, from its own first edge, with its holes; a part
    // the pocket does not reach comes back as its next turn. What is left of each must be
    // parts seen through every turn and apart from each other, as every part held is (inside
    // the part, they lie apart from every other ring as it does). False where not so.
    bool potong_pulau(const GEOSGeometry* R, const std::vector<std::size_t>& k, std::vector<std::vector<Pulau>>& keluar) const {
        keluar.clear();
        const double dekat = jarak_lubang(tepi_);
        for (const std::size_t j : k) {
            const Pulau& p = pulau_[j];
            std::vector<Ring> dalam_p;
            for (const Ring& r : p.dalam) dalam_p.push_back(putar_cincin(r, langkah_ - p.sejak));
            ++dikurangi;
            const geos::Geom D = geos::selisih(geos::poligon_berlubang(pulau_sekarang(p), dalam_p).get(), R);
            std::vector<Pulau> bagian_p;
            if (!geos::kosong(D.get())) {
                if (!berjenis(D.get(), "Polygon") && !berjenis(D.get(), "MultiPolygon")) return false;
                for (const GEOSGeometry* q : geos::bagian(D.get())) {
                    const std::optional<bool> dilihat = pulau_rapi(q, tepi_);
                    if (!dilihat) return false;
                    Ring r = geos::cincin_luar(q);
                    const geos::Batas b = batas_cincin(r);
                    bagian_p.push_back(Pulau{std::move(r), b, 0, geos::cincin_dalam(q)});
                    pulau_putaran(bagian_p.back(), *dilihat);
                }
            }
            for (std::size_t a = 0; a < bagian_p.size(); ++a)
                for (std::size_t c = a + 1; c < bagian_p.size(); ++c)
                    if (!lepas(lebarkan(bagian_p[a].batas, dekat), bagian_p[c].batas) &&
                        !pulau_berjauhan(bagian_p[a], bagian_p[c], dekat))
                        return false;
            keluar.push_back(std::move(bagian_p));
        }
        return true;
    }

    static geos::Batas gabung(const geos::Batas& a, const geos::Batas& b) {
        return {std::min(a.minx, b.minx), std::min(a.miny, b.miny), std::max(a.maxx, b.maxx), std::max(a.maxy, b.maxy)};
    }

    // Whether a frame about the bounds bR (when given) and the holes idx, widened by the
    // margin, lies inside the outer ring apart from it by the margin again.
    bool bingkai_muat(const std::optional<geos::Batas>& bR, const std::vector<std::size_t>& idx) const {
        std::optional<geos::Batas> b = bR;
        for (const std::size_t j : idx) b = b ? gabung(*b, lubang_[j].batas) : lubang_[j].batas;
        return b && di_dalam(kulit_->siap.get(), lebarkan(lebarkan(*b, tepi_), tepi_));
    }

    // A pocket apart from the outer ring leaves it as it leaves an untouched hole, wherever
    // the frame about it and the holes handed over would reach: the outer ring is not handed
    // over, so a frame that stands in for it meets nothing, whether or not it lies inside it.
    // A pocket inside the outer ring (its bounds widened by the margin inside it, or its ring
    // apart from it by the library's distance, as held holes are, with a vertex inside it) is
    // framed with the holes, apart from each by the margin. A pocket apart from the outer ring
    // and outside it is apart from every hole inside it too, and takes nothing: the holes are
    // framed without it, the frame apart from its bounds. None when neither is shown.
    std::optional<Ring> bingkai_lepas(const GEOSGeometry* R, const std::vector<Ring>& masuk) const {
        try {
            const geos::Batas bR = batas_bR(R);
            bool di_luar = false;
            if (!di_kulit(bR)) {
                const Ring rR = geos::cincin_luar(R);
                if (rR.size() < 4 || !garis_berjauhan(kulit_->cincin, rR, jarak_lubang(tepi_))) return std::nullopt;
                di_luar = !geos::siap_berpotongan(kulit_->siap.get(), geos::titik(rR[0].x, rR[0].y).get());
            }
            std::optional<geos::Batas> b;
            if (!di_luar) b = bR;
            for (const Ring& r : masuk) b = b ? gabung(*b, batas_cincin(r)) : batas_cincin(r);
            if (!b) return std::nullopt;
            const geos::Batas e = lebarkan(*b, tepi_);
            if (di_luar && !lepas(lebarkan(e, tepi_), bR)) return std::nullopt;
            // Clockwise from its lower left corner, as the library writes an outer ring.
            return Ring{{e.minx, e.miny}, {e.minx, e.maxy}, {e.maxx, e.maxy}, {e.maxx, e.miny}, {e.minx, e.miny}};
        } catch (const kavreno::GeometryError&) {
            return std::nullopt;  // the whole outer ring goes in
        }
    }

    // The hole l of the window rebuilt in a frame of its bounds widened by the margin (as it
    // lies inside the outer ring, apart from every other ring) against a box clear of both:
    // its next turn, or none when the library gives anything else.
    // The holes idx of the window rebuilt together, as holes of one frame of their bounds
    // widened by the margin (they lie apart from each other, as in the piece, so that each is
    // rebuilt alone) against a box clear of it: their next turns, in their order, or none when
    // the library gives anything else (each is then seen in a frame of its own).
    std::vector<Ring> lihat_bersama(const std::vector<std::size_t>& idx) const {
        if (idx.size() < 2) return {};
        try {
            geos::Batas b = lubang_[idx.front()].batas;
            std::vector<Ring> masuk;
            masuk.reserve(idx.size());
            for (const std::size_t j : idx) {
                b = gabung(b, lubang_[j].batas);
                masuk.push_back(lubang_[j].cincin);
            }
            const geos::Batas e = lebarkan(b, tepi_);
            // Clockwise from its lower left corner, as the library writes an outer ring.
            const Ring bingkai{{e.minx, e.miny}, {e.minx, e.maxy}, {e.maxx, e.maxy}, {e.maxx, e.miny}, {e.minx, e.miny}};
            const double x = e.maxx + 1.0 + (e.maxx - e.minx), y = e.maxy + 1.0 + (e.maxy - e.miny);
            const geos::Geom di_luar = geos::kotak(x, y, x + 1.0, y + 1.0);
            ++dikurangi;
            dilubangi += masuk.size();
            const geos::Geom D = geos::selisih(geos::poligon_berlubang(bingkai, masuk).get(), di_luar.get());
            if (geos::kosong(D.get()) || !berjenis(D.get(), "Polygon")) return {};
            if (!sama_bit(geos::cincin_luar(D.get()), putar_cincin(bingkai, 1))) return {};
            std::vector<Ring> dalam = geos::cincin_dalam(D.get());
            if (dalam.size() != masuk.size()) return {};
            for (std::size_t a = 0; a < masuk.size(); ++a)
                if (!sama_bit(dalam[a], putar_cincin(masuk[a], 1))) return {};
            return dalam;
        } catch (const kavreno::GeometryError&) {
            return {};
        }
    }

    std::optional<Ring> lihat_sendiri(const Lubang& l) const {
        try {
            const geos::Batas e = lebarkan(l.batas, tepi_);
            // Clockwise from its lower left corner, as the library writes an outer ring.
            const Ring bingkai{{e.minx, e.miny}, {e.minx, e.maxy}, {e.maxx, e.maxy}, {e.maxx, e.miny}, {e.minx, e.miny}};
            const double x = e.maxx + 1.0 + (e.maxx - e.minx), y = e.maxy + 1.0 + (e.maxy - e.miny);
            const geos::Geom di_luar = geos::kotak(x, y, x + 1.0, y + 1.0);
            ++dikurangi;
            ++dilubangi;
            const geos::Geom D = geos::selisih(geos::poligon_berlubang(bingkai, {l.cincin}).get(), di_luar.get());
            if (geos::kosong(D.get()) || !berjenis(D.get(), "Polygon")) return std::nullopt;
            if (!sama_bit(geos::cincin_luar(D.get()), putar_cincin(bingkai, 1))) return std::nullopt;
            std::vector<Ring> dalam = geos::cincin_dalam(D.get());
            if (dalam.size() != 1 || !sama_bit(dalam[0], putar_cincin(l.cincin, 1))) return std::nullopt;
            return std::move(dalam[0]);
        } catch (const kavreno::GeometryError&) {
            return std::nullopt;
        }
    }

    // Appends the ring r, started at its least vertex, to the key k: the same for every turn.
    static void tambah_kunci(std::string& k, const Ring& r) {
        std::size_t m = 0;
        for (std::size_t j = 1; j + 1 < r.size(); ++j)
            if (std::memcmp(&r[j], &r[m], sizeof(Titik)) < 0) m = j;
        const Ring t = putar_cincin(r, m);
        k.append(reinterpret_cast<const char*>(t.data()), t.size() * sizeof(Titik));
        k.push_back('|');
    }

    // The holes seen through every turn of their rings, in any piece: a layer taken up again
    // brings back the holes it had, turned, and they need not be seen again.
    static std::set<std::string>& lubang_dilihat() {
        thread_local std::set<std::string> s;
        return s;
    }
    std::string kunci_lubang(const Ring& r) const {
        std::string k;
        tambah_kunci(k, r);
        k.append(reinterpret_cast<const char*>(&tepi_), sizeof tepi_);
        return k;
    }
    // Marks the hole l, as the piece has it now, seen through every turn where its ring was;
    // else gives it the turns of its ring seen so far.
    bool sudah_dilihat(Lubang& l) const {
        if (l.cincin.size() < 4) return false;
        const std::string k = kunci_lubang(l.cincin);
        if (!lubang_dilihat().count(k)) {
            const std::size_t n = l.cincin.size() - 1;
            std::shared_ptr<Putaran>& p = putaran_dilihat()[k];
            if (!p) {
                p = std::make_shared<Putaran>();
                p->dilihat.assign(n, 0);
                putaran_ukuran() += k.size();
            }
            l.putaran = p;
            l.posisi = (n - terkecil(l.cincin)) % n;
            l.dilihat = p->jumlah;
            return false;
        }
        l.dilihat = l.cincin.size() - 1;
        l.sejak = langkah_;
        l.putaran.reset();
        return true;
    }
    // The index of the ring's least vertex, from which its key is taken.
    static std::size_t terkecil(const Ring& r) {
        std::size_t m = 0;
        for (std::size_t j = 1; j + 1 < r.size(); ++j)
            if (std::memcmp(&r[j], &r[m], sizeof(Titik)) < 0) m = j;
        return m;
    }
    // The turns seen of the rings of holes not yet seen through every turn, in any piece, and
    // the bytes of their keys (given up together past a bound).
    static std::unordered_map<std::string, std::shared_ptr<Putaran>>& putaran_dilihat() {
        thread_local std::unordered_map<std::string, std::shared_ptr<Putaran>> m;
        return m;
    }
    static std::size_t& putaran_ukuran() {
        thread_local std::size_t n = 0;
        return n;
    }
    // Whether the hole l of the window is in a turn seen before.
    static bool turn_dilihat(const Lubang& l) { return l.putaran && l.putaran->dilihat[l.posisi]; }
    // The hole l of the window was seen to come back as its next turn, baru: it takes that
    // ring, and leaves the window once every turn of its ring has been seen.
    void terlihat(Lubang& l, Ring baru) {
        const std::size_t n = l.cincin.size() - 1;
        if (!l.putaran) (void)sudah_dilihat(l);
        if (l.putaran && !l.putaran->dilihat[l.posisi]) {
            l.putaran->dilihat[l.posisi] = 1;
            ++l.putaran->jumlah;
        }
        l.cincin = std::move(baru);
        l.posisi = (l.posisi + 1) % n;
        l.dilihat = l.putaran ? l.putaran->jumlah : l.dilihat + 1;
        if (l.dilihat >= n) {
            // Seen through every turn of its ring: from here on it is only turned.
            l.sejak = langkah_;
            simpan_dilihat(l);
            lupakan_putaran(l);
        }
    }
    // Gives up the record of the turns seen of the hole l's ring.
    void lupakan_putaran(Lubang& l) const {
        if (!l.putaran) return;
        l.putaran.reset();
        if (l.cincin.size() < 4) return;
        std::unordered_map<std::string, std::shared_ptr<Putaran>>& m = putaran_dilihat();
        const auto it = m.find(kunci_lubang(l.cincin));
        if (it == m.end()) return;
        putaran_ukuran() -= std::min(putaran_ukuran(), it->first.size());
        m.erase(it);
    }
    // Keeps the hole l, just seen through every turn, among those seen.
    void simpan_dilihat(const Lubang& l) const {
        std::set<std::string>& s = lubang_dilihat();
        if (s.size() > 100000) s.clear();
        s.insert(kunci_lubang(l.cincin));
        // The turns seen of rings not seen through are given up past a bound (each hole that
        // holds them keeps its own).
        if (putaran_ukuran() > (std::size_t{16} << 20) || putaran_dilihat().size() > 100000) {
            putaran_dilihat().clear();
            putaran_ukuran() = 0;
        }
    }

    // Whether the polygon g may be held as a part: its rings, of at most 512 vertices each,
    // apart from each other (so that each is rebuilt alone), written back as the library has
    // them. True when it was seen before through as many turns as its longest ring has (in
    // any turn of its rings), false when its turns are still to be seen (lihat_pulau, one at
    // each step), none when it is not to be held.
    static std::optional<bool> pulau_rapi(const GEOSGeometry* g, double tepi) {
        if (geos::kosong(g) || !berjenis(g, "Polygon")) return std::nullopt;
        std::vector<Ring> rs = geos::cincin_dalam(g);
        rs.insert(rs.begin(), geos::cincin_luar(g));
        for (const Ring& r : rs)
            if (r.size() < 4 || r.size() - 1 > 512) return std::nullopt;
        // A part seen before in some turn of its rings is not seen again: the parts of a
        // layer come back, turned, every time the layer is taken up again.
        if (pulau_dilihat().count(kunci_pulau(rs, tepi))) return true;
        try {
            for (std::size_t a = 0; a < rs.size(); ++a)
                for (std::size_t b = a + 1; b < rs.size(); ++b)
                    if (!lepas(batas_cincin(rs[a]), batas_cincin(rs[b])) && !tepi_berjauhan(rs[a], rs[b], jarak_lubang(tepi)))
                        return std::nullopt;
            // Written back from these rings as the library has it: a polygon of two dimensions.
            if (GEOSGeom_getCoordinateDimension_r(geos::konteks(), g) != 2) return std::nullopt;
        } catch (const kavreno::GeometryError&) {
            return std::nullopt;
        }
        return false;
    }

    // The key of a part's rings, each from its least vertex: the same in every turn.
    static std::string kunci_pulau(const std::vector<Ring>& rs, double tepi) {
        std::string kunci;
        for (const Ring& r : rs) tambah_kunci(kunci, r);
        kunci.append(reinterpret_cast<const char*>(&tepi), sizeof tepi);
        return kunci;
    }
    // The parts seen through every turn, in any piece.
    static std::set<std::string>& pulau_dilihat() {
        thread_local std::set<std::string> s;
        return s;
    }
    // The polygon of the rings luar and dalam, each turned k vertices on.
    static geos::Geom pulau_putar(const Ring& luar, const std::vector<Ring>& dalam, std::size_t k) {
        std::vector<Ring> d;
        d.reserve(dalam.size());
        for (const Ring& r : dalam) d.push_back(putar_cincin(r, k));
        return geos::poligon_berlubang(putar_cincin(luar, k), d);
    }
    // The turns the part p is to be seen through: as many as its longest ring has vertices;
    // none left when it was seen through them before.
    static void pulau_putaran(Pulau& p, bool dikenal) {
        std::size_t n = p.cincin.size() - 1;
        for (const Ring& r : p.dalam) n = std::max(n, r.size() - 1);
        p.putaran = n;
        p.dilihat = dikenal ? n : 0;
    }
    // Whether the part p, in the turn the piece has it now, comes back from the library's
    // rebuild against a box clear of it as its next turn: seen once for each turn, and the
    // part known in every turn once seen through them all.
    bool lihat_pulau(Pulau& p) const {
        const std::size_t k = langkah_ - p.sejak;
        if (p.dilihat >= p.putaran || k < p.dilihat) return true;
        if (k != p.dilihat) return false;  // a turn skipped: not settled here
        try {
            const geos::Geom g = pulau_putar(p.cincin, p.dalam, k);
            const geos::Batas b = geos::batas(g.get());
            const double x = b.maxx + 1.0 + (b.maxx - b.minx), y = b.maxy + 1.0 + (b.maxy - b.miny);
            const geos::Geom di_luar = geos::kotak(x, y, x + 1.0, y + 1.0);
            ++dikurangi;
            const geos::Geom dibangun = geos::selisih(g.get(), di_luar.get());
            // What the comparison of their well-known binaries (type, rings, coordinates)
            // tells, without writing them.
            if (geos::kosong(dibangun.get()) || !berjenis(dibangun.get(), "Polygon") ||
                !sama_bit(geos::cincin_luar(dibangun.get()), putar_cincin(p.cincin, k + 1)))
                return false;
            const std::vector<Ring> dalam = geos::cincin_dalam(dibangun.get());
            if (dalam.size() != p.dalam.size()) return false;
            for (std::size_t a = 0; a < dalam.size(); ++a)
                if (!sama_bit(dalam[a], putar_cincin(p.dalam[a], k + 1))) return false;
        } catch (const kavreno::GeometryError&) {
            return false;
        }
        p.dilihat = k + 1;
        if (p.dilihat >= p.putaran) {
            std::vector<Ring> rs = p.dalam;
            rs.insert(rs.begin(), p.cincin);
            std::set<std::string>& s = pulau_dilihat();
            if (s.size() > 100000) s.clear();
            s.insert(kunci_pulau(rs, tepi_));
        }
        return true;
    }

    // The polygon of g, or the first part of a collection of polygons; none for anything else.
    static const GEOSGeometry* bagian_pertama(const GEOSGeometry* g) {
        if (geos::kosong(g)) return nullptr;
        if (berjenis(g, "Polygon")) return g;
        if (!berjenis(g, "MultiPolygon")) return nullptr;
        const std::vector<const GEOSGeometry*> bagian = geos::bagian(g);
        if (bagian.size() < 2 || geos::kosong(bagian[0]) || !berjenis(bagian[0], "Polygon")) return nullptr;
        return bagian[0];
    }

    // Whether a vertex of the ring lies outside the prepared pocket, off its boundary too.
    static bool titik_di_luar(const GEOSPreparedGeometry* R, const Ring& r) {
        for (const Titik& t : r)
            if (!geos::siap_berpotongan(R, geos::titik(t.x, t.y).get())) return true;
        return false;
    }

    // How far apart two holes must lie: far enough above the rounding of the library's
    // distance that holes found this far apart share no point, and so no node of an overlay
    // (a million times below the margin, which keeps the pockets clear of the rings left out).
    static double jarak_lubang(double tepi) { return tepi * 1e-6; }

    // Whether two rings lie farther apart than d, by the library's distance of the lines (a
    // part may lie inside a hole).
    static bool tepi_berjauhan(const Ring& a, const Ring& b, double d) { return garis_berjauhan(a, b, d); }

    // Whether the ring r of bounds b lies farther than d from every ring of the part p (its
    // outer ring and holes: a part may lie in a hole, or hold rings in its own).
    static bool jauh_dari_pulau(const Ring& r, const geos::Batas& b, const Pulau& p, double d) {
        const geos::Batas e = lebarkan(b, d);
        if (!lepas(e, p.batas) && !tepi_berjauhan(r, p.cincin, d)) return false;
        for (const Ring& h : p.dalam)
            if (!lepas(e, batas_cincin(h)) && !tepi_berjauhan(r, h, d)) return false;
        return true;
    }

    // Whether every ring of the part a lies farther than d from every ring of the part b.
    static bool pulau_berjauhan(const Pulau& a, const Pulau& b, double d) {
        if (!jauh_dari_pulau(a.cincin, a.batas, b, d)) return false;
        for (const Ring& h : a.dalam)
            if (!jauh_dari_pulau(h, batas_cincin(h), b, d)) return false;
        return true;
    }

    // Whether two holes lie farther apart than d, by the library's distance.
    static bool berjauhan(const Ring& a, const Ring& b, double d) { return area_berjauhan(a, b, d); }

    // A hole's ring as the piece has it now.
    Ring sekarang(const Lubang& l) const {
        return di_jendela(l) ? l.cincin : putar_cincin(l.cincin, langkah_ - l.sejak);
    }
    static bool di_jendela(const Lubang& l) { return l.dilihat < l.cincin.size() - 1; }

    // A part's ring as the piece has it now.
    Ring pulau_sekarang(const Pulau& p) const { return putar_cincin(p.cincin, langkah_ - p.sejak); }

    // The outer ring as the piece has it now.
    Ring luar_sekarang() const {
        return luar_putar_ == 0 ? luar_ : putar_cincin(luar_, luar_putar_ % (luar_.size() - 1));
    }
    static geos::Batas batas_bR(const GEOSGeometry* R) { return geos::batas(R); }

public:
    // Writes the held piece out into g, as the library's differences would have left it.
    void wujudkan(geos::Geom& g) {
        if (!aktif_) return;
       
        std::vector<Ring> dalam;
        dalam.reserve(lubang_.size());
        for (const Lubang& l : lubang_) dalam.push_back(sekarang(l));
        geos::Geom P = geos::poligon_berlubang(luar_sekarang(), dalam);
        if (pulau_.empty()) {
            g = std::move(P);
        } else {
            std::vector<geos::Geom> bagian;
            bagian.push_back(std::move(P));
            for (const Pulau& p : pulau_) {
                std::vector<Ring> dalam_p;
                for (const Ring& r : p.dalam) dalam_p.push_back(putar_cincin(r, langkah_ - p.sejak));
                bagian.push_back(geos::poligon_berlubang(pulau_sekarang(p), dalam_p));
            }
            g = banyak_poligon(std::move(bagian));
        }
        lupakan();
    }

    // The piece has a new shape: it is seen afresh.
    void lupakan() {
        aktif_ = false;
        ditolak_ = false;
        kulit_.reset();
        luar_.clear();
        luar_putar_ = 0;
        luar_rapi_ = false;
        lubang_.clear();
        pulau_.clear();
        jendela_.clear();
        langkah_ = 0;
    }

    // A pocket of one ring.
    static bool satu_cincin(const GEOSGeometry* R) {
        return !geos::kosong(R) && berjenis(R, "Polygon") && GEOSGetNumInteriorRings_r(geos::konteks(), R) == 0;
    }

private:
    // Whether the ring r of bounds b lies inside the outer ring: its bounds widened by the
    // margin inside it, or else the ring itself inside it and apart from it as holes must be.
    static bool cincin_di_kulit(Kulit& k, const Ring& r, const geos::Batas& b, double tepi) {
        if (di_dalam(k.siap.get(), lebarkan(b, tepi))) return true;
        const geos::Geom q = geos::poligon(r);
        if (GEOSPreparedContainsProperly_r(geos::konteks(), k.siap.get(), q.get()) != 1) return false;
        // Neither ring holds a point of the other here: the lines' distance is the library's.
        return garis_berjauhan(k.cincin, r, jarak_lubang(tepi));
    }

    // Whether the ring r lies outside the outer ring, apart from it as holes must be.
    static bool cincin_di_luar_kulit(Kulit& k, const Ring& r, double tepi) {
        const geos::Geom q = geos::poligon(r);
        if (geos::siap_berpotongan(k.siap.get(), q.get())) return false;
        // Neither ring holds a point of the other here: the lines' distance is the library's.
        return garis_berjauhan(k.cincin, r, jarak_lubang(tepi));
    }

    // The bounds b of the outer ring with those of the other parts: the piece's own.
    geos::Batas batas_semua(geos::Batas b) const {
        for (const Pulau& p : pulau_)
            b = {std::min(b.minx, p.batas.minx), std::min(b.miny, p.batas.miny), std::max(b.maxx, p.batas.maxx),
                 std::max(b.maxy, p.batas.maxy)};
        return b;
    }

    // Whether the box e lies in the inside of the prepared outer ring, its edges too.
    static bool di_dalam(const GEOSPreparedGeometry* kulit, const geos::Batas& e) {
        try {
            const geos::Geom kotak = geos::kotak(e.minx, e.miny, e.maxx, e.maxy);
            return GEOSPreparedContainsProperly_r(geos::konteks(), kulit, kotak.get()) == 1;
        } catch (const kavreno::GeometryError&) {
            return false;  // widened past the numbers
        }
    }

    bool aktif_ = false;
    bool ditolak_ = false;
    double tepi_ = 0.0;
    Ring luar_;
    std::size_t luar_putar_ = 0;  // turns the outer ring is owed
    // Whether the outer ring was seen to come back from a difference as its next turn (and,
    // where small, through every turn): only then is it turned without being handed over.
    bool luar_rapi_ = false;
    std::unique_ptr<Kulit> kulit_;
    geos::Batas batas_{};
    std::vector<Lubang> lubang_;
    std::vector<Pulau> pulau_;  // the other parts, in the piece's order
    std::vector<std::size_t> jendela_;  // holes not yet seen through every turn, in order
    std::size_t langkah_ = 0;
};

// The overlap of a held piece with a pocket, where it is settled without writing the piece
// out: a pocket clear of its bounds has none, and a pocket that fits in it as a hole, with a
// disk inside it, lies in the piece's inside with that disk (which lies farther than the
// margin from every ring). The holes whose bounds the pocket's widened bounds do not meet lie
// apart from it, so that the library's intersection of the pocket with the outer ring and the
// other holes is made of the same rings as with the whole piece: empty when that one is, and
// of the same area but for the order of its sum (far above LUAS_NOL stays above it).
// Otherwise the piece is written out and measured as any other (none).
std::optional<bool> tumpang_tunda(LubangTunda& t, geos::Geom& g, const Saku& s, const geos::Batas& bR) {
    if (!t.aktif()) return std::nullopt;
    if (lepas(t.batas(), bR)) return std::nullopt;
    const std::optional<std::vector<std::size_t>> kena = s.titik ? t.muat(s.R, bR) : std::nullopt;
    if (kena) {
        if (kena->empty() && geos::luas(s.R) > 2.0 * LUAS_NOL && t.di_kulit(bR)) return true;
        // The outer ring and the holes the pocket's widened bounds meet are the only rings of
        // the piece that come nearer to the disk than the margin: the piece's outer ring with
        // those holes holds the disk exactly when the piece does.
        try {
            const geos::Geom sekitar = t.sekitar(*kena);
            if (cakram_di(sekitar.get(), s.titik.get(), s.xy, s.r)) return true;
            const geos::Geom iris = geos::irisan(sekitar.get(), s.R);
            if (geos::kosong(iris.get())) return false;
            if (geos::luas(iris.get()) > 2.0 * LUAS_NOL) return true;
        } catch (const kavreno::GeometryError&) {
            // Written out and measured below.
        }
    }
    t.wujudkan(g);
    return std::nullopt;
}

// Takes the pocket R out of the piece g by the held rebuild, where it can be: false when the
// piece must be overlaid whole (then it is written out first).
bool selisih_tunda(LubangTunda& t, SelisihJauh& jauh, geos::Geom& g, std::optional<geos::Batas>& bg,
                   const GEOSGeometry* R, const geos::Batas& bR, double tepi) {
    if (t.aktif()) {
        const bool dalam = !lepas(t.batas(), bR);
        std::vector<std::size_t> pulau;
        const std::optional<std::vector<std::size_t>> kena =
            dalam ? t.muat(R, bR, &pulau) : std::optional<std::vector<std::size_t>>(std::vector<std::size_t>{});
        if (kena && t.langkah(R, dalam, *kena, pulau)) {
            bg = t.batas();
            return true;
        }
        t.wujudkan(g);
        return false;
    }
    // Only a piece that the pocket reaches is taken up: a far one is given its turn.
    if (!bg || lepas(*bg, bR) || !LubangTunda::satu_cincin(R) ||
        !(berjenis(g.get(), "Polygon") || berjenis(g.get(), "MultiPolygon")))
        return false;
    // Held only for a pocket inside the outer ring of its first part (by the margin), which
    // then lies inside that ring's bounds too: a pocket that crosses them is overlaid without
    // the piece being taken up first.
    {
        const std::vector<const GEOSGeometry*> bagian = geos::bagian(g.get());
        if (bagian.empty() || geos::kosong(bagian[0])) return false;
        const geos::Batas b0 = geos::batas(bagian[0]);
        const geos::Batas e = lebarkan(bR, tepi);
        if (!(b0.minx < e.minx && e.maxx < b0.maxx && b0.miny < e.miny && e.maxy < b0.maxy)) return false;
    }
    jauh.wujudkan(g);
    if (!t.mulai(g, tepi)) return false;
    // Taken up for a pocket inside its outer ring: a piece a pocket only reaches (a pocket
    // cut in before, mostly) is given its far turns, not a difference each.
    std::vector<std::size_t> pulau;
    const std::optional<std::vector<std::size_t>> kena = t.di_kulit(bR) ? t.muat(R, bR, &pulau) : std::nullopt;
    if (kena && t.langkah(R, true, *kena, pulau)) {
        jauh = SelisihJauh(false);  // held: written out before any overlay of its own
        bg = t.batas();
        return true;
    }
    t.wujudkan(g);
    return false;
}

// Takes a piece of holes or several parts that the pocket R does not reach, and that its
// turns alone do not settle, up to be held: false when it must be overlaid.
bool tunda_jauh(LubangTunda& t, SelisihJauh& jauh, geos::Geom& g, std::optional<geos::Batas>& bg, const GEOSGeometry* R,
                double tepi) {
    if (t.aktif() || !bg || !LubangTunda::satu_cincin(R)) return false;
    if (!berjenis(g.get(), "MultiPolygon") && !(berjenis(g.get(), "Polygon") && jumlah_lubang(g.get()) > 0)) return false;
    jauh.wujudkan(g);
    if (!t.mulai(g, tepi)) return false;
    if (t.langkah(R, false, {})) {
        jauh = SelisihJauh(false);  // held: written out before any overlay of its own
        bg = t.batas();
        return true;
    }
    t.wujudkan(g);
    return false;
}


}  // namespace

}  // namespace kavreno::project
