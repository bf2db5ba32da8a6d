// The factor-of-safety card: a small white frame floating over the 2-D canvas with the
// factor of safety in its status colour and a caption of method, verdict and status.
#pragma once

#include "project/core/json_berkas.hpp"

#include <QFrame>

#include <string>

class QLabel;

namespace kavreno::ui {

class KartuFS : public QFrame {
public:
    explicit KartuFS(QWidget* parent = nullptr);

    // Shows F with its method and verdict (`ok`, `teks` of verif); the visibility stays.
    void isi(double F, const std::string& metode, const project::Json& verif, bool konvergen);

    QLabel* angka;
    QLabel* ket;
};

}  // namespace kavreno::ui
