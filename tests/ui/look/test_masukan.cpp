#include "ui/look/masukan.hpp"
#include "ui/tampilan/tampil_angka.hpp"

#include <QLocale>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace kavreno::ui;

namespace {

// Typing into a field and finishing the edit, as the user does.
void ketik_selesai(NumericLineEdit& le, const QString& text) {
    le.setText(text);
    emit le.editingFinished();
}

QString ambigu() { return QString::fromUtf8(PESAN_ANGKA_AMBIGU.data(), int(PESAN_ANGKA_AMBIGU.size())); }

}  // namespace

TEST(NumericLineEdit, RangeMessages) {
    struct Fall {
        std::optional<double> lo, hi;
        const char* text;
        const char* tip;
    } const faelle[] = {
        {0.0, 90.0, "95", "Enter between 0 and 90. Current value: 95"},
        {0.5, std::nullopt, "", "Enter at least 0.5. Current value: (empty)"},
        {std::nullopt, std::nullopt, "abc", "Enter a valid number. Current value: abc"},
        // Text that is no finite number is told the range it must meet.
        {0.0, std::nullopt, "8m", "Enter at least 0. Current value: 8m"},
        {0.0, 90.0, "inf", "Enter between 0 and 90. Current value: inf"},
        {0.0, std::nullopt, "nan", "Enter at least 0. Current value: nan"},
        {std::nullopt, 1000000.0, "1e400", "Enter at most 1e+06. Current value: 1e400"},
        {std::nullopt, 1000000.0, "2e6", "Enter at most 1e+06. Current value: 2e6"},
        {std::nullopt, 1000000.0, " 2e6 ", "Enter at most 1e+06. Current value: 2e6"},
    };
    for (const Fall& f : faelle) {
        NumericLineEdit le("", nullptr, f.lo, f.hi);
        ketik_selesai(le, f.text);
        EXPECT_TRUE(le.property("invalid").toBool()) << f.text;
        EXPECT_EQ(le.toolTip(), f.tip);
    }
}

TEST(NumericLineEdit, MarkOnlyWhenEditingFinishes) {
    NumericLineEdit le("", nullptr, 0.0, 90.0);
    le.setToolTip("caller's hint");
    le.setText("95");
    EXPECT_FALSE(le.property("invalid").toBool());  // typing never marks
    emit le.editingFinished();
    EXPECT_TRUE(le.property("invalid").toBool());
    le.setText("100");  // still invalid: mark and tooltip stay
    EXPECT_TRUE(le.property("invalid").toBool());
    EXPECT_EQ(le.toolTip(), "Enter between 0 and 90. Current value: 95");
    le.setText("45");  // valid: the mark goes at this keystroke
    EXPECT_FALSE(le.property("invalid").toBool());
    EXPECT_EQ(le.toolTip(), "");
    for (const char* edge : {"0", "90", "2*3.5"}) EXPECT_TRUE((le.setText(edge), le.validate_value())) << edge;
    le.setText("2*3.5");
    EXPECT_EQ(le.numeric_value(), 7.0);
    NumericLineEdit bad("abc");
    EXPECT_FALSE(bad.property("invalid").toBool());  // construction never validates
    EXPECT_EQ(bad.alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

TEST(NumericLineEdit, BlankAndRange) {
    NumericLineEdit le("", nullptr, std::nullopt, std::nullopt, true);
    EXPECT_TRUE(le.validate_value());
    EXPECT_EQ(le.numeric_value(5.0), std::nullopt);
    le.configure_range(0.0, 1.0);
    EXPECT_FALSE(le.validate_value(false));
    EXPECT_FALSE(le.property("invalid").toBool());  // no mark without marking
    EXPECT_EQ(le.numeric_value(5.0), 5.0);
}

// Under a decimal comma with point grouping, 1,5 is 1.5 and 200.000 is refused as ambiguous.
TEST(NumericLineEdit, DecimalCommaAmbiguity) {
    const QLocale lama;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    NumericLineEdit le("", nullptr, 0.0, 1e9);
    ketik_selesai(le, "1,5");
    EXPECT_FALSE(le.property("invalid").toBool());
    EXPECT_EQ(le.numeric_value(), 1.5);
    for (const char* t : {"200.000", "2*1.000"}) {
        ketik_selesai(le, t);
        EXPECT_TRUE(le.property("invalid").toBool()) << t;
        EXPECT_EQ(le.toolTip(), ambigu());
    }
    QLocale::setDefault(lama);
}

TEST(Marks, FieldPolishesOnce) {
    QLineEdit le;
    mark_field(&le, false);
    EXPECT_TRUE(le.property("invalid").toBool());
    mark_field(&le, true);
    EXPECT_FALSE(le.property("invalid").toBool());
}

TEST(Marks, Required) {
    EXPECT_TRUE(tandai_wajib(nullptr, true, "x"));
    QLineEdit le;
    le.setToolTip("page hint");
    EXPECT_TRUE(tandai_wajib(&le, true));
    EXPECT_TRUE(le.property("wajib").toBool());
    EXPECT_EQ(le.toolTip(), "page hint");
    EXPECT_FALSE(tandai_wajib(&le, false));
    EXPECT_EQ(le.toolTip(), "page hint");  // not a required tip: left alone
    tandai_wajib(&le, true, "the unit weight");
    EXPECT_EQ(le.toolTip(), "Required: the unit weight");
    tandai_wajib(&le, false);
    EXPECT_EQ(le.toolTip(), "");
    EXPECT_FALSE(le.property("wajib").toBool());
}

TEST(Marks, CellErrorWithoutChangeSignal) {
    QTableWidget t(1, 1);
    auto* item = new QTableWidgetItem("12");
    t.setItem(0, 0, item);
    QSignalSpy spy(&t, &QTableWidget::itemChanged);
    Palet pal{{"error_bg", "#FAE8E6"}, {"error", "#B3261E"}};
    mark_cell_error(item, "Enter a number.", pal);
    EXPECT_EQ(item->data(CELL_ERROR_ROLE).toString(), "Enter a number.");
    EXPECT_EQ(item->background().color().name(), "#fae8e6");
    EXPECT_EQ(item->foreground().color().name(), "#b3261e");
    EXPECT_EQ(item->toolTip(), "Enter a number.");
    clear_cell_error(item);
    EXPECT_FALSE(item->data(CELL_ERROR_ROLE).isValid());
    EXPECT_FALSE(item->data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(item->data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(item->toolTip(), "");
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(t.signalsBlocked());
    t.blockSignals(true);
    mark_cell_error(item, "x", pal);
    EXPECT_TRUE(t.signalsBlocked());  // the former state comes back, not simply unblocked
    QTableWidgetItem lepas("3");
    mark_cell_error(&lepas, "y", LIGHT());
    EXPECT_EQ(lepas.toolTip(), "y");
}
