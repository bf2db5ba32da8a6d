// Placeholders for the window parts that arrive later.
#include "ui/window/pengganti.hpp"

#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/window/jendela_hitung.hpp"
#include "ui_core/tampil_angka.hpp"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavreno::ui::sementara {

using project::Dok;



}  // namespace kavreno::ui::sementara
