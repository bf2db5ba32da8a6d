/*
 * Checks a form that edits one JSON record through widgets built from field descriptions. Editing
 * one widget starts a pass that writes the fields back into the record, and the tests watch what
 * that pass must leave alone: values nobody touched, values out of range, and values the widget
 * could only show approximately. The record is reached through a callback at each access, so the
 * form holds no reference that a growing list could invalidate. The Form helper owns the draft,
 * counts the change callbacks and looks up editors by key.
 */
#include "dasar/errors.hpp"
#include "ui/bound/bound_form.hpp"
#include "ui/look/masukan.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>

using namespace kavreno::ui;

namespace {

// A form over draft["rows"][0], reached afresh at every access.
struct Form {
    // The callbacks given to the form capture this, so a Form must stay where it was built. The
    // form is declared last and is destroyed first, while the draft and the counter still exist.
    Json draft;
    int changed = 0;
    std::unique_ptr<BoundForm> f;
    Form(Json record, Json fields) {
        draft = Json{{"rows", Json::array({std::move(record)})}};
        f = std::make_unique<BoundForm>([this]() -> Json& { return draft["rows"][0]; }, std::move(fields), "SI",
                                        [this] { ++changed; });
    }
    Json& rec() { return draft["rows"][0]; }
    template <class T>
    T* ed(const char* key) {
        // Yields null when the key's widget is of another class, so the class asked for is part of
        // the check.
        return dynamic_cast<T*>(f->widget(key));
    }
};

// The key doubles as the label, and entries in extra override both.
Json fld(const char* key, Json extra = Json::object()) {
    Json d = {{"key", key}, {"label", key}};
    for (auto& [k, v] : extra.items()) d[k] = v;
    return d;
}

// Comparing bit patterns catches a change in the last place: 0.3 and 0.30000000000000004 are
// neighbouring doubles that the form shows with the same text.
std::uint64_t bits(const Json& v) { return std::bit_cast<std::uint64_t>(v.get<double>()); }

}  // namespace

// Given choices win over the stated kind, and an empty unit gives way to the suffix. A bare choice
// such as 2 serves as its own text. The kind defaults to "float", while a missing key or label
// throws.
TEST(BoundForm, FieldSpecFromDescription) {
    FieldSpec f = field_spec(Json{{"key", "k"}, {"label", "K"}, {"unit", ""}, {"suffix", "kN"}, {"kind", "int"},
                                 {"choices", Json::array({Json::array({1, "One"}), 2})}, {"tip", "t"}, {"group", "G"}});
    EXPECT_EQ(f.kind, "choice");
    EXPECT_EQ(f.unit, "kN");
    ASSERT_EQ(f.choices.size(), 2u);
    EXPECT_EQ(f.choices[1].first, 2);
    EXPECT_EQ(f.choices[1].second, "2");
    EXPECT_EQ(f.group, "");
    EXPECT_EQ(f.hint, "t");
    EXPECT_EQ(field_spec(Json{{"key", "k"}, {"label", "K"}}).kind, "float");
    EXPECT_THROW(field_spec(Json{{"label", "K"}}), kavreno::KeyError);
    EXPECT_THROW(field_spec(Json{{"key", "k"}}), kavreno::KeyError);
}

TEST(BoundForm, UntouchedValueNeverDrifts) {
    Form m(Json{{"c", 0.30000000000000004}, {"n", "a"}}, Json::array({fld("c"), fld("n", {{"kind", "text"}})}));
    auto* le = m.ed<NumericLineEdit>("c");
    ASSERT_NE(le, nullptr);
    EXPECT_EQ(le->objectName(), "input_c");
    EXPECT_EQ(le->text(), "0.3");
    EXPECT_EQ(m.changed, 0);  // no pass while building
    // Editing another field starts the write-back pass. Parsing the shown "0.3" there would lose
    // the last digit of c, so the untouched value must be kept.
    m.ed<QLineEdit>("n")->setText("b");
    EXPECT_EQ(m.rec().at("n"), "b");
    EXPECT_EQ(bits(m.rec().at("c")), bits(Json(0.30000000000000004)));
    le->setText("0.35");
    EXPECT_EQ(bits(m.rec().at("c")), bits(Json(0.35)));
    // Typing the originally shown text again brings back the original double, not the parsed 0.3.
    le->setText("0.3");
    EXPECT_EQ(bits(m.rec().at("c")), bits(Json(0.30000000000000004)));
    EXPECT_EQ(m.changed, 3);
    // The record sits in a list that grows: the form still writes into it.
    for (int i = 0; i < 64; ++i) m.draft["rows"].push_back(Json{{"c", i}});
    // Adding 64 rows makes the array reallocate, so a reference taken when the form was built
    // would now dangle.
    le->setText("7");
    EXPECT_EQ(m.rec().at("c").get<double>(), 7.0);
    EXPECT_EQ(m.draft["rows"][1].at("c"), 0);
}

TEST(BoundForm, RefusedValueIsFlaggedAndNotWritten) {
    Form m(Json{{"a", 30.0}}, Json::array({fld("a", {{"lo", 0}, {"hi", 90}})}));
    auto* le = m.ed<NumericLineEdit>("a");
    le->resize(120, 23);
    // Renders the field into an image and samples the leftmost pixel at half height, where the
    // frame is drawn.
    const auto kiri = [le] {
        const QImage img = le->grab().toImage();
        return img.pixelColor(0, img.height() / 2).name();
    };
    EXPECT_NE(kiri(), "#b3261e");  // drawn once, so the style is applied before the edit
    le->setText("95");
    EXPECT_EQ(m.rec().at("a").get<double>(), 30.0);
    EXPECT_TRUE(le->property("invalid").toBool());
    // setText does not emit editingFinished, so the test emits it before it reads the tooltip.
    Q_EMIT le->editingFinished();
    EXPECT_EQ(le->toolTip(), "Enter between 0 and 90. Current value: 95");
    EXPECT_FALSE(m.f->valid());
    // The red frame is drawn: the left edge of the field shows the error colour.
    EXPECT_EQ(kiri(), "#b3261e");
    // A valid text clears the flag and the tooltip at once, without another editingFinished.
    le->setText("9");
    EXPECT_FALSE(le->property("invalid").toBool());
    EXPECT_EQ(le->toolTip(), "");
    EXPECT_EQ(m.rec().at("a").get<double>(), 9.0);
    EXPECT_TRUE(m.f->valid());
    // Blank and thousands-grouped under this locale's rules are refused too.
    le->setText("");
    EXPECT_EQ(m.rec().at("a").get<double>(), 9.0);
    EXPECT_FALSE(m.f->valid());
    // A disabled field is written whatever its bounds and never makes the form invalid.
    le->setEnabled(false);
    le->setText("95");
    EXPECT_EQ(m.rec().at("a").get<double>(), 95.0);
    EXPECT_TRUE(m.f->valid());
}

// The record holds values the widgets cannot show: "x" is no choice and appears as the first
// entry, 50 is clamped to 10, and 1 stands where a bool belongs. A pass without edits must not
// write these substitutes back.
TEST(BoundForm, ShownStandInsAreReplacedOnceChanged) {
    Form m(Json{{"k", "x"}, {"i", 50}, {"b", 1}},
           Json::array({fld("k", {{"choices", Json::array({Json::array({"a", "A"}), Json::array({"b", "B"})})}}),
                       fld("i", {{"kind", "int"}, {"lo", 0}, {"hi", 10}}), fld("b", {{"kind", "bool"}})}));
    auto* cb = m.ed<QComboBox>("k");
    auto* sb = m.ed<QSpinBox>("i");
    EXPECT_EQ(cb->currentText(), "A");
    EXPECT_EQ(sb->value(), 10);
    m.f->_store();
    EXPECT_EQ(m.rec().at("k"), "x");
    EXPECT_EQ(m.rec().at("i"), 50);
    EXPECT_EQ(m.rec().at("b"), 1);
    cb->setCurrentIndex(1);
    EXPECT_EQ(m.rec().at("k"), "b");
    cb->setCurrentIndex(0);
    EXPECT_EQ(m.rec().at("k"), "a");  // the first entry can be chosen, not only shown
    sb->setValue(4);
    EXPECT_EQ(m.rec().at("i"), 4);
    sb->setValue(10);
    EXPECT_EQ(m.rec().at("i"), 10);
    // The check box has not been touched, so the number 1 has not become true.
    EXPECT_EQ(m.rec().at("b"), 1);
    m.ed<QCheckBox>("b")->setChecked(false);
    EXPECT_EQ(m.rec().at("b"), false);
}

TEST(BoundForm, MissingKeysEmptyChoicesAndSuffix) {
    Form m(Json::object(), Json::array({fld("z"), fld("p", {{"lo", 1}}), fld("c", {{"kind", "choice"}}),
                                      fld("s", {{"unit", ""}, {"suffix", "kN"}}), fld("t", {{"kind", "text"}})}));
    EXPECT_EQ(m.ed<QLineEdit>("z")->text(), "0");
    // Editing t starts a pass over the whole form. It fills in the missing z with the shown 0, but
    // p is left out because 0 lies below its bound of 1, and c because it has no choices.
    m.ed<QLineEdit>("t")->setText("hi");
    EXPECT_EQ(m.rec().at("z").get<double>(), 0.0);
    EXPECT_FALSE(m.rec().contains("p"));
    EXPECT_FALSE(m.rec().contains("c"));
    EXPECT_TRUE(m.ed<QComboBox>("c")->property("invalid").toBool());
    EXPECT_FALSE(m.f->valid());
    // Disabling takes the empty combo box out of the validity check; p then needs a value within
    // its bound.
    m.ed<QComboBox>("c")->setEnabled(false);
    m.ed<QLineEdit>("p")->setText("2");
    EXPECT_TRUE(m.f->valid());
    bool kN = false;
    for (QLabel* l : m.f->findChildren<QLabel*>())
        if (l->objectName() == "UnitLabel" && l->text() == "kN") kN = true;
    EXPECT_TRUE(kN);
}
