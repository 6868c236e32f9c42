// Projection, draw order, light, fill crossings, subdivision and the
// navigation steps as tables on small scenes built in memory.
#include "scene.h"
#include "settings.h"
#include "view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace test_view {

struct BildraumView : ::testing::Test {
    void SetUp() override {
        Free_Scene();
        Init_View_State();
        Default_Settings(PSET);
        VIEW.pic_left = 4, VIEW.pic_top = 25, VIEW.pic_right = 603, VIEW.pic_bottom = 424;
    }
    void TearDown() override { Free_Scene(); }
    static void set(double* v, double x, double y, double z) { v[0] = x, v[1] = y, v[2] = z; }
    // A unit square in the plane z = height facing up (+z) or down.
    static SCENE_FACE* square(double height, double nz, int edge = 1) {
        SCENE_FACE* f = Add_Face(4, 1, 0);
        const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int j = 0; j < 4; ++j) {
            set(f->vertices[j].p, xy[j][0], xy[j][1], height);
            set(f->vertices[j].n, 0, 0, nz);
            f->vertices[j].edge = edge;
        }
        set(f->normal, 0, 0, nz);
        set(f->centre, 0.5, 0.5, height);
        return f;
    }
    static SCENE_LINE* line(double x0, double y0, double z0, double x1, double y1, double z1, int cue = 1) {
        SCENE_LINE* l = Add_Line();
        set(l->p0, x0, y0, z0);
        set(l->p1, x1, y1, z1);
        l->depth_cue = cue;
        l->color[0] = 9;
        return l;
    }
};

TEST_F(BildraumView, EyeStraightAboveProjectsWithoutDividingByZero) {
    square(0, 1);
    set(VIEW.target, 0.5, 0.5, 0);
    set(VIEW.eye, 0.5, 0.5, 10);
    set(VIEW.light, 0.6, 0, 0.8);
    Project_Scene();
    for (int j = 0; j < 4; ++j) {
        EXPECT_TRUE(std::isfinite(SCENE_DATA.faces->vertices[j].h));
        EXPECT_TRUE(std::isfinite(SCENE_DATA.faces->vertices[j].v));
    }
    Set_Light_Direction();
    EXPECT_EQ(VIEW.light[0], 0.6);
    EXPECT_EQ(VIEW.light[2], 0.8);
}

TEST_F(BildraumView, ProjectionOfKnownPoints) {
    // Eye on the -y axis at distance 10: the target projects to 0, depth
    // grows toward the eye.
    set(VIEW.target, 0, 0, 0);
    set(VIEW.eye, 0, -10, 0);
    SCENE_LABEL* l = Add_Label("a");
    set(l->p, 0, -5, 0); // half way to the eye: S = 2
    SCENE_LABEL* m = Add_Label("b");
    set(m->p, 1, 0, 1);
    Project_Scene();
    EXPECT_DOUBLE_EQ(l->depth, 5);
    EXPECT_DOUBLE_EQ(l->h, 0);
    EXPECT_DOUBLE_EQ(m->depth, 0);
    EXPECT_DOUBLE_EQ(std::fabs(m->h), 1);
    // z points down in the model: a point above the target is drawn lower.
    EXPECT_DOUBLE_EQ(m->v, -1);
    // Bounds with the default margins of 1 (no face: they start at 0).
    EXPECT_DOUBLE_EQ(VIEW.max_v, 1);
    EXPECT_DOUBLE_EQ(VIEW.min_v, -2);
}

TEST_F(BildraumView, ElementsAtOrBehindTheEyeAreLeftOut) {
    set(VIEW.target, 0, 0, 0);
    set(VIEW.eye, 0, -10, 0);
    SCENE_LABEL* at_eye = Add_Label("auge");
    set(at_eye->p, 3, -10, 0);
    SCENE_LABEL* behind = Add_Label("hinten");
    set(behind->p, 0, -20, 0);
    SCENE_LABEL* front = Add_Label("vorn");
    set(front->p, 0, 5, 0);
    line(0, -30, 0, 0, 0, 0, 0);
    Project_Scene();
    Sort_Scene();
    ASSERT_EQ(Draw_Item_Count(), 1);
    EXPECT_EQ(Draw_Item(0), front);
    EXPECT_TRUE(std::isfinite(VIEW.max_h));
}

TEST_F(BildraumView, DepthCueGreys) {
    set(VIEW.target, 0, 0, 0);
    set(VIEW.eye, 0, -10, 0);
    SCENE_LINE* near = line(0, -2, 0, 1, -2, 0);
    SCENE_LINE* far = line(0, 2, 0, 1, 2, 0);
    SCENE_LINE* mid = line(0, 0, 0, 1, 0, 0);
    SCENE_LINE* plain = line(0, 1, 0, 1, 1, 0, 0);
    Project_Scene();
    EXPECT_EQ(near->color[0], 0);
    EXPECT_EQ(far->color[0], 220);
    EXPECT_EQ(mid->color[1], 110);
    EXPECT_EQ(plain->color[0], 9);
    // All at one depth: black.
    Free_Scene();
    SCENE_LINE* a = line(0, 0, 0, 1, 0, 0);
    SCENE_LINE* b = line(0, 0, 1, 1, 0, 1);
    Project_Scene();
    EXPECT_EQ(a->color[0], 0);
    EXPECT_EQ(b->color[2], 0);
}

TEST_F(BildraumView, DrawOrderBackFacesAndEqualKeys) {
    set(VIEW.target, 0.5, 0.5, 0);
    set(VIEW.eye, 0.5, -20, 10);
    SCENE_FACE* up = square(0, 1);
    SCENE_FACE* down = square(0, -1, 1); // faces away, edges and all
    SCENE_FACE* high = square(2, 1);
    SCENE_LABEL* l1 = Add_Label("eins");
    set(l1->p, 0.5, 0.5, 0);
    SCENE_LABEL* l2 = Add_Label("zwei");
    set(l2->p, 0.5, 0.5, 0);
    Project_Scene();
    Sort_Scene();
    ASSERT_EQ(Draw_Item_Count(), 4);
    // Farthest first: the low square and the labels at its centre share one
    // key and keep the order of insertion (faces first, then labels).
    EXPECT_EQ(Draw_Item(0), up);
    EXPECT_EQ(Draw_Item(1), l1);
    EXPECT_EQ(Draw_Item(2), l2);
    EXPECT_EQ(Draw_Item(3), high);
    (void)down;
}

// The draw order as a stable sort, on keys in order, reversed, shuffled
// with many equal ones.
TEST_F(BildraumView, DrawOrderIsAStableSortOfTheKeys) {
    static int ids[3000];
    for (int i = 0; i < 3000; ++i) ids[i] = i;
    struct Case {
        const char* name;
        double (*key)(int);
    };
    const Case cases[] = {{"in order", [](int i) { return double(i); }},
                          {"reversed", [](int i) { return double(-i); }},
                          {"few keys shuffled", [](int i) { return double((i * 7919) % 13); }},
                          {"runs", [](int i) { return double(i % 100); }}};
    for (const Case& c : cases) {
        Free_Draw_Tree();
        for (int i = 0; i < 3000; ++i) Insert_Draw_Item(c.key(i), &ids[i], nullptr);
        ASSERT_EQ(Draw_Item_Count(), 3000) << c.name;
        for (int k = 1; k < 3000; ++k) {
            const int a = *static_cast<int*>(Draw_Item(k - 1)), b = *static_cast<int*>(Draw_Item(k));
            ASSERT_TRUE(c.key(a) < c.key(b) || (c.key(a) == c.key(b) && a < b)) << c.name << " at " << k;
        }
    }
    Free_Draw_Tree();
}

TEST_F(BildraumView, ShadingAndLight) {
    set(VIEW.target, 0, 0, 0);
    set(VIEW.eye, 0, -10, 0);
    Set_Light_Direction();
    // Looking along +y, azimuth 50 and elevation 60.
    const double A = 50 * 0.017453293, E = 60 * 0.017453293;
    EXPECT_NEAR(VIEW.light[0], std::cos(E) * -std::sin(A), 1e-9);
    EXPECT_NEAR(VIEW.light[1], std::cos(E) * std::cos(A), 1e-9);
    EXPECT_NEAR(VIEW.light[2], std::sin(E), 1e-9);
    int r, g, b;
    Shade_Color(1, VIEW.light, &r, &g, &b); // n . L = 1: the dark colour
    EXPECT_EQ(r * 1000000 + g * 1000 + b, 105086115);
    const double away[3] = {-VIEW.light[0], -VIEW.light[1], -VIEW.light[2]};
    Shade_Color(7, away, &r, &g, &b); // "sonstige", the light colour
    EXPECT_EQ(r * 1000000 + g * 1000 + b, 255212212);
    const double zero[3] = {0, 0, 0};
    Shade_Color(2, zero, &r, &g, &b); // half way
    EXPECT_EQ(r, 93 + 70);
}

TEST_F(BildraumView, PolygonCrossings) {
    const int x[4] = {10, 30, 30, 10}, y[4] = {10, 10, 20, 20};
    const int all[4] = {1, 1, 1, 1};
    int out[MAX_CROSSINGS];
    EXPECT_EQ(Polygon_Crossings(4, x, y, all, 15, out), 2);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 30);
    EXPECT_EQ(Polygon_Crossings(4, x, y, all, 20, out), 0); // bottom row excluded
    // Flag 999 on vertex 3 leaves the edge 2 -> 3 (horizontal) and keeps
    // the others; on vertex 0 the left edge goes: an odd row.
    const int no_left[4] = {0, 1, 1, 1};
    EXPECT_EQ(Polygon_Crossings(4, x, y, no_left, 15, out), 1);
    // More than 50 crossings: a comb of 26 teeth.
    int cx[104], cy[104], cf[104];
    for (int i = 0; i < 26; ++i) {
        cx[4 * i] = 4 * i, cy[4 * i] = 0;
        cx[4 * i + 1] = 4 * i + 1, cy[4 * i + 1] = 10;
        cx[4 * i + 2] = 4 * i + 2, cy[4 * i + 2] = 10;
        cx[4 * i + 3] = 4 * i + 3, cy[4 * i + 3] = 0;
    }
    for (int& f : cf) f = 1;
    EXPECT_EQ(Polygon_Crossings(104, cx, cy, cf, 5, out), -1);
    EXPECT_EQ(Polygon_Crossings(100, cx, cy, cf, 5, out), 50);
    for (int i = 1; i < 50; ++i) EXPECT_LE(out[i - 1], out[i]);
}

TEST_F(BildraumView, Subdivision) {
    struct Case {
        double a, b; // lengths of the edges q1-q2 and q0-q3
        int strips;
    };
    for (const Case& c : {Case{5.0, 3.0, 3}, Case{5.0, 1.0, 0}, Case{1.5, 1.5, 0}, Case{4.1, 4.1, 3}}) {
        Free_Scene();
        SCENE_FACE* f = Add_Face(4, 2, 1);
        set(f->vertices[0].p, 0, 0, 0);
        set(f->vertices[1].p, 1, 0, 0);
        set(f->vertices[2].p, 1, c.a, 0);
        set(f->vertices[3].p, 0, c.b, 0);
        for (int j = 0; j < 4; ++j) f->vertices[j].edge = 1, set(f->vertices[j].n, 0, 0, 1);
        set(f->normal, 0, 0, 1);
        Subdivide_Long_Faces(1, 2.0);
        int n = 0;
        for (SCENE_FACE* s = f->sub_faces; s; s = s->next) {
            EXPECT_EQ(s->material, 2);
            EXPECT_EQ(s->kind, 0);
            // Inner edges carry no line, outer edges keep theirs.
            EXPECT_EQ(s->vertices[0].edge, n == 0 ? 1 : 0);
            EXPECT_EQ(s->vertices[1].edge, 1);
            EXPECT_EQ(s->vertices[3].edge, 1);
            ++n;
        }
        EXPECT_EQ(n, c.strips) << c.a << " " << c.b;
        if (n == 3) {
            SCENE_FACE* last = f->sub_faces->next->next;
            EXPECT_EQ(last->vertices[2].edge, 1);
            EXPECT_EQ(f->sub_faces->vertices[2].edge, 0);
            EXPECT_DOUBLE_EQ(f->sub_faces->vertices[2].p[1], c.a / 3);
        }
        Subdivide_Long_Faces(0, 2.0);
        EXPECT_EQ(f->sub_faces, nullptr);
    }
}

TEST_F(BildraumView, RotationStopsShortOfTheVertical) {
    set(VIEW.target, 0, 0, 0);
    set(VIEW.eye, 10, 0, 0);
    VIEW.rot_increment = 30;
    EXPECT_EQ(Rotate_View_Step(3), 1);
    EXPECT_EQ(Rotate_View_Step(3), 1); // 60 degrees
    const double before[3] = {VIEW.eye[0], VIEW.eye[1], VIEW.eye[2]};
    EXPECT_EQ(Rotate_View_Step(3), 0); // would reach 90
    EXPECT_EQ(std::memcmp(before, VIEW.eye, sizeof before), 0);
    EXPECT_NEAR(std::sqrt(VIEW.eye[0] * VIEW.eye[0] + VIEW.eye[2] * VIEW.eye[2]), 10, 1e-9);
    EXPECT_EQ(Rotate_View_Step(1), 1); // azimuth +30 keeps the x-y length
    EXPECT_NEAR(std::atan2(VIEW.eye[1], VIEW.eye[0]), 30 * 0.017453293, 1e-6);
    Rotate_View_Step(5);
    EXPECT_NEAR(std::sqrt(VIEW.eye[0] * VIEW.eye[0] + VIEW.eye[1] * VIEW.eye[1] + VIEW.eye[2] * VIEW.eye[2]), 10 / 1.2,
                1e-9);
    // The light stops at 80 degrees.
    for (int i = 0; i < 5; ++i) Rotate_Light_Step(1);
    EXPECT_EQ(VIEW.light_elevation, 80);
}

TEST_F(BildraumView, ViewRingAndZoomRectangle) {
    square(0, 1);
    set(VIEW.target, 0.5, 0.5, 0);
    set(VIEW.eye, 0.5, -20, 10);
    Project_Scene();
    Fit_View();
    EXPECT_EQ(VIEW.zoom, 1.0);
    EXPECT_EQ(Pop_View_Entry(), 0); // nothing pushed
    Push_View();
    // A 2 x 2 band on a wide view: the zoom limit.
    EXPECT_EQ(Zoom_To_Rectangle(300, 200, 302, 202), 1);
    EXPECT_EQ(VIEW.zoom, 100);
    EXPECT_EQ(Zoom_To_Rectangle(300, 200, 300, 250), -1);
    EXPECT_EQ(VIEW.zoom, 100);
    EXPECT_EQ(Pop_View_Entry(), 1);
    EXPECT_EQ(VIEW.zoom, 1.0);
    EXPECT_EQ(Pop_View_Entry(), 0);
    // The ring wraps at 50: after 51 pushes the newest entry overwrote the
    // oldest slot, which the walk back takes last again.
    for (int i = 1; i <= 51; ++i) {
        VIEW.zoom = i;
        Push_View();
    }
    EXPECT_EQ(VIEW.ring_top, 1);
    EXPECT_EQ(VIEW.ring_wrapped, 1);
    int back = 0;
    while (Pop_View_Entry()) ++back;
    EXPECT_EQ(back, 51);
    EXPECT_EQ(VIEW.zoom, 51);
}

TEST_F(BildraumView, ScreenConversionRoundTripsAndClamps) {
    square(0, 1);
    set(VIEW.target, 0.5, 0.5, 0);
    set(VIEW.eye, 0.5, -20, 10);
    Project_Scene();
    Fit_View();
    int x, y;
    View_To_Screen(VIEW.centre_h, VIEW.centre_v, &x, &y);
    EXPECT_EQ(x, (4 + 603) / 2);
    EXPECT_EQ(y, (25 + 424) / 2);
    View_To_Screen(1e12, -1e12, &x, &y);
    EXPECT_EQ(x, 1000000);
    EXPECT_EQ(y, 1000000);
    double h, v;
    Screen_To_View(100, 100, &h, &v);
    View_To_Screen(h, v, &x, &y);
    EXPECT_NEAR(x, 100, 1);
    EXPECT_NEAR(y, 100, 1);
}

} // namespace test_view
