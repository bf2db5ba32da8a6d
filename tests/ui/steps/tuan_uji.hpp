// The stand-in host of step dialogs for tests of pure page logic: it holds a project,
// records every drawing, applying and reopening, and keeps the pending-input records. A
// button that applies and reopens or runs is tested through the real window instead
// (ui/skrip_langkah.hpp): this host outlives nothing the window's host would.
#pragma once

#include "project/core/proyek.hpp"
#include "ui/steps/workflow_dialog.hpp"

#include <QRect>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TuanUji : kavreno::ui::TuanLangkah {
    using Json = kavreno::project::Json;

    explicit TuanUji(Json p = kavreno::project::new_project()) : proyek(std::move(p)) {}

    Json proyek;
    // Every drawn project, and whether it was the host's own object (drawn with its result).
    std::vector<Json> digambar;
    std::vector<bool> gambar_sendiri;
    std::vector<Json> diterapkan;
    std::vector<std::string> dibuka;
    std::optional<QRect> frame;
    std::optional<kavreno::ui::TundaGambar> tunda;
    std::optional<kavreno::ui::TabKembali> tab;
    std::optional<std::pair<std::string, int>> edit;
    // Every structural command the pages journalled, in order.
    std::vector<std::string> dijurnal;
    std::optional<Json> hasil;

    const Json& project() const override { return proyek; }
    void draw_project(const Json& p, bool) override {
        digambar.push_back(p);
        gambar_sendiri.push_back(&p == &proyek);
    }
    std::optional<std::string> apply_project(const Json& p) override {
        diterapkan.push_back(p);
        proyek = p;
        return std::nullopt;
    }
    void open_step(const std::string& key) override { dibuka.push_back(key); }
    QWidget* widget() override { return nullptr; }
    std::optional<QRect> bingkai() override { return frame; }
    void atur_tunda_gambar(kavreno::ui::TundaGambar t) override { tunda = std::move(t); }
    void atur_tab_kembali(kavreno::ui::TabKembali t) override { tab = std::move(t); }
    std::optional<kavreno::ui::TabKembali> ambil_tab_kembali() override { return std::exchange(tab, std::nullopt); }
    std::optional<int> ambil_edit_tunda(const std::string& list) override {
        if (!edit || edit->first != list) return std::nullopt;
        return std::exchange(edit, std::nullopt)->second;
    }
    void jurnal(const std::string& cmd) override { dijurnal.push_back(cmd); }
    const std::optional<Json>& result() const override { return hasil; }

    // A dialog of step key, as the window opens it; area, when given, is the work area.
    std::unique_ptr<kavreno::ui::WorkflowDialog> buka(const std::string& key, const Json* draft = nullptr,
                                                      const Json* awal = nullptr,
                                                      std::optional<QRect> area = std::nullopt) {
        auto d = std::make_unique<kavreno::ui::WorkflowDialog>(*this, key, draft, awal);
        if (area) d->area_kerja = [a = *area] { return a; };
        return d;
    }
};
