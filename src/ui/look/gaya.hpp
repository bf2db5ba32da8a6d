// The shared visual vocabulary of the window: the light palette, soil and series colours,
// fonts, the size grid, the resource folders the style sheet reads, and the style sheet.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

class QWidget;

namespace kavreno::ui {

// A palette: colour key to colour text ("#RRGGBB"). Read through `warna_palet`, which
// names a missing key in its error.
using Palet = std::map<std::string, std::string, std::less<>>;

// The one light palette of the window; made once, never changed.
const Palet& LIGHT();

// The colour of key in p; KeyError naming the key when p lacks it.
const std::string& warna_palet(const Palet& p, std::string_view key);

// Automatic soil colours; the first is the default colour of a new soil.
inline constexpr std::array<std::string_view, 10> SOIL_CHIPS{
    "#E7C66B", "#C9A24B", "#9FB87A", "#7FA0B5", "#B58C6A",
    "#8FA8C2", "#C2B280", "#A0816A", "#6FA8A0", "#B0A0C0"};

// Plot series colours, series i taking position i modulo 6.
inline constexpr std::array<std::string_view, 6> SERIES_COLORS{
    "#0A4D8C", "#B5462E", "#2E7D52", "#C8821A", "#7A4FB5", "#1873CF"};

// The colour a soil is shown in: its own colour trimmed, or the chip of its position
// when the colour is empty or the old default "#E7C66B" in any letter case.
std::string soil_color(std::string_view color, long long idx);

// CSS font-family lists of the style sheet.
inline constexpr std::string_view FONT_UI =
    "\"Segoe UI\", \"Inter\", \"Roboto\", \"Helvetica Neue\", Arial, sans-serif";
inline constexpr std::string_view FONT_MONO =
    "\"Consolas\", \"JetBrains Mono\", \"DejaVu Sans Mono\", \"Courier New\", monospace";

// The size grid, in pixels.
inline constexpr int FIELD_H = 23;
inline constexpr int FIELD_CONTENT_H = FIELD_H - 4;
inline constexpr int BTN_CONTENT_H = FIELD_H - 6;
inline constexpr int ROW_H_DATA = 28;
inline constexpr int ROW_H_INFO = 25;
inline constexpr int RULER_TOP = 20;
inline constexpr int RULER_LEFT = 46;
inline constexpr int FS_AXIS = 9;

// Drawing colours of the slope drawing and of the object under the cursor.
inline constexpr std::string_view C_DIMENSION = "#4A5963";
inline constexpr std::string_view C_HOVER = "#BBD8F2";
inline constexpr std::string_view C_HOVER_LINE = "#1F6FB5";

// The item data role of a table cell whose typed value was refused.
inline constexpr int CELL_ERROR_ROLE = 329;

// The resource root (the folder "kavreno/resources" beside the executable), absolute,
// links resolved, fixed at the first call.
const std::string& RES();
// Its control-icon and image folders as the style sheet addresses them: absolute,
// forward slashes, no trailing slash.
const std::string& ICON_DIR_URL();
const std::string& IMG_DIR_URL();

// The complete application style sheet for palette p; KeyError naming a missing key.
std::string build_qss(const Palet& p);

// The white, square-cornered title bar; the window manager decides it on this system,
// so it does nothing here.
void bilah_judul_putih(QWidget* widget);

}  // namespace kavreno::ui
