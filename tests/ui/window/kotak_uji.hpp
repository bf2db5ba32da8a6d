// The window tests' warning boxes: recorded (title, text) instead of shown.
#pragma once

#include "ui/window/main_window.hpp"

#include <QString>

#include <utility>
#include <vector>

struct KotakTercatat {
    std::vector<std::pair<QString, QString>> kotak;
    KotakTercatat() {
        kavreno::ui::atur_kotak_peringatan(
            [this](QWidget*, const QString& j, const QString& t) { kotak.emplace_back(j, t); });
    }
    ~KotakTercatat() { kavreno::ui::atur_kotak_peringatan({}); }
};
