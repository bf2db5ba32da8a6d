// The `picture` command with the window's view picture.
#include "laporan/laporan_data.hpp"
#include "app/session.hpp"
#include "project/core/proyek.hpp"
#include "ui/drawing/kanvas_lereng.hpp"
#include "ui/view3d/tampak3d.hpp"
#include "ui/window/gambar_view.hpp"
#include "ui/window/main_window.hpp"
#include "ui/uji_jendela.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>

#include <gtest/gtest.h>

using kavreno::project::Json;
using kavreno::app::Session;

namespace {

struct Terdaftar {
    Terdaftar() { kavreno::app::atur_gambar_view(&kavreno::ui::_gambar_view); }
    ~Terdaftar() { kavreno::app::atur_gambar_view(nullptr); }
};

Session lereng() {
    const Json p = kavreno::project::example_project("slope");
    return Session(&p);
}

}  // namespace

TEST(PictureCommand, AddListTitleDeleteAndUndo) {
    Terdaftar t;
    Session s = lereng();
    EXPECT_EQ(s.command("picture").text, "No pictures yet.");
    EXPECT_EQ(s.command("picture").data, Json::array());
    ASSERT_TRUE(s.command("run").ok);
    const std::size_t undo = s.undo_stack.size();
    const auto r = s.command("picture add");
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "Picture 1 added to the report.");
    EXPECT_EQ(s.undo_stack.size(), undo + 1);
    EXPECT_TRUE(s.result.has_value());  // pictures are no analysis input
    const Json& g = s.project()["pictures"][0];
    EXPECT_EQ(g["title"], "Picture 1");
    const std::string png = kavreno::app::base64_decode(g["png"].get<std::string>());
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");

    ASSERT_TRUE(s.command("picture add view=3D hm=1,5 title=B").ok);
    ASSERT_TRUE(s.command("picture add hm=5").ok);
    EXPECT_EQ(kavreno::ui::HM, 1.0);
    EXPECT_EQ(s.command("picture list").text, "1: Picture 1\n2: B\n3: Picture 3");
    EXPECT_EQ(s.command("picture delete 4").text, "pictures has 3 row(s).");
    EXPECT_EQ(s.command("picture title 2 New view").text, "Picture 2: New view");
    EXPECT_EQ(s.command("picture delete 1").text, "Picture 1 deleted.");
    EXPECT_EQ(s.command("picture").data, (Json::array({Json{{"n", 1}, {"title", "New view"}}, Json{{"n", 2}, {"title", "Picture 3"}}})));
    ASSERT_TRUE(s.command("undo").ok);
    EXPECT_EQ(s.project()["pictures"].size(), 3u);
}

TEST(PictureCommand, Refusals) {
    Terdaftar t;
    Session s = lereng();
    const Json awal = s.project();
    struct Kasus {
        const char* baris;
        const char* jawab;
    };
    for (const Kasus& k : {
             Kasus{"picture add view=side hm=2.5", "view: 2d or 3d."},
             Kasus{"picture add hm=2.5", "hm (height multiplier): 1, 1.5, 2, 3 or 5."},
             Kasus{"picture add scale=2", "Usage: picture add [view=2d|3d] [hm=1] [title=text]"},
             Kasus{"picture list 1", "Usage: picture list"},
             Kasus{"picture title 2", "Usage: picture title <n> <text> | picture delete <n>"},
             Kasus{"picture delete 1 2", "Usage: picture title <n> <text> | picture delete <n>"},
             Kasus{"picture move", "Usage: picture list | add [view=2d|3d] [hm=1] [title=\u2026] | title <n> <text> | delete <n>"},
         }) {
        const auto r = s.command(k.baris);
        EXPECT_FALSE(r.ok) << k.baris << " -> " << r.text;
        EXPECT_EQ(r.text, k.jawab) << k.baris;
    }
    EXPECT_TRUE(s.undo_stack.empty());
    EXPECT_EQ(s.project(), awal);
}

namespace {

// Counts the paint events of every widget, and of the 3-D views among them, while it lives.
struct HitungLukis : QObject {
    int n = 0, n3d = 0;
    HitungLukis() { QCoreApplication::instance()->installEventFilter(this); }
    ~HitungLukis() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++n;
            if (dynamic_cast<kavreno::ui::Tampak3D*>(o) != nullptr) ++n3d;
        }
        return false;
    }
};

}  // namespace

// The hidden window of a 2-D picture draws its scene once, for the picture: it paints no
// widget and files no item in an index, whose cost grew faster than the items (a picture
// of 32,000 anchors took 49 s and 1.7 GB). The user's window keeps its index for hovering.
TEST(PictureCommand, ThePictureWindowPaintsNothingAndKeepsNoIndex) {
    Terdaftar t;
    Session s = lereng();
    {
        HitungLukis h;
        ASSERT_TRUE(s.command("picture add").ok);
        EXPECT_EQ(h.n, 0);
    }
    {
        // The 3-D view is painted once, by the render of its picture: its paint in the
        // hidden window, at half the picture's size, cost a third of the picture.
        HitungLukis h;
        ASSERT_TRUE(s.command("picture add view=3d").ok);
        EXPECT_EQ(h.n3d, 1);
    }
    const Json p = kavreno::project::example_project("slope");
    kavreno::ui::MainWindow biasa(&p);
    EXPECT_EQ(kavreno::ui::intip(biasa).scene->itemIndexMethod(), QGraphicsScene::BspTreeIndex);
    kavreno::ui::_tanpa_jembatan() = true;
    kavreno::ui::MainWindow gambar(&p);
    kavreno::ui::_tanpa_jembatan() = false;
    EXPECT_EQ(kavreno::ui::intip(gambar).scene->itemIndexMethod(), QGraphicsScene::NoIndex);
    EXPECT_FALSE(kavreno::ui::intip(gambar).scene->items().isEmpty());
}
