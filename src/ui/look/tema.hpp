// The application-wide set-up of the look and the input rules: the forced light theme,
// font substitutes, mnemonic underlines after Alt, the wheel rule and the splash screen.
#pragma once

#include "ui/look/gaya.hpp"

#include <QObject>
#include <QProxyStyle>

class QApplication;
class QSplashScreen;

namespace kavreno::ui {

// Registers the Linux stand-ins for the Windows fonts the look names, so sizes and
// metrics are the same on every machine: "Segoe UI" and "Consolas".
void pasang_pengganti_font();

// Light colour scheme (where Qt offers the request), the "windowsvista" style or else
// Fusion, and the application palette from L. KeyError for a missing key, after the
// scheme and the style have been set.
void _force_light_palette(QApplication* app, const Palet& L);

// Answers SH_UnderlineShortcut from one process-wide switch, off until the first Alt.
class MnemonicStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    static bool show;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// The one installed mnemonic style, or none.
MnemonicStyle* MNEMONIC_STYLE();

// Wraps the application's style in the mnemonic style, once.
void _install_mnemonic_style();

// Swallows the wheel over an unfocused combo or spin box, turns the underlines on at the
// first Alt, and gives every shown window its title bar.
class WheelFocusFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* event) override;
};

// Installs the wheel filter on the application once (kept as "_kavreno_wheel_filter").
void pasang_wheel_filter(QApplication* app);

// Shows "brand/splash.png" fitted to the primary screen; none when it cannot be read.
QSplashScreen* show_splash(QApplication* app);

// The splash picture's width in pixels and device pixel ratio for a picture of
// lebar_px pixels, a target width W in logical pixels and the screen ratio r.
struct UkuranSplash {
    int lebar_px;
    double rasio;
};
UkuranSplash ukuran_splash(int lebar_px, int W, double r);

// The whole set-up in the start-up's order: fonts, light theme, style sheet, select-all
// filter, table guard, first-click filter, mnemonic style, wheel filter, steady caret of a
// long text.
void pasang_tampilan(QApplication* app);

}  // namespace kavreno::ui
