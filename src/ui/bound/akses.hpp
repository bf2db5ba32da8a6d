// Window-wide corrections applied from outside (namespace akses, as the look has its own
// `install`): accessible names for unnamed controls, the button that Enter presses, and the
// keyboard on the table whose cell a dialog shows framed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegularExpression>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QCoreApplication;
class QPushButton;
class QWidget;

namespace kavreno::ui::akses {

// Texts of a main button, in order of preference, and of a close button.
inline const std::array<QString, 4> UTAMA_TEKS{QStringLiteral("OK"), QStringLiteral("Apply"), QStringLiteral("="),
                                               QStringLiteral("Find Next")};
inline const std::array<QString, 2> TUTUP{QStringLiteral("Close"), QStringLiteral("Close Window")};
// Whether d is a standard dialog (message box, file, input, progress) whose default
// button is left alone.
bool BUKAN(const QWidget* d);

// One markup tag; the focus policies of keyboard-reachable controls; label tolerance and
// the largest distance of a label above its control, in pixels.
const QRegularExpression& TAG();
inline constexpr std::array<Qt::FocusPolicy, 3> FOKUS{Qt::TabFocus, Qt::StrongFocus, Qt::WheelFocus};
inline constexpr int TOL = 6;
inline constexpr int ATAS_MAKS = 44;

// A button's text without mnemonic marks, trimmed.
QString _teks_tombol(const QAbstractButton* b);
// Whether the dialog has an editable input of its own.
bool _ada_isian(QWidget* d);
// The button Enter in an input field of d should press, or none.
QPushButton* tombol_utama(QWidget* d, std::optional<std::vector<QPushButton*>> tombol = std::nullopt);
// Gives the dialog's main button the default; its normalised text, or "".
QString selaraskan_default(QWidget* d);

// The label text as a name: no tags, no mnemonic marks, single blanks, no trailing colons.
QString _teks_bersih(const QString& text);
// The cleaned text of a QLabel, QCheckBox or QRadioButton.
QString _teks(const QWidget* label);
// w's rectangle in the coordinates of win.
QRect _kotak(const QWidget* w, const QWidget* win);
QString _judul_wadah(const QWidget* w);
QAbstractItemView* _tabel_induk(const QWidget* w);
bool _dalam_penampil(const QWidget* w);
bool perlu_nama(const QWidget* w);

// One label entry of a naming pass.
struct EntriLabel {
    QPointer<QWidget> widget;
    QRect kotak;
    QString teks;
};

// The choice of a name from label boxes and titles for a control at r (see cari_nama).
struct CalonLabel {
    QRect kotak;
    QString teks;
    bool label;  // a QLabel (only those name a control below them)
};
QString pilih_nama(const QRect& r, const std::vector<CalonLabel>& labels, const QString& wadah, bool tampilan_item,
                   bool dialog, const QString& judul_dialog);

QString cari_nama(const QWidget* w, const std::vector<EntriLabel>& labels);
QString nama_sel(const QWidget* w);
// Names the unnamed controls of the window; how many it named.
int beri_nama(QWidget* window);

// The table of dialog d whose current cell is framed (the look draws that frame as the
// focus) while the keyboard is on no input of d: on nothing, a push or tool button or a
// tab bar. None when the keyboard is on an input or a view, or no shown, enabled table
// that takes the focus has a current cell.
QAbstractItemView* tabel_terbingkai(QWidget* d);
// Gives the keyboard to that table, so that F2 and typed keys edit the framed cell and
// Enter closes its editor before it presses the default button; whether it did.
bool fokus_ke_tabel(QWidget* d);

// The application-wide filter that runs one pass per shown window.
class Penyelaras : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    static void _selaraskan(QWidget* window);
};

// Installs the filter once per application.
void install(QCoreApplication* app);

}  // namespace kavreno::ui::akses
