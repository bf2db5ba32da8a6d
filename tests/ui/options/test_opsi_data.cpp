// The option records of the options dialog without widgets: the working record and back,
// the method lists, the order of set names and the check of a stored set.
#include "ui/options/opsi_data.hpp"

#include "project/core/proyek.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

using kavreno::project::Json;
namespace opsi = kavreno::ui::opsi;

Json opsi_baru() { return kavreno::project::new_project().at("options"); }

TEST(OpsiData, WorkingRecordHas33KeysInTheirOrder) {
    Json o = opsi_baru();
    o.erase("water_factor");
    const Json d = opsi::data_opsi(o);
    std::vector<std::string> keys;
    for (auto it = d.begin(); it != d.end(); ++it) keys.push_back(it.key());
    const std::vector<std::string> harap{
        "gamma_w", "verification", "approach", "water_factor", "ls_phi", "ls_c", "units",
        "fs_permanent", "s_permanent", "fs_transient", "s_transient", "fs_accidental", "s_accidental",
        "fs_seismic", "s_seismic",
        "lr_service1_es_min", "lr_service1_es_max", "lr_service1_ll_min", "lr_service1_ll_max", "lr_service1_phi_ss",
        "lr_extreme1_es_min", "lr_extreme1_es_max", "lr_extreme1_ll_min", "lr_extreme1_ll_max", "lr_extreme1_phi_ss",
        "cnp_permanent", "cnc_permanent", "cnp_transient", "cnc_transient", "cnp_accidental", "cnc_accidental",
        "cnp_seismic", "cnc_seismic"};
    EXPECT_EQ(keys, harap);
    EXPECT_EQ(d.at("lr_extreme1_ll_max").get<double>(), 1.75);
    EXPECT_EQ(d.at("cnp_permanent").get<double>(), 1.35);
    EXPECT_EQ(d.at("cnc_permanent").get<double>(), 1.3);
    EXPECT_EQ(d.at("water_factor").get<double>(), 1.0);  // missing in older projects
}

TEST(OpsiData, MissingRecordsAreFilledPresentOnesKept) {
    Json o = opsi_baru();
    for (const char* k : {"lrfd", "cn", "methods_all"}) o.erase(k);
    o["methods_all"] = Json{{"circular", Json::array()}, {"polygonal", Json::array({"sarma"})}};
    opsi::lengkapi_opsi(o);
    EXPECT_EQ(o.at("lrfd"), kavreno::project::LRFD_BAWAAN);
    EXPECT_EQ(o.at("cn"), kavreno::project::CN_SITUASI);
    EXPECT_EQ(o.at("methods_all").at("circular"), Json::array());
}

TEST(OpsiData, WritingBackGivesTheSameRecordAndFreshCnRecords) {
    Json o = opsi_baru();
    Json d = opsi::data_opsi(o);
    d["gamma_w"] = 9.81;
    d["verification"] = "lrfd";
    d["lr_service1_phi_ss"] = 0.7;
    d["s_seismic"] = 1.05;
    d["cnc_accidental"] = 1.2;
    d["units"] = "US";
    o.erase("cn");
    o.erase("lrfd");
    const Json metode{{"circular", Json::array({"spencer"})}, {"polygonal", Json::array()}};
    opsi::tulis_opsi(o, d, metode);
    Json balik = opsi::data_opsi(o);
    EXPECT_EQ(balik.at("units"), "SI");  // a change of system converts the draft instead
    balik["units"] = "US";
    EXPECT_EQ(balik, d);
    EXPECT_EQ(o.at("ls").at("s").at("seismic").get<double>(), 1.05);
    EXPECT_EQ(o.at("methods_all"), metode);  // an empty list is written empty
}

TEST(OpsiData, MethodListsAppendRemoveAndMoveToTheEnd) {
    Json m = kavreno::project::METODE_SEMUA;
    opsi::atur_metode(m, "circular", "spencer", true);  // already there: nothing
    EXPECT_EQ(m.at("circular"), kavreno::project::METODE_SEMUA.at("circular"));
    opsi::atur_metode(m, "circular", "bishop", false);
    opsi::atur_metode(m, "circular", "bishop", true);
    EXPECT_EQ(m.at("circular"), Json::array({"fellenius", "spencer", "janbu", "morgenstern_price", "bishop"}));
    opsi::atur_metode(m, "polygonal", "itfm_x", false);  // not there: nothing
    EXPECT_EQ(m.at("polygonal"), kavreno::project::METODE_SEMUA.at("polygonal"));
}

TEST(OpsiData, NamesSortByCodePoint) {
    const Json sets{{"a", Json::object()}, {"\xC3\xA9t\xC3\xA9", Json::object()}, {"B", Json::object()},
                   {"Z2", Json::object()}, {"Z10", Json::object()}};
    EXPECT_EQ(opsi::nama_urut(sets), (std::vector<std::string>{"B", "Z10", "Z2", "a", "\xC3\xA9t\xC3\xA9"}));
}

TEST(OpsiData, StoredSetsAreRefusedOnlyForValuesTheFormsCannotHold) {
    const Json baik{{"units", "US"}, {"gamma_w", 10.0}, {"verification", "cn"}, {"approach", "DA2"},
                   {"water_factor", 1.35}, {"fs", kavreno::project::FS_SITUASI},
                   {"ls", Json{{"phi", 1.25}, {"c", 1.25}, {"s", kavreno::project::FS_SITUASI}}},
                   {"lrfd", kavreno::project::LRFD_BAWAAN}};
    EXPECT_EQ(opsi::kunci_salah(baik), std::nullopt);
    EXPECT_EQ(opsi::kunci_salah(Json::object()), std::nullopt);  // a set may hold fewer keys
    struct Kasus {
        const char* kunci;
        Json nilai;
        bool ditolak;
    };
    Json tanpa_seismic = kavreno::project::FS_SITUASI;
    tanpa_seismic.erase("seismic");
    Json lrfd_nol = kavreno::project::LRFD_BAWAAN;
    lrfd_nol["extreme1"]["phi_ss"] = 0.0;
    Json lrfd_teks = kavreno::project::LRFD_BAWAAN;
    lrfd_teks["extreme1"]["phi_ss"] = "0.9";
    Json ls_teks = baik.at("ls");
    ls_teks["c"] = "1.2";
    Json ls_besar = baik.at("ls");
    ls_besar["phi"] = 50.0;
    Json fs_nol = kavreno::project::FS_SITUASI;
    fs_nol["seismic"] = 0.0;
    const Kasus kasus[] = {
        // Values of a kind the forms cannot hold.
        {"units", "XX", true}, {"gamma_w", "10", true}, {"verification", "eurocode", true},
        {"approach", 1, true}, {"water_factor", true, true}, {"fs", tanpa_seismic, true},
        {"fs", Json::array(), true}, {"ls", ls_teks, true}, {"lrfd", lrfd_teks, true},
        // Numbers of the right kind out of their forms' ranges: taken as stored.
        {"gamma_w", 0.0, false}, {"gamma_w", -1.0, false}, {"gamma_w", 160.0, false},
        {"water_factor", 2.5, false}, {"fs", fs_nol, false}, {"ls", ls_besar, false}, {"lrfd", lrfd_nol, false},
    };
    for (const Kasus& k : kasus) {
        Json set = baik;
        set[k.kunci] = k.nilai;
        EXPECT_EQ(opsi::kunci_salah(set), k.ditolak ? std::optional<std::string>(k.kunci) : std::nullopt)
            << k.kunci << " " << k.nilai;
    }
    EXPECT_EQ(opsi::kunci_salah(Json::array()), std::optional<std::string>("options"));
}

TEST(OpsiData, EveryMethodologyHasItsExplanation) {
    EXPECT_EQ(opsi::keterangan("limit"), "Utilization = \u03b3s/FS with tan \u03c6\u2032 and c\u2032 reduced by the factors.");
    for (const char* v : {"fs", "en1997", "lrfd", "cn"}) EXPECT_FALSE(opsi::keterangan(v).empty()) << v;
    EXPECT_EQ(opsi::keterangan("other"), "");
}

}  // namespace
