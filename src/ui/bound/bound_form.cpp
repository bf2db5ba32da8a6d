/*
 * Turns JSON field descriptions into a form and keeps one draft record in step with its editors.
 * Once the constructor has connected them, each editor signal runs _store, which reads all values,
 * sets the "invalid" property on each editor and writes the accepted values. valid() runs that
 * pass again and then reads the marks, and penolakan_pertama uses it to find the input that holds
 * a dialog open. tunjukkan_penolakan puts that refusal in the error line and leaves a small
 * follower there, which relies on the form having updated the mark first.
 */
#include "ui/bound/bound_form.hpp"
#include "ui/bound/teks_putus.hpp"

#include "dasar/errors.hpp"
#include "project/core/teks_utf8.hpp"
#include "ui/look/masukan.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>

#include <cmath>

namespace kavreno::ui {

namespace {

const Json& wajib(const Json& d, const char* key) {
    // A description that is not an object fails in the same way as a missing key. The answer
    // refers into d, so d must outlive it.
    if (!d.is_object() || !d.contains(key)) throw KeyError(std::string("The field description has no '") + key + "'.");
    return d.at(key);
}

std::string teks(const Json& v) { return v.is_string() ? v.get<std::string>() : project::teks_nilai(v); }

// An absent, null or textual bound means no bound.
std::optional<double> angka(const Json& d, const char* key) {
    if (!d.contains(key) || !d.at(key).is_number()) return std::nullopt;
    return d.at(key).get<double>();
}

std::vector<FieldSpec> specs(const Json& fields) {
    std::vector<FieldSpec> out;
    if (fields.is_array())
        for (const Json& d : fields) out.push_back(field_spec(d));
    return out;
}

// Keeps a refusal in a dialog's error line true to its input (see tunjukkan_penolakan). It
// lives under the line and is connected after the form's own store pass, so the input's
// mark is already current when it looks.
class IkutPenolakan : public QObject {
public:
    static constexpr const char* NAMA = "_ikut_penolakan";

    // The error line is the parent, so the follower dies with it. The name is what a later refusal
    // searches for.
    IkutPenolakan(QLabel* error, const Penolakan& p)
        : QObject(error), error_(error), form_(p.form), editor_(p.editor), key_(p.key), teks_(p.kalimat) {
        setObjectName(QString::fromLatin1(NAMA));
        QWidget* e = p.editor;
        auto ikut = [this] { perbarui(); };
        if (auto* l = qobject_cast<QLineEdit*>(e)) c_ = connect(l, &QLineEdit::textChanged, this, ikut);
        else if (auto* c = qobject_cast<QComboBox*>(e)) c_ = connect(c, &QComboBox::currentIndexChanged, this, ikut);
        else if (auto* sb = qobject_cast<QSpinBox*>(e)) c_ = connect(sb, &QSpinBox::valueChanged, this, ikut);
        else if (auto* db = qobject_cast<QDoubleSpinBox*>(e)) c_ = connect(db, &QDoubleSpinBox::valueChanged, this, ikut);
        else if (auto* cb = qobject_cast<QCheckBox*>(e)) c_ = connect(cb, &QCheckBox::toggled, this, ikut);
    }

    // Lets go of the line: no further change of the input touches it.
    void lepas() {
        // deleteLater leaves the object a child of the line until the event loop runs, so the name
        // goes now to keep a new search from finding it. Deleting at once would be wrong, as this
        // can run inside the object's own slot.
        setObjectName(QString());
        QObject::disconnect(c_);
        deleteLater();
    }

private:
    void perbarui() {
        // When the line holds another text than teks_, it belongs to someone else and is left as
        // it is, not cleared.
        if (!error_ || !form_ || !editor_ || error_->text() != teks_) return lepas();
        // A disabled input counts as mended even while marked, as it does in valid().
        if (editor_->isEnabled() && editor_->property("invalid").toBool()) {
            teks_ = kalimat_penolakan(*form_, key_, editor_);
            error_->setText(teks_);
            return;
        }
        error_->clear();
        lepas();
    }

    QPointer<QLabel> error_;
    QPointer<BoundForm> form_;
    QPointer<QWidget> editor_;
    std::string key_;
    QString teks_;
    QMetaObject::Connection c_;
};

}  // namespace

// A choice that is an array of exactly two elements is read as value and text: [2, "High"] stores
// 2 and shows High. Anything else is its own value and supplies its own text.
FieldSpec field_spec(const Json& d) {
    FieldSpec f;
    f.key = teks(wajib(d, "key"));
    f.label = teks(wajib(d, "label"));
    const std::string unit = d.contains("unit") && !d.at("unit").is_null() ? teks(d.at("unit")) : "";
    const std::string suffix = d.contains("suffix") && !d.at("suffix").is_null() ? teks(d.at("suffix")) : "";
    // An empty "unit" counts as absent, so "suffix" then applies.
    f.unit = !unit.empty() ? unit : suffix;
    f.lo = angka(d, "lo");
    f.hi = angka(d, "hi");
    if (d.contains("choices") && d.at("choices").is_array())
        for (const Json& c : d.at("choices")) {
            if (c.is_array() && c.size() == 2) f.choices.emplace_back(c.at(0), teks(c.at(1)));
            else f.choices.emplace_back(c, teks(c));
        }
    const std::string kind = d.contains("kind") && !d.at("kind").is_null() ? teks(d.at("kind")) : "";
    // A non-empty choice list wins over a stated "kind"; with neither, the field is a "float".
    f.kind = !f.choices.empty() ? "choice" : !kind.empty() ? kind : "float";
    f.default_ = 0;
    f.group.clear();
    f.hint = d.contains("tip") && !d.at("tip").is_null() ? teks(d.at("tip")) : "";
    return f;
}

// The base is built from data_ and fields_ before the members take them over by move, so this
// order matters. A missing callback becomes an empty one, and _store can call it unchecked.
BoundForm::BoundForm(PegangRekaman data_, Json fields_, const std::string& system, std::function<void()> changed_,
                     int kolom_maks)
    : FieldForm(specs(fields_), data_(), system, nullptr, false, {}, false, kolom_maks), data(std::move(data_)),
      fields(std::move(fields_)), changed(changed_ ? std::move(changed_) : [] {}), editors(_widgets) {
    // Both snapshots are taken before any signal is connected: what the editors show at first, and
    // what the record really held. _store compares against them.
    _initial_values = values();
    _initial_data = data();
    for (auto& [key, w] : editors) {
        w->setObjectName(QString::fromStdString("input_" + key));
        const std::string k = key;
        auto simpan = [this] { _store(); };
        // The change is noted before the store pass so that this very pass writes it.
        auto sentuh = [this, k] {
            _disentuh.insert(k);
            _store();
        };
        // Only combo boxes and whole-number boxes note that they were touched, because _store asks
        // for that note for these two alone.
        if (auto* c = qobject_cast<QCheckBox*>(w)) connect(c, &QCheckBox::toggled, this, simpan);
        else if (auto* c = qobject_cast<QComboBox*>(w)) connect(c, &QComboBox::currentIndexChanged, this, sentuh);
        else if (auto* s = qobject_cast<QSpinBox*>(w)) connect(s, &QSpinBox::valueChanged, this, sentuh);
        else if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) connect(s, &QDoubleSpinBox::valueChanged, this, simpan);
        else if (auto* l = qobject_cast<QLineEdit*>(w)) {
            connect(l, &QLineEdit::editingFinished, this, simpan);
            connect(l, &QLineEdit::textChanged, this, simpan);
        }
    }
    _siap = true;
}

// Null stands for no value, and JSON has no form for infinity or NaN, so both are refused. A
// disabled numeric input passes without a range check.
bool BoundForm::_ok(QWidget* editor, const Json& value) {
    if (value.is_null()) return false;
    if (value.is_number_float() && !std::isfinite(value.get<double>())) return false;
    auto* n = dynamic_cast<NumericLineEdit*>(editor);
    if (!n) return true;
    if (!n->isEnabled()) return true;
    return n->validate_value(false);
}

// Every pass covers all fields, not just the one that sent the signal. A refused field is skipped,
// so the record keeps its last accepted value.
void BoundForm::_store() {
    if (!_siap) return;
    const Json vals = values();
    Json& rec = data();
    if (!rec.is_object()) rec = Json::object();
    for (const auto& [key, value_ref] : vals.items()) {
        Json value = value_ref;
        QWidget* ed = widget(key);
        if (!ed) continue;
        const bool ok = _ok(ed, value);
        const QVariant lama = ed->property("invalid");
        ed->setProperty("invalid", !ok);
        // A changed mark is drawn only once the style is applied again.
        if (!lama.isValid() || lama.toBool() != !ok) polish_ulang(ed);
        if (!ok) continue;
        // A value equal to the one first shown gives back the original: a record holding 0.12345
        // but shown as 0.123 keeps 0.12345, even after the user types 5 and returns to 0.123.
        if (_initial_data.contains(key) && _initial_values.contains(key) && value == _initial_values.at(key)) {
            const bool pilihan = qobject_cast<QComboBox*>(ed) || qobject_cast<QSpinBox*>(ed);
            const bool beda_awal = _initial_values.at(key) != _initial_data.at(key);
            // Suppose the record holds 7 and the box, lacking that entry, shows 1. Untouched, it
            // writes 7 back; once the user has picked 2 and then 1 again, it writes 1.
            if (!(pilihan && beda_awal && _disentuh.count(key))) value = _initial_data.at(key);
        }
        rec[key] = value;
    }
    // Called last, after the final use of rec: a callback that grows the draft's list could move
    // the record.
    changed();
}

// Not a mere query: it writes the record and calls changed on every call.
bool BoundForm::valid() {
    _store();
    for (auto& [key, w] : editors)
        if (auto* n = dynamic_cast<NumericLineEdit*>(w); n && n->isEnabled()) n->validate_value(true);
    for (auto& [key, w] : editors)
        if (w->isEnabled() && w->property("invalid").toBool()) return false;
    return true;
}

QString kalimat_penolakan(const FieldForm& f, const std::string& key, const QWidget* editor) {
    QString label;
    for (const auto& [k, l] : f._labels)
        if (k == key && l) label = l->text();
    while (label.endsWith(QLatin1Char(':')) || label.endsWith(QLatin1Char(' '))) label.chop(1);
    QString alasan;
    if (auto* n = dynamic_cast<const NumericLineEdit*>(editor)) alasan = n->alasan();
    // The numeric editor's own reason comes first, then the tooltip, then a general sentence.
    if (alasan.isEmpty()) alasan = editor && !editor->toolTip().isEmpty() ? editor->toolTip() : QStringLiteral("Enter a valid value.");
    return label.isEmpty() ? alasan : label + QStringLiteral(": ") + alasan;
}

// The walk goes up from the input and stops below the window, so a closed dialog does not hide its
// inputs.
bool tersembunyi(const QWidget* editor) {
    for (const QWidget* w = editor; w && !w->isWindow(); w = w->parentWidget()) {
        // Hidden by a call, not merely not shown yet: a dialog built but not yet shown
        // has every control hidden.
        const bool disembunyikan = w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden();
        // A stack hides its pages itself, so this exempts the page alone; a row hidden inside the
        // page still counts as hidden.
        const bool halaman = qobject_cast<const QStackedWidget*>(w->parentWidget()) != nullptr;
        if (disembunyikan && !halaman) return true;
    }
    return false;
}

// Forms after the one that gives the answer are not asked, so this call neither stores nor marks
// them.
std::optional<Penolakan> penolakan_pertama(const std::vector<BoundForm*>& forms, bool lewati_tersembunyi) {
    for (BoundForm* f : forms) {
        if (!f || f->valid()) continue;
        std::optional<Penolakan> tersembunyi_pertama;
        for (auto& [key, w] : f->editors) {
            if (!w->isEnabled() || !w->property("invalid").toBool()) continue;
            // A shown input wins over a hidden one that comes before it in the same form, whatever
            // lewati_tersembunyi says.
            if (!tersembunyi(w)) return Penolakan{f, key, w, kalimat_penolakan(*f, key, w)};
            if (!tersembunyi_pertama) tersembunyi_pertama = Penolakan{f, key, w, kalimat_penolakan(*f, key, w)};
        }
        if (!lewati_tersembunyi && tersembunyi_pertama) return tersembunyi_pertama;
    }
    return std::nullopt;
}

void tunjukkan_penolakan(QLabel* error, const QWidget* editor, const QString& kalimat) {
    if (error) error->setText(potong_tampil(kalimat));
    if (!editor) return;
    auto* w = const_cast<QWidget*>(editor);
    // The pages between the dialog and the input, outermost last: each made current.
    for (QWidget* anak = w; anak && !anak->isWindow(); anak = anak->parentWidget())
        if (auto* st = qobject_cast<QStackedWidget*>(anak->parentWidget())) {
            // A tab widget keeps its pages in an inner stack; switching through the tab widget
            // keeps its tab bar in step.
            if (auto* tab = qobject_cast<QTabWidget*>(st->parentWidget())) tab->setCurrentWidget(anak);
            else st->setCurrentWidget(anak);
        }
    // Focus comes after the page changes, since an input on a hidden page cannot take the keyboard
    // yet.
    w->setFocus(Qt::OtherFocusReason);
    if (auto* le = qobject_cast<QLineEdit*>(w)) le->selectAll();
}

// Earlier followers are let go before the new sentence is written. They are found by name and cast
// without a check, so no other direct child of the line may bear that name.
void tunjukkan_penolakan(QLabel* error, const Penolakan& p) {
    if (error)
        for (QObject* lama :
             error->findChildren<QObject*>(QString::fromLatin1(IkutPenolakan::NAMA), Qt::FindDirectChildrenOnly))
            static_cast<IkutPenolakan*>(lama)->lepas();
    tunjukkan_penolakan(error, p.editor, p.kalimat);
    if (error && p.form && p.editor) new IkutPenolakan(error, p);
}

}  // namespace kavreno::ui
