/*
 * Builds the window's Qt style sheet from a table of rules and a palette, and supplies the colours
 * and resource folders that go with it. build_qss walks the rules that aturan() has joined from
 * five groups, lets isi fill the braces of each from the palette or the module values, and last
 * puts the picture folders in place of their markers. The order of the rules is part of the
 * result, because Qt settles ties between them by position. The palette, the folders and the
 * joined rules are function statics, made on first use and constant from then on.
 */
#include "ui/look/gaya.hpp"

#include "dasar/errors.hpp"
#include "dasar/jalur.hpp"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kavreno::ui {

namespace {

// Cuts white space from both ends and returns a copy, so the result does not depend on the viewed
// text staying alive. Text of nothing but white space comes back empty.
std::string trim(std::string_view s) {
    // The argument is an unsigned char because isspace is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    auto sp = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && sp(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && sp(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// Gives the folder with forward slashes, as url() in a style sheet wants them, and without a slash
// at the end, since the rules add their own before the file name: "/a/b/" becomes "/a/b". A lone
// "/" is kept, so the root does not turn into an empty path.
std::string folder_url(const std::filesystem::path& p) {
    std::string s = p.generic_string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

// The light palette, built at the first call and shared by reference afterwards. Its keys are the
// names that the rules below put in braces, so renaming or removing one means changing the rules
// that use it, or build_qss throws. Some keys hold equal colours, such as panel and field_bg, but
// each is looked up by itself, so changing one leaves the other alone.
const Palet& LIGHT() {
    static const Palet p{
        {"bg", "#F4F5F6"},          {"panel", "#FFFFFF"},        {"sidebar", "#FAFBFB"},
        {"border", "#D4D9DD"},      {"grid", "#E5E9EC"},         {"border_strong", "#AEB7BE"},
        {"text", "#25303A"},        {"text_dim", "#5C6873"},     {"text_faint", "#6F7B85"},
        {"accent", "#0A4D8C"},      {"accent_hover", "#0E5CA6"}, {"accent_soft", "#E7EFF7"},
        {"success", "#1F7A33"},     {"warning", "#8A5300"},      {"error", "#B3261E"},
        {"input_bg", "#FFFFFF"},    {"input_disabled", "#F0F1F2"}, {"hover", "#EDF1F4"},
        {"selection_bg", "#D8E6F4"}, {"selection_fg", "#142231"}, {"error_bg", "#FAE8E6"},
        {"scrollbar", "#C3CAD0"},   {"scrollbar_hi", "#A7B1B9"}, {"header_bg", "#EDF2F8"},
        {"toolbar_bg", "#F0F0F0"},  {"chrome_line", "#C6C6C6"},  {"chrome_edge", "#909090"},
        {"menubar_bg", "#FFFFFF"},  {"menu_bg", "#F8F8F7"},      {"menu_border", "#BABAB8"},
        {"menu_sep", "#C9C9C7"},    {"menu_hl", "#D0E6F7"},      {"canvas", "#FDFDFD"},
        {"ruler_bg", "#F1F2F3"},    {"ruler_text", "#4A555E"},   {"ruler_line", "#A9B2B9"},
        {"band_fg", "#16385C"},     {"dialog_bg", "#F0F0F0"},    {"field_bg", "#FFFFFF"},
        {"field_border", "#ABADB3"}, {"btn_face", "#E1E1E1"},    {"btn_border", "#ADADAD"},
        {"btn_hover", "#E5F1FB"},   {"btn_hover_br", "#0078D7"}, {"focus_ring", "#0078D7"},
        {"list_sel", "#0078D7"},    {"group_frame", "#D6D6D6"},  {"grid_head", "#EFEFEF"},
        {"grid_rownum", "#EFEEED"}, {"grid_void", "#A0A0A0"},    {"grid_head_hi", "#BFDDF2"},
        {"cell_focus", "#202020"},  {"rownum_bg", "#EEECEB"},    {"rownum_aktif", "#C3D9E9"},
        {"band_from", "#F2F2F2"},   {"band_mid", "#DAEAF6"},     {"band_to", "#4FA0DE"},
    };
    return p;
}

// Looks a colour up and throws KeyError for an unknown key, so a misspelt name in a rule stops the
// sheet from being built instead of leaving a hole in it. The reference points into p and lives no
// longer than that entry.
const std::string& warna_palet(const Palet& p, std::string_view key) {
    auto it = p.find(key);
    if (it == p.end()) throw KeyError("The palette has no colour '" + std::string(key) + "'.");
    return it->second;
}

// Returns the given colour, trimmed but in its own letter case, unless it is blank or equals
// #E7C66B in either case; then the chip for idx is chosen. With idx 12, " #aabbcc " gives
// "#aabbcc", while "" and "#e7c66b" both give chip 2.
std::string soil_color(std::string_view color, long long idx) {
    std::string c = trim(color);
    std::string up = c;
    // Only this copy is raised to upper case, for the comparison; the caller gets c as it was
    // written.
    std::transform(up.begin(), up.end(), up.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    if (!c.empty() && up != "#E7C66B") return c;
    long long i = idx % 10;
    // The remainder takes the sign of idx in C++, so -3 gives -3 and becomes 7 here. The index is
    // thus 0 to 9 for every idx, and SOIL_CHIPS needs at least ten entries.
    if (i < 0) i += 10;
    return std::string(SOIL_CHIPS[static_cast<std::size_t>(i)]);
}

// The resource root is asked for once and kept, so a later change of the folder goes unnoticed.
// Should the lookup throw, the static stays unset and the next call tries again.
const std::string& RES() {
    static const std::string res = dasar::folder_sumber_daya();
    return res;
}

// Derived from RES() on first use. The text replaces the __ICON_DIR_URL__ marker in build_qss.
const std::string& ICON_DIR_URL() {
    static const std::string s = folder_url(std::filesystem::path(RES()) / "icons" / "ui");
    return s;
}

// The same for the __IMG_DIR_URL__ marker, which the menu rule uses for its gutter picture.
const std::string& IMG_DIR_URL() {
    static const std::string s = folder_url(std::filesystem::path(RES()) / "images");
    return s;
}

void bilah_judul_putih(QWidget*) {}

namespace {

// One rule of the sheet: a selector and its declarations, in which {key} stands for a
// palette colour and the other braces for the module values.
struct Aturan {
    // Both fields are views of string literals, which last for the whole program, so rules can be
    // copied freely; a rule made from a temporary string would be left dangling.
    std::string_view sel;
    // Written without a final semicolon, because build_qss closes each rule with one.
    std::string_view dek;
};

// The window and dialog surfaces, tooltips, menus and the toolbar.
std::vector<Aturan> aturan_jendela() {
    // A type selector in Qt also matches subclasses, so the transparent QWidget rule reaches every
    // widget. QDialog and QStackedWidget have the same specificity and get their background only
    // because they stand after it; likewise the message and file dialogs stand after QDialog to
    // replace its colour. A selector with a parent, such as "QToolBar QToolButton", outranks the
    // plain type, so its 3px padding beats the general 4px. In menus the 32px left padding of the
    // items and the 30px left margin of the separators keep text and lines off the gutter strip.
    return {
        // Base, windows and dialog surfaces.
        {"*", "font-family: {FONT_UI}; font-size: 13px; color: {text}; outline: none"},
        {"QMainWindow", "background-color: {bg}"},
        {"QWidget", "background-color: transparent"},
        {"QDialog", "background-color: {dialog_bg}"},
        {"QColorDialog, QFileDialog, QFontDialog, QInputDialog, QMessageBox", "background-color: {bg}"},
        {"QColorDialog QWidget, QFileDialog QWidget, QFontDialog QWidget", "background-color: {bg}"},
        {"QWidget#ContentArea", "background-color: {bg}"},
        {"QStackedWidget", "background-color: {bg}"},
        {"QWidget#StepPanel", "background: transparent"},
        {"QFrame#StepBand",
         "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 {band_from}, stop:0.45 {band_mid}, "
         "stop:1 {band_to}); border: none; min-height: 30px; max-height: 30px"},
        {"QLabel#StepBandText", "font-weight: 700; font-size: 14px; color: {text}"},
        {"QWidget#DialogBody", "background-color: {dialog_bg}"},
        // Tooltips.
        {"QToolTip",
         "background-color: {panel}; color: {text}; border: 1px solid {border_strong}; padding: 4px 8px; "
         "border-radius: 4px"},
        // Menu bar and menus.
        {"QMenuBar",
         "background-color: {menubar_bg}; border-bottom: 1px solid {chrome_line}; padding: 0px 3px; "
         "spacing: 0px; font-size: 13px; font-weight: 600"},
        {"QMenuBar::item", "background: transparent; padding: 2px 8px; margin: 0px; border-radius: 3px"},
        {"QMenuBar::item:selected", "background-color: {menu_hl}"},
        {"QMenuBar::item:pressed", "background-color: {menu_hl}; color: {accent}"},
        {"QMenu",
         "background-color: {menu_bg}; background-image: url(\"__IMG_DIR_URL__/menu_gutter.png\"); "
         "background-repeat: repeat-y; background-position: top left; border: 1px solid {menu_border}; "
         "border-radius: 0px; padding: 2px 0px; font-size: 13px; font-weight: 400"},
        {"QMenu::item", "padding: 4px 30px 4px 32px; border-radius: 0px"},
        {"QMenu::item:selected", "background-color: {menu_hl}; color: {text}"},
        {"QMenu::item:disabled", "color: {text_faint}"},
        {"QMenu::separator", "height: 1px; background: {menu_sep}; margin: 3px 0px 3px 30px"},
        {"QMenu::icon", "padding-left: 4px"},
        // Toolbar and tool buttons.
        {"QToolBar",
         "background-color: {toolbar_bg}; border: none; border-bottom: 1px solid {chrome_edge}; "
         "padding: 0px 6px; spacing: 1px"},
        {"QToolBar::separator", "background: {chrome_line}; width: 1px; margin: 4px 7px"},
        {"QToolButton",
         "background: transparent; border: 1px solid transparent; border-radius: 4px; padding: 4px; margin: 0px"},
        {"QToolBar QToolButton", "padding: 3px"},
        {"QToolButton:hover", "background-color: {accent_soft}; border-color: {border}"},
        {"QToolButton:pressed", "background-color: {selection_bg}; border-color: {border_strong}"},
        {"QToolButton:checked", "background-color: {accent_soft}; border-color: {accent}"},
        {"QToolButton:disabled", "background: transparent"},
    };
}

// Push buttons and the step sidebar.
std::vector<Aturan> aturan_tombol() {
    // Pseudo-states weigh the same among themselves, so their order decides: :default and :focus
    // follow :hover and keep the focus ring on a hovered button, and :disabled stands last to win
    // over them all. A selector with an object name outranks any plain QPushButton state, which is
    // why PrimaryButton and StepNavButton repeat their own states. The minimum and maximum heights
    // measure the content alone, so a normal button is BTN_CONTENT_H plus 6 pixels high: 2 of
    // padding and 1 of border on each side. StepNavButton has a transparent 3px left border at
    // rest, so its text does not shift when the bar takes a colour.
    return {
        // Push buttons and the primary button.
        {"QPushButton",
         "background-color: {btn_face}; border: 1px solid {btn_border}; border-radius: 0px; padding: 2px 10px; "
         "min-width: 53px; min-height: {BTN_CONTENT_H}px; max-height: {BTN_CONTENT_H}px; color: {text}"},
        {"QPushButton:hover", "background-color: {btn_hover}; border-color: {btn_hover_br}"},
        {"QPushButton:pressed", "background-color: #CCE4F7; border-color: {btn_hover_br}"},
        {"QPushButton:default", "border: 1px solid {focus_ring}"},
        {"QPushButton:checked", "background-color: {accent_soft}; border-color: {accent}; color: {accent}"},
        {"QPushButton:focus", "border: 1px solid {focus_ring}"},
        {"QPushButton:disabled", "color: {text_faint}; background-color: {input_disabled}; border-color: {border}"},
        {"QPushButton#PrimaryButton", "background-color: {btn_face}; border: 1px solid {focus_ring}; color: {accent}"},
        {"QPushButton#PrimaryButton:hover", "background-color: {btn_hover}; border-color: {btn_hover_br}"},
        {"QPushButton#PrimaryButton:pressed", "background-color: #CCE4F7; border-color: {btn_hover_br}"},
        {"QPushButton#PrimaryButton:disabled",
         "background-color: {input_disabled}; color: {text_faint}; border-color: {border}"},
        // Step sidebar.
        {"QWidget#StepSidebar", "background-color: {sidebar}; border-right: 1px solid {border}"},
        {"QLabel#SidebarHeader",
         "color: {text_faint}; font-size: 10px; font-weight: 700; letter-spacing: 1px; padding: 4px 16px"},
        {"QPushButton#StepNavButton",
         "background: transparent; border: none; border-left: 3px solid transparent; border-radius: 0px; "
         "padding: 8px 14px 8px 13px; text-align: left; color: {text_dim}; font-size: 12px"},
        {"QPushButton#StepNavButton:hover",
         "background-color: {hover}; border-left: 3px solid {border_strong}; color: {text}"},
        {"QPushButton#StepNavButton:checked",
         "background-color: {accent_soft}; border-left: 3px solid {accent}; color: {accent}; font-weight: 600"},
        {"QPushButton#StepNavButton:checked:hover",
         "background-color: {selection_bg}; border-left: 3px solid {accent}; color: {accent}; font-weight: 600"},
    };
}

// Inputs, combo boxes, lists, tables, trees and tabs.
std::vector<Aturan> aturan_masukan() {
    // Property selectors such as [invalid="true"] weigh as much as a pseudo-state, so the error
    // rules stand after :focus and :disabled and a field in error stays red while it has the
    // focus. Qt does not restyle a widget by itself when such a property changes; whoever sets it
    // must have the widget polished again. The tree views are styled twice: the later rule
    // replaces background, border and padding, while the selection colours of the earlier list
    // rule remain. The plain table background is the grey seen where there are no cells, and
    // [kosong="true"] beats it by specificity although it stands earlier. The selected tab follows
    // the hover rule, so it keeps its background under the mouse.
    return {
        // Inputs and combo boxes. Our substitute fonts have shorter lines than the fonts
        // the grid was drawn for, so line edits and spin boxes pin their content height too.
        {"QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox, QPlainTextEdit, QTextEdit",
         "background-color: {field_bg}; border: 1px solid {field_border}; border-radius: 0px; padding: 1px 5px; "
         "selection-background-color: {selection_bg}; selection-color: {selection_fg}"},
        {"QLineEdit:hover, QComboBox:hover, QSpinBox:hover, QDoubleSpinBox:hover", "border-color: {focus_ring}"},
        {"QLineEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus, QPlainTextEdit:focus, "
         "QTextEdit:focus",
         "border: 1px solid {focus_ring}"},
        {"QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled",
         "color: {text_faint}; background-color: {input_disabled}; border-color: {border}"},
        {"QLineEdit[invalid=\"true\"]", "border: 1px solid {error}; background-color: {error_bg}"},
        {"QLineEdit[wajib=\"true\"], QComboBox[wajib=\"true\"]",
         "border: 1px solid {error}; background-color: {error_bg}"},
        {"QSpinBox, QDoubleSpinBox", "min-width: 104px; max-width: 120px"},
        {"QComboBox", "min-height: {FIELD_CONTENT_H}px; max-height: {FIELD_CONTENT_H}px"},
        {"QLineEdit, QSpinBox, QDoubleSpinBox", "min-height: {FIELD_CONTENT_H}px"},
        {"QTableWidget QComboBox, QTableView QComboBox", "padding-left: 8px; padding-right: 6px"},
        {"QComboBox::drop-down", "border: none; width: 22px"},
        {"QComboBox::down-arrow", "image: url(\"__ICON_DIR_URL__/chevron-down.svg\"); width: 12px; height: 12px"},
        {"QComboBox::down-arrow:disabled", "image: url(\"__ICON_DIR_URL__/chevron-down-faint.svg\")"},
        {"QSpinBox::up-button, QSpinBox::down-button, QDoubleSpinBox::up-button, QDoubleSpinBox::down-button",
         "width: 0px; height: 0px; border: none"},
        {"QComboBox QAbstractItemView",
         "background-color: {field_bg}; border: 1px solid {field_border}; border-radius: 0px; "
         "selection-background-color: {list_sel}; selection-color: #FFFFFF; padding: 0px; outline: none"},
        {"QComboBox QAbstractItemView::item", "padding: 0px 4px; min-height: 18px; border-radius: 0px"},
        {"QComboBox QAbstractItemView::item:selected", "background-color: {list_sel}; color: #FFFFFF"},
        {"QComboBox QAbstractItemView::item:hover", "background-color: {list_sel}; color: #FFFFFF"},
        // Lists, tables and headers.
        {"QListWidget, QListView, QTreeWidget, QTreeView",
         "background-color: {field_bg}; alternate-background-color: {field_bg}; border: 1px solid {btn_border}; "
         "border-radius: 0px; selection-background-color: {list_sel}; selection-color: #FFFFFF"},
        {"QListWidget::item, QListView::item, QTreeWidget::item", "padding: 3px 4px"},
        {"QTableWidget[kosong=\"true\"], QTableView[kosong=\"true\"]", "background-color: {field_bg}"},
        {"QTableWidget[wajib=\"true\"]", "border: 1px solid {error}; background-color: {error_bg}"},
        {"QTableWidget, QTableView",
         "background-color: {grid_void}; alternate-background-color: {field_bg}; gridline-color: #BDBDBD; "
         "border: 1px solid {btn_border}; border-radius: 0px; selection-background-color: {list_sel}; "
         "selection-color: #FFFFFF"},
        {"QHeaderView::section",
         "color: {text}; border: none; border-bottom: 1px solid {btn_border}; border-right: 1px solid {grid}; "
         "padding: 5px 8px; font-weight: 400"},
        {"QHeaderView::section:vertical", "background-color: {grid_rownum}"},
        {"QHeaderView::section:checked", "background-color: {grid_head_hi}"},
        {"QHeaderView::section:last", "border-right: none"},
        {"QTableWidget::item, QTableView::item", "padding: 3px 6px"},
        {"QTableWidget::item:hover, QTableView::item:hover", "background-color: {hover}"},
        {"QTableCornerButton::section",
         "background-color: {header_bg}; border: none; border-bottom: 1px solid {border_strong}"},
        // Trees.
        {"QTreeWidget, QTreeView",
         "background-color: {panel}; border: 1px solid {border_strong}; border-radius: 0px; padding: 2px"},
        {"QTreeWidget::item, QTreeView::item", "padding: 4px 2px; border-radius: 0px"},
        {"QTreeWidget::item:selected, QTreeView::item:selected", "background-color: {accent_soft}; color: {accent}"},
        {"QTreeWidget::item:hover, QTreeView::item:hover", "background-color: {hover}"},
        // Tabs.
        {"QTabWidget::pane", "border: 1px solid {btn_border}; border-radius: 0px; top: -1px"},
        {"QTabWidget::tab-bar", "left: 4px"},
        {"QTabBar::tab",
         "background: {toolbar_bg}; border: 1px solid {btn_border}; border-bottom: none; padding: 4px 11px; "
         "margin-right: 2px; margin-top: 2px; color: {text}"},
        {"QTabBar::tab:hover", "background: {btn_hover}"},
        {"QTabBar::tab:selected", "background: {field_bg}; color: {text}; margin-top: 0px; padding-bottom: 5px"},
    };
}

// The status bar, group boxes, captions, splitters and scroll bars.
std::vector<Aturan> aturan_bingkai() {
    // The 9px top margin of a group box makes room for its title, which is placed in that margin
    // and paints the dialog colour behind its text, so the frame line does not run through it. If
    // the margin shrinks, the title overlaps the content. A scroll bar is 11 pixels wide and its
    // handle has a margin of 2 on each side, which leaves 7 visible; the minimum length of 28
    // keeps the handle easy to grab in long content. The line buttons are given no size, so only
    // the handle and its track remain.
    return {
        // Status bar.
        {"QStatusBar", "background-color: {toolbar_bg}; color: {text_dim}; border-top: 1px solid {border}"},
        {"QStatusBar::item", "border: none"},
        {"QStatusBar QLabel", "color: {text_dim}; padding: 0px 4px"},
        {"QToolButton#StatusToggle",
         "background-color: {panel}; border: 1px solid {border}; border-radius: 4px; padding: 1px 9px; "
         "font-size: 11px; color: {text_dim}"},
        {"QToolButton#StatusToggle:hover", "background-color: {hover}; border-color: {border_strong}"},
        {"QToolButton#StatusToggle:checked", "background-color: {accent_soft}; border-color: {accent}; color: {accent}"},
        // Group boxes, result cards and captions.
        {"QGroupBox",
         "background-color: {dialog_bg}; border: 1px solid {group_frame}; border-radius: 0px; margin-top: 9px; "
         "padding: 10px 9px 8px 9px; font-weight: 400"},
        {"QGroupBox::title",
         "subcontrol-origin: margin; left: 9px; top: 0px; padding: 0px 5px; background-color: {dialog_bg}; "
         "color: {text}; border: none; font-size: 13px; font-weight: 400"},
        {"QLabel#ResultCard, QFrame#ResultCard",
         "border: 1px solid {field_border}; border-radius: 0px; background-color: {panel}; padding: 8px 10px; "
         "font-size: 12px"},
        {"QLabel#Caption", "font-size: 11px; color: {text_faint}"},
        // The message line of a dialog, where a refused OK says why: it must not pass for a caption.
        {"QLabel#ErrorText", "color: {error}"},
        // Splitters and scroll bars.
        {"QSplitter::handle", "background-color: {border}"},
        {"QSplitter::handle:horizontal", "width: 1px"},
        {"QSplitter::handle:vertical", "height: 1px"},
        {"QSplitter::handle:hover", "background-color: {accent}"},
        {"QScrollBar:vertical", "background: transparent; width: 11px; margin: 0"},
        {"QScrollBar::handle:vertical", "background: {scrollbar}; border-radius: 3px; min-height: 28px; margin: 2px"},
        {"QScrollBar::handle:vertical:hover", "background: {scrollbar_hi}"},
        {"QScrollBar:horizontal", "background: transparent; height: 11px; margin: 0"},
        {"QScrollBar::handle:horizontal", "background: {scrollbar}; border-radius: 3px; min-width: 28px; margin: 2px"},
        {"QScrollBar::handle:horizontal:hover", "background: {scrollbar_hi}"},
        {"QScrollBar::add-line, QScrollBar::sub-line", "height: 0; width: 0"},
        {"QScrollBar::add-page, QScrollBar::sub-page", "background: transparent"},
    };
}

// Check boxes, the dialog buttons and the panels of options, commands and docks.
std::vector<Aturan> aturan_panel() {
    // The :disabled rule of the check box sets no image, so a ticked box that is disabled still
    // shows the tick from :checked. The dot of a radio button is a gradient, not a picture: the
    // accent colour holds up to 0.45 of the radius and has become white at 0.55, which gives a
    // soft edge. The button in KotakDimensi is named together with its parent, so it outranks the
    // general SegButton rule, changes only padding and weight, and takes the rest from there. That
    // box has an alpha of 235 out of 255, so the canvas shows through faintly.
    return {
        // Check boxes and radio buttons.
        {"QCheckBox", "spacing: 7px; color: {text}"},
        {"QCheckBox:disabled", "color: {text_faint}"},
        {"QCheckBox::indicator",
         "width: 16px; height: 16px; border: 1px solid {border_strong}; border-radius: 4px; background: {input_bg}"},
        {"QCheckBox::indicator:hover", "border-color: {accent}"},
        {"QCheckBox::indicator:checked",
         "background: {field_bg}; border: 1px solid {btn_border}; image: url(\"__ICON_DIR_URL__/check-dark.svg\")"},
        {"QCheckBox::indicator:checked:hover", "background: {btn_hover}; border-color: {focus_ring}"},
        {"QCheckBox::indicator:disabled", "background: {input_disabled}; border-color: {border}"},
        {"QCheckBox::indicator:checked:disabled", "background: {input_disabled}; border-color: {border}"},
        {"QRadioButton", "spacing: 7px; color: {text}; padding: 1px 0"},
        {"QRadioButton:disabled", "color: {text_faint}"},
        {"QRadioButton::indicator", "width: 16px; height: 16px"},
        {"QRadioButton::indicator:unchecked",
         "border: 1px solid {border_strong}; border-radius: 8px; background: {input_bg}"},
        {"QRadioButton::indicator:unchecked:hover", "border: 1px solid {accent}"},
        {"QRadioButton::indicator:checked",
         "border: 1px solid {accent}; border-radius: 8px; background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, "
         "fx:0.5, fy:0.5, stop:0 {accent}, stop:0.45 {accent}, stop:0.55 #FFFFFF, stop:1 #FFFFFF)"},
        {"QRadioButton::indicator:checked:hover", "border-color: {accent_hover}"},
        {"QRadioButton::indicator:disabled", "border: 1px solid {border}; background: {input_disabled}"},
        // Dialog button box and the floating 2D/3D box.
        {"QDialogButtonBox QPushButton", "min-width: 84px"},
        {"QPushButton#SegButton",
         "background: transparent; border: none; border-radius: 3px; padding: 5px 13px; color: {text_dim}; "
         "font-weight: 500"},
        {"QPushButton#SegButton:hover", "background-color: {hover}; color: {text}"},
        {"QPushButton#SegButton:checked", "background-color: {accent}; color: #FFFFFF"},
        {"QPushButton#SegButton:disabled", "color: {text_faint}"},
        {"QFrame#KotakDimensi",
         "background-color: rgba(255, 255, 255, 235); border: 1px solid {border_strong}; border-radius: 4px"},
        {"QFrame#KotakDimensi QPushButton#SegButton", "padding: 1px 4px; font-weight: 600"},
        // Program options dialog and stacked pages.
        {"QListWidget#SidebarOpsi", "background-color: {bg}; border: none; outline: none; padding: 8px 0px"},
        {"QListWidget#SidebarOpsi::item", "padding: 7px 14px; color: {text}; border-left: 3px solid transparent"},
        {"QListWidget#SidebarOpsi::item:hover", "background-color: {hover}"},
        {"QListWidget#SidebarOpsi::item:selected",
         "background-color: {panel}; border-left: 3px solid {accent}; color: {accent}; font-weight: 600"},
        {"QFrame#PemisahOpsi", "color: {border}; max-width: 1px"},
        {"QLabel#JudulOpsi", "font-size: 13pt; font-weight: 600; color: {text}"},
        {"QFrame#KakiOpsi", "background-color: {bg}; border-top: 1px solid {border}"},
        {"QStackedWidget > QWidget", "background-color: {panel}"},
        // Form labels.
        {"QLabel#UnitLabel", "color: {text_dim}; padding-left: 2px"},
        {"QLabel#FieldLabel", "color: {text}"},
        // Command line.
        {"QFrame#CommandPanel", "background-color: {panel}; border: 1px solid {border_strong}; border-radius: 0px"},
        {"QLabel#CommandTitle",
         "color: {text_dim}; font-size: 10px; font-weight: 700; letter-spacing: 0.6px; padding: 1px 2px"},
        {"QLabel#CommandPrompt",
         "color: {accent}; font-family: {FONT_MONO}; font-size: 11px; font-weight: 700; padding: 0 2px"},
        {"QLineEdit#CommandInput",
         "font-family: {FONT_MONO}; font-size: 11px; border: 1px solid {border_strong}; border-radius: 0px; "
         "padding: 3px 6px"},
        {"QPlainTextEdit#CommandLog",
         "background-color: {panel}; border: none; border-bottom: 1px solid {border}; font-family: {FONT_MONO}; "
         "font-size: 11px; color: {text}"},
        // Dock widgets.
        {"QDockWidget", "titlebar-close-icon: none; titlebar-normal-icon: none"},
        {"QDockWidget::title",
         "background-color: {header_bg}; padding: 5px 8px; border-bottom: 1px solid {border}; font-weight: 600; "
         "color: {text_dim}"},
        // The canvas read-out beside the cursor and the guide line under a form's band.
        {"QLabel#HoverReadout",
         "background-color: {panel}; color: {text}; border: 1px solid {border_strong}; border-radius: 4px; "
         "padding: 4px 8px; font-family: {FONT_MONO}; font-size: 11px"},
        {"QFrame#StepHint", "background: transparent; border: none"},
        {"QLabel#StepHintText", "color: {text_dim}; font-size: 12px"},
    };
}

// The rules in their order; later rules win over earlier ones of equal specificity.
const std::vector<Aturan>& aturan() {
    // Joined once and kept, since the rules do not depend on a palette; build_qss can therefore be
    // called for another palette without making them again.
    static const std::vector<Aturan> r = [] {
        std::vector<Aturan> semua;
        // The window group must come first: its transparent QWidget rule ties with type rules such
        // as QTableWidget, QGroupBox and QStatusBar in the later groups, and these keep their
        // backgrounds only by following it. A new group takes effect only once it is listed here.
        for (std::vector<Aturan> (*bagian)() :
             {aturan_jendela, aturan_tombol, aturan_masukan, aturan_bingkai, aturan_panel}) {
            const std::vector<Aturan> b = bagian();
            semua.insert(semua.end(), b.begin(), b.end());
        }
        return semua;
    }();
    return r;
}

// Copies the declarations and replaces each {name} on the way: "background-color: {bg}" with the
// light palette gives "background-color: #F4F5F6". An unknown name ends in the KeyError of
// warna_palet.
std::string isi(std::string_view dek, const Palet& p) {
    std::string out;
    for (std::size_t i = 0; i < dek.size();) {
        if (dek[i] != '{') {
            out.push_back(dek[i++]);
            continue;
        }
        // Every opening brace needs its closing one, and a brace cannot be used as plain text in a
        // declaration.
        std::size_t j = dek.find('}', i);
        // The name lies between the braces: with "{" at 18 and "}" at 21, two characters from 19
        // are taken.
        std::string_view key = dek.substr(i + 1, j - i - 1);
        // The module names are tested before the palette, so a palette key of the same name would
        // never be reached.
        if (key == "FONT_UI") out += FONT_UI;
        else if (key == "FONT_MONO") out += FONT_MONO;
        else if (key == "BTN_CONTENT_H") out += std::to_string(BTN_CONTENT_H);
        else if (key == "FIELD_CONTENT_H") out += std::to_string(FIELD_CONTENT_H);
        else out += warna_palet(p, key);
        // The scan goes on behind the closing brace. Inserted values go straight to out and are
        // not searched for braces again.
        i = j + 1;
    }
    return out;
}

// Replaces every occurrence in place. The position moves past the inserted text, so the loop ends
// even if ke contains dari. An empty dari is not allowed, as it would be found at every position.
void ganti_semua(std::string& s, std::string_view dari, std::string_view ke) {
    for (std::size_t pos = 0; (pos = s.find(dari, pos)) != std::string::npos; pos += ke.size())
        s.replace(pos, dari.size(), ke);
}

}  // namespace

// Writes one line per rule, such as "QMainWindow { background-color: #F4F5F6; }", in the order of
// aturan(). The palette must hold every colour that the rules name, otherwise KeyError comes out
// of here and there is no partial sheet.
std::string build_qss(const Palet& p) {
    std::string out;
    for (const Aturan& a : aturan()) {
        out += a.sel;
        out += " { ";
        out += isi(a.dek, p);
        out += "; }\n";
    }
    // The folders go in after the braces have been filled, so a brace in a folder name is not
    // taken for a colour key. The markers have no braces themselves and pass through isi
    // unchanged.
    ganti_semua(out, "__ICON_DIR_URL__", ICON_DIR_URL());
    ganti_semua(out, "__IMG_DIR_URL__", IMG_DIR_URL());
    return out;
}

}  // namespace kavreno::ui
