// The real message boxes of the prompter: a name from a file is shown as typed, never read
// as markup, and the buttons answer as they did.
#include "ui/bound/kotak_peringatan.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/bound/pesan_otomatis.hpp"

#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kavreno::ui;

namespace {

// What the modal box opened by `buka` showed; the box is then answered by its default
// button (`tekan`) or closed by its title bar (the escape answer).
struct Terlihat {
    bool ada = false;
    Qt::TextFormat format = Qt::AutoText;
    QString teks;
};

Terlihat lihat(const std::function<void()>& buka, bool tekan = false) {
    Terlihat t;
    QTimer jam;
    jam.setInterval(5);
    QObject::connect(&jam, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        jam.stop();
        t = {true, box->textFormat(), box->text()};
        if (tekan && box->defaultButton())
            box->defaultButton()->click();
        else
            box->close();
    });
    jam.start();
    buka();
    return t;
}

const QString NAMA = QStringLiteral("<img src=red.png>bad.kvrno could not be read.");

}  // namespace

TEST(Penanya, EveryRealBoxShowsItsTextAsPlainText) {
    const Penanya asli = penanya_asli();
    const std::pair<const char*, std::function<void()>> kotak[] = {
        {"warning", [&] { asli.peringatan(nullptr, "Import", NAMA); }},
        {"information", [&] { asli.info(nullptr, "Import", NAMA); }},
        {"question", [&] { asli.tanya(nullptr, "Delete stage", NAMA, QMessageBox::Yes | QMessageBox::No, QMessageBox::No); }},
        {"window warning", [&] { peringatan(nullptr, "Import", NAMA); }},
        {"tool-call box", [&] { kotak_pesan(nullptr, "Import", NAMA); }},
    };
    for (const auto& [jenis, buka] : kotak) {
        const Terlihat t = lihat(buka);
        EXPECT_TRUE(t.ada) << jenis;
        EXPECT_EQ(t.format, Qt::PlainText) << jenis;
        EXPECT_EQ(t.teks, NAMA) << jenis;
    }
    // During a tool call the real prompter's warning is collected, never shown.
    pesan_otomatis s;
    EXPECT_FALSE(lihat([] { penanya().peringatan(nullptr, "Import", NAMA); }).ada);
    EXPECT_EQ(s.teks, std::vector<std::string>{"Import: " + NAMA.toStdString()});
}

// The question answers as QMessageBox's own function did: the given default button, else
// the first accepting one; closing gives the escape answer.
TEST(Penanya, TheQuestionKeepsItsDefaultAndEscapeAnswers) {
    const Penanya asli = penanya_asli();
    QMessageBox::StandardButton jawab = QMessageBox::NoButton;
    const auto tanya = [&](QMessageBox::StandardButtons tombol, QMessageBox::StandardButton bawaan) {
        return [&, tombol, bawaan] { jawab = asli.tanya(nullptr, "Kavreno", "Save changes?", tombol, bawaan); };
    };
    const auto simpan = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    ASSERT_TRUE(lihat(tanya(simpan, QMessageBox::NoButton), true).ada);
    EXPECT_EQ(jawab, QMessageBox::Save);
    ASSERT_TRUE(lihat(tanya(simpan, QMessageBox::NoButton)).ada);
    EXPECT_EQ(jawab, QMessageBox::Cancel);
    ASSERT_TRUE(lihat(tanya(QMessageBox::Yes | QMessageBox::No, QMessageBox::No), true).ada);
    EXPECT_EQ(jawab, QMessageBox::No);
    ASSERT_TRUE(lihat(tanya(QMessageBox::Yes | QMessageBox::No, QMessageBox::No)).ada);
    EXPECT_EQ(jawab, QMessageBox::No);
}
