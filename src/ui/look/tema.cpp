#include "ui/look/tema.hpp"

#include "ui/look/kedip.hpp"
#include "ui/look/klik.hpp"
#include "ui/look/tabel.hpp"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFont>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QSpinBox>
#include <QSplashScreen>
#include <QStyleFactory>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

// The compiled-in copy of the pictures lives in a static library: pull it in by hand.
static void init_kavreno_qrc() { Q_INIT_RESOURCE(kavreno); }

namespace kavreno::ui {

namespace {
MnemonicStyle* g_mnemonic = nullptr;
}

void pasang_pengganti_font() {
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"));
}

void _force_light_palette(QApplication* app, const Palet& L) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    app->styleHints()->setColorScheme(Qt::ColorScheme::Light);
#endif
    for (const char* nama : {"windowsvista", "Fusion"}) {
        if (QStyle* s = QStyleFactory::create(QString::fromLatin1(nama))) {
            QApplication::setStyle(s);
            break;
        }
    }
    static const std::pair<QPalette::ColorRole, const char*> peran[] = {
        {QPalette::Window, "bg"},           {QPalette::WindowText, "text"},      {QPalette::Base, "panel"},
        {QPalette::AlternateBase, "bg"},    {QPalette::Text, "text"},            {QPalette::Button, "panel"},
        {QPalette::ButtonText, "text"},     {QPalette::ToolTipBase, "panel"},    {QPalette::ToolTipText, "text"},
        {QPalette::PlaceholderText, "text_faint"}, {QPalette::Highlight, "selection_bg"},
        {QPalette::HighlightedText, "selection_fg"},
    };
    QPalette pal;
    for (const auto& [role, key] : peran) pal.setColor(role, QColor(QString::fromStdString(warna_palet(L, key))));
    QApplication::setPalette(pal);
}

bool MnemonicStyle::show = false;

int MnemonicStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const {
    if (hint == QStyle::SH_UnderlineShortcut) return show ? 1 : 0;
    // Fusion, standing in for the Windows style here, would put icons on dialog buttons.
    if (hint == QStyle::SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

MnemonicStyle* MNEMONIC_STYLE() { return g_mnemonic; }

void _install_mnemonic_style() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || g_mnemonic) return;
    QStyle* base = QStyleFactory::create(QApplication::style()->objectName());
    g_mnemonic = base ? new MnemonicStyle(base) : new MnemonicStyle();
    QApplication::setStyle(g_mnemonic);
}

bool WheelFocusFilter::eventFilter(QObject* obj, QEvent* event) {
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* w = qobject_cast<QWidget*>(obj);
        const bool kena = qobject_cast<QComboBox*>(obj) || qobject_cast<QSpinBox*>(obj) ||
                          qobject_cast<QDoubleSpinBox*>(obj);
        return kena && w && !w->hasFocus();
    }
    case QEvent::KeyPress:
        if (!MnemonicStyle::show && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) {
            MnemonicStyle::show = true;
            for (QWidget* w : QApplication::topLevelWidgets()) w->update();
        }
        return false;
    case QEvent::Show:
        if (auto* w = qobject_cast<QWidget*>(obj); w && w->isWindow()) bilah_judul_putih(w);
        return false;
    default:
        return false;
    }
}

void pasang_wheel_filter(QApplication* app) {
    if (!app || app->property("_kavreno_wheel_filter").value<QObject*>()) return;
    auto* f = new WheelFocusFilter(app);
    app->setProperty("_kavreno_wheel_filter", QVariant::fromValue<QObject*>(f));
    app->installEventFilter(f);
}

UkuranSplash ukuran_splash(int lebar_px, int W, double r) {
    int px = lebar_px;
    if (static_cast<double>(lebar_px) > W * r) px = static_cast<int>(std::nearbyint(W * r));
    return {px, std::max(1.0, static_cast<double>(px) / W)};
}

QSplashScreen* show_splash(QApplication* app) {
    QPixmap pm(QDir(QString::fromStdString(RES())).filePath(QStringLiteral("brand/splash.png")));
    if (pm.isNull()) return nullptr;
    QScreen* screen = app ? app->primaryScreen() : nullptr;
    const int W = screen ? std::min(620, screen->availableGeometry().width() - 40) : 620;
    const double r = screen ? screen->devicePixelRatio() : 1.0;
    const UkuranSplash u = ukuran_splash(pm.width(), W, r);
    if (u.lebar_px != pm.width()) pm = pm.scaledToWidth(u.lebar_px, Qt::SmoothTransformation);
    pm.setDevicePixelRatio(u.rasio);
    auto* splash = new QSplashScreen(pm);
    splash->show();
    QCoreApplication::processEvents();
    return splash;
}

void pasang_tampilan(QApplication* app) {
    init_kavreno_qrc();
    pasang_pengganti_font();
    _force_light_palette(app, LIGHT());
    app->setStyleSheet(QString::fromStdString(build_qss(LIGHT())));
    pasang_klik_pilih_semua(app);
    pasang_penjaga_tabel(app);
    install(app);
    _install_mnemonic_style();
    pasang_wheel_filter(app);
    pasang_kursor_diam(app);
}

}  // namespace kavreno::ui
